/*
 * Supplies neutral versions of LogSource and LogEntry: texts are empty strings, counts are 0,
 * icons are null, and the calls that would change something do nothing. The source keeps no state,
 * so its methods may be called in whatever order, without an Open first. A caller that loops up to
 * one of the counts simply runs no iteration.
 */
#pragma once
// The source that is current whenever no source is open: open on nothing, it answers every
// question with "nothing", so that callers may ask the current source at any time.

#include "core/LogSource.h"

// An entry without content. CreateEntry hands it out so that a caller gets a real object to pass
// to ReadEntry even while nothing is open.
class NullLogEntry : public LogEntry {
public:
    void Clear() override {}
    // The texts are string literals, so the pointers are non-null and stay valid after the entry
    // is deleted.
    const char* GetColumnText(int i) override { return ""; }
    const char* GetColumnHtml(int i) override { return ""; }
    COLORREF GetColumnColor(int i) override { return 0; }
    const char* GetColumnRawText(int i) override { return ""; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    EntryTime GetTime() override { return 0; }
    int GetSequence() override { return 0; }
};

class NullLogSource : public LogSource {
public:
    // The one instance; it lives until the process ends and no plug-in creates or destroys it.
    static NullLogSource& Instance();

    const char* GetTypeName() override { return "NULL"; }
    const char* Open(const char* path) override { return ""; }
    const char* Reopen(const char* path) override { return ""; }
    bool IsOpen() override { return false; }
    void Close() override {}
    const char* GetPath() override { return ""; }
    const char* GetDescription() override { return ""; }
    // Reports success without calling progress: an index over no entries is complete at once.
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override { return true; }

    int GetPropertyCount() override { return 0; }
    const char* GetPropertyName(int i) override { return ""; }
    const char* GetPropertyValue(int i) override { return ""; }

    int GetOptionCount() override { return 0; }
    const char* GetOptionName(int i) override { return ""; }
    const char* GetOptionValue(int i) override { return ""; }
    void SetOptionValue(int i, const char* value) override {}
    int GetOptionChoiceCount(int i) override { return 0; }
    const char* GetOptionChoice(int i, int k) override { return ""; }

    int GetColumnCount() override { return 0; }
    const char* GetColumnName(int i) override { return ""; }
    const char* GetColumnLabel(int i) override { return ""; }
    int GetColumnWidth(int i) override { return 0; }
    int GetColumnAlignment(int i) override { return 0; }
    int GetColumnOrder(int i) override { return 0; }
    Icon* GetColumnIcon(int i) override { return nullptr; }
    Icon* GetColumnAltIcon(int i) override { return nullptr; }
    // These three answer 0 although GetColumnCount is 0 too, so the number names no existing
    // column; test the column count before using it as an index.
    int GetTimeColumn() override { return 0; }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return 0; }

    // Each call allocates a new entry, which has to come back through DeleteEntry.
    LogEntry* CreateEntry() override { return new NullLogEntry; }
    void DeleteEntry(LogEntry* entry) override { delete entry; }
    unsigned GetEntryCount() override { return 0; }
    // Answers true for whatever index and leaves the entry as it was.
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override { return true; }

    int GetEntryTypeCount() override { return 0; }
    int GetDefaultNavigationType() override { return 0; }
    const char* GetEntryTypeName(int t) override { return ""; }
    Icon* GetEntryTypeIcon(int t) override { return nullptr; }
    int CountEntriesOfType(int t) override { return 0; }

    int CheckFileChange() override { return 0; }
    bool UseFixedFont() override { return false; }

    int GetBookmarkCount() override { return 0; }
    // The null answer comes with the three output parameters untouched, so a caller must not read
    // them after it.
    const char* GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence) override { return nullptr; }

private:
    // Private, so that Instance is the only maker. PluginMgr recognises "no source" by comparing
    // addresses with that one object.
    NullLogSource() = default;
};
