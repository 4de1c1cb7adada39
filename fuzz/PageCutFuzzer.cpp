// Fuzzes the cut of entry pages too long for a pane: the first byte gives the limit, the rest
// is the page. What the HTML control's reader shows of the cut page is compared with what it
// shows of the whole page: a page cut after its start shows the start of the whole page; a
// page cut around its anchor shows the whole page's head before the note, and from the anchor
// on the whole page's text in the same styles. Blanks and line breaks are left out of the
// comparison: where the kept lines are joined, the reader may fold a blank.

#include "core/htmlreader/HtmlReader.h"
#include "platform/Utf8.h"
#include "view/data/PageCut.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

struct Shown {
    wchar_t c;
    htmlreader::TextStyle style;
    std::string link;
    bool operator==(const Shown&) const = default;
};

// The characters of text[from, to) other than blanks, each with its style.
std::vector<Shown> Visible(const htmlreader::Page& page, std::size_t from, std::size_t to)
{
    std::vector<Shown> out;
    to = std::min(to, page.text.size());
    for (std::size_t i = from; i < to; ++i) {
        const wchar_t c = page.text[i];
        if (c == L' ' || c == L'\n' || c == 0xA0)
            continue;
        htmlreader::TextStyle style = page.styles[static_cast<std::size_t>(page.StyleAt(i))];
        std::string link;
        if (style.link >= 0)
            link = page.links[static_cast<std::size_t>(style.link)];
        style.link = style.link >= 0 ? 0 : -1;
        out.push_back({c, style, link});
    }
    return out;
}

bool IsPrefix(const std::vector<Shown>& part, const std::vector<Shown>& whole)
{
    return part.size() <= whole.size() && std::equal(part.begin(), part.end(), whole.begin());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const std::size_t limit = 16 + std::size_t{data[0]} * 8;
    const std::string_view page(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string cut = CutPage(page, limit);
    if (page.size() <= limit) {
        if (cut != page)
            __builtin_trap();
        return 0;
    }
    // The kept bytes, the head's closing tags and the reopened elements stay within twice the
    // limit.
    if (cut.size() > 2 * limit + 64)
        __builtin_trap();

    // How the reader decodes bytes that are not UTF-8 is its own matter (fuzzed with its pages):
    // the comparison takes pages of characters.
    if (!IsValidUtf8(data + 1, size - 1, false))
        return 0;
    const htmlreader::Page whole = htmlreader::ReadPage(page);
    const std::vector<Shown> all = Visible(whole, 0, whole.text.size());
    const std::size_t tail = cut.rfind(" [... shown are ");
    if (tail != std::string::npos &&
        cut.compare(tail, std::string::npos, " " + ShownBytesNote(tail, page.size())) == 0 &&
        cut.compare(0, tail, page.substr(0, tail)) == 0) {
        // Only the page's start was kept: its bytes, then the note.
        const htmlreader::Page start = htmlreader::ReadPage(cut.substr(0, tail));
        if (!IsPrefix(Visible(start, 0, start.text.size()), all))
            __builtin_trap();
        return 0;
    }
    // The head, the note on a line of its own, then the anchor's lines.
    const std::size_t gapNote = cut.find("[... shown are ");
    if (gapNote == std::string::npos)
        __builtin_trap();
    const htmlreader::Page shown = htmlreader::ReadPage(cut);
    const auto wholeAnchor = whole.anchors.find("gotoLineNbr");
    const auto shownAnchor = shown.anchors.find("gotoLineNbr");
    if (wholeAnchor == whole.anchors.end() || shownAnchor == shown.anchors.end())
        __builtin_trap();
    const htmlreader::Page head = htmlreader::ReadPage(cut.substr(0, gapNote));
    if (!IsPrefix(Visible(head, 0, head.text.size()), all))
        __builtin_trap();
    if (!IsPrefix(Visible(shown, shownAnchor->second, shown.text.size()),
                  Visible(whole, wholeAnchor->second, whole.text.size())))
        __builtin_trap();
    return 0;
}
