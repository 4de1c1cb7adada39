// Fuzzes the message formatter with log text: every page is complete, every link's address
// stays inside its attribute, and no text makes the formatter throw. The HTML control's page
// reader reads every page (and the text itself as a page) into sound runs within its bound of
// steps per byte, and reads the plain page of the text (no highlighting) back into the text as
// written, decoded as the WHATWG decoder (tests/helpers/WhatwgUtf8.h) decodes its bytes.

#include "core/htmlreader/HtmlReader.h"
#include "helpers/WhatwgUtf8.h"
#include "view/html/MsgHtmlFormatter.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

// Reads a page; the reader's work stays within its bound.
htmlreader::Page Read(std::string_view html)
{
    std::uint64_t steps = 0;
    htmlreader::Page page = htmlreader::ReadPage(html, steps);
    if (steps > htmlreader::StepsPerByte * (html.size() + 1))
        std::abort();
    return page;
}

// Runs in order from the start, styles that exist, places and stretches inside the text, and
// neither carriage returns nor tabs in it.
void CheckPage(const htmlreader::Page& page)
{
    std::size_t previous = 0;
    for (std::size_t i = 0; i < page.runs.size(); ++i) {
        const htmlreader::StyleRun& run = page.runs[i];
        if ((i > 0 && run.begin <= previous) || run.style < 0 ||
            static_cast<std::size_t>(run.style) >= page.styles.size() || (i > 0 && run.begin > page.text.size()))
            std::abort();
        previous = run.begin;
    }
    for (const htmlreader::TextStyle& style : page.styles)
        if (style.link >= static_cast<int>(page.links.size()))
            std::abort();
    for (const auto& [name, at] : page.anchors)
        if (at > page.text.size())
            std::abort();
    std::size_t end = 0;
    for (const auto& [first, last] : page.noWrap) {
        if (first < end || last <= first || last > page.text.size())
            std::abort();
        end = last;
    }
    if (page.text.find_first_of(L"\r\t") != std::wstring::npos)
        std::abort();
}

// The plain page of a text: its lines in a preformatted block, "<" and ">" escaped.
void CheckPlainPage(std::string text)
{
    for (char& c : text)
        if (c == '&')
            c = '+';
    std::string body;
    for (char c : text) {
        if (c == '<')
            body += "&lt;";
        else if (c == '>')
            body += "&gt;";
        else if (c != '\r')
            body += c;
    }
    const htmlreader::Page page = Read("<html><head><style>.n{color:#800080;}</style></head><body>"
                                       "<pre style='word-wrap:break-word;'>\n" +
                                       body + "\n</pre></body>\n");
    CheckPage(page);
    // What the block shows: the text as a browser decodes it, the newline after "<pre>" dropped,
    // tabs to stops of eight columns, NUL, form feed and vertical tab as blanks, the last line
    // ending without an empty line after it.
    std::string plain;
    for (char c : text)
        if (c != '\r')
            plain += c;
    const std::wstring read = whatwgutf8::Decode("\n" + plain + "\n");
    std::wstring expected;
    std::size_t column = 0;
    for (std::size_t i = read.empty() || read[0] != L'\n' ? 0 : 1; i < read.size(); ++i) {
        wchar_t c = read[i];
        if (c == L'\t') {
            const std::size_t blanks = 8 - column % 8;
            expected.append(blanks, L' ');
            column += blanks;
            continue;
        }
        if (c == L'\n')
            column = 0;
        else
            ++column;
        if (c == 0 || c == L'\f' || c == L'\v')
            c = L' ';
        expected += c;
    }
    while (!expected.empty() && expected.back() == L'\n')
        expected.pop_back();
    if (page.text != expected)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const MsgHtmlFormatter formatter;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string page = formatter.Format(text);
    static const std::string tail = "\n</pre></body>\n";
    if (page.size() < tail.size() || page.compare(page.size() - tail.size(), tail.size(), tail) != 0)
        std::abort();
    // Between "<a href='" and the next apostrophe no double quote and no markup may stand, and
    // the attribute ends where the link's markup goes on.
    for (std::size_t at = page.find("<a href='"); at != std::string::npos; at = page.find("<a href='", at)) {
        at += 9;
        const std::size_t end = page.find('\'', at);
        if (end == std::string::npos || page.compare(end, 5, "'><u>") != 0)
            std::abort();
        const std::string value = page.substr(at, end - at);
        if (value.find_first_of("\"<>") != std::string::npos)
            std::abort();
    }
    CheckPage(Read(page));
    CheckPage(Read(text));
    CheckPlainPage(text);
    return 0;
}
