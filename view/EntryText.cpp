/*
 * Shortens column texts for display: ColumnPage takes the entry's HTML, or else its text for the
 * formatter, and measures either with BoundedLength before deciding whether to cut.
 */
#include "view/EntryText.h"

#include "view/data/PageCut.h"
#include "view/html/MsgHtmlFormatter.h"

#include <cstring>
#include <sstream>

std::size_t BoundedLength(const char* text, std::size_t limit)
{
    if (!text)
        return 0;
    // At most limit + 1 bytes are searched: with limit 4, "abcd" has its terminator at index 4 and
    // gives 4, while a longer text gives 5.
    const void* end = std::memchr(text, 0, limit + 1);
    return end ? static_cast<std::size_t>(static_cast<const char*>(end) - text) : limit + 1;
}

std::string CutForDisplay(std::string_view text, std::size_t maxBytes)
{
    if (text.size() <= maxBytes)
        return std::string(text);
    // text[cut] is the first byte dropped. With maxBytes 4 and "abc" plus a three-byte character
    // it is a continuation byte, so cut goes back to 3.
    std::size_t cut = maxBytes;
    // Back to the start of a UTF-8 sequence.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80)
        --cut;
    return std::string(text.substr(0, cut)) + " " + ShownBytesNote(cut, text.size());
}

std::string ColumnPage(LogEntry* entry, int column, const MsgHtmlFormatter& formatter)
{
    if (!entry)
        return EmptyPage;
    if (const char* html = entry->GetColumnHtml(column)) {
        const std::size_t length = BoundedLength(html, MaxPaneBytes);
        return length <= MaxPaneBytes ? std::string(html, length) : CutPage(html, MaxPaneBytes);
    }
    const char* text = entry->GetColumnText(column);
    if (!text)
        text = "";
    const std::size_t length = BoundedLength(text, MaxPaneBytes);
    const std::string shown = length <= MaxPaneBytes ? std::string(text, length) : CutForDisplay(text, MaxPaneBytes);
    std::ostringstream page;
    formatter.Format(shown, page);
    return page.str();
}
