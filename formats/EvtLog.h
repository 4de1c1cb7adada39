#pragma once
// Legacy event log files (".evt") read directly: a 48-byte header, then the records in a
// circular buffer that continues right after the header when it reaches the end of the file,
// and an end-of-file record after the newest. The records are found by walking their lengths
// from the oldest to the newest; the index lives in memory only.
//
// The walk (shared with the event log service) stops at the first bad record and reports it as
// a corrupt entry.

#include "core/MmioFile.h"
#include "formats/EventRecordSource.h"
#include "formats/EvtRecordWalk.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

class EvtLog : public EventRecordSource {
public:
    static constexpr DWORD kHeaderSize = evtfile::kHeaderSize;
    static constexpr DWORD kMaxRecordLength = evtfile::kMaxRecordLength;

    // typeIndex: the plug-in's type, kept and not used.
    explicit EvtLog(int typeIndex = 0);
    ~EvtLog() override;

    // The one EvtLog that exists, or null; its entries read the time-zone offset through it.
    static EvtLog* Current() { return current_.load(); }
    static int CurrentOffsetMinutes();

    const char* Open(const char* path) override;
    const char* Reopen(const char* path) override { return Open(path); }
    bool IsOpen() override;
    void Close() override;
    const char* GetPath() override;
    // The path of the last successful Open of any EvtLog.
    const char* GetDescription() override;
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    LogEntry* CreateEntry() override;
    // The header's current record number less its oldest record number.
    unsigned GetEntryCount() override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;

    int CheckFileChange() override { return 0; }

    // The plug-in's type, kept as given.
    int GetTypeIndex() const { return typeIndex_; }
    // The header as read at Open (for tests and diagnostics).
    EvtFileHeader GetHeader();
    // Entries found by the last walk.
    std::size_t GetIndexSize();

private:
    const char* Fail(std::string text);

    static std::atomic<EvtLog*> current_;

    int typeIndex_;
    std::string path_;
    MmioFile reader_;
    DWORD fileSize_ = 0;
    std::vector<DWORD> index_;
    EvtFileHeader header_;
};
