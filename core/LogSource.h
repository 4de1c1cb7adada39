#pragma once
// A log source: one open file or named source that hands out LogEntry objects.
// Both the program and its plug-in libraries compile this declaration: the order of the
// virtual operations is the calling contract across the plug-in boundary and must not change.
//
// Threads: the UI thread opens, closes, reads and asks; the index thread calls Reopen and
// BuildIndex; the filter and tool agents read entries. Every implementation serialises its
// operations on its own re-entrant CriticalSection and releases it around each progress call.
//
// Texts: every const char* crossing this interface is UTF-8. A returned text lives in storage
// of the called object and stays valid until the next call into it from the same thread;
// callers copy it at once. No exception crosses this interface.

#include "core/LogEntry.h"
#include "platform/Icon.h"

// Progress of LogSource::BuildIndex: percent 0 to 100, or -1 when indexing stopped at a
// corrupt entry; the entries indexed so far; the caller's context. Answer 0 to stop.
using IndexProgressFn = int (*)(int percent, unsigned entryCount, void* context);

class LogSource {
public:
    // Called only through VarnexPlugin::DestroySource of the plug-in that made the source.
    virtual ~LogSource() {}

    virtual const char* GetTypeName() = 0;
    // Null or an empty text means success; anything else describes this failure alone.
    virtual const char* Open(const char* path) = 0;
    virtual const char* Reopen(const char* path) = 0;
    virtual bool IsOpen() = 0;
    virtual void Close() = 0;
    virtual const char* GetPath() = 0;
    virtual const char* GetDescription() = 0;
    virtual bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) = 0;

    virtual int GetPropertyCount() = 0;
    virtual const char* GetPropertyName(int i) = 0;
    virtual const char* GetPropertyValue(int i) = 0;

    virtual int GetOptionCount() = 0;
    virtual const char* GetOptionName(int i) = 0;
    virtual const char* GetOptionValue(int i) = 0;
    virtual void SetOptionValue(int i, const char* value) = 0;
    // 0 = free text; n > 0 = one of n fixed choices.
    virtual int GetOptionChoiceCount(int i) = 0;
    virtual const char* GetOptionChoice(int i, int k) = 0;

    virtual int GetColumnCount() = 0;
    virtual const char* GetColumnName(int i) = 0;
    virtual const char* GetColumnLabel(int i) = 0;
    // Default width in pixels; below 1 means: fit the header text.
    virtual int GetColumnWidth(int i) = 0;
    // 0 left, 1 right, 2 centre.
    virtual int GetColumnAlignment(int i) = 0;
    virtual int GetColumnOrder(int i) = 0;
    // New icons; the caller destroys them.
    virtual Icon* GetColumnIcon(int i) = 0;
    virtual Icon* GetColumnAltIcon(int i) = 0;
    // -1 when there is none.
    virtual int GetTimeColumn() = 0;
    virtual int GetMessageColumn() = 0;
    // -1 when there is none.
    virtual int GetContextColumn() = 0;

    // The caller owns the entry until it gives it back through DeleteEntry of this source.
    virtual LogEntry* CreateEntry() = 0;
    virtual void DeleteEntry(LogEntry* entry) = 0;
    virtual unsigned GetEntryCount() = 0;
    // column: the only column the caller needs, -1 for all; the entry's time is read whichever it is.
    virtual bool ReadEntry(unsigned index, LogEntry* entry, int column) = 0;

    virtual int GetEntryTypeCount() = 0;
    virtual int GetDefaultNavigationType() = 0;
    virtual const char* GetEntryTypeName(int t) = 0;
    virtual Icon* GetEntryTypeIcon(int t) = 0;
    virtual int CountEntriesOfType(int t) = 0;

    // 1 = grown by more than the threshold, 0 = unchanged or grown less, -1 = shrunk,
    // vanished or unreadable.
    virtual int CheckFileChange() = 0;
    virtual bool UseFixedFont() = 0;

    // Bookmarks the source imports from its own files. entryIndex -1: place by time.
    virtual int GetBookmarkCount() = 0;
    virtual const char* GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence) = 0;
};
