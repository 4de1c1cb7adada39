#pragma once
// The writers of the view's selected entries: plain text, CSV, XML, HTML and RTF, into a narrow
// stream, byte for byte. Every text goes out as the list shows it (WellFormedUtf8): one that is
// no UTF-8 is decoded as the list decodes it, so no output holds bytes that take the markup after
// them along when it is read as UTF-8. They reach the list, its entries, columns and row colours
// through SelectionSource, which the view implements, so they run and are tested without
// windows. Each walks the selection once (RTF twice: its colour table comes first) at constant
// cost per item and keeps nothing per entry but RTF's table of distinct colours, so a selection
// of millions of rows streams through without becoming one text in memory.

#include "core/LogEntry.h"
#include "platform/WinTypes.h"

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

// One column of the list, in column index order.
struct SelectionColumn {
    std::string name;
    // Pixels.
    int width = 0;
    // 0 left, 1 right, 2 centre.
    int alignment = 0;
    bool visible = true;
};

// What the writers read of the list and the source once per export.
struct SelectionLayout {
    // Every column of the header, in index order.
    std::vector<SelectionColumn> columns;
    // Column indexes in display order.
    std::vector<int> displayOrder;
    int timeColumn = -1;
    int messageColumn = 0;
    int contextColumn = -1;
    // The source's path, with the filter's key when a filter is active.
    std::string title;
    // The view's Indent setting.
    bool indent = true;
    // The table background of the HTML page (the system's button face).
    COLORREF tableColor = RGB(236, 233, 216);
};

// The progress window of a long walk (more than 999 entries).
class SelectionProgress {
public:
    virtual ~SelectionProgress() = default;
    virtual void SetText(const std::string& text) = 0;
    // Range 0 to maximum; clears the cancelled flag.
    virtual void SetRange(int maximum) = 0;
    // Moves to the position and lets waiting events run; false once the user cancelled.
    virtual bool Step(int position) = 0;
};

class SelectionSource {
public:
    virtual ~SelectionSource() = default;
    virtual SelectionLayout GetLayout() = 0;
    virtual int GetSelectedCount() = 0;
    // The next selected item after item (-1: the first), -1 when none.
    virtual int NextSelected(int item) = 0;
    // The item's entry, valid until the next call; null when it cannot be read.
    virtual LogEntry* ReadItem(int item) = 0;
    virtual COLORREF GetRowColor(int item, LogEntry& entry) = 0;
    // The progress window with its title shown; null where there are no windows.
    virtual std::unique_ptr<SelectionProgress> MakeProgress(const std::string& title) = 0;
};

// count: the number of selected entries from the top, -1 for all. lineEnd: the line end text.
void WriteSelectionText(SelectionSource& source, std::ostream& out, int count, const char* lineEnd);
// normalConvention: quotes doubled and line ends kept; otherwise escaped as in C.
void WriteSelectionCsv(SelectionSource& source, std::ostream& out, bool normalConvention, int count,
                       const char* lineEnd);
void WriteSelectionXml(SelectionSource& source, std::ostream& out, int count, const char* lineEnd);
void WriteSelectionHtml(SelectionSource& source, std::ostream& out, int count, const char* lineEnd);
void WriteSelectionRtf(SelectionSource& source, std::ostream& out, int count, const char* lineEnd);

// Helpers the writers share, open to tests.

// Both read the text as the list does (WellFormedUtf8) before they escape it.
// & < > as entities, LF as "</br>", CR dropped; with inAttribute also both quotes.
void WriteHtmlText(std::ostream& out, const char* text, bool inAttribute);
// RTF text: \ { } escaped, LF as "\par ", CR dropped, characters from U+0080 as \uN? (signed
// 16-bit, surrogate pairs beyond U+FFFF).
void WriteRtfText(std::ostream& out, const char* text);
// XML attribute names for the columns (index order; empty for the message column and hidden
// columns): blanks removed, characters no name may hold as "_", "_" in front of a name that
// cannot begin one, and a number after a name already taken (also "id" and "Indent").
std::vector<std::string> XmlAttributeNames(const SelectionLayout& layout);
