#include "formats/EvtLog.h"

#include "core/ReturnedText.h"
#include "formats/CurrentSource.h"
#include "formats/EventMessageFiles.h"
#include "formats/EventRecordEntry.h"
#include "formats/EventRecordView.h"
#include "formats/EvtLogEntry.h"
#include "formats/FileState.h"
#include "platform/FileInfo.h"
#include "platform/SystemError.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <mutex>

std::atomic<EvtLog*> EvtLog::current_{nullptr};

namespace {

// The description is one text of the class: the path of the last successful Open.
std::mutex descriptionMutex;
std::string description;

} // namespace

EvtLog::EvtLog(int typeIndex) : typeIndex_(typeIndex)
{
    EnterCurrentSource(current_, this);
}

EvtLog::~EvtLog()
{
    {
        ScopedLock lock(section_);
        Close();
        index_.clear();
    }
    LeaveCurrentSource(current_, this);
}

int EvtLog::CurrentOffsetMinutes()
{
    EvtLog* source = current_.load();
    return source ? source->timeZone_.GetOffsetMinutes() : 0;
}

const char* EvtLog::Fail(std::string text)
{
    reader_.Close();
    index_.clear();
    return ReturnText(std::move(text));
}

const char* EvtLog::Open(const char* path)
{
    ScopedLock lock(section_);
    Close();
    path_ = path ? path : "";

    FileInfo info;
    if (!GetFileInfo(path_, info))
        return ReturnText(FileOpenFailureText("Error opening log file: ", path_, errno));
    fileSize_ = static_cast<DWORD>(info.size);

    if (!reader_.Open(path_))
        return ReturnText("Error opening file: " + path_ + "\n " + reader_.GetError());

    switch (evtfile::ReadHeader(reader_, header_)) {
    case evtfile::HeaderResult::Ok:
        break;
    case evtfile::HeaderResult::Short:
        return Fail("Error reading file header from: " + path_ + "\n " + Win32ErrorText(GetLastError()));
    case evtfile::HeaderResult::BadSignature:
        return Fail("Invalid Event Log file.  Signature does not match.\n"
                    "This file is either not a real Event Log file or the file's contents are corrupt.");
    case evtfile::HeaderResult::BadVersion:
        return Fail("Log file version " + std::to_string(header_.majorVersion) + "." +
                    std::to_string(header_.minorVersion) + " is greater than maximum supported version 1.x");
    case evtfile::HeaderResult::BadFooter:
        return Fail("Event Log file was not closed properly and is corrupt.\n"
                    "Error restoring file due to unrecoverable file footer.\n" +
                    path_);
    }
    if (header_.oldestRecordNumber == 0)
        return Fail("Event Log file is empty.\n");

    EventMessageFiles::ForLegacyFiles().Load("");
    std::lock_guard<std::mutex> guard(descriptionMutex);
    description = path_;
    return nullptr;
}

bool EvtLog::IsOpen()
{
    ScopedLock lock(section_);
    return reader_.IsOpen();
}

void EvtLog::Close()
{
    ScopedLock lock(section_);
    reader_.Close();
    fileSize_ = 0;
}

const char* EvtLog::GetPath()
{
    ScopedLock lock(section_);
    return ReturnText(path_);
}

const char* EvtLog::GetDescription()
{
    std::lock_guard<std::mutex> guard(descriptionMutex);
    return ReturnText(description);
}

EvtFileHeader EvtLog::GetHeader()
{
    ScopedLock lock(section_);
    return header_;
}

std::size_t EvtLog::GetIndexSize()
{
    ScopedLock lock(section_);
    return index_.size();
}

bool EvtLog::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    ScopedLock lock(section_);
    return evtfile::BuildRecordIndex(path_, header_, fileSize_, incremental, index_, lock, progress, context);
}

LogEntry* EvtLog::CreateEntry()
{
    return new EvtLogEntry;
}

unsigned EvtLog::GetEntryCount()
{
    ScopedLock lock(section_);
    return header_.currentRecordNumber - header_.oldestRecordNumber;
}

bool EvtLog::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    ScopedLock lock(section_);
    auto* e = static_cast<EvtLogEntry*>(entry);
    if (!e)
        return false;
    // A read that fails shows no record, never the one the entry held before: the header may
    // count more records than the walk found.
    e->Clear();
    if (index >= index_.size() || !reader_.IsOpen())
        return false;
    const DWORD offset = index_[index];
    DWORD length;
    if (index + 1 < index_.size() && index_[index + 1] > offset) {
        length = index_[index + 1] - offset;
    } else {
        unsigned char fixed[kEventRecordFixedSize];
        if (!evtfile::ReadWrapped(reader_, fileSize_, offset, fixed, sizeof fixed) ||
            (length = evtfile::SoundRecordLength(fixed, fileSize_)) == 0)
            return false;
    }
    std::vector<std::uint8_t>& buffer = e->RecordBuffer();
    buffer.resize(std::max<std::size_t>(length, kEventRecordFixedSize));
    if (length < kEventRecordFixedSize || !evtfile::ReadWrapped(reader_, fileSize_, offset, buffer.data(), length)) {
        std::fill(buffer.begin(), buffer.begin() + kEventRecordFixedSize, 0);
        e->SetHasRecord(false);
        return false;
    }
    e->SetHasRecord(true);
    return true;
}
