/*
 * Parses XML inside a writable copy of the text: names, values and text runs are ended with NULs
 * in the buffer and handed to the handlers as pointers into it. Parse makes the copy, ParseLoop
 * goes through the markup of the document or of one element, and ReadElement calls ParseLoop again
 * for the content, so nesting uses the call stack. The reading functions take a position and
 * answer the one after what they consumed. The NUL at the buffer's end stops the scans, and errors
 * found here leave as an XmlParserError through Fail.
 */
#include "core/XmlReader.h"

#include "platform/AsciiText.h"
#include "platform/Utf8.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using Reason = XmlParserError::Reason;

// The detail is a string of its own, because the buffer it is often cut from can be overwritten by
// the next parse before the exception is read.
[[noreturn]] void Fail(int reason, std::string detail = {})
{
    throw XmlParserError(reason, std::move(detail));
}

// NUL is not a space, so SkipSpace stops at the end of the text.
bool IsSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

char* SkipSpace(char* p)
{
    while (IsSpace(*p))
        ++p;
    return p;
}

// The comparison stops at a NUL in p, so a prefix longer than the remaining text never reads past
// the end.
bool StartsWith(const char* p, const char* prefix)
{
    return std::strncmp(p, prefix, std::strlen(prefix)) == 0;
}

// The code point of a numeric reference (body: what stands between "&#" and ";").
std::uint32_t NumericReference(std::string_view body)
{
    auto reference = [&] { return "&#" + std::string(body) + ";"; };
    constexpr std::uint32_t TooLarge = 0x110000;
    std::uint32_t value = 0;
    std::string_view digits = body;
    int base = 10;
    if (!body.empty() && body[0] == 'x') {
        digits.remove_prefix(1);
        base = 16;
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const int digit = HexDigitValue(digits[i]);
        // In a hexadecimal reference the detail is the rest from the bad character on: "&#x4G1;"
        // reports "G1". A bad digit in a decimal one reports the whole reference.
        if (base == 16 && digit < 0)
            Fail(Reason::InvalidHexDigit, std::string(digits.substr(i)));
        if (digit < 0 || digit >= base)
            Fail(Reason::InvalidEntityReference, reference());
        // For "x41" the value goes 4, then 4 * 16 + 1 = 65, the letter A. Capped at 0x110000, the
        // next step stays far below 32 bits.
        value = value * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
        if (value >= TooLarge)
            value = TooLarge; // keeps growing digits from wrapping around
    }
    // Refused are "&#;" and "&#x;" without digits, the surrogates, and anything above 0x10FFFF.
    // Zero is refused too, as its NUL would end the text early for the handler.
    if (digits.empty() || value == 0 || value >= TooLarge || (value >= 0xD800 && value <= 0xDFFF))
        Fail(Reason::InvalidEntityReference, reference());
    return value;
}

// Replaces the references in [begin, end) by what they stand for, moving the rest up, and
// ends the text with a NUL. Every replacement is shorter than its reference: the longest
// UTF-8 form (4 bytes) comes from at least "&#x10000;".
char* DecodeReferences(char* begin, char* end)
{
    // Both positions move through the same memory, out never ahead of in. When nothing shrinks,
    // the final NUL lands on end itself, so that byte must be writable and no longer needed, or be
    // restored by the caller.
    char* out = begin;
    char* in = begin;
    while (in < end) {
        if (*in != '&') {
            *out++ = *in++;
            continue;
        }
        // The search is bounded by end, so a semicolon behind the closing quote or the text run
        // does not complete a reference.
        char* semicolon = static_cast<char*>(std::memchr(in, ';', static_cast<std::size_t>(end - in)));
        if (!semicolon)
            Fail(Reason::EntityDelimiterNotFound);
        const std::string_view body(in + 1, static_cast<std::size_t>(semicolon - in - 1));
        if (!body.empty() && body[0] == '#') {
            out = EncodeUtf8(NumericReference(body.substr(1)), out);
        } else if (body.starts_with("lt")) {
            *out++ = '<';
        } else if (body.starts_with("gt")) {
            *out++ = '>';
        } else if (body.starts_with("amp")) {
            *out++ = '&';
        } else if (body.starts_with("apos")) {
            *out++ = '\'';
        } else if (body.starts_with("quot")) {
            *out++ = '"';
        } else {
            Fail(Reason::InvalidEntityReference, "&" + std::string(body) + ";");
        }
        in = semicolon + 1;
    }
    *out = '\0';
    return out;
}

// Reads name="value" or name='value' at p; cuts both in place and answers the position
// after the closing quote.
char* ReadAttribute(char* p, char*& name, char*& value)
{
    name = p;
    while (*p && *p != '=' && !IsSpace(*p))
        ++p;
    if (!*p)
        Fail(Reason::UnexpectedEnd);
    if (IsSpace(*p)) {
        *p++ = '\0';
        while (*p && *p != '=')
            ++p;
        if (!*p)
            Fail(Reason::SyntaxError);
    } else {
        *p = '\0';
    }
    // In both cases p stands where the "=" was, so one step passes it; blanks may follow it before
    // the quote.
    p = SkipSpace(p + 1);
    const char quote = *p;
    if (quote != '\'' && quote != '"')
        Fail(Reason::AttributeQuoteExpected);
    value = ++p;
    // Only the quote that opened the value closes it, so "it's" in double quotes keeps its
    // apostrophe.
    while (*p && *p != quote)
        ++p;
    if (!*p)
        Fail(Reason::EndInAttributeValue);
    // The NUL falls on the closing quote or before it. Decoding shortens only the value, so p
    // still marks where the quote stood.
    DecodeReferences(value, p);
    return p + 1;
}

// Reads the text run at p for handler (the element's name for messages) and answers the
// position of the "<" that ends it.
char* ReadText(char* p, XmlElement* handler, const char* elementName)
{
    p = SkipSpace(p);
    // A run of blanks alone is not reported to the handler. At the end of the text the NUL's
    // position is answered, and ParseLoop then fails for the missing end tag.
    if (*p == '<' || !*p)
        return p;
    char* const start = p;
    char* out = p;
    char* in = p;
    while (*in != '<') {
        if (!*in)
            Fail(Reason::UnexpectedEnd);
        if (StartsWith(in, "[CDATA[")) {
            char* content = in + 7;
            char* close = std::strstr(content, "]]>");
            if (!close)
                Fail(Reason::UnexpectedEnd, in);
            const auto length = static_cast<std::size_t>(close - content);
            std::memmove(out, content, length);
            out += length;
            in = close + 3;
            continue;
        }
        *out++ = *in++;
    }
    char* const lessThan = in;
    // Trimmed before the references are decoded, so a blank written as a reference survives:
    // "a&#32; " becomes "a" and one blank.
    while (out > start && IsSpace(out[-1]))
        --out;
    // The terminating NUL may land on the "<"; it is put back before going on.
    char* const end = DecodeReferences(start, out);
    if (end != start && !(handler && handler->OnText(start))) {
        // Built before the "<" is put back, as that byte may hold the NUL that ends start.
        std::string detail = "<" + std::string(elementName) + ">" + start;
        *lessThan = '<';
        Fail(Reason::TextNotRecognized, std::move(detail));
    }
    *lessThan = '<';
    return lessThan;
}

// "<!--" comments and "<!DOCTYPE"; p at "<!".
char* ReadBangTag(char* p, bool insideElement)
{
    if (StartsWith(p, "<!--")) {
        char* dash = std::strchr(p + 4, '-');
        if (!dash)
            return p + std::strlen(p); // an unended comment runs to the end of the text
        if (!StartsWith(dash, "-->"))
            Fail(Reason::BadCommentEnd);
        return dash + 3;
    }
    if (StartsWith(p, "<!DOCTYPE")) {
        if (insideElement)
            Fail(Reason::DoctypeNotInProlog);
        return p + 9;
    }
    Fail(Reason::UnrecognizedBangTag);
}

void CheckStandalone(const char* value)
{
    if (std::strcmp(value, "yes") != 0 && std::strcmp(value, "no") != 0)
        Fail(Reason::StandaloneNotSupported, value);
}

// The XML declaration or another processing instruction; p at "<?".
char* ReadProcessingInstruction(char* p, bool insideElement)
{
    if (!StartsWith(p, "<?xml") || p[5] == ':') {
        // The detail runs from the first question mark to the next: "<?foo bar?>" gives "?foo
        // bar?".
        const char* start = p + 1;
        const char* question = std::strchr(p + 2, '?');
        Fail(Reason::UnsupportedProcessingInstruction,
             question ? std::string(start, question + 1) : std::string(start));
    }
    if (insideElement)
        Fail(Reason::DeclarationNotInProlog);

    p = SkipSpace(p + 5);
    // The order is fixed: version, then encoding, then standalone. Version must come first if
    // anything is given, encoding may be skipped, and "<?xml?>" passes with none. Nothing here
    // converts the bytes, so no encoding but UTF-8 is accepted.
    if (*p != '?') {
        char* name;
        char* value;
        p = SkipSpace(ReadAttribute(p, name, value));
        if (std::strcmp(name, "version") != 0)
            Fail(Reason::VersionExpected, name);
        if (std::strcmp(value, "1.0") != 0)
            Fail(Reason::VersionNotSupported, value);
        if (*p != '?') {
            p = SkipSpace(ReadAttribute(p, name, value));
            if (std::strcmp(name, "encoding") == 0) {
                if (std::strcmp(value, "UTF-8") != 0)
                    Fail(Reason::EncodingNotSupported, value);
                if (*p != '?') {
                    p = SkipSpace(ReadAttribute(p, name, value));
                    if (std::strcmp(name, "standalone") != 0)
                        Fail(Reason::VersionExpected, name);
                    CheckStandalone(value);
                }
            } else if (std::strcmp(name, "standalone") == 0) {
                CheckStandalone(value);
            } else {
                Fail(Reason::EncodingExpected, name);
            }
        }
    }
    if (p[0] != '?' || p[1] != '>')
        Fail(Reason::SyntaxError);
    return p + 2;
}

// An end tag at p ("</"); answers the position after its ">".
char* ReadEndTag(char* p, const char* openName)
{
    char* name = p + 2;
    char* q = name;
    while (*q && !IsSpace(*q) && *q != '>')
        ++q;
    if (!*q)
        Fail(Reason::UnexpectedEnd);
    // Kept because the NUL that ends the name for the comparison may overwrite the ">".
    const char stop = *q;
    *q = '\0';
    // openName is null at document level, so an end tag with no open element fails here as a
    // mismatch.
    if (!openName || std::strcmp(name, openName) != 0)
        Fail(Reason::EndTagMismatch, name);
    p = q + 1;
    if (stop != '>') {
        p = SkipSpace(p);
        if (*p != '>')
            Fail(Reason::SyntaxError);
        ++p;
    }
    return p;
}

// Declared ahead because ReadElement and ParseLoop call each other.
char* ParseLoop(char* p, XmlElement* handler, const char* openName, int depth);

// A start tag at p ("<" and a name) with its attributes and, unless it is empty, its content
// and end tag. depth: the level of the new element (the root is 1).
char* ReadElement(char* p, XmlElement* handler, int depth)
{
    char* const name = p + 1;
    char* q = name;
    while (*q && !IsSpace(*q) && *q != '/' && *q != '>')
        ++q;
    if (!*q)
        Fail(Reason::UnexpectedEnd);
    const char stop = *q;
    *q = '\0';
    p = q + 1;
    // Checked before the content is entered, so a deeply nested text ends in an error instead of
    // exhausting the call stack.
    if (depth > XmlReader::MaxDepth)
        Fail(Reason::SyntaxError,
             "element nesting deeper than " + std::to_string(XmlReader::MaxDepth) + " levels at <" + name + ">");

    // Asks the parent's handler for the child's. It runs before any attribute is read, since the
    // attributes go to the child.
    auto childOf = [&] {
        XmlElement* child = handler ? handler->OnChildElement(name) : nullptr;
        if (!child)
            Fail(Reason::UnknownElement, name);
        return child;
    };

    XmlElement* child;
    bool empty = false;
    if (IsSpace(stop)) {
        child = childOf();
        p = SkipSpace(p);
        // No test for the NUL is needed: at the end of the text ReadAttribute finds an empty name
        // and fails with UnexpectedEnd.
        while (*p != '>') {
            if (*p == '/') {
                if (p[1] != '>')
                    Fail(Reason::SyntaxError);
                empty = true;
                // Moves onto the ">", so that the step after the loop passes it for both endings.
                ++p;
                break;
            }
            char* attribute;
            char* value;
            p = ReadAttribute(p, attribute, value);
            if (!child->OnAttribute(attribute, value))
                Fail(Reason::AttributeNotRecognized, std::string(name) + "::" + attribute);
            p = SkipSpace(p);
        }
        ++p;
    } else if (stop == '/') {
        p = SkipSpace(p);
        if (*p != '>')
            Fail(Reason::SyntaxError);
        ++p;
        child = childOf();
        empty = true;
    } else {
        child = childOf();
    }

    // Text in front of the first child is read here because ParseLoop expects markup at its start.
    // A handler gets no call when its element ends.
    if (!empty) {
        p = ReadText(p, child, name);
        p = ParseLoop(p, child, name, depth);
    }
    return p;
}

// The content of the open element (or of the document when openName is null) up to and
// including the element's end tag.
char* ParseLoop(char* p, XmlElement* handler, const char* openName, int depth)
{
    const bool inside = openName != nullptr;
    p = SkipSpace(p);
    for (;;) {
        if (!inside)
            p = SkipSpace(p);
        if (*p != '<') {
            if (inside)
                Fail(Reason::EndTagNotFound, openName);
            if (!*p)
                return p;
            // Reached by text outside the root, such as the x in "<a/>x".
            Fail(Reason::NullTerminatorNotFound);
        }
        if (p[1] == '!')
            p = ReadBangTag(p, inside);
        else if (p[1] == '/')
            return ReadEndTag(p, openName);
        else if (p[1] == '?')
            p = ReadProcessingInstruction(p, inside);
        else
            p = ReadElement(p, handler, depth + 1);
        // Text between children arrives in separate calls: "x<b/>y" gives the outer handler "x"
        // and later "y". Comments split a run in the same way.
        if (inside)
            p = ReadText(p, handler, openName);
    }
}

} // namespace

// The text must be writable and end with a NUL, and it is changed. With an openName, parsing
// starts inside that element at level 1, at markup rather than text, and stops after its end tag.
char* XmlReader::ParseElement(char* text, XmlElement* handler, const char* openName)
{
    return ParseLoop(text, handler, openName, openName ? 1 : 0);
}

// The buffer is kept for later calls, so a handler must not parse another text with the same
// reader during a call: that would overwrite the text being read.
void XmlReader::Parse(const char* text, std::size_t length, XmlElement* root)
{
    if (capacity_ < length + 1) {
        buffer_.reset();
        // Rounded to a multiple of 1024 with room for the NUL: a length of 100 takes 1024 bytes, a
        // length of 1023 takes 2048.
        capacity_ = (length + 1) / 1024 * 1024 + 1024;
        buffer_ = std::make_unique_for_overwrite<char[]>(capacity_);
    }
    std::memcpy(buffer_.get(), text, length);
    buffer_[length] = '\0';
    ParseElement(buffer_.get(), root, nullptr);
}
