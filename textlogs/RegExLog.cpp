#include "textlogs/RegExLog.h"

#include "core/Formatting.h"
#include "core/IndexReadWindow.h"
#include "core/MessageBox.h"
#include "core/ReturnedText.h"
#include "formats/ByteSizeText.h"
#include "formats/IndexWriterRecord.h"
#include "formats/OptionText.h"
#include "platform/StreamStore.h"
#include "platform/TickCount.h"
#include "textlogs/RegExLogEntry.h"
#include "textlogs/XmlRegExProfile.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <new>
#include <sstream>

namespace regexlog {

namespace {

// Windows slide over a buffer of at least this size, read at once.
constexpr std::size_t kReadBuffer = 1 << 20;
// A fresh build reserves one record per this many bytes of file.
constexpr std::uint64_t kBytesPerReservedRecord = 80;
// Progress is reported only once a build has run this long.
constexpr DWORD kQuietMs = 500;

// The number of '(' not followed by '?': the groups the columns are made for.
int CountGroups(const std::string& expression)
{
    int groups = 0;
    for (std::size_t i = 0; i < expression.size(); ++i)
        if (expression[i] == '(' && (i + 1 >= expression.size() || expression[i + 1] != '?'))
            ++groups;
    return groups;
}

bool IsNetworkPath(const std::string& path)
{
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

} // namespace

RegExLog::RegExLog() : columnImages_(IDB_COLUMN_IMAGES), typeImages_(IDB_LINE_TYPE_IMAGES)
{
}

RegExLog::~RegExLog()
{
    Close();
}

std::string RegExLog::LoadProfiles()
{
    types_.clear();
    std::vector<XmlRegExProfile> profiles;
    std::string error;
    if (!LoadRegExProfiles(profiles, error))
        return error.empty() ? "No regular expression profiles found: " + RegExProfilesPath() : error;
    // The type is one byte in a record.
    if (profiles.size() > kMaxEntryTypes)
        profiles.resize(kMaxEntryTypes);
    int groups = 1;
    for (const XmlRegExProfile& profile : profiles) {
        try {
            types_.push_back(MakeEntryType(profile.label, profile.regEx, profile.color));
        } catch (const boost::regex_error& e) {
            types_.clear();
            const int code = RegexErrorCode(e.code());
            return "Error compiling the regular expression of entry type \"" + profile.label +
                   "\": " + (code <= 14 ? RegexErrorText(code) : "Unrecognized error.");
        }
        groups = std::max(groups, CountGroups(profile.regEx));
    }
    profilesHash_ = HashProfile(RegExProfilesText(profiles));
    columns_ = {{"File Offset", 75, 0, 0}, {"Match Length", 75, 0, 1}, {"RegEx ID", 75, 0, 2}, {"Message", 500, 0, 3}};
    for (int n = 4; n <= groups + 2; ++n)
        columns_.push_back({"Column " + std::to_string(n), -1, 0, n});
    messageColumn_ = 3;
    return {};
}

const char* RegExLog::Open(const char* path)
{
    // Freed once the lock is let go.
    std::vector<IndexRecord> old;
    ScopedLock lock(section_);
    ForgetIndex(old);
    return OpenFile(path);
}

const char* RegExLog::Reopen(const char* path)
{
    ScopedLock lock(section_);
    return OpenFile(path);
}

void RegExLog::ForgetIndex(std::vector<IndexRecord>& spare)
{
    index_.swap(spare);
    indexHead_ = LogFileDigest{};
    indexSeal_ = IndexSeal{};
    indexOptions_.clear();
    mixedOptions_ = false;
    lastRecordOpen_ = false;
    replaceLastRecord_ = false;
    optionsCompared_ = false;
    built_.Forget();
    // Another file over 4 GiB is told of again.
    limitNoticeGiven_ = false;
}

const char* RegExLog::OpenFile(const char* path)
{
    Close();
    path_ = path ? path : "";
    const std::string error = LoadProfiles();
    // Other profiles find other records.
    if (profilesHash_ != buildTypesHash_)
        built_.Forget();
    if (!error.empty())
        return Fail(error);
    if (!RefreshFileInfo())
        return Fail(FileOpenFailureText("Error opening log file: ", path_, errno));
    if (!reader_.Open(path_))
        return Fail("Unknown error opening log file: " + path_);
    return nullptr;
}

bool RegExLog::IsOpen()
{
    ScopedLock lock(section_);
    return reader_.IsOpen();
}

void RegExLog::Close()
{
    ScopedLock lock(section_);
    if (reader_.IsOpen()) {
        reader_.Close();
        ClearFileState();
    }
}

std::size_t RegExLog::GetWindowSize()
{
    ScopedLock lock(section_);
    // Below 64 KiB, so that every recorded length fits 16 bits.
    return std::min<std::size_t>(2 * maxMatchSize_, 0xFFFF);
}

bool RegExLog::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    const IndexBuildTurn turn(building_);
    if (!turn.Held())
        return false;
    // The file that stands at the path, looked at (not opened) without the lock.
    FileIdentity now;
    const bool looked = !buildPath_.empty() && GetFileIdentity(buildPath_, now);
    ScopedLock lock(section_);
    // A log that has not changed since a build read it to its end has nothing to read: what a
    // build that went on would scan again (an open last record, or what follows the last
    // record) is scanned again without the lock, which is held only to compare.
    if (incremental && looked) {
        EndScan scan;
        const auto look = [&](IndexBuildLook& seen) {
            // The build's entry types must be those of the profiles the records were found by.
            if (path_ != buildPath_ || buildTypesHash_ != profilesHash_ || buildTypes_.size() != types_.size())
                return false;
            scan.open = lastRecordOpen_ && !index_.empty();
            scan.start = ScanResumes(index_.size() - (scan.open ? 1 : 0));
            scan.record = scan.open ? index_.back() : IndexRecord{};
            scan.window = GetWindowSize();
            seen = {file_.size, FileTimeToU64(file_.lastWrite), now.device, now.inode, index_.size(),
                    index_.empty() ? 0 : index_.back().offset};
            return true;
        };
        if (built_.Unchanged(lock, now, buildFile_, look,
                             [&](const IndexBuildLook& seen) { return EndAsIndexed(seen, scan); }))
            return true;
    }
    std::size_t startCount = 0;
    // An open last record is scanned again; it keeps its row until the scan's first records
    // take its place, so readers never miss it meanwhile, nor for good when the scan fails.
    replaceLastRecord_ = incremental && lastRecordOpen_ && !index_.empty();
    lastRecordOpen_ = false;
    if (incremental) {
        // Records found under another match size are not saved with these; the options are
        // compared only when they may have changed since.
        if (!optionsCompared_)
            mixedOptions_ = mixedOptions_ || indexOptions_ != IndexOptions();
        optionsCompared_ = true;
    } else {
        index_.clear();
        indexHead_ = TakeIndexHead(path_, 0);
        indexSeal_.Reset(0);
        indexOptions_ = IndexOptions();
        mixedOptions_ = false;
        optionsCompared_ = true;
        if (!(loadSaveIndex_ && LoadIndex())) {
            index_.clear();
            try {
                index_.reserve(static_cast<std::size_t>(std::min(file_.size, kIndexLimit) / kBytesPerReservedRecord));
            } catch (const std::exception&) {
                // Grown as the records come instead.
            }
        }
    }
    const std::size_t kept = index_.size() - (replaceLastRecord_ ? 1 : 0);
    startCount = kept;
    const std::uint64_t start = ScanResumes(kept);
    // The build's copy of the entry types is taken again only when the profiles changed.
    if (buildTypesHash_ != profilesHash_ || buildTypes_.size() != types_.size()) {
        buildTypes_ = types_;
        buildTypesHash_ = profilesHash_;
        // Its scanner is one of the types it had.
        buildScanner_.reset();
    }
    if (buildPath_ != path_)
        buildPath_ = path_;
    const BuildStart begun{file_.size, FileTimeToU64(file_.lastWrite), GetWindowSize(), index_.size()};
    lock.Unlock();

    IndexRecords(start, begun, progress, context);

    lock.Lock();
    if (replaceLastRecord_) {
        // Nothing took its place: it stays, open, for the next build.
        replaceLastRecord_ = false;
        lastRecordOpen_ = true;
    }
    if ((index_.capacity() - index_.size()) * sizeof(IndexRecord) >
        static_cast<std::size_t>(std::max(reserveKB_, 0)) * 1024)
        index_.shrink_to_fit();
    // An index emptied meanwhile (the file opened afresh) is not saved.
    const bool save = loadSaveIndex_ && index_.size() > startCount && index_.size() - startCount > kSaveThreshold;
    lock.Unlock();
    if (save)
        SaveIndex();
    return true;
}

std::uint64_t RegExLog::ScanResumes(std::size_t kept) const
{
    return kept == 0 ? 0 : std::uint64_t(index_[kept - 1].offset) + index_[kept - 1].length;
}

// Slides the windows over the file from start to limit, a large block at a time, with the
// build's own file, buffer and scanner, without the lock. Each block's records go to
// take(records, lastOpen, read, position, last, reachedEnd): lastOpen, the last of them
// reached the end of the data; read, the block they were found in; position, where the scan
// is; last, set for the records found last, and reachedEnd with it when the scan ended at
// limit (not at a stop or a short read). take answers false to stop the scan. Answers false
// when the buffer cannot be had.
template <class Take>
bool RegExLog::ScanRecords(std::uint64_t start, std::uint64_t limit, std::size_t window, Take&& take)
{
    const std::size_t capacity = std::max(kReadBuffer, 2 * window);
    // It keeps the bytes before each block's records as this build read them, for the seal.
    if (!buildBuffer_ || buildBufferSize_ != capacity) {
        buildBuffer_ = std::make_unique<IndexReadWindow>(capacity);
        buildBufferSize_ = capacity;
    }
    if (!buildBuffer_->Ok())
        return false;
    if (!buildScanner_)
        buildScanner_ = std::make_unique<WindowScanner>(buildTypes_);
    IndexReadWindow& buffer = *buildBuffer_;
    WindowScanner& scanner = *buildScanner_;
    std::vector<WindowMatch>& matches = buildMatches_;
    std::vector<IndexRecord>& found = buildRecords_;
    buffer.Restart();
    scanner.Restart();
    found.clear();
    // The last record found reached the end of the data.
    bool lastOpen = false;
    std::uint64_t position = start;
    std::uint64_t bufferStart = position;
    std::size_t held = 0;
    bool shortRead = false;
    bool stopped = false;
    while (position < limit) {
        if (position + std::min<std::uint64_t>(window, limit - position) > bufferStart + held) {
            // The block is done: its records go, then the buffer is read again from here.
            if (held > 0) {
                const bool more = take(static_cast<const std::vector<IndexRecord>&>(found), lastOpen,
                                       static_cast<const IndexReadWindow&>(buffer), position, false, false);
                found.clear();
                if (!more)
                    return true;
            }
            bufferStart = position;
            const auto want = static_cast<std::size_t>(std::min<std::uint64_t>(capacity, limit - position));
            held = buffer.Read(buildFile_, position, want, 0);
            shortRead = held < want;
            if (held == 0) {
                stopped = true;
                break;
            }
        }
        const auto at = static_cast<std::size_t>(position - bufferStart);
        const std::size_t n = std::min(window, held - at);
        const bool atEnd = position + n >= limit || (shortRead && at + n >= held);
        std::size_t advance = 0;
        try {
            matches.clear();
            advance = scanner.Scan(buffer.Data() + at, n, atEnd, matches);
            for (const WindowMatch& m : matches) {
                found.push_back({static_cast<std::uint32_t>(position + m.start), static_cast<std::uint16_t>(m.length),
                                 static_cast<std::uint8_t>(m.type), 0});
                lastOpen = atEnd && m.start + m.length >= n;
            }
        } catch (const std::bad_alloc&) {
            stopped = true;
            break; // out of memory: the index ends here
        }
        if (advance == 0) {
            stopped = true;
            break;
        }
        position += advance;
    }
    take(static_cast<const std::vector<IndexRecord>&>(found), lastOpen, static_cast<const IndexReadWindow&>(buffer),
         position, true, !stopped && !shortRead && position >= limit);
    return true;
}

// Scans from start to the end of the file with the build's own file (kept open between
// builds), and takes the lock to append each block's records and to read the count for a
// progress call.
void RegExLog::IndexRecords(std::uint64_t start, const BuildStart& begun, IndexProgressFn progress, void* context)
{
    MmioFile& file = buildFile_;
    if (!file.Open(buildPath_))
        return;
    // The file the build reads, for the mark it leaves.
    FileIdentity read;
    const bool identified = file.GetIdentity(read);
    const std::uint64_t size = begun.size;
    const std::uint64_t limit = std::min(size, kIndexLimit);
    if (size > kIndexLimit && !limitNoticeGiven_.exchange(true))
        PostMessageBox("Only the first 4 GB of this file are indexed:\n" + buildPath_, MB_ICONINFORMATION);
    // The index as this build last left it: anything else means another hand changed it.
    std::size_t expected = begun.count;
    const DWORD began = GetTickCount();
    ScopedLock lock(section_);
    lock.Unlock();
    ScanRecords(start, limit, begun.window,
                [&](const std::vector<IndexRecord>& found, bool lastOpen, const IndexReadWindow& buffer,
                    std::uint64_t position, bool last, bool reachedEnd) {
                    lock.Lock();
                    const bool appended = index_.size() == expected && Append(found, lastOpen, buffer);
                    const auto count = static_cast<unsigned>(index_.size());
                    expected = index_.size();
                    if (appended && reachedEnd && identified && size <= kIndexLimit)
                        built_.Take({size, begun.lastWrite, read.device, read.inode, index_.size(),
                                     index_.empty() ? 0 : index_.back().offset});
                    lock.Unlock();
                    return appended && !last &&
                           !(progress && GetTickCount() - began > kQuietMs &&
                             progress(IndexPercent(position, size), count, context) == 0);
                });
}

// Whether what a build that went on would scan again (see BuildIndex) finds just what the index
// holds: the open last record alone, open again, or nothing after the last record. Scanned with
// the build's own file, buffer and scanner, without the lock; text after the last record that
// no type matches is scanned again as a build that goes on scans it.
bool RegExLog::EndAsIndexed(const IndexBuildLook& seen, const EndScan& scan)
{
    const std::uint64_t expected = scan.open ? 1 : 0;
    std::uint64_t records = 0;
    bool same = true;
    bool open = false;
    bool ended = false;
    const auto take = [&](const std::vector<IndexRecord>& found, bool lastOpen, const IndexReadWindow&, std::uint64_t,
                          bool, bool reachedEnd) {
        for (const IndexRecord& r : found) {
            same = same && ++records <= expected && r.offset == scan.record.offset &&
                   r.length == scan.record.length && r.type == scan.record.type;
        }
        if (!found.empty())
            open = lastOpen;
        ended = reachedEnd;
        return same;
    };
    return ScanRecords(scan.start, std::min(seen.size, kIndexLimit), scan.window, take) && same && ended &&
           records == expected && open == scan.open;
}

bool RegExLog::Append(const std::vector<IndexRecord>& records, bool lastOpen, const IndexReadWindow& read)
{
    if (records.empty())
        return true;
    // Room first, so that the open record is never dropped for records that cannot be added.
    try {
        if (const std::size_t needed = index_.size() + records.size(); needed > index_.capacity())
            index_.reserve(std::max(needed, 2 * index_.capacity()));
    } catch (const std::exception&) {
        return false;
    }
    if (replaceLastRecord_) {
        index_.pop_back();
        replaceLastRecord_ = false;
    }
    index_.insert(index_.end(), records.begin(), records.end());
    lastRecordOpen_ = lastOpen;
    // A save ends at the last record, or the one before when the last may still grow.
    const std::size_t n = records.size();
    if (n >= 2)
        read.Note(indexSeal_, records[n - 2].offset);
    read.Note(indexSeal_, records[n - 1].offset);
    read.NoteLast(indexSeal_, records[n - 1].offset);
    return true;
}

LogEntry* RegExLog::CreateEntry()
{
    return new (std::nothrow) RegExLogEntry(this);
}

void RegExLog::DeleteEntry(LogEntry* entry)
{
    delete static_cast<RegExLogEntry*>(entry);
}

unsigned RegExLog::GetEntryCount()
{
    ScopedLock lock(section_);
    return static_cast<unsigned>(index_.size());
}

bool RegExLog::GetIndexedBytes(std::uint64_t& begin, std::uint64_t& end)
{
    ScopedLock lock(section_);
    if (index_.empty())
        return false;
    begin = 0;
    end = index_.back().offset;
    return true;
}

bool RegExLog::GetIndexedContent(IndexedContent& content)
{
    ScopedLock lock(section_);
    return !index_.empty() && indexSeal_.Begin() == 0 && indexSeal_.Content(index_.back().offset, content);
}

bool RegExLog::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    if (!entry)
        return false;
    auto* e = static_cast<RegExLogEntry*>(entry);
    ScopedLock lock(section_);
    e->Clear();
    if (index_.empty())
        return true;
    if (index >= index_.size())
        return false;
    const IndexRecord record = index_[index];
    e->SetType(record.type);
    std::vector<std::string>& columns = e->Columns();
    columns.assign(columns_.size(), std::string());
    if (columns.size() < 4)
        columns.resize(4);
    if (!reader_.Seek(record.offset))
        return false;
    std::string& message = columns[3];
    message.resize(record.length);
    errno = 0;
    const std::size_t got = record.length ? reader_.Read(message.data(), record.length) : 0;
    if (got == 0 && record.length > 0) {
        const int error = errno;
        if (error == 0) {
            message = "[EOF reached while reading raw message.]";
        } else {
            message = "[Reading raw message failed, result=-1, msgLength=" + std::to_string(record.length) +
                      ", error=" + std::to_string(error) + "]";
        }
        return false;
    }
    message.resize(got);
    columns[0] = std::to_string(record.offset);
    columns[1] = std::to_string(record.length);
    columns[2] = std::to_string(record.type);
    if (record.type >= types_.size()) {
        message = "[ERROR: Entry type " + std::to_string(record.type) + " is not in the profiles]";
        return true;
    }
    const EntryType& type = types_[record.type];
    // The text up to its first zero byte, matched as a whole.
    const std::size_t textLength = std::strlen(message.c_str());
    try {
        boost::cmatch match;
        const char* text = message.c_str();
        if (boost::regex_match(text, text + textLength, match, type.expression)) {
            if (match.size() <= 1) {
                message = match[0].str();
            } else {
                std::vector<std::string> groups;
                for (std::size_t k = 1; k < match.size() && 2 + k < columns.size(); ++k)
                    groups.push_back(match[k].str());
                for (std::size_t k = 0; k < groups.size(); ++k)
                    columns[3 + k] = std::move(groups[k]);
            }
        } else {
            message = "[ERROR: No regex match found in entry]";
        }
    } catch (const boost::regex_error& error) {
        message += std::string("\n[VARNEX: GetEntry bad expression, ") + error.what() + "]";
    } catch (const std::exception& error) {
        message += std::string("\n[VARNEX: GetEntry Error, ") + error.what() + "]";
    }
    return true;
}

void RegExLog::ClearIndex()
{
    ScopedLock lock(section_);
    index_.clear();
    indexSeal_.Reset(0);
    lastRecordOpen_ = false;
    replaceLastRecord_ = false;
}

std::string RegExLog::IndexOptions() const
{
    // The match size bounds the windows, and so where records are found.
    return "max match " + std::to_string(maxMatchSize_);
}

IndexWriterRecord RegExLog::IndexWriter()
{
    ScopedLock lock(section_);
    return {GetTypeName(), profilesHash_, IndexOptions()};
}

bool RegExLog::SaveIndex()
{
    ScopedLock lock(section_);
    // A record that may still grow is not kept: a build that loads the stream scans it again.
    const std::size_t count = index_.size() - (lastRecordOpen_ && !index_.empty() ? 1 : 0);
    if (count == 0 || IsNetworkPath(path_) || mixedOptions_)
        return false;
    const std::string path = path_;
    const IndexWriterRecord writer{GetTypeName(), profilesHash_, indexOptions_};
    // Never another writer's record beside these records, even for a moment.
    DeleteIndexWriterRecord(path);
    platform::StreamWriter stream;
    if (!stream.Create(path, kStreamName))
        return false;
    const std::uint32_t header[2] = {kStreamMagic, static_cast<std::uint32_t>(count)};
    bool ok = stream.Write(header, sizeof header);
    lock.Unlock();
    sched_yield();
    lock.Lock();
    // The records the header counted; an index emptied meanwhile fails the save.
    ok = ok && index_.size() >= count && stream.Write(index_.data(), count * sizeof(IndexRecord));
    ok = ok && stream.Commit();
    // Sealed with the bytes the records rest on; a file written again while they grew is not.
    ok = ok && SaveIndexWriterRecord(path, writer, indexSeal_, index_[count - 1].offset, indexHead_);
    if (!ok) {
        stream.Discard();
        platform::DeleteStream(path, kStreamName);
        return false;
    }
    return true;
}

bool RegExLog::LoadIndex()
{
    ScopedLock lock(section_);
    SealedIndex sealed;
    if (!ReadIndexWriterRecord(path_, IndexWriter(), sealed))
        return false;
    platform::StreamReader stream;
    if (!stream.Open(path_, kStreamName))
        return false;
    std::uint32_t header[2];
    const std::uint64_t size = stream.Size();
    if (size < sizeof header || stream.Read(header, sizeof header) != sizeof header || header[0] != kStreamMagic)
        return false;
    // The count must agree with the stream's size before anything is allocated.
    const std::uint64_t count = header[1];
    if (size != sizeof header + count * sizeof(IndexRecord))
        return false;
    std::vector<IndexRecord> records;
    try {
        records.resize(static_cast<std::size_t>(count));
    } catch (const std::exception&) {
        return false;
    }
    if (count == 0 ||
        stream.Read(records.data(), records.size() * sizeof(IndexRecord)) != records.size() * sizeof(IndexRecord))
        return false;
    // Only the records the record sealed, of bytes the file still holds.
    if (!SealedIndexHolds(path_, sealed, 0, records.back().offset))
        return false;
    // Records in file order within the file; from the first that is not, none is kept.
    std::uint64_t previousEnd = 0;
    std::size_t keep = 0;
    for (; keep < records.size(); ++keep) {
        const IndexRecord& r = records[keep];
        const std::uint64_t end = std::uint64_t(r.offset) + r.length;
        if (r.offset < previousEnd || end > file_.size)
            break;
        previousEnd = end;
    }
    records.resize(keep);
    index_ = std::move(records);
    indexHead_ = sealed.head;
    indexSeal_.Restore(0, sealed.head, std::move(sealed.notes));
    // The records are of the options the record names, which are those of now.
    indexOptions_ = IndexOptions();
    mixedOptions_ = false;
    lastRecordOpen_ = false;
    replaceLastRecord_ = false;
    return true;
}

int RegExLog::CheckFileChange()
{
    ScopedLock lock(section_);
    const std::uint64_t oldSize = file_.size;
    if (!RefreshFileInfo())
        return -1;
    return FileGrowthAnswer(oldSize, file_.size, kGrowthThreshold);
}

const char* RegExLog::GetPropertyName(int i)
{
    return FilePropertyName(i);
}

const char* RegExLog::GetPropertyValue(int i)
{
    ScopedLock lock(section_);
    std::ostringstream os;
    switch (i) {
    case 0:
        return ReturnText(FileTimeText(file_.created) + " UTC");
    case 1:
        return ReturnText(FileTimeText(file_.lastWrite) + " UTC");
    case 2:
        return ReturnText(FileTimeText(file_.lastAccess) + " UTC");
    case 3:
        WriteByteSize64(file_.size, os);
        break;
    case 4:
        WriteByteSize64(sizeof(IndexRecord) * index_.size(), os);
        os << '(';
        WriteByteSize64(sizeof(IndexRecord) * index_.capacity(), os);
        os << " reserved)";
        break;
    case 5:
        WriteByteSize64(index_.empty() ? file_.size : file_.size / index_.size(), os);
        break;
    default:
        return "";
    }
    return ReturnText(os.str());
}

const char* RegExLog::GetOptionName(int i)
{
    static const char* const names[] = {"Load / Save Full Index", "Free Index Reserve >(KB)", "Max Match Size(KB)"};
    return i >= 0 && i < 3 ? names[i] : "Invalid Option";
}

const char* RegExLog::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    switch (i) {
    case 0:
        return loadSaveIndex_ ? "Yes" : "No";
    case 1:
        return ReturnText(std::to_string(reserveKB_));
    case 2:
        return ReturnText(std::to_string(maxMatchSize_ / 1024));
    default:
        return "Invalid Option";
    }
}

void RegExLog::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    optionsCompared_ = false;
    built_.Forget();
    const char* text = value ? value : "";
    switch (i) {
    case 0:
        loadSaveIndex_ = std::strcmp(text, "Yes") == 0;
        break;
    case 1:
        reserveKB_ = ParseLeadingInt(text);
        break;
    case 2:
        // Lengths are 16-bit: windows of twice the size must stay below 64 KiB.
        maxMatchSize_ = static_cast<std::size_t>(std::clamp(ParseLeadingInt(text), 1, kMaxMatchSizeKB)) * 1024;
        break;
    default:
        break;
    }
}

const char* RegExLog::GetOptionChoice(int i, int k)
{
    switch (i) {
    case 0:
        return k == 0 ? "Yes" : "No";
    case 1:
    case 2:
        return "0";
    default:
        return "";
    }
}

int RegExLog::GetColumnCount()
{
    ScopedLock lock(section_);
    return static_cast<int>(columns_.size());
}

const char* RegExLog::GetColumnName(int i)
{
    ScopedLock lock(section_);
    return i >= 0 && static_cast<std::size_t>(i) < columns_.size()
               ? ReturnText(columns_[static_cast<std::size_t>(i)].name)
               : "";
}

int RegExLog::GetColumnWidth(int i)
{
    ScopedLock lock(section_);
    return i >= 0 && static_cast<std::size_t>(i) < columns_.size() ? columns_[static_cast<std::size_t>(i)].width : 0;
}

int RegExLog::GetColumnAlignment(int i)
{
    ScopedLock lock(section_);
    return i >= 0 && static_cast<std::size_t>(i) < columns_.size() ? columns_[static_cast<std::size_t>(i)].alignment
                                                                   : 0;
}

int RegExLog::GetColumnOrder(int i)
{
    ScopedLock lock(section_);
    return i >= 0 && static_cast<std::size_t>(i) < columns_.size() ? columns_[static_cast<std::size_t>(i)].order : i;
}

Icon* RegExLog::GetColumnIcon(int i)
{
    return columnImages_.GetIcon(std::min(i, 32));
}

Icon* RegExLog::GetColumnAltIcon(int i)
{
    return columnImages_.GetIcon(i < 32 ? i + 33 : 65);
}

int RegExLog::GetMessageColumn()
{
    ScopedLock lock(section_);
    return messageColumn_;
}

int RegExLog::GetEntryTypeCount()
{
    ScopedLock lock(section_);
    return static_cast<int>(types_.size());
}

const char* RegExLog::GetEntryTypeName(int t)
{
    ScopedLock lock(section_);
    return t >= 0 && static_cast<std::size_t>(t) < types_.size() ? ReturnText(types_[static_cast<std::size_t>(t)].name)
                                                                 : "";
}

COLORREF RegExLog::GetEntryTypeColor(int t)
{
    ScopedLock lock(section_);
    return t >= 0 && static_cast<std::size_t>(t) < types_.size() ? types_[static_cast<std::size_t>(t)].color : 0;
}

} // namespace regexlog
