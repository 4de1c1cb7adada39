// Fuzzes the XML reader: what it reads is kept as a tree, written with the XML writer and read
// again, and must come back the same (but for blanks at the ends of a text and carriage
// returns, which do not survive the writer).

#include "core/XmlNode.h"
#include "core/XmlReader.h"

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <sstream>
#include <string>

namespace {

// Keeps every element, attribute and text run in an XmlNode.
class TreeBuilder : public XmlElement {
public:
    TreeBuilder(XmlNode* node, std::deque<TreeBuilder>* builders) : node_(node), builders_(builders) {}

    bool OnAttribute(const char* name, const char* value) override
    {
        node_->AddAttribute(name, value);
        return true;
    }
    bool OnText(const char* text) override
    {
        node_->text += text;
        return true;
    }
    XmlElement* OnChildElement(const char* name) override
    {
        // The child's node stays in place until its end tag: siblings come after it.
        return &builders_->emplace_back(&node_->AddChild(name), builders_);
    }

private:
    XmlNode* node_;
    std::deque<TreeBuilder>* builders_;
};

bool Read(const std::string& text, XmlNode& document)
{
    std::deque<TreeBuilder> builders;
    TreeBuilder root(&document, &builders);
    XmlReader reader;
    try {
        reader.Parse(text.data(), text.size(), &root);
    } catch (const XmlParserError&) {
        return false;
    }
    return true;
}

// What a written text reads back as: blanks and tabs at either end are written as they are
// and skipped by the reader; line feeds are written as references and kept.
std::string Written(std::string text)
{
    std::erase(text, '\r');
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// Names the program writes; the reader takes more (an empty name, "<a/b>"), which the writer
// never meets.
bool PlainName(const std::string& name)
{
    if (name.empty())
        return false;
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_' && c != '.' && c != '-' && c != ':')
            return false;
    return true;
}

bool PlainNames(const XmlNode& node)
{
    for (const XmlAttribute& attribute : node.attributes)
        if (!PlainName(attribute.name))
            return false;
    for (const XmlNode& child : node.children)
        if (!PlainName(child.name) || !PlainNames(child))
            return false;
    return true;
}

void Normalize(XmlNode& node)
{
    node.text = Written(node.text);
    for (XmlAttribute& attribute : node.attributes)
        std::erase(attribute.value, '\r');
    for (XmlNode& child : node.children)
        Normalize(child);
}

bool Same(const XmlNode& a, const XmlNode& b)
{
    if (a.name != b.name || a.text != b.text || a.attributes.size() != b.attributes.size() ||
        a.children.size() != b.children.size())
        return false;
    for (std::size_t i = 0; i < a.attributes.size(); ++i)
        if (a.attributes[i].name != b.attributes[i].name || a.attributes[i].value != b.attributes[i].value)
            return false;
    for (std::size_t i = 0; i < a.children.size(); ++i)
        if (!Same(a.children[i], b.children[i]))
            return false;
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    XmlNode document("");
    if (!Read(text, document) || !PlainNames(document))
        return 0;
    Normalize(document);
    if (!document.text.empty())
        return 0; // text outside any element is not written back
    std::ostringstream written;
    for (const XmlNode& element : document.children)
        element.Write(written, size % 2 != 0, 0);
    XmlNode again("");
    const bool read = Read(written.str(), again);
    if (!read || !Same(document, again)) {
        std::ostringstream back;
        for (const XmlNode& element : again.children)
            element.Write(back, false, 0);
        std::fprintf(stderr, "written:\n%s\nread back (%s):\n%s\n", written.str().c_str(), read ? "read" : "failed",
                     back.str().c_str());
        std::abort();
    }
    return 0;
}
