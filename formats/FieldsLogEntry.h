#pragma once
// An entry made of one text per column: the rows of the tab-separated, comma-separated and
// W3C sources. Each source's entry class adds its colour and time.

#include "core/LogEntry.h"

#include <string>
#include <vector>

class FieldsLogEntry : public LogEntry {
public:
    // Removes all fields (their memory is kept for the next read).
    void Clear() override { count_ = 0; }
    // Field i; "[BAD DATA]" when the entry holds no field i.
    const char* GetColumnText(int i) override
    {
        return i >= 0 && static_cast<std::size_t>(i) < count_ ? fields_[static_cast<std::size_t>(i)].c_str()
                                                              : "[BAD DATA]";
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
        count_ = count;
        return fields_.data();
    }
    std::size_t GetFieldCount() const { return count_; }

private:
    std::vector<std::string> fields_;
    std::size_t count_ = 0;
};
