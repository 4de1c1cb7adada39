#pragma once
// An entry of a RarIvi file: the fields its line gives and the column texts, colours and
// times made from them. The entry owns its texts.

#include "core/LogEntry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class RarIvi;

class RarIviLine final : public LogEntry {
public:
    static constexpr std::size_t kBufferSize = 384;

    explicit RarIviLine(RarIvi* source) : source(source), buffer_(kBufferSize) {}

    void Clear() override;
    const char* GetColumnText(int column) override;
    // Thread, time, number and source-file pages of their own; other columns' texts as pages.
    const char* GetColumnHtml(int column) override;
    COLORREF GetColumnColor(int column) override;
    const char* GetColumnRawText(int column) override;
    int GetEntryType() override { return type; }
    int GetIndent() override { return indent; }
    // The time less the source's bias; 0 when that is negative.
    EntryTime GetTime() override;
    int GetSequence() override { return 0; }

    RarIvi* source;
    std::uint32_t entryNumber = 0;
    std::int32_t type = 11;
    std::uint32_t threadId = 0;
    std::uint64_t time = 0;
    std::uint32_t context[8] = {};
    std::uint16_t line = 0;
    std::uint16_t level = 0;
    std::uint16_t indent = 0;
    std::uint16_t topicId = 0;
    std::uint32_t formatId = 0;
    // At most 512 bytes of the line's source file name (UTF-8 once read).
    std::string fileName;
    std::string text;

private:
    // value and more one after the other, cut to the storage.
    const char* Store(std::string_view value, std::string_view more = {});
    // A page: the storage grows to hold it whole.
    const char* StorePage(std::string_view page);

    std::vector<char> buffer_;
    // The second of the last time shown and its "hh:mm:ss" as a word: entries read in order
    // mostly fall in it. It starts at a second that no time shown falls in.
    std::uint64_t clockSecond_ = 1ull << 63;
    std::uint64_t clockText_ = 0;
};
