#pragma once
// The reader's handlers of "VariableValues.xml": the root Variables holding Variable elements
// with a name and a value.

#include "core/XmlElement.h"

#include <string>
#include <vector>

class XmlVariable final : public XmlElement {
public:
    // "name" and "value" are taken; other attributes are ignored.
    bool OnAttribute(const char* attribute, const char* text) override;

    std::string name;
    std::string value;
};

class XmlUserVarsDoc : public XmlElement {
public:
    // "Variables" is the root itself (also nested); "Variable" adds one variable.
    XmlElement* OnChildElement(const char* element) override;

    std::vector<XmlVariable> variables;
};
