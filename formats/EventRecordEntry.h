#pragma once
// An entry of the event log sources: one event record, shown in nine columns with an entry
// type, colours, the shown time and HTML. The legacy file source and the live log source
// answer alike; they differ only in the message lookup and the source whose time-zone offset
// applies, which they hand in.
//
// Eleven virtual operations: the ten of LogEntry and, last, GetSystemTime.

#include "core/LogEntry.h"
#include "formats/EventRecordView.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class EventMessageFiles;

struct EventEntryContext {
    // The process-wide message lookup of the source kind.
    EventMessageFiles& (*messageFiles)();
    // The current source's time-zone offset in minutes (0 without a source).
    int (*offsetMinutes)();
};

// The columns, entry types and texts both event log sources share.
namespace eventlog {

constexpr int kColumnCount = 9;
constexpr int kEntryTypeCount = 7;

const char* ColumnName(int i);
int ColumnWidth(int i);
// The column shown at display position i.
int ColumnOrder(int i);
// "Success", "Error", ..., "Unknown"; "" outside.
const char* EntryTypeName(int t);
// The entry type of a record's event type.
int EntryTypeOf(WORD eventType);

} // namespace eventlog

class EventRecordEntry : public LogEntry {
public:
    EventRecordEntry(const EventEntryContext& context, std::size_t recordCapacity);

    // Empties the record buffer (its room stays).
    void Clear() override;
    const char* GetColumnText(int i) override;
    const char* GetColumnHtml(int i) override;
    COLORREF GetColumnColor(int i) override;
    const char* GetColumnRawText(int i) override { return GetColumnText(i); }
    int GetEntryType() override;
    int GetIndent() override { return 0; }
    EntryTime GetTime() override;
    int GetSequence() override { return 0; }
    // The shown time: the record's generated time less the source's offset (1970-01-01 00:00
    // for an entry without a record).
    virtual bool GetSystemTime(SYSTEMTIME& systemTime);

    // For the sources: the buffer a record is read into, and whether it now holds one.
    std::vector<std::uint8_t>& RecordBuffer() { return record_; }
    void SetHasRecord(bool has) { hasRecord_ = has; }
    bool HasRecord() const { return hasRecord_; }
    EventRecordView View() const { return hasRecord_ ? EventRecordView(record_) : EventRecordView(); }

private:
    std::uint64_t ShownTicks();
    const char* Put(std::string_view text);
    const char* LookupText(int kind, unsigned id, std::string_view tag);
    std::string UserText(const EventRecordView& record);
    std::string DataText(const EventRecordView& record);

    EventEntryContext context_;
    std::vector<std::uint8_t> record_;
    bool hasRecord_ = false;
    // Every text the entry returns lives here until its next text.
    std::vector<char> text_;
};
