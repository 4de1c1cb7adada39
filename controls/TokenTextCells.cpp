/*
 * Turns bytes of the ANSI code page into UTF-8 text for display and maps positions between the
 * two. Assign builds all the tables in one pass, and the other methods only read them, so each
 * result refers to the bytes last assigned. The original bytes are kept beside the shown text
 * because lines and copied text are taken from them.
 */
#include "controls/TokenTextCells.h"

#include "core/TextConversion.h"
#include "platform/CodePage.h"

#include <algorithm>
#include <array>

namespace {

// A tab is a fixed three blanks wherever it stands; there are no tab stops.
constexpr int TabCells = 3;

// What each byte shows as, in UTF-8.
const std::array<std::string, 256>& ShownCells()
{
    // Built once, at the first call, and shared by all objects afterwards.
    static const std::array<std::string, 256> table = [] {
        std::array<std::string, 256> t;
        for (int b = 0; b < 256; ++b) {
            const std::u16string wide = AnsiToUtf16(std::string(1, static_cast<char>(b)));
            const char16_t c = wide.empty() ? u' ' : wide[0];
            if (b == '\t')
                t[b] = std::string(TabCells, ' ');
            else if (b == '\n')
                t[b] = "\n";
            else if (c < 0x20 || (c >= 0x7F && c <= 0x9F))
                t[b] = " "; // control characters (and the bytes the code page leaves undefined)
            else
                t[b] = Utf16ToUtf8(wide);
        }
        return t;
    }();
    return table;
}

} // namespace

std::string AnsiToUtf8(std::string_view bytes)
{
    return Utf16ToUtf8(AnsiToUtf16(bytes));
}

void TokenTextCells::Assign(std::string_view bytes)
{
    const auto& cells = ShownCells();
    m_bytes.assign(bytes);
    m_shown.clear();
    m_shown.reserve(bytes.size());
    m_shownAt.clear();
    m_shownAt.reserve(bytes.size() + 1);
    m_lineStarts.assign(1, 0);
    m_lineCells.assign(1, 0);
    for (std::size_t i = 0; i < m_bytes.size(); ++i) {
        const unsigned char b = static_cast<unsigned char>(m_bytes[i]);
        // Recorded before the byte's text is added, so the entry is where that text starts. The
        // length differs, as one byte can become several in UTF-8.
        m_shownAt.push_back(m_shown.size());
        m_shown += cells[b];
        if (b == '\n') {
            m_lineStarts.push_back(i + 1);
            m_lineCells.push_back(0);
        } else {
            // Counts cells, not UTF-8 bytes: an accented letter is one cell however many bytes it
            // takes.
            m_lineCells.back() += b == '\t' ? TabCells : 1;
        }
    }
    // One entry more than there are bytes: the end position, which ByteAt needs for the width of
    // the last byte.
    m_shownAt.push_back(m_shown.size());
}

std::size_t TokenTextCells::ShownPosition(std::size_t byte) const
{
    // A position beyond the end gives the end of the shown text.
    return m_shownAt[std::min(byte, m_bytes.size())];
}

std::size_t TokenTextCells::ByteAt(std::size_t shown) const
{
    // The last byte whose cells begin at or before the position.
    const auto it = std::upper_bound(m_shownAt.begin(), m_shownAt.end(), shown);
    if (it == m_shownAt.begin())
        return 0;
    const std::size_t byte = static_cast<std::size_t>(it - m_shownAt.begin()) - 1;
    if (byte >= m_bytes.size())
        return m_bytes.size();
    const std::size_t into = shown - m_shownAt[byte];
    const std::size_t width = m_shownAt[byte + 1] - m_shownAt[byte];
    // Rounds to the nearer side. In a tab of three blanks, offsets 0 and 1 give the tab itself and
    // offset 2 the byte after it.
    return into * 2 < width ? byte : byte + 1;
}

std::string_view TokenTextCells::Line(std::size_t line) const
{
    const std::size_t start = m_lineStarts[line];
    // The next line's start less 1 leaves out the '\n'. The view points into m_bytes, so it holds
    // only until the next Assign.
    const std::size_t end = line + 1 < m_lineStarts.size() ? m_lineStarts[line + 1] - 1 : m_bytes.size();
    return std::string_view(m_bytes).substr(start, end - start);
}

std::string TokenTextCells::CopyText(std::size_t first, std::size_t last) const
{
    last = std::min(last, m_bytes.size());
    std::string text;
    for (std::size_t i = first; i < last; ++i) {
        // Each '\n' is copied as "\r\n", so "a\nb" becomes "a\r\nb". Tabs and control characters
        // are copied as they were, not as the blanks shown.
        if (m_bytes[i] == '\n')
            text += '\r';
        text += m_bytes[i];
    }
    return text;
}
