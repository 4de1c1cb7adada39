#pragma once
// A log source held in memory: named columns with labels, a message column and rows of texts.
// The tests and the benchmark of the filter language read entries through it.

#include "core/LogSource.h"

#include <string>
#include <utility>
#include <vector>

class MemoryLogEntry : public LogEntry {
public:
    // Points the entry at a row; texts stay owned by the row.
    void Set(const std::vector<std::string>* r) { row = r; }

    void Clear() override { row = nullptr; }
    const char* GetColumnText(int i) override
    {
        if (!row || i < 0 || std::size_t(i) >= row->size())
            return "[NO SUCH COLUMN]";
        return (*row)[std::size_t(i)].c_str();
    }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    EntryTime GetTime() override { return 0; }
    int GetSequence() override { return 0; }

private:
    const std::vector<std::string>* row = nullptr;
};

class MemoryLogSource : public LogSource {
public:
    struct Column {
        std::string name;
        std::string label;
    };

    MemoryLogSource(std::vector<Column> columns, int messageColumn)
        : columns(std::move(columns)), messageColumn(messageColumn)
    {
    }

    std::vector<std::vector<std::string>> rows;

    const char* GetTypeName() override { return "Memory"; }
    const char* Open(const char*) override { return nullptr; }
    const char* Reopen(const char*) override { return nullptr; }
    bool IsOpen() override { return true; }
    void Close() override {}
    const char* GetPath() override { return "memory"; }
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
    int GetColumnCount() override { return int(columns.size()); }
    const char* GetColumnName(int i) override { return columns[std::size_t(i)].name.c_str(); }
    const char* GetColumnLabel(int i) override { return columns[std::size_t(i)].label.c_str(); }
    int GetColumnWidth(int) override { return 0; }
    int GetColumnAlignment(int) override { return 0; }
    int GetColumnOrder(int i) override { return i; }
    Icon* GetColumnIcon(int) override { return nullptr; }
    Icon* GetColumnAltIcon(int) override { return nullptr; }
    int GetTimeColumn() override { return -1; }
    int GetMessageColumn() override { return messageColumn; }
    int GetContextColumn() override { return -1; }
    LogEntry* CreateEntry() override { return new MemoryLogEntry; }
    void DeleteEntry(LogEntry* entry) override { delete entry; }
    unsigned GetEntryCount() override { return unsigned(rows.size()); }
    bool ReadEntry(unsigned index, LogEntry* entry, int) override
    {
        auto* e = static_cast<MemoryLogEntry*>(entry);
        if (index >= rows.size()) {
            e->Clear();
            return false;
        }
        e->Set(&rows[index]);
        return true;
    }
    int GetEntryTypeCount() override { return 1; }
    int GetDefaultNavigationType() override { return 0; }
    const char* GetEntryTypeName(int) override { return "Entry"; }
    Icon* GetEntryTypeIcon(int) override { return nullptr; }
    int CountEntriesOfType(int) override { return int(rows.size()); }
    int CheckFileChange() override { return 0; }
    bool UseFixedFont() override { return false; }
    int GetBookmarkCount() override { return 0; }
    const char* GetBookmark(unsigned, int&, EntryTime&, int&) override { return ""; }

private:
    std::vector<Column> columns;
    int messageColumn;
};
