#pragma once
// An entry of the vendor's binary trace log: the fields a line gives and the column texts,
// colours and times made from them. The entry owns every text it holds, so an entry kept in a
// cache stays whole while its source goes on reading other lines.

#include "core/LogEntry.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QORVLog;

// What a read fills (QORVLogEntry::wanted).
enum QORVWanted : std::uint32_t {
    WantContextValues = 0x01,
    WantFunctionName = 0x02,
    WantMessage = 0x04,
    WantSubstitution = 0x08,
    WantFileName = 0x10,
    WantPrefix = 0x20,
    WantAll = 0xFFFFFFFF,
};

class QORVLogEntry : public LogEntry {
public:
    static constexpr std::size_t kMinBuffer = 128;

    explicit QORVLogEntry(QORVLog* source, std::uint32_t wanted = WantAll) : wanted(wanted), source(source) {}

    void Clear() override;
    const char* GetColumnText(int column) override;
    // Thread, time and source-file pages of their own; any other column's text as a page.
    const char* GetColumnHtml(int column) override;
    COLORREF GetColumnColor(int column) override;
    const char* GetColumnRawText(int column) override;
    int GetEntryType() override { return type; }
    int GetIndent() override { return indent; }
    // The time less the source's time-zone bias, in wrapping 64-bit arithmetic.
    EntryTime GetTime() override;
    int GetSequence() override { return static_cast<int>(sequence); }

    // The text of the first context value with that id, or null.
    const std::string* FindContextValue(std::uint8_t id) const;

    std::uint32_t lineOffset = 0;
    std::uint32_t wanted;
    std::int32_t type = 14;
    std::uint64_t threadId = 0;
    // FILETIME ticks, UTC.
    std::uint64_t time = 0;
    std::uint8_t level = 0;
    bool encrypted = false;
    bool exception = false;
    std::uint16_t line = 0;
    std::uint16_t indent = 0;
    std::uint32_t topicId = 0;
    std::uint32_t sequence = 0;
    std::string functionName;
    // The message before substitution.
    std::string messageRaw;
    std::string fileName;
    std::string threadName;
    // The composed message column.
    std::string text;
    std::vector<std::pair<std::uint8_t, std::string>> contextValues;
    QORVLog* source;

private:
    // The column text storage: at least kMinBuffer bytes; the text (followed by more) is cut
    // to fit with its NUL.
    const char* Store(std::string_view text, std::string_view more = {});
    // A page: the storage grows to hold it whole.
    const char* StorePage(std::string_view page);
    char* Buffer();

    std::vector<char> buffer_;
};

// "Always", "Error", "Warning", "Status", "Note", "Verbose" by level class (both vendor
// formats); levels above 100
// have no class of their own and read "Level".
const char* QORVLevelName(unsigned level);
// 0 for level 0, else (level - 1) / 20 + 1.
int QORVLevelClass(unsigned level);
