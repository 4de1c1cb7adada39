#pragma once
// Event-driven reader of the small XML subset the program's files use. It walks the text once,
// in place (names and values are cut with NUL bytes and references decoded where they stand),
// and calls the XmlElement handlers for every attribute, text run and child element. Anything
// a handler refuses, and anything outside the subset, throws XmlParserError.
//
// The subset: elements with attributes in single or double quotes; text with [CDATA[...]]>
// sections written without "<!" in front; comments without a "-" inside; an XML declaration
// with version "1.0", optionally encoding "UTF-8" and optionally standalone "yes" or "no"
// (standalone may also follow version directly); a bare "<!DOCTYPE" at the top level; the
// references &lt; &gt; &amp; &apos; &quot; (recognised by their first letters) and numeric
// references, written as UTF-8.
//
// Choices where the format leaves room:
// - A numeric reference of 0, of a surrogate value or above 0x10FFFF, with no digits, or with
//   a character that is not a decimal digit: reason 17 with the reference as detail. A bad
//   digit in a hexadecimal reference: reason 19 with the reference from that digit on.
// - An end tag at the top level: reason 2 with its name as detail.
// - More than MaxDepth nested elements: reason 0 with a detail that says so.
// - Text runs and attribute values hand on every byte as it stands; no encoding is checked.

#include "core/XmlElement.h"
#include "core/XmlParserError.h"

#include <cstddef>
#include <memory>

class XmlReader {
public:
    static constexpr int MaxDepth = 256;

    // A reader with no buffer, for callers that parse their own text.
    XmlReader() = default;
    XmlReader(const XmlReader&) = delete;
    XmlReader& operator=(const XmlReader&) = delete;

    // Parses the writable NUL-terminated text in place, from its start. With no open element
    // (openName null) handler is the document's handler and the parse runs to the end of the
    // text; with one it returns just after that element's end tag.
    char* ParseElement(char* text, XmlElement* handler, const char* openName = nullptr);

    // Copies length bytes into the reader's buffer (kept for later parses) and parses them
    // there with root as the document's handler.
    void Parse(const char* text, std::size_t length, XmlElement* root);

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t capacity_ = 0;
};
