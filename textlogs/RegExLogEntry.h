#pragma once
// One entry of a RegExLog: its entry type and its column texts.

#include "core/LogEntry.h"

#include <cstdint>
#include <string>
#include <vector>

namespace regexlog {

class RegExLog;

class RegExLogEntry : public LogEntry {
public:
    explicit RegExLogEntry(RegExLog* source) : source_(source) {}

    void Clear() override { columns_.clear(); }
    // An empty text for a column the entry does not hold.
    const char* GetColumnText(int i) override;
    // The column's text as a page of plain text: "&", "<" and ">" escaped, so no log text
    // becomes markup.
    const char* GetColumnHtml(int i) override;
    // The entry type's colour in the source's message column.
    COLORREF GetColumnColor(int i) override;
    int GetEntryType() override { return type_; }
    int GetIndent() override { return 0; }
    // The file's last-write time, the same for every entry.
    EntryTime GetTime() override;
    int GetSequence() override { return 0; }

    void SetType(std::uint8_t type) { type_ = type; }
    std::vector<std::string>& Columns() { return columns_; }

private:
    RegExLog* source_;
    std::uint8_t type_ = 0;
    std::vector<std::string> columns_;
    std::string html_;
};

} // namespace regexlog
