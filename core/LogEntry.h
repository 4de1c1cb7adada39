#pragma once
// One entry of a log source. Both the program and its plug-in libraries compile this
// declaration: the order of the virtual operations is the calling contract across the
// plug-in boundary and must not change.

#include "platform/WinTypes.h"

#include <cstdint>

// 100-nanosecond ticks since 1601-01-01 UTC; 0 means no time.
using EntryTime = std::uint64_t;

class LogEntry {
public:
    // Called only through LogSource::DeleteEntry of the source that made the entry.
    virtual ~LogEntry() {}

    // Empties the entry before it is refilled.
    virtual void Clear() = 0;
    // UTF-8 text of column i, or the source's marker text for a column it cannot give.
    // Valid until the next call into this entry.
    virtual const char* GetColumnText(int i) = 0;
    // HTML detail of column i, or null when the entry has none.
    virtual const char* GetColumnHtml(int i) = 0;
    // Colour of column i for colouring by value; 0 = none.
    virtual COLORREF GetColumnColor(int i) { return 0; }
    // Unformatted value of column i, the colour key.
    virtual const char* GetColumnRawText(int i) { return GetColumnText(i); }
    virtual int GetEntryType() = 0;
    // Nesting level; 0 = top.
    virtual int GetIndent() = 0;
    virtual EntryTime GetTime() = 0;
    // Tie-break for entries with equal time.
    virtual int GetSequence() = 0;
};
