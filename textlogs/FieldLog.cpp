#include "textlogs/FieldLog.h"

#include "core/Formatting.h"
#include "core/MessageBox.h"
#include "core/ReturnedText.h"
#include "core/SystemTimeText.h"
#include "core/TextFile.h"
#include "platform/FileInfo.h"
#include "textlogs/EntryScanner.h"
#include "textlogs/FieldLogEntry.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
#include <sstream>

namespace {

// The index build reads this much of the file at a time.
constexpr std::size_t kIndexWindow = 1 << 20;
// Entries are appended, and progress reported, this many at a time.
constexpr std::size_t kAppendBatch = 1024;
// A fresh build reserves one entry per this many bytes of file.
constexpr std::uint64_t kBytesPerReservedEntry = 80;

std::string HexDumpText(const std::string& bytes)
{
    std::ostringstream dump;
    WriteHexDump(dump, bytes.data(), bytes.data() + bytes.size());
    return dump.str();
}

} // namespace

FieldLog::FieldLog(const Profile& profile)
    : IndexedFileLog(kGrowthThreshold), profile_(profile), profileHash_(HashProfile(TextLogProfileText({profile}))),
      columnImages_(IDB_COLUMN_IMAGES), typeImages_(IDB_LINE_TYPE_IMAGES)
{
}

FieldLog::~FieldLog()
{
    Close();
}

bool FieldLog::ReadFileInfo()
{
    if (!::RefreshFileInfo(path_, file_))
        return false;
    lineEndings_ = profile_.textLineEndings;
    TextFile text(path_);
    // The probe finds the byte order mark and the line ending the sampler counts lines by.
    text.Probe();
    if (profile_.ignoreFirstNLines > 0) {
        std::vector<std::string> lines;
        dataStart_ = text.SampleLines(profile_.ignoreFirstNLines, profile_.ignoreFirstNLines, {}, lines);
    } else if (profile_.isFirstLineHeader) {
        std::vector<std::string> fields;
        std::uint64_t lineEnd = 0;
        text.ReadHeaderFields(profile_.headerDelimiter.empty() ? 0 : profile_.headerDelimiter[0], fields, lineEnd);
        dataStart_ = lineEnd;
    } else {
        dataStart_ = 0;
    }
    return true;
}

void FieldLog::BuildColumns()
{
    chain_.Clear();
    columnNames_.clear();
    columnWidths_.clear();
    columnAlignments_.clear();
    timeField_ = -1;
    timeColumn_ = -1;
    messageColumn_ = -1;
    int column = 0;
    for (std::size_t i = 0; i < profile_.fields.size(); ++i) {
        const Profile::FieldData& field = profile_.fields[i];
        chain_.AddField(field, lineEndings_);
        if (field.parsingMethod == "Date/Time") {
            timeField_ = static_cast<int>(i);
            timeColumn_ = field.outputExclude ? -1 : column;
        }
        if (field.outputExclude)
            continue;
        columnNames_.push_back(field.name);
        columnWidths_.push_back(static_cast<int>(field.name.size()) * 10 + 32);
        columnAlignments_.push_back(field.outputAlignment == "Center" ? 2 : field.outputAlignment == "Right" ? 1 : 0);
        if (field.name == "Message")
            messageColumn_ = column;
        ++column;
    }
    if (messageColumn_ < 0)
        messageColumn_ = std::max(0, column - 1);
}

const char* FieldLog::Open(const char* path)
{
    // Freed once the lock is let go.
    OffsetIndex old;
    ScopedLock lock(section_);
    ForgetIndex(old);
    dataStart_ = 0;
    return OpenFile(path);
}

const char* FieldLog::Reopen(const char* path)
{
    ScopedLock lock(section_);
    return OpenFile(path);
}

const char* FieldLog::OpenFile(const char* path)
{
    Close();
    path_ = path ? path : "";
    if (!ReadFileInfo())
        return Fail(FileOpenFailureText("Error opening log file: ", path_, errno));
    if (!reader_.Open(path_))
        return Fail("Unknown error opening log file: " + path_);
    // The columns, and so the message column, are fixed by the first open.
    if (columnNames_.empty() && chain_.Empty())
        BuildColumns();
    if (profile_.isFirstLineHeader && dataStart_ == 0)
        return Fail("No header row found in file: " + path_);
    return nullptr;
}

bool FieldLog::IsOpen()
{
    ScopedLock lock(section_);
    return reader_.IsOpen();
}

void FieldLog::Close()
{
    ScopedLock lock(section_);
    if (reader_.IsOpen()) {
        reader_.Close();
        ClearFileState();
    }
}

std::uint64_t FieldLog::GetDataStart()
{
    ScopedLock lock(section_);
    return dataStart_;
}

FILETIME FieldLog::GetCreationTime()
{
    ScopedLock lock(section_);
    return file_.created;
}

int FieldLog::CheckFileChange()
{
    ScopedLock lock(section_);
    const std::uint64_t oldSize = file_.size;
    if (!ReadFileInfo())
        return -1;
    return FileGrowthAnswer(oldSize, file_.size, kGrowthThreshold);
}

bool FieldLog::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    const IndexBuildTurn turn(building_);
    if (!turn.Held())
        return false;
    // The scan reads to the end of the file whatever size was taken last, so the file is looked
    // at (not opened) as it is now, without the lock.
    FileIdentity now;
    const bool looked = !buildPath_.empty() && GetFileIdentity(buildPath_, now);
    ScopedLock lock(section_);
    // A log that has not changed since a build read it to its end has nothing to read: its
    // last entry is measured again without the lock, which is held only to compare.
    if (incremental && looked) {
        std::uint64_t first = 0;
        const auto look = [&](IndexBuildLook& seen) {
            if (path_ != buildPath_)
                return false;
            first = dataStart_;
            seen = {now.size, now.lastWrite, now.device, now.inode, index_.Size(), index_.Empty() ? 0 : index_.Back()};
            return true;
        };
        if (built_.Unchanged(lock, now, buildFile_, look,
                             [&](const IndexBuildLook& seen) { return EndAsIndexed(seen, first); }))
            return true;
    }
    std::uint64_t offset = dataStart_;
    bool resume = incremental;
    if (incremental) {
        ContinueIndex();
    } else {
        StartIndex();
        if (loadSaveIndex_ && LoadIndexStream()) {
            resume = true;
        } else {
            index_.Clear();
            index_.Reserve(static_cast<std::size_t>(
                std::min<std::uint64_t>(file_.size / kBytesPerReservedEntry, OffsetIndex::kMaxEntries)));
        }
    }
    const std::size_t startCount = index_.Size();
    // Going on, the last entry, which may have grown since, is measured again (without the
    // lock) to learn where the next one begins.
    const bool measureLast = resume && !index_.Empty();
    const std::uint64_t last = measureLast ? index_.Back() : 0;
    if (buildPath_ != path_)
        buildPath_ = path_;
    const std::uint64_t size = file_.size;
    lock.Unlock();
    // The file as the build begins, for the mark it leaves when it reads to the end. The
    // build's file stays open after it, for the next build to measure the last entry with.
    BuildStart begun{size, false, {}, startCount};
    MmioFile& file = buildFile_;
    bool ok = file.Open(buildPath_);
    begun.looked = ok && file.GetIdentity(begun.file);
    if (ok && measureLast) {
        std::uint64_t length = 0;
        try {
            ok = MeasureEntry(chain_, file, last, length);
        } catch (const std::exception&) {
            ok = false;
        }
        offset = last + length;
    }
    if (ok && !buildScanner_) {
        try {
            buildScanner_ = std::make_unique<EntryScanner>(chain_, file, offset, kIndexWindow);
        } catch (const std::bad_alloc&) {
            // No room to scan: the index stays as it is.
        }
    }
    if (ok && buildScanner_)
        IndexEntries(offset, begun, progress, context);
    if (!ok)
        return false;

    lock.Lock();
    if ((index_.Capacity() - index_.Size()) * 4 > kSpareLimitBytes)
        index_.ShrinkToFit();
    // An index emptied meanwhile (the file opened afresh) is not saved.
    const bool save = loadSaveIndex_ && index_.Size() > startCount && index_.Size() - startCount > kSaveThreshold;
    lock.Unlock();
    if (save)
        SaveIndexStream();
    return true;
}

// Measures entry after entry from offset with a file and a scanner of the build's own, without
// the lock, which is taken to append each batch of entries. A stop at text that does not fit
// the profile, or at a date that does not match, is reported in a box posted to the UI thread.
void FieldLog::IndexEntries(std::uint64_t offset, const BuildStart& begun, IndexProgressFn progress, void* context)
{
    EntryScanner* scanner = buildScanner_.get();
    // With the bytes before offset, for the seal of entries found just after it.
    scanner->Restart(offset, offset - std::min<std::uint64_t>(offset, kLogFileDigestBytes));
    std::vector<std::uint64_t>& found = buildFound_;
    found.clear();
    found.reserve(kAppendBatch);
    // The index as this build last left it: anything else means another hand changed it.
    std::size_t indexed = begun.count;
    for (;;) {
        EntryScanner::Result result = EntryScanner::End;
        std::string report;
        unsigned style = MB_ICONERROR;
        try {
            result = scanner->Collect(found, kAppendBatch);
            if (result == EntryScanner::Unfit) {
                report =
                    "Parsing error: text does not fit the profile\nentry=" + std::to_string(indexed + found.size()) +
                    "\n" + HexDumpText(scanner->HeldText(48));
            }
        } catch (const strsystime_error& e) {
            report = std::string("Parsing error: ") + e.what() + "\nentry=" + std::to_string(indexed + found.size()) +
                     "\n" + e.HexDump();
            result = EntryScanner::Unfit;
        } catch (const std::exception& e) {
            report = std::string("Parsing error: ") + e.what() + "\nentry=" + std::to_string(indexed + found.size());
            result = EntryScanner::Unfit;
        } catch (...) {
            report = "Failed to parse log file";
            style = MB_OK;
            result = EntryScanner::Unfit;
        }
        bool appended;
        {
            ScopedLock lock(section_);
            appended = index_.Size() == indexed;
            if (appended) {
                scanner->Note(seal_);
                appended = index_.Append(found.data(), found.size());
                indexed = index_.Size();
                // What the index rests on, as the scanner read it.
                if (appended && !index_.Empty())
                    scanner->NoteLast(seal_, index_.Back());
                // The end of the file: a build of the same file finds nothing more.
                if (appended && result == EntryScanner::End && begun.looked)
                    built_.Take({begun.file.size, begun.file.lastWrite, begun.file.device, begun.file.inode, indexed,
                                 index_.Empty() ? 0 : index_.Back()});
            }
        }
        found.clear();
        if (!report.empty())
            PostMessageBox(report, style);
        if (!appended || result != EntryScanner::Found)
            break;
        if (progress &&
            progress(IndexPercent(scanner->Position(), begun.size), static_cast<unsigned>(indexed), context) == 0)
            break;
    }
}

// Whether the entries from the last indexed one (from the first when none is) to the end of
// the file are just those the index holds: measured with the build's own file and scanner,
// without the lock, as a build that went on would find them.
bool FieldLog::EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first)
{
    if (!buildScanner_)
        return false;
    EntryScanner& scanner = *buildScanner_;
    scanner.Restart(seen.ScanFrom(first));
    try {
        std::uint64_t offset = 0, length = 0;
        if (seen.count > 0 && (scanner.Next(offset, length) != EntryScanner::Found || offset != seen.last))
            return false;
        return scanner.Next(offset, length) == EntryScanner::End;
    } catch (const std::exception&) {
        // A date that does not match: a build that went on would report it.
        return false;
    }
}

LogEntry* FieldLog::CreateEntry()
{
    return new (std::nothrow) FieldLogEntry(this);
}

void FieldLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<FieldLogEntry*>(entry);
}

bool FieldLog::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    if (!entry)
        return false;
    auto* fields = static_cast<FieldLogEntry*>(entry);
    ScopedLock lock(section_);
    fields->Clear();
    if (index >= index_.Size())
        return false;
    const std::uint64_t offset = index_[index];
    std::uint64_t length = 0;
    try {
        if (index + 1 < index_.Size()) {
            const std::uint64_t next = index_[index + 1];
            if (next <= offset)
                return false;
            length = next - offset;
        } else if (!MeasureEntry(chain_, reader_, offset, length)) {
            return false;
        }
        // No entry is longer than the scan allows; an index that says otherwise is not read.
        if (length > EntryScanner::kMaxEntryBytes || !reader_.Seek(offset))
            return false;
        // One byte more than the entry: a field that ends the entry answers the character
        // after it, as it did when the entry was measured.
        readBuffer_.resize(static_cast<std::size_t>(length) + 1);
        const std::size_t got = reader_.Read(readBuffer_.data(), readBuffer_.size());
        if (got == 0)
            return false;
        // The entry's time is read whichever column is asked for.
        const int last = column < 0 ? column : std::max(column, timeColumn_);
        if (chain_.ParseLine(readBuffer_.data(), got, last, fields->Columns(), timeField_, fields->Time()))
            return true;
    } catch (const std::exception&) {
        // A date that does not match, or no memory for the text: the entry cannot be read.
    }
    fields->Clear();
    return false;
}

const char* FieldLog::GetPropertyName(int i)
{
    return FilePropertyName(i);
}

const char* FieldLog::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    return ReturnText(FilePropertyValue(i, file_, index_.Size(), index_.Capacity(), dataStart_));
}

const char* FieldLog::GetOptionName(int i)
{
    return i == 0 ? "Load / Save Full Index" : "Invalid Option";
}

const char* FieldLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    if (i != 0)
        return "Invalid Option";
    return loadSaveIndex_ ? "Yes" : "No";
}

void FieldLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    if (i == 0)
        loadSaveIndex_ = value && std::strcmp(value, "Yes") == 0;
}

const char* FieldLog::GetOptionChoice(int i, int k)
{
    if (i != 0)
        return "";
    return k == 0 ? "Yes" : "No";
}

int FieldLog::GetColumnCount()
{
    ScopedLock lock(section_);
    return static_cast<int>(columnNames_.size());
}

const char* FieldLog::GetColumnName(int i)
{
    ScopedLock lock(section_);
    if (i < 0 || static_cast<std::size_t>(i) >= columnNames_.size())
        return "";
    return ReturnText(columnNames_[static_cast<std::size_t>(i)]);
}

int FieldLog::GetColumnWidth(int i)
{
    ScopedLock lock(section_);
    return i >= 0 && static_cast<std::size_t>(i) < columnWidths_.size() ? columnWidths_[static_cast<std::size_t>(i)]
                                                                        : 0;
}

int FieldLog::GetColumnAlignment(int i)
{
    ScopedLock lock(section_);
    return i >= 0 && static_cast<std::size_t>(i) < columnAlignments_.size()
               ? columnAlignments_[static_cast<std::size_t>(i)]
               : 0;
}

Icon* FieldLog::GetColumnIcon(int i)
{
    return columnImages_.GetIcon(std::min(i, 32));
}

Icon* FieldLog::GetColumnAltIcon(int i)
{
    return columnImages_.GetIcon(i < 32 ? i + 33 : 65);
}

int FieldLog::GetTimeColumn()
{
    ScopedLock lock(section_);
    return timeColumn_;
}

int FieldLog::GetMessageColumn()
{
    ScopedLock lock(section_);
    return messageColumn_;
}
