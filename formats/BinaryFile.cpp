/*
 * Presents a file as rows computed from its size, reading one record at a time on request. Open
 * refreshes the file's size and opens the reader. GetEntryCount then works from the size in file_,
 * while ReadEntry turns an index into an offset, reads those bytes and has the entry format its
 * texts. BuildIndex and CheckFileChange refresh file_ again, so the count follows the file.
 * Methods that use file_ or the reader take section_, and some call each other while holding it,
 * so the lock must let the same thread enter again.
 */
#include "formats/BinaryFile.h"

#include "core/ReturnedText.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>

namespace {

struct Column {
    const char* name;
    int width;
};
// The name and width getters check against a literal 3, so that bound and GetColumnCount must
// change together with this table.
constexpr Column kColumns[] = {{"Offset", 132}, {"Binary", 630}, {"ASCII", 300}};

} // namespace

BinaryFile::BinaryFile() : columnImages_(IDB_COLUMN_IMAGES), typeImages_(IDB_LINE_TYPE_IMAGES)
{
}

BinaryFile::~BinaryFile()
{
    Close();
}

const char* BinaryFile::Open(const char* path)
{
    ScopedLock lock(section_);
    Close();
    path_ = path ? path : "";
    if (!RefreshFileInfo())
        return Fail(FileOpenFailureText("Error opening log file: ", path_, errno));
    // A folder opens here but, as on the original platform, is no file to read.
    std::error_code ec;
    // The error_code overload answers false on failure instead of throwing, which leaves the
    // decision to the reader's Open.
    if (std::filesystem::is_directory(path_, ec) || !reader_.Open(path_))
        return Fail("Unknown error opening log file: " + path_);
    return nullptr;
}

bool BinaryFile::IsOpen()
{
    ScopedLock lock(section_);
    return reader_.IsOpen();
}

void BinaryFile::Close()
{
    ScopedLock lock(section_);
    if (reader_.IsOpen()) {
        reader_.Close();
        ClearFileState();
    }
}

bool BinaryFile::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    ScopedLock lock(section_);
    RefreshFileInfo();
    // What the file held before may have changed with its size.
    reader_.DropCache();
    const unsigned count = GetEntryCount();
    // The count is taken under the lock, but the callback runs without it, so a slow callback does
    // not hold up other threads that need the file.
    lock.Unlock();
    if (progress)
        progress(100, count, context);
    return true;
}

const char* BinaryFile::GetPropertyName(int i)
{
    return i >= 0 && i < 4 ? FilePropertyName(i) : "Invalid Property";
}

const char* BinaryFile::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    if (i < 0 || i >= 4)
        return "";
    return ReturnText(FilePropertyValue(i, file_, 0, 0, 0));
}

const char* BinaryFile::GetColumnName(int i)
{
    return i >= 0 && i < 3 ? kColumns[i].name : "";
}

int BinaryFile::GetColumnWidth(int i)
{
    return i >= 0 && i < 3 ? kColumns[i].width : 0;
}

Icon* BinaryFile::GetColumnIcon(int i)
{
    // Images 0 to 32 are the normal icons and 33 to 65 the alternative ones; columns past 32 share
    // the last image of each range.
    return columnImages_.GetIcon(std::min(i, 32));
}

Icon* BinaryFile::GetColumnAltIcon(int i)
{
    // Column 1 gets image 34; column 32 and those after it get 65.
    return columnImages_.GetIcon(i < 32 ? i + 33 : 65);
}

LogEntry* BinaryFile::CreateEntry()
{
    return new BinaryFileEntry;
}

void BinaryFile::DeleteEntry(LogEntry* entry)
{
    delete entry;
}

unsigned BinaryFile::GetEntryCount()
{
    ScopedLock lock(section_);
    if (file_.size == 0)
        return 0;
    // Rounds up, so a partial last record counts: 32 bytes give 1 entry, 33 give 2. An empty file
    // must be handled before this, because size - 1 would wrap around. Huge files are capped at
    // the largest unsigned value.
    return static_cast<unsigned>(std::min<std::uint64_t>((file_.size - 1) / kRecordSize + 1, 0xFFFFFFFFu));
}

bool BinaryFile::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    ScopedLock lock(section_);
    auto* e = static_cast<BinaryFileEntry*>(entry);
    e->Clear();
    // Widened before multiplying, since index 0x8000000 already lies at 4 GiB and would wrap to 0
    // in 32 bits.
    const std::uint64_t offset = static_cast<std::uint64_t>(index) * kRecordSize;
    // Zeroed so that a short last record is padded: the bytes past the end of the file show as 00
    // and as dots.
    unsigned char record[kRecordSize] = {};
    const std::int64_t n = reader_.IsOpen() ? reader_.ReadAt(record, kRecordSize, offset) : -1;
    if (n <= 0)
        return false;
    e->SetRecord(offset, record);
    return true;
}

int BinaryFile::CheckFileChange()
{
    ScopedLock lock(section_);
    // Kept because the refresh overwrites file_.size. A drop from 100 to 64 bytes answers -1 once;
    // the next call compares 64 with 64 and answers 0.
    const std::uint64_t oldSize = file_.size;
    if (!RefreshFileInfo())
        return -1;
    return file_.size < oldSize ? -1 : 0;
}

void BinaryFileEntry::Clear()
{
    offset_[0] = '\0';
    hex_[0] = '\0';
    chars_[0] = '\0';
}

const char* BinaryFileEntry::GetColumnText(int i)
{
    switch (i) {
    case 0:
        return offset_;
    case 1:
        return hex_;
    case 2:
        return chars_;
    default:
        return "[INVALID COLUMN]";
    }
}

void BinaryFileEntry::SetRecord(std::uint64_t offset, const unsigned char (&record)[BinaryFile::kRecordSize])
{
    // Offsets up to 4 GiB - 1 get 8 digits and larger ones 16. The longer form needs 18 characters
    // and the terminator, which fills offset_ exactly.
    std::snprintf(offset_, sizeof offset_, offset <= 0xFFFFFFFFull ? "0x%.08llx" : "0x%.016llx",
                  static_cast<unsigned long long>(offset));

    static constexpr char kHex[] = "0123456789abcdef";
    char* p = hex_;
    // Groups of four bytes are parted by a space and the two halves by " - ". That makes 64
    // digits, 6 spaces and 3 characters in the middle, 73 in all, so hex_ has just enough room
    // with the terminator.
    for (unsigned i = 0; i < BinaryFile::kRecordSize; ++i) {
        if (i == 16) {
            std::memcpy(p, " - ", 3);
            p += 3;
        } else if (i > 0 && i % 4 == 0) {
            *p++ = ' ';
        }
        *p++ = kHex[record[i] >> 4];
        *p++ = kHex[record[i] & 0xF];
    }
    *p = '\0';

    for (unsigned i = 0; i < BinaryFile::kRecordSize; ++i)
        chars_[i] = (record[i] >= 0x20 && record[i] <= 0x7E) ? static_cast<char>(record[i]) : '.';
    chars_[BinaryFile::kRecordSize] = '\0';
}
