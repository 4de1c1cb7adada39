#pragma once
// The records of a live event log (Application, System, Security and every other log of the
// machine) or of an event log file opened as a backup log, read through the event log service
// (EventLogService.h). Entry i is the record numbered the oldest record number plus i; the
// entries answer as the legacy file source's do (EventRecordEntry), with the live logs'
// message lookup.
//
// The plug-in passes a type index: 0 (or less) opens the path as a backup file, t >= 1 the
// live log named by entry t - 1 of the event log name list, taken when the source is made
// ("Application" when there is no such entry).

#include "formats/EventLogService.h"
#include "formats/EventRecordSource.h"

#include <atomic>
#include <string>
#include <vector>

// The system version test: this platform counts as the newer system (the "evtx" type exists).
inline bool IsWindowsVistaOrLater()
{
    return true;
}

// The event log name list: the subkeys of the machine hive's
// "SYSTEM\CurrentControlSet\Services\Eventlog" in their order (a name of 64 UTF-16 units or
// more is left out), then the other logs of the event log folder in byte order. Filled on
// first need and kept; a fill that finds no names is tried again at the next need. Filled and
// read on the UI thread.
const std::vector<std::string>& EnumEventLogNames();
// Empties the list, so the next need fills it afresh. For tests.
void ResetEventLogNames();

class EventLogSource : public EventRecordSource {
public:
    explicit EventLogSource(int typeIndex = 0);
    ~EventLogSource() override;

    // The one EventLogSource that exists, or null; its entries read the offset through it.
    static int CurrentOffsetMinutes();

    const char* Open(const char* path) override;
    const char* Reopen(const char* path) override { return Open(path); }
    bool IsOpen() override;
    void Close() override;
    const char* GetPath() override;
    // The text set by the last successful Open of any EventLogSource.
    const char* GetDescription() override;
    // Finds a legacy file's records, then reports 100 percent with the number of records.
    bool BuildIndex(bool incremental, IndexProgressFn progress, void* context) override;

    LogEntry* CreateEntry() override;
    // The number of records taken at Open.
    unsigned GetEntryCount() override;
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override;

    // A live log: 1 once its file was written or replaced since Open (so Auto Refresh shows
    // the new records); 0 otherwise.
    int CheckFileChange() override;

    int GetTypeIndex() const { return typeIndex_; }
    // The live log this source opens ("" for a backup file).
    const std::string& GetLogName() const { return logName_; }
    DWORD GetOldestRecord();

private:
    bool IsBackup() const { return typeIndex_ <= 0 && IsWindowsVistaOrLater(); }

    static std::atomic<EventLogSource*> current_;

    int typeIndex_;
    std::string logName_;
    std::string path_;
    EventLogPtr log_;
    DWORD oldest_ = 0;
    DWORD count_ = 0;
};
