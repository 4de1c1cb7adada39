#include "filters/XmlUserVarsDoc.h"

#include <cstring>

bool XmlVariable::OnAttribute(const char* attribute, const char* text)
{
    if (std::strcmp(attribute, "name") == 0)
        name = text;
    else if (std::strcmp(attribute, "value") == 0)
        value = text;
    return true;
}

XmlElement* XmlUserVarsDoc::OnChildElement(const char* element)
{
    if (std::strcmp(element, "Variables") == 0)
        return this;
    if (std::strcmp(element, "Variable") == 0) {
        // The reader is done with the previous variable before it asks for the next one.
        variables.emplace_back();
        return &variables.back();
    }
    return nullptr;
}
