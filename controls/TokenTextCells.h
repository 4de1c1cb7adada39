#pragma once
// The cells of the token text viewer: each byte of its single-byte text is one cell, shown as
// its Windows-1252 character; a tab is three blank cells; a line feed ends a line; control
// characters are blank cells. The shown text is UTF-8 for the edit control, so it keeps the
// map from positions in the shown text back to the bytes: lexing, selection and Copy work on
// the bytes. No window here.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class TokenTextCells {
public:
    void Assign(std::string_view bytes);

    const std::string& Bytes() const { return m_bytes; }
    const std::string& Shown() const { return m_shown; }

    // Where a byte's cells begin in the shown text (the shown text's size for the end).
    std::size_t ShownPosition(std::size_t byte) const;
    // The byte boundary nearest to a position in the shown text: a position inside a tab's
    // three cells goes to the nearer side of the tab.
    std::size_t ByteAt(std::size_t shown) const;

    std::size_t LineCount() const { return m_lineStarts.size(); }
    // The bytes of a line, without its line feed.
    std::string_view Line(std::size_t line) const;
    std::size_t LineStart(std::size_t line) const { return m_lineStarts[line]; }
    // The number of cells a line takes.
    std::size_t LineCells(std::size_t line) const { return m_lineCells[line]; }

    // The bytes from first to last (exclusive) as the clipboard takes them: the text's own
    // lines joined by CR LF.
    std::string CopyText(std::size_t first, std::size_t last) const;

private:
    std::string m_bytes;
    std::string m_shown;
    std::vector<std::size_t> m_shownAt; // one per byte, and the end
    std::vector<std::size_t> m_lineStarts;
    std::vector<std::size_t> m_lineCells;
};

// Windows-1252 text as UTF-8, every byte kept (tabs, controls and line breaks as they are).
std::string AnsiToUtf8(std::string_view bytes);
