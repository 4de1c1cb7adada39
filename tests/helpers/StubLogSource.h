#pragma once
// A source that answers every question with "nothing": open, no columns, no entries. Test
// fakes derive from it and answer only what their test is about.

#include "core/LogSource.h"

class StubLogSource : public LogSource {
public:
    const char* GetTypeName() override { return "Stub"; }
    const char* Open(const char*) override { return nullptr; }
    const char* Reopen(const char*) override { return nullptr; }
    bool IsOpen() override { return true; }
    void Close() override {}
    const char* GetPath() override { return ""; }
    const char* GetDescription() override { return ""; }
    bool BuildIndex(bool, IndexProgressFn, void*) override { return true; }

    int GetPropertyCount() override { return 0; }
    const char* GetPropertyName(int) override { return ""; }
    const char* GetPropertyValue(int) override { return ""; }

    int GetOptionCount() override { return 0; }
    const char* GetOptionName(int) override { return ""; }
    const char* GetOptionValue(int) override { return ""; }
    void SetOptionValue(int, const char*) override {}
    int GetOptionChoiceCount(int) override { return 0; }
    const char* GetOptionChoice(int, int) override { return ""; }

    int GetColumnCount() override { return 0; }
    const char* GetColumnName(int) override { return ""; }
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int) override { return 0; }
    int GetColumnAlignment(int) override { return 0; }
    int GetColumnOrder(int i) override { return i; }
    Icon* GetColumnIcon(int) override { return nullptr; }
    Icon* GetColumnAltIcon(int) override { return nullptr; }
    int GetTimeColumn() override { return -1; }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return -1; }

    LogEntry* CreateEntry() override { return nullptr; }
    void DeleteEntry(LogEntry* entry) override { delete entry; }
    unsigned GetEntryCount() override { return 0; }
    bool ReadEntry(unsigned, LogEntry*, int) override { return false; }

    int GetEntryTypeCount() override { return 1; }
    int GetDefaultNavigationType() override { return 0; }
    const char* GetEntryTypeName(int) override { return "Entry"; }
    Icon* GetEntryTypeIcon(int) override { return nullptr; }
    int CountEntriesOfType(int) override { return static_cast<int>(GetEntryCount()); }

    int CheckFileChange() override { return 0; }
    bool UseFixedFont() override { return false; }

    int GetBookmarkCount() override { return 0; }
    const char* GetBookmark(unsigned, int&, EntryTime&, int&) override { return nullptr; }
};
