/*
 * Writes a tree of elements as XML text by walking it depth first, each node writing its own start
 * tag, text, children and end tag. Text and attribute values both go through the same escaping,
 * while names are written as they are.
 */
#include "core/XmlNode.h"

#include "core/Formatting.h"

#include <ostream>

XmlNode& XmlNode::AddChild(std::string childName)
{
    return children.emplace_back(std::move(childName));
}

void XmlNode::AddAttribute(std::string attributeName, std::string value)
{
    attributes.push_back({std::move(attributeName), std::move(value)});
}

void XmlNode::AddAttribute(std::string attributeName, int value)
{
    AddAttribute(std::move(attributeName), std::to_string(value));
}

void XmlNode::WriteEscaped(std::ostream& os, std::string_view text)
{
    WriteXmlEscaped(os, text);
}

namespace {

void WriteIndent(std::ostream& os, int depth)
{
    for (int i = 0; i < depth; ++i)
        os << "   ";
}

} // namespace

void XmlNode::Write(std::ostream& os, bool indent, int depth) const
{
    if (indent)
        WriteIndent(os, depth);
    os << '<' << name;
    for (const XmlAttribute& attribute : attributes) {
        os << ' ' << attribute.name << "='";
        WriteEscaped(os, attribute.value);
        os << '\'';
    }
    // An element with attributes alone still takes the short form, such as <a x='1'/>.
    if (text.empty() && children.empty()) {
        os << "/>";
        return;
    }
    os << '>';
    WriteEscaped(os, text);
    for (const XmlNode& child : children) {
        if (indent)
            os << '\n';
        child.Write(os, indent, depth + 1);
    }
    // With text but no children the end tag stays on the text's line, so indentation adds nothing
    // to the text.
    if (indent && !children.empty()) {
        os << '\n';
        WriteIndent(os, depth);
    }
    os << "</" << name << '>';
}
