#pragma once
// An element to be written: name, text, attributes and children, written with three-blank
// indentation and attribute values in single quotes. A node owns its subtree; copying a node
// copies the subtree. Callers set the text directly.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

struct XmlAttribute {
    std::string name;
    std::string value;
};

class XmlNode {
public:
    explicit XmlNode(std::string name) : name(std::move(name)) {}

    // The reference stays valid until the next child is added to this node.
    XmlNode& AddChild(std::string childName);
    void AddAttribute(std::string attributeName, std::string value);
    void AddAttribute(std::string attributeName, int value);

    // The element and its subtree. With indent: three blanks per depth level in front, each
    // child on its own line, and the end tag of an element with children on its own line.
    // No line feed follows the end tag.
    void Write(std::ostream& os, bool indent, int depth) const;
    static void WriteEscaped(std::ostream& os, std::string_view text);

    std::string name;
    std::string text;
    std::vector<XmlAttribute> attributes;
    std::vector<XmlNode> children;
};
