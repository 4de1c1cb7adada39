#pragma once
// One line of a plain text log.

#include "core/LogEntry.h"

#include <string>

class TxtLogEntry : public LogEntry {
public:
    void Clear() override { text_.clear(); }
    // 0: the line; 1: the file's last-write time of day ("HH:mm:ss.mmm"); 2: the entry number.
    const char* GetColumnText(int i) override;
    const char* GetColumnHtml(int i) override { return nullptr; }
    COLORREF GetColumnColor(int i) override { return i == 0 ? 0xFFFFFF : 0; }
    const char* GetColumnRawText(int i) override { return GetColumnText(i); }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    // Every line carries the file's modification time.
    EntryTime GetTime() override;
    int GetSequence() override { return 0; }

    void SetIndex(unsigned index) { index_ = index; }
    unsigned GetIndex() const { return index_; }
    std::string& Text() { return text_; }

private:
    unsigned index_ = 0;
    std::string text_;
    char buffer_[16] = {};
};
