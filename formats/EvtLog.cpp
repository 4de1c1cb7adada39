#include "formats/EvtLog.h"

#include "core/ReturnedText.h"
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

constexpr DWORD kEofMarkers[4] = {0x11111111, 0x22222222, 0x33333333, 0x44444444};
constexpr DWORD kEofRecordSize = 40;
constexpr int kProgressEvery = 1024;

DWORD U32(const unsigned char* p)
{
    return static_cast<DWORD>(p[0]) | (static_cast<DWORD>(p[1]) << 8) | (static_cast<DWORD>(p[2]) << 16) |
           (static_cast<DWORD>(p[3]) << 24);
}

// The circular buffer: everything after the header.
std::uint64_t BufferSize(DWORD fileSize)
{
    return fileSize > EvtLog::kHeaderSize ? fileSize - EvtLog::kHeaderSize : 0;
}

// A record the walk can step over: its signature, and a length of at least its fixed part and
// at most the circular buffer (and the format's limit).
bool IsSoundRecord(const unsigned char* fixed, DWORD fileSize)
{
    const DWORD length = U32(fixed);
    return U32(fixed + 4) == EVENTLOG_SIGNATURE && length >= kEventRecordFixedSize &&
           length <= EvtLog::kMaxRecordLength && length <= BufferSize(fileSize);
}

// The offset after a record; a record that reaches the end of the file goes on after the header.
DWORD Advance(DWORD offset, DWORD length, DWORD fileSize)
{
    std::uint64_t next = static_cast<std::uint64_t>(offset) + length;
    if (next >= fileSize)
        next = next - fileSize + EvtLog::kHeaderSize;
    return static_cast<DWORD>(next);
}

} // namespace

EvtLog::EvtLog(int typeIndex)
    : typeIndex_(typeIndex), columnImages_(IDB_EVENTLOG_COLUMN_IMAGES), typeImages_(IDB_EVENTLOG_TYPE_IMAGES)
{
    current_.store(this);
}

EvtLog::~EvtLog()
{
    {
        ScopedLock lock(section_);
        Close();
        index_.clear();
    }
    EvtLog* self = this;
    current_.compare_exchange_strong(self, nullptr);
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

bool EvtLog::ReadWrapped(MmioFile& reader, DWORD fileSize, DWORD offset, void* buffer, std::size_t count)
{
    if (offset >= fileSize || count > BufferSize(fileSize))
        return false;
    auto* out = static_cast<unsigned char*>(buffer);
    const std::size_t first = std::min<std::size_t>(count, fileSize - offset);
    if (!reader.Seek(offset) || reader.Read(out, first) != first)
        return false;
    if (first == count)
        return true;
    return reader.Seek(kHeaderSize) && reader.Read(out + first, count - first) == count - first;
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

    unsigned char raw[sizeof(EvtFileHeader)];
    if (reader_.Read(raw, sizeof raw) < sizeof raw)
        return Fail("Error reading file header from: " + path_ + "\n " + Win32ErrorText(GetLastError()));
    std::memcpy(&header_, raw, sizeof raw);

    if (header_.signature != EVENTLOG_SIGNATURE)
        return Fail("Invalid Event Log file.  Signature does not match.\n"
                    "This file is either not a real Event Log file or the file's contents are corrupt.");
    if (header_.majorVersion > 1)
        return Fail("Log file version " + std::to_string(header_.majorVersion) + "." +
                    std::to_string(header_.minorVersion) + " is greater than maximum supported version 1.x");
    if ((header_.flags & 1) && !ReadFooter())
        return Fail("Event Log file was not closed properly and is corrupt.\n"
                    "Error restoring file due to unrecoverable file footer.\n" +
                    path_);
    if (header_.oldestRecordNumber == 0)
        return Fail("Event Log file is empty.\n");

    EventMessageFiles::ForLegacyFiles().Load("");
    std::lock_guard<std::mutex> guard(descriptionMutex);
    description = path_;
    return nullptr;
}

bool EvtLog::ReadFooter()
{
    // The end-of-file record is searched word by word from the end of the header: it stands
    // right there when the newest record ends at the end of the file.
    std::uint64_t blockStart = kHeaderSize;
    if (!reader_.Seek(blockStart))
        return false;
    std::vector<unsigned char> block(1 << 16);
    std::size_t have = 0;
    for (;;) {
        const std::size_t n = reader_.Read(block.data() + have, block.size() - have);
        have += n;
        std::size_t i = 0;
        for (; i + 16 <= have; i += 4) {
            const unsigned char* w = block.data() + i;
            if (U32(w) == kEofMarkers[0] && U32(w + 4) == kEofMarkers[1] && U32(w + 8) == kEofMarkers[2] &&
                U32(w + 12) == kEofMarkers[3]) {
                unsigned char values[20];
                if (!reader_.Seek(blockStart + i + 16) || reader_.Read(values, sizeof values) < sizeof values ||
                    U32(values + 16) != kEofRecordSize)
                    return false;
                header_.startOffset = U32(values);
                header_.endOffset = U32(values + 4);
                header_.currentRecordNumber = U32(values + 8);
                header_.oldestRecordNumber = U32(values + 12);
                return true;
            }
        }
        if (n == 0)
            return false;
        // Keep the words not yet looked at in full.
        std::memmove(block.data(), block.data() + i, have - i);
        blockStart += i;
        have -= i;
    }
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
    const std::string path = path_;
    const DWORD fileSize = fileSize_;
    const DWORD endOffset = header_.endOffset;
    if (!incremental) {
        index_.clear();
        // The header's count, but no more than the buffer can hold.
        const std::uint64_t count = header_.currentRecordNumber - header_.oldestRecordNumber;
        index_.reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(count, BufferSize(fileSize) / kEventRecordFixedSize + 1)));
    }

    MmioFile walker;
    if (!walker.Open(path))
        return false;
    // Every pass without a last record to go on from starts at the oldest record: after the
    // header lies the middle of the ring once the log has wrapped.
    DWORD offset = header_.startOffset;
    if (incremental && !index_.empty()) {
        const DWORD last = index_.back();
        unsigned char fixed[kEventRecordFixedSize];
        if (!ReadWrapped(walker, fileSize, last, fixed, sizeof fixed) || !IsSoundRecord(fixed, fileSize))
            return false;
        offset = Advance(last, U32(fixed), fileSize);
    }
    if (!walker.Seek(offset))
        return false;
    lock.Unlock();

    std::vector<DWORD> batch;
    batch.reserve(kProgressEvery);
    auto flush = [&] {
        lock.Lock();
        index_.insert(index_.end(), batch.begin(), batch.end());
        const auto count = static_cast<unsigned>(index_.size());
        lock.Unlock();
        batch.clear();
        return count;
    };

    // Once round the buffer at most: a walk that never meets the end offset is corrupt.
    const std::uint64_t bufferSize = BufferSize(fileSize);
    std::uint64_t walked = 0;
    bool corrupt = false;
    int countdown = kProgressEvery;
    while (offset != endOffset) {
        unsigned char fixed[kEventRecordFixedSize];
        if (!ReadWrapped(walker, fileSize, offset, fixed, sizeof fixed))
            break;
        if (!IsSoundRecord(fixed, fileSize)) {
            corrupt = true;
            break;
        }
        const DWORD length = U32(fixed);
        walked += length;
        if (walked > bufferSize) {
            corrupt = true;
            break;
        }
        batch.push_back(offset);
        offset = Advance(offset, length, fileSize);
        if (--countdown == 0) {
            countdown = kProgressEvery;
            const unsigned count = flush();
            if (progress && progress(MulDiv(100, static_cast<int>(offset / 4), static_cast<int>(fileSize / 4)), count,
                                     context) == 0)
                return true;
        }
    }
    const unsigned count = flush();
    if (corrupt && progress)
        progress(-1, count, context);
    return true;
}

const char* EvtLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    return ReturnText(timeZone_.GetOptionValue(i));
}

void EvtLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    timeZone_.SetOptionValue(i, value);
}

const char* EvtLog::GetOptionChoice(int i, int k)
{
    ScopedLock lock(section_);
    return ReturnText(timeZone_.GetOptionChoice(i, k));
}

int EvtLog::GetColumnCount()
{
    return eventlog::kColumnCount;
}

const char* EvtLog::GetColumnName(int i)
{
    return eventlog::ColumnName(i);
}

int EvtLog::GetColumnWidth(int i)
{
    return eventlog::ColumnWidth(i);
}

int EvtLog::GetColumnOrder(int i)
{
    return eventlog::ColumnOrder(i);
}

LogEntry* EvtLog::CreateEntry()
{
    return new EvtLogEntry;
}

void EvtLog::DeleteEntry(LogEntry* entry)
{
    delete entry;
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
        if (!ReadWrapped(reader_, fileSize_, offset, fixed, sizeof fixed) || !IsSoundRecord(fixed, fileSize_))
            return false;
        length = U32(fixed);
    }
    std::vector<std::uint8_t>& buffer = e->RecordBuffer();
    buffer.resize(std::max<std::size_t>(length, kEventRecordFixedSize));
    if (length < kEventRecordFixedSize || !ReadWrapped(reader_, fileSize_, offset, buffer.data(), length)) {
        std::fill(buffer.begin(), buffer.begin() + kEventRecordFixedSize, 0);
        e->SetHasRecord(false);
        return false;
    }
    e->SetHasRecord(true);
    return true;
}

int EvtLog::GetEntryTypeCount()
{
    return eventlog::kEntryTypeCount;
}

const char* EvtLog::GetEntryTypeName(int t)
{
    return eventlog::EntryTypeName(t);
}

Icon* EvtLog::GetEntryTypeIcon(int t)
{
    return typeImages_.GetIcon(std::min(t, 7));
}
