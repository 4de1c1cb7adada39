#pragma once
// The pages the HTML control shows, read into the text a reader sees and the styles of its
// runs. The pages are those the program builds (a preformatted block of coloured spans and
// links, a style sheet of class rules), but any page reads: unknown elements keep their text,
// block elements start lines, and scripts, style sheets and the head show nothing.
//
// What is read: the classes of a "<style>" sheet (".c", "tag.c" and "tag" selectors), inline
// "style" attributes, the colour attributes of "<body>" and "<font>", "<b>", "<i>", "<u>" and
// their kin, links and anchors ("name" and "id"), character references, and whether a
// preformatted block wraps its long lines ("word-wrap" or "overflow-wrap" break-word, or
// "white-space: pre-wrap"). No wx here: the control lays the text out and draws it.
//
// A page is UTF-8 and is read as a browser reads a page so marked: bytes that are not UTF-8
// (text of a single-byte code page passes into pages as it is) show as one U+FFFD for each
// longest start of a sequence that breaks off, and every other character stays. Reading takes
// time in proportion to the page, whatever its shape.

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace htmlreader {

// 0xRRGGBB, or none (the page's own colour, or no background).
constexpr std::uint32_t NoColour = 0xFFFFFFFFu;

struct TextStyle {
    std::uint32_t colour = NoColour;
    std::uint32_t background = NoColour;
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool monospace = false;
    // Index into Page::links; -1 outside links.
    int link = -1;
    bool operator==(const TextStyle&) const = default;
};

// A run of text in one style: from begin up to the next run's begin (or the text's end).
struct StyleRun {
    std::size_t begin = 0;
    int style = 0;
};

struct Page {
    // The text as shown: lines end with '\n'; no '\r' and no tab (tabs are expanded to blanks
    // at stops of eight columns).
    std::wstring text;
    std::vector<TextStyle> styles{TextStyle{}};
    std::vector<StyleRun> runs;
    std::vector<std::string> links;
    // Where each named place begins in the text (the first of a name wins).
    std::map<std::string, std::size_t> anchors;
    // The stretches of text whose long lines do not wrap (preformatted without wrapping).
    std::vector<std::pair<std::size_t, std::size_t>> noWrap;
    std::uint32_t textColour = 0x000000;
    std::uint32_t background = 0xFFFFFF;
    std::uint32_t linkColour = 0x0000FF;

    // The index into styles of the character at offset (0 past the end).
    int StyleAt(std::size_t offset) const;
    // The index into runs of the run holding offset.
    std::size_t RunAt(std::size_t offset) const;
    // False when the line that starts at offset lies in a block that does not wrap.
    bool Wraps(std::size_t offset) const;
};

// Reads a page (a leading byte-order mark is skipped). Never fails.
Page ReadPage(std::string_view html);

// The same, adding to steps the reader's count of its work: bytes looked at, style look-ups,
// steps over the open elements. Whatever the page, a read takes at most StepsPerByte steps for
// each of its bytes and one more: no shape of page takes time that grows faster than its size.
Page ReadPage(std::string_view html, std::uint64_t& steps);
constexpr std::uint64_t StepsPerByte = 64;

// The UTF-8 bytes of a character of the text, U+FFFD's for what is no character (NUL, a
// surrogate, a value past U+10FFFF), so the text keeps one character where it had one.
void AppendUtf8(std::string& out, std::uint32_t code);

// A CSS colour: "#rgb", "#rrggbb", "rgb(r, g, b)" or one of the common names; NoColour when it
// is none of these.
std::uint32_t ParseColour(std::string_view text);

// How the reader takes an element, by its lower-case name; a cut of a page keeps to the same.
bool IsVoidElement(std::string_view name);    // has no content and no end tag
bool IsHiddenElement(std::string_view name);  // its content is never shown
bool IsRawTextElement(std::string_view name); // its content is text up to its end tag

} // namespace htmlreader
