/*
 * Serves the records of one live event log, or of one backup file, by zero-based index. The
 * constructor fixes which log is meant, Open takes the handle with the oldest record number and
 * the record count, and ReadEntry turns an index into a record number and fills the entry's own
 * buffer. Open also points the live-log message lookup at the matching registry key. section_
 * guards the handle and these figures; nested calls take it again (Open calls Close), so it must
 * stay re-entrant. The description is shared between objects and therefore has a mutex of its own.
 */
#include "formats/EventLogSource.h"

#include "core/ReturnedText.h"
#include "core/TextConversion.h"
#include "formats/CurrentSource.h"
#include "formats/EventLogEntry.h"
#include "formats/EventMessageFiles.h"
#include "formats/EventRecordEntry.h"
#include "platform/AsciiText.h"
#include "platform/Registry.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <mutex>

std::atomic<EventLogSource*> EventLogSource::current_{nullptr};

namespace {

constexpr char kEventlogKey[] = "SYSTEM\\CurrentControlSet\\Services\\Eventlog";
// The registry's name buffer held 64 UTF-16 units with the terminating NUL.
constexpr std::size_t kMaxLogNameUnits = 63;

std::vector<std::string> eventLogNames;

// The description is one text of the class: set by the last successful Open.
std::mutex descriptionMutex;
std::string description;

} // namespace

const std::vector<std::string>& EnumEventLogNames()
{
    if (!eventLogNames.empty())
        return eventLogNames;
    // Read only: a missing key means no registered names, and is never made.
    if (const RegistryKey key = RegistryKey::Open(RegistryHive::LocalMachine, kEventlogKey)) {
        for (const std::string& name : key.EnumSubKeys())
            if (Utf8ToUtf16(name).size() <= kMaxLogNameUnits)
                eventLogNames.push_back(name);
    }
    const std::size_t registered = eventLogNames.size();
    for (const std::string& name : EventLogFolderNames()) {
        // Worked out afresh on each pass, because push_back can reallocate the vector and
        // invalidate its iterators. Folder names are compared with the registry part of the list,
        // ignoring ASCII case, and not with one another.
        const auto end = eventLogNames.begin() + static_cast<std::ptrdiff_t>(registered);
        if (std::none_of(eventLogNames.begin(), end, [&](const std::string& n) { return EqualsNoCaseAscii(n, name); }))
            eventLogNames.push_back(name);
    }
    return eventLogNames;
}

void ResetEventLogNames()
{
    eventLogNames.clear();
}

EventLogSource::EventLogSource(int typeIndex) : typeIndex_(typeIndex)
{
    // The log is chosen now, on the thread that makes the source: Reopen runs on the index
    // thread and must not read the list the UI thread fills.
    if (!IsBackup()) {
        const std::vector<std::string>& names = EnumEventLogNames();
        // Type 1 is entry 0 and type 2 is entry 1; with five names, type 6 gives entry 5, which is
        // out of range and falls back to "Application".
        const std::size_t entry = static_cast<std::size_t>(IsWindowsVistaOrLater() ? typeIndex - 1 : typeIndex);
        logName_ = typeIndex >= 0 && entry < names.size() ? names[entry] : "Application";
    }
    EnterCurrentSource(current_, this);
}

EventLogSource::~EventLogSource()
{
    {
        ScopedLock lock(section_);
        Close();
    }
    LeaveCurrentSource(current_, this);
}

int EventLogSource::CurrentOffsetMinutes()
{
    EventLogSource* source = current_.load();
    return source ? source->timeZone_.GetOffsetMinutes() : 0;
}

const char* EventLogSource::Open(const char* path)
{
    ScopedLock lock(section_);
    // The old log is given up before the new one is tried, so a failed Open does not go back to
    // it; path_ and the description still keep the values of the last success.
    Close();
    const std::string given = path ? path : "";
    const bool backup = IsBackup();
    EventLogPtr log = backup ? OpenBackupEventLog(given) : OpenEventLog(logName_);
    if (!log) {
        // Read before the message is built, since later calls can overwrite the thread's last
        // error.
        const DWORD error = GetLastError();
        return ReturnText((backup ? "Error opening file: " : "Error opening event log: ") + given + "\n " +
                          Win32ErrorText(error));
    }
    log_ = std::move(log);
    // Both figures are a snapshot: indexes keep meaning the same record numbers until the next
    // Open, even while a live log grows.
    GetOldestEventLogRecord(log_, oldest_);
    GetNumberOfEventLogRecords(log_, count_);
    std::string text;
    if (backup) {
        // A backup file has no log name, so the key is left empty and the lookup searches the
        // Application, System and Security registrations in turn.
        EventMessageFiles::ForLiveLogs().Load("");
        text = given;
    } else {
        text = std::string(kEventlogKey) + "\\" + logName_;
        EventMessageFiles::ForLiveLogs().Load(text.c_str());
    }
    {
        std::lock_guard<std::mutex> guard(descriptionMutex);
        description = text;
    }
    path_ = given;
    return nullptr;
}

bool EventLogSource::IsOpen()
{
    ScopedLock lock(section_);
    return log_ != nullptr;
}

void EventLogSource::Close()
{
    ScopedLock lock(section_);
    CloseEventLog(log_);
}

const char* EventLogSource::GetPath()
{
    ScopedLock lock(section_);
    return ReturnText(path_);
}

const char* EventLogSource::GetDescription()
{
    std::lock_guard<std::mutex> guard(descriptionMutex);
    return ReturnText(description);
}

DWORD EventLogSource::GetOldestRecord()
{
    ScopedLock lock(section_);
    return oldest_;
}

namespace {

// Passes the walk's progress on and notes whether it met a corrupt record or was stopped.
struct WalkProgress {
    IndexProgressFn progress;
    void* context;
    bool corrupt = false;
    bool stopped = false;

    static int Call(int percent, unsigned count, void* self)
    {
        auto* walk = static_cast<WalkProgress*>(self);
        walk->corrupt = walk->corrupt || percent < 0;
        // Without a callback the answer is 1, which lets the walk go on; an answer of 0 marks it
        // as stopped. Both flags stay set once raised.
        const int answer = walk->progress ? walk->progress(percent, count, walk->context) : 1;
        walk->stopped = walk->stopped || answer == 0;
        return answer;
    }
};

} // namespace

bool EventLogSource::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    ScopedLock lock(section_);
    // The walk releases the lock; the log it walks stays alive through this reference.
    const EventLogPtr log = log_;
    // Copied under the lock, because another thread may open a log again and change count_ once
    // the lock is released.
    const unsigned count = count_;
    WalkProgress walk{progress, context};
    if (log && !IndexEventLog(log, lock, WalkProgress::Call, &walk))
        return false;
    lock.Unlock();
    // The closing 100 percent is held back after a corrupt record or a stop, so it does not follow
    // either as a sign of completion.
    if (progress && !walk.corrupt && !walk.stopped)
        progress(100, count, context);
    return true;
}

LogEntry* EventLogSource::CreateEntry()
{
    return new EventLogEntry;
}

unsigned EventLogSource::GetEntryCount()
{
    ScopedLock lock(section_);
    return count_;
}

bool EventLogSource::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    ScopedLock lock(section_);
    // The cast is unchecked: the entry must come from this class's CreateEntry.
    auto* e = static_cast<EventLogEntry*>(entry);
    if (!e)
        return false;
    // A failed read shows no record, never the one the entry held before.
    e->Clear();
    if (!log_)
        return false;
    // With an oldest record of 501, index 3 asks for record 504.
    const DWORD number = oldest_ + index;
    std::vector<std::uint8_t>& buffer = e->RecordBuffer();
    DWORD read = 0, needed = 0;
    // The first read offers zero bytes to learn the record's size: it is expected to fail with
    // "buffer too small" and set needed. Any other error means there is no record to show.
    if (!ReadEventLog(log_, EVENTLOG_SEEK_READ | EVENTLOG_FORWARDS_READ, number, buffer.data(), 0, read, needed)) {
        if (GetLastError() != kEventLogBufferTooSmall)
            return false;
        buffer.resize(needed);
        if (!ReadEventLog(log_, EVENTLOG_SEEK_READ | EVENTLOG_FORWARDS_READ, number, buffer.data(), needed, read,
                          needed)) {
            buffer.clear();
            return false;
        }
    }
    // Trimmed to the bytes really read before the entry is marked as holding a record; the failure
    // paths above leave it unmarked and empty.
    buffer.resize(read);
    e->SetHasRecord(true);
    return true;
}

int EventLogSource::CheckFileChange()
{
    ScopedLock lock(section_);
    return !IsBackup() && EventLogChanged(log_) ? 1 : 0;
}
