#pragma once
// The event log service of this platform: live logs and backup files with the operations the
// event log sources call (open a live log by name, open a backup file, count, oldest record,
// read records, close).
//
// Live log NAME is the file NAME.evt, else NAME.evtx, in the event log folder
// ($VARNEX_EVENTLOG_DIR, default $XDG_DATA_HOME/Varnex/EventLogs); names match without regard
// to case, and "%4" in a file name stands for "/". A file is read by its content: the legacy
// layout (EvtRecordWalk.h) or the newer one (EvtxFile.h). Opening reads headers only; a
// legacy file's records are found by IndexEventLog, which the index thread calls. A live log
// watches its folder (inotify) and tells whether its file was written or replaced since it
// was opened.
//
// Failures set errno (GetLastError): ENOENT for a log or file that is not there, EINVAL for a
// file of neither layout or a record that is not in the log, ENOBUFS when the caller's
// buffer is too small for the record (the size needed is reported).

#include "core/LogSource.h"
#include "platform/CriticalSection.h"
#include "platform/WinTypes.h"

#include <memory>
#include <string>
#include <vector>

inline constexpr DWORD EVENTLOG_SEQUENTIAL_READ = 0x0001;
inline constexpr DWORD EVENTLOG_SEEK_READ = 0x0002;
inline constexpr DWORD EVENTLOG_FORWARDS_READ = 0x0004;
inline constexpr DWORD EVENTLOG_BACKWARDS_READ = 0x0008;

// errno's stand-in for the platform's "insufficient buffer".
inline constexpr DWORD kEventLogBufferTooSmall = 105; // ENOBUFS

class EventLogHandle;
using EventLogPtr = std::shared_ptr<EventLogHandle>;

// The folder of the live logs.
std::string EventLogFolder();
// The names of the logs whose files are in the folder ("%4" read as "/"), each once, in byte
// order.
std::vector<std::string> EventLogFolderNames();

// Null on failure (errno set).
EventLogPtr OpenEventLog(const std::string& logName);
EventLogPtr OpenBackupEventLog(const std::string& path);
void CloseEventLog(EventLogPtr& log);

bool GetNumberOfEventLogRecords(const EventLogPtr& log, DWORD& count);
bool GetOldestEventLogRecord(const EventLogPtr& log, DWORD& oldest);

// Reads one record: with EVENTLOG_SEEK_READ the one numbered recordNumber, with
// EVENTLOG_SEQUENTIAL_READ the next one forwards or backwards from the last read. False with
// errno set; kEventLogBufferTooSmall when size is below the record's length, which needed
// then holds.
bool ReadEventLog(const EventLogPtr& log, DWORD flags, DWORD recordNumber, void* buffer, DWORD size, DWORD& read,
                  DWORD& needed);

// Finds the records of a legacy file (nothing to do for the newer layout). Entered with lock
// held on the section that guards the log; the walk releases it as EvtRecordWalk.h says.
bool IndexEventLog(const EventLogPtr& log, ScopedLock& lock, IndexProgressFn progress, void* context);

// True once the live log's file was written, created or replaced since it was opened; false
// for backup files.
bool EventLogChanged(const EventLogPtr& log);
