#pragma once
// Column texts of an entry as the view's windows show them. A column may hold a whole log of
// one line (100 MB and more): lists and panes show a part of such a text and say so, instead
// of laying it all out.

#include "core/LogEntry.h"

#include <cstddef>
#include <string>
#include <string_view>

class MsgHtmlFormatter;

// Bytes of a column text shown in a list cell, and in a pane or dialog, at most.
constexpr std::size_t MaxCellBytes = 4096;
constexpr std::size_t MaxPaneBytes = 256 * 1024;

// The text when it holds at most maxBytes bytes; else its first bytes up to maxBytes (never
// splitting a UTF-8 sequence) followed by " [... shown are N of M bytes]".
std::string CutForDisplay(std::string_view text, std::size_t maxBytes);
// Length of a C string, counting no further than limit + 1 (enough to know it is too long).
std::size_t BoundedLength(const char* text, std::size_t limit);

// The HTML page of a column: the entry's own HTML of the column, cut to MaxPaneBytes as
// CutPage does (a source page keeps its marked line), else the formatter's page of its text
// cut to MaxPaneBytes. Without an entry, the empty page.
std::string ColumnPage(LogEntry* entry, int column, const MsgHtmlFormatter& formatter);

// The page a pane shows when there is no entry.
constexpr const char* EmptyPage = "<html><head></head><body></body></html>";
