#pragma once
// Legacy event log files (".evt") read directly: a 48-byte header, then the records in a
// circular buffer that continues right after the header when it reaches the end of the file,
// and an end-of-file record after the newest. The records are found by walking their lengths
// from the oldest to the newest; the index lives in memory only.
//
// The walk (shared with the event log service) stops at the first bad record and reports it as
// a corrupt entry.

#include "core/ImageList.h"
#include "core/LogSource.h"
#include "core/MmioFile.h"
#include "formats/EventTimeZone.h"
#include "formats/EvtRecordWalk.h"
#include "platform/CriticalSection.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class EvtLog : public LogSource {
public:
    static constexpr DWORD kHeaderSize = evtfile::kHeaderSize;
    static constexpr DWORD kMaxRecordLength = evtfile::kMaxRecordLength;

    // typeIndex: the plug-in's type, kept and not used.
    explicit EvtLog(int typeIndex = 0);
    ~EvtLog() override;

    // The one EvtLog that exists, or null; its entries read the time-zone offset through it.
    static EvtLog* Current() { return current_.load(); }
    static int CurrentOffsetMinutes();

    const char* GetTypeName() override { return "Windows Event Log"; }
    const char* Open(const char* path) override;
    const char* Reopen(const char* path) override { return Open(path); }
    bool IsOpen() override;
    void Close() override;
    const char* GetPath() override;
    // The path of the last successful Open of any EvtLog.
    const char* GetDescription() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    int GetPropertyCount() override { return 0; }
    const char* GetPropertyName(int i) override { return ""; }
    const char* GetPropertyValue(int i) override { return ""; }

    int GetOptionCount() override { return 2; }
    const char* GetOptionName(int i) override { return timeZone_.GetOptionName(i); }
    const char* GetOptionValue(int i) override;
    void SetOptionValue(int i, const char* value) override;
    int GetOptionChoiceCount(int i) override { return timeZone_.GetOptionChoiceCount(i); }
    const char* GetOptionChoice(int i, int k) override;

    int GetColumnCount() override;
    const char* GetColumnName(int i) override;
    const char* GetColumnLabel(int i) override { return GetColumnName(i); }
    int GetColumnWidth(int i) override;
    int GetColumnAlignment(int i) override { return 0; }
    int GetColumnOrder(int i) override;
    Icon* GetColumnIcon(int i) override { return columnImages_.GetIcon(i); }
    Icon* GetColumnAltIcon(int i) override { return columnImages_.GetIcon(i + 9); }
    int GetTimeColumn() override { return 2; }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return 3; }

    LogEntry* CreateEntry() override;
    void DeleteEntry(LogEntry* entry) override;
    // The header's current record number less its oldest record number.
    unsigned GetEntryCount() override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;

    int GetEntryTypeCount() override;
    int GetDefaultNavigationType() override { return 1; }
    const char* GetEntryTypeName(int t) override;
    Icon* GetEntryTypeIcon(int t) override;
    int CountEntriesOfType(int t) override { return static_cast<int>(0x80000000u); }

    int CheckFileChange() override { return 0; }
    bool UseFixedFont() override { return false; }

    int GetBookmarkCount() override { return 0; }
    const char* GetBookmark(unsigned i, int& entryIndex, EntryTime& time, int& sequence) override { return nullptr; }

    // The plug-in's type, kept as given.
    int GetTypeIndex() const { return typeIndex_; }
    // The header as read at Open (for tests and diagnostics).
    EvtFileHeader GetHeader();
    // Entries found by the last walk.
    std::size_t GetIndexSize();

private:
    const char* Fail(std::string text);

    static std::atomic<EvtLog*> current_;

    CriticalSection section_;
    int typeIndex_;
    std::string path_;
    EventTimeZone timeZone_;
    MmioFile reader_;
    DWORD fileSize_ = 0;
    std::vector<DWORD> index_;
    ImageList columnImages_;
    ImageList typeImages_;
    EvtFileHeader header_;
};
