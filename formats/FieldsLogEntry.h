#pragma once
// An entry made of one text per column: the rows of the tab-separated, comma-separated and
// W3C sources. Each source's entry class adds its colour and time.

#include "core/LogEntry.h"

#include <string>
#include <vector>

class FieldsLogEntry : public LogEntry {
public:
    // Removes all fields (their memory is kept for the next read).
    void Clear() override { count_ = columns_ = 0; }
    // Field i; empty for a column of the row that was not set, "[BAD DATA]" beyond the row's
    // columns.
    const char* GetColumnText(int i) override
    {
        if (i < 0)
            return "[BAD DATA]";
        const auto k = static_cast<std::size_t>(i);
        return k < count_ ? fields_[k].c_str() : k < columns_ ? "" : "[BAD DATA]";
    }
    const char* GetColumnHtml(int i) override { return nullptr; }
    const char* GetColumnRawText(int i) override { return GetColumnText(i); }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    int GetSequence() override { return 0; }

    // Sizes the entry to count fields to be filled through the pointer.
    std::string* SetFieldCount(std::size_t count)
    {
        if (fields_.size() < count)
            fields_.resize(count);
        count_ = columns_ = count;
        return fields_.data();
    }
    // Empties the entry for a row of the given columns, whose fields are then set one by one
    // (SetField): a row that holds few of many columns takes room for those it holds only.
    void StartRow(std::size_t columns)
    {
        count_ = 0;
        columns_ = columns;
    }
    // Field i to be filled; the fields before it that were not set are empty.
    std::string& SetField(std::size_t i)
    {
        for (; count_ <= i; ++count_) {
            if (fields_.size() <= count_)
                fields_.emplace_back();
            else
                fields_[count_].clear();
        }
        return fields_[i];
    }
    std::size_t GetFieldCount() const { return count_; }

private:
    std::vector<std::string> fields_;
    std::size_t count_ = 0;   // fields set
    std::size_t columns_ = 0; // columns of the row
};
