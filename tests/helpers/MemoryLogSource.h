/*
 * Serves entries straight from a table that the caller fills through the public rows. ReadEntry
 * points an entry at its row instead of copying it, and the entry looks up each text there when
 * asked. An entry therefore depends on the table: growing or shrinking rows can leave it pointing
 * at a row that has moved or gone, so read it again after such a change.
 */
#pragma once
// A log source held in memory: named columns with labels, a message column and rows of texts.
// The tests and the benchmark of the filter language read entries through it.

#include "helpers/StubLogSource.h"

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
        // A row may have fewer texts than there are columns; the columns it lacks give the
        // placeholder. The sign is tested before the cast, which would turn -1 into a huge index.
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
    // Null before the first read and after a failed one.
    const std::vector<std::string>* row = nullptr;
};

class MemoryLogSource : public StubLogSource {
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
    const char* GetPath() override { return "memory"; }
    int GetColumnCount() override { return int(columns.size()); }
    // Needs an index from 0 to GetColumnCount() - 1, as does GetColumnLabel.
    const char* GetColumnName(int i) override { return columns[std::size_t(i)].name.c_str(); }
    const char* GetColumnLabel(int i) override { return columns[std::size_t(i)].label.c_str(); }
    int GetMessageColumn() override { return messageColumn; }
    LogEntry* CreateEntry() override { return new MemoryLogEntry; }
    unsigned GetEntryCount() override { return unsigned(rows.size()); }
    bool ReadEntry(unsigned index, LogEntry* entry, int) override
    {
        auto* e = static_cast<MemoryLogEntry*>(entry);
        if (index >= rows.size()) {
            // Drops the row of an earlier read, so a failed read does not go on showing the old
            // texts.
            e->Clear();
            return false;
        }
        e->Set(&rows[index]);
        return true;
    }
    int CountEntriesOfType(int) override { return int(rows.size()); }
    const char* GetBookmark(unsigned, int&, EntryTime&, int&) override { return ""; }

private:
    std::vector<Column> columns;
    int messageColumn;
};
