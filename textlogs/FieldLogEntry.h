#pragma once
// One entry of a FieldLog: the text of each shown field and the entry's time.

#include "core/LogEntry.h"

#include <string>
#include <vector>

class FieldLog;

class FieldLogEntry : public LogEntry {
public:
    explicit FieldLogEntry(FieldLog* source) : source_(source) { Clear(); }

    // Time to 1970-01-01 00:00:00.000, no column texts.
    void Clear() override;
    // "[BAD DATA]" for a column the entry does not hold.
    const char* GetColumnText(int i) override;
    const char* GetColumnHtml(int i) override { return nullptr; }
    // White for the source's message column.
    COLORREF GetColumnColor(int i) override;
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    // The entry's time; the file's creation time when the source has no time column.
    EntryTime GetTime() override;
    int GetSequence() override { return 0; }

    std::vector<std::string>& Columns() { return columns_; }
    SYSTEMTIME& Time() { return time_; }

private:
    FieldLog* source_;
    SYSTEMTIME time_;
    std::vector<std::string> columns_;
};
