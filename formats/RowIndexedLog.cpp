#include "formats/RowIndexedLog.h"

#include "core/ReturnedText.h"
#include "formats/IndexStream.h"
#include "formats/OptionText.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <vector>

namespace {

// The build reads the file a window at a time.
constexpr std::size_t kIndexWindow = 1 << 20;
// A fresh build reserves one entry per this many bytes of file.
constexpr std::uint64_t kBytesPerReservedEntry = 80;
// Progress is reported after every this many rows.
constexpr std::size_t kRowsPerProgress = 1024;
// A read buffer grown beyond this for one long row is given back afterwards.
constexpr std::size_t kKeptReadBuffer = 1 << 20;

} // namespace

const char* UnsupportedByteOrderMark(const unsigned char* bytes, std::size_t size)
{
    if (size >= 4 && bytes[0] == 0xFF && bytes[1] == 0xFE && bytes[2] == 0 && bytes[3] == 0)
        return "UTF-32LE Byte Order Mark found.  Format not supported.";
    if (size >= 4 && bytes[0] == 0 && bytes[1] == 0 && bytes[2] == 0xFE && bytes[3] == 0xFF)
        return "UTF-32BE Byte Order Mark found.  Format not supported.";
    if (size >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE)
        return "UTF-16LE Byte Order Mark found.  Format not supported.";
    if (size >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF)
        return "UTF-16BE Byte Order Mark found.  Format not supported.";
    return nullptr;
}

const char* RowIndexedLog::Open(const char* path)
{
    // Freed once the lock is let go.
    OffsetIndex old;
    ScopedLock lock(section_);
    ForgetIndex(old);
    ForgetHead();
    return OpenHead(path);
}

const char* RowIndexedLog::Reopen(const char* path)
{
    ScopedLock lock(section_);
    return OpenHead(path);
}

const char* RowIndexedLog::OpenFile(const char* path)
{
    ScopedLock lock(section_);
    Close();
    path_ = path ? path : "";
    if (!RefreshFileInfo())
        return Fail(FileOpenFailureText("Error opening log file: ", path_, errno));
    if (!reader_.Open(path_))
        return Fail("Unknown error opening log file: " + path_);
    // Rows are read as bytes: text of 16 or 32 bits a character would show its bytes as titles
    // and fields.
    unsigned char mark[4] = {1, 1, 1, 1};
    const std::size_t got = reader_.Read(mark, sizeof mark);
    if (const char* text = UnsupportedByteOrderMark(mark, got))
        return Fail(text);
    return nullptr;
}

bool RowIndexedLog::IsOpen()
{
    ScopedLock lock(section_);
    return reader_.IsOpen();
}

void RowIndexedLog::Close()
{
    ScopedLock lock(section_);
    if (reader_.IsOpen()) {
        reader_.Close();
        ClearFileState();
    }
}

bool RowIndexedLog::ReadBytes(std::uint64_t offset, std::uint64_t length, std::string& buffer)
{
    if (length == 0 || length > buffer.max_size() || !reader_.Seek(offset))
        return false;
    try {
        buffer.resize(static_cast<std::size_t>(length));
    } catch (const std::bad_alloc&) {
        // A row too long to hold in memory cannot be read.
        std::string().swap(buffer);
        return false;
    }
    const std::size_t n = reader_.Read(buffer.data(), buffer.size());
    buffer.resize(n);
    return n > 0;
}

bool RowIndexedLog::ReadEntry(unsigned index, LogEntry* entry, int column)
{
    if (!entry)
        return false;
    ScopedLock lock(section_);
    entry->Clear();
    if (index_.Empty() || index >= index_.Size())
        return false;
    const std::uint64_t offset = index_[index];
    std::uint64_t length = 0;
    if (index + 1 < index_.Size()) {
        const std::uint64_t next = index_[index + 1];
        if (next <= offset)
            return false;
        length = next - offset;
    } else {
        // The last row runs to its line end, or to the end of the file as it is now.
        const std::unique_ptr<RowScanner> scanner = MakeScanner();
        if (!MeasureRow(reader_, *scanner, offset, length))
            return false;
    }
    bool ok = ReadBytes(offset, length, readBuffer_);
    try {
        ok = ok && FillEntry(readBuffer_.data(), readBuffer_.size(), entry, column);
    } catch (const std::bad_alloc&) {
        entry->Clear();
        ok = false;
    }
    if (readBuffer_.capacity() > kKeptReadBuffer)
        std::string().swap(readBuffer_);
    return ok;
}

void RowIndexedLog::ReadEntries(unsigned first, unsigned count, LogEntry* const* entries, int column)
{
    // Runs up to this size are read at once; longer rows are read one by one.
    constexpr std::uint64_t kMaxRunBytes = 64u << 20;
    ScopedLock lock(section_);
    bool whole = count > 0 && first < index_.Size() && count <= index_.Size() - first &&
                 std::uint64_t(first) + count < index_.Size();
    std::uint64_t begin = 0, end = 0;
    if (whole) {
        begin = index_[first];
        end = index_[first + count];
        whole = end > begin && end - begin <= kMaxRunBytes;
        for (unsigned i = 0; whole && i < count; ++i)
            whole = entries[i] && index_[first + i + 1] > index_[first + i];
    }
    whole = whole && ReadBytes(begin, end - begin, runBuffer_) && runBuffer_.size() == end - begin;
    if (!whole) {
        // The last rows, a shrunk file or a run too long: exactly as one by one.
        for (unsigned i = 0; i < count; ++i)
            ReadEntry(first + i, entries[i], column);
    } else {
        for (unsigned i = 0; i < count; ++i) {
            LogEntry* entry = entries[i];
            const std::uint64_t offset = index_[first + i];
            const std::uint64_t next = index_[first + i + 1];
            entry->Clear();
            try {
                FillEntry(runBuffer_.data() + (offset - begin), static_cast<std::size_t>(next - offset), entry, column);
            } catch (const std::bad_alloc&) {
                entry->Clear();
            }
        }
    }
    if (runBuffer_.capacity() > kMaxRunBytes / 4)
        std::string().swap(runBuffer_);
}

bool RowIndexedLog::ReadRunBytes(unsigned first, unsigned count, EntryRun& run)
{
    // Runs up to this size are read at once; longer rows are read as entries.
    constexpr std::uint64_t kMaxRunBytes = 64u << 20;
    ScopedLock lock(section_);
    // The last row's end is not indexed: it is measured when read, as an entry.
    if (count == 0 || first >= index_.Size() || count >= index_.Size() - first)
        return false;
    const std::uint64_t begin = index_[first];
    const std::uint64_t end = index_[first + count];
    if (end <= begin || end - begin > kMaxRunBytes)
        return false;
    run.starts.resize(std::size_t(count) + 1);
    for (unsigned i = 0; i <= count; ++i) {
        const std::uint64_t offset = index_[first + i];
        if (i > 0 && offset <= index_[first + i - 1])
            return false;
        run.starts[i] = static_cast<std::uint32_t>(offset - begin);
    }
    if (!ReadBytes(begin, end - begin, run.bytes) || run.bytes.size() != end - begin)
        return false;
    run.first = first;
    return true;
}

std::string RowIndexedLog::IndexOptions()
{
    return "line end " + std::to_string(static_cast<unsigned char>(lineEnd_));
}

bool RowIndexedLog::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    const IndexBuildTurn turn(building_);
    if (!turn.Held())
        return false;
    // The file that stands at the path, looked at (not opened) without the lock.
    FileIdentity now;
    const bool looked = !buildPath_.empty() && GetFileIdentity(buildPath_, now);
    ScopedLock lock(section_);
    // A log that has not changed since a build read it to its end has nothing to read: its
    // last row is scanned again without the lock, which is held only to compare.
    if (incremental && looked) {
        std::uint64_t first = 0;
        const auto look = [&](IndexBuildLook& seen) {
            // The build's scanner must be one of the options the rows were found under.
            if (path_ != buildPath_ || !buildScanner_ || scannerOptions_ != OptionsVersion())
                return false;
            first = DataStart();
            seen = {file_.size, FileTimeToU64(file_.lastWrite), now.device, now.inode, index_.Size(),
                    index_.Empty() ? 0 : index_.Back()};
            return true;
        };
        if (built_.Unchanged(lock, now, buildReader_, look,
                             [&](const IndexBuildLook& seen) { return EndAsIndexed(seen, first); }))
            return true;
    }
    std::size_t startCount;
    bool continuing = incremental;
    if (incremental) {
        startCount = index_.Size();
        ContinueIndex();
    } else {
        StartIndex();
        // A stored index is used only when it begins where the rows begin now: one stored
        // while the title row was taken as data, for instance, does not fit.
        if (loadSaveIndex_ && LoadIndexStream() && (index_.Empty() || index_[0] == DataStart())) {
            startCount = index_.Size();
            continuing = true;
        } else {
            index_.Clear();
            index_.Reserve(static_cast<std::size_t>(
                std::min<std::uint64_t>(file_.size / kBytesPerReservedEntry, OffsetIndex::kMaxEntries)));
            startCount = 0;
        }
    }

    // The build's scanner is made again only after the options may have changed.
    if (!buildScanner_ || scannerOptions_ != OptionsVersion()) {
        buildScanner_ = MakeScanner();
        scannerOptions_ = OptionsVersion();
    }
    RowScanner& scanner = *buildScanner_;
    std::uint64_t offset = 0;
    // Going on, the last indexed row, which may have grown since, is measured again (without
    // the lock) to learn where the next one begins.
    const bool measureLast = continuing && !index_.Empty();
    const std::uint64_t last = measureLast ? index_.Back() : 0;
    if (!continuing) {
        offset = DataStart();
    } else if (!measureLast && !FindDataStart(offset)) {
        return false;
    }
    if (buildPath_ != path_)
        buildPath_ = path_;
    BuildStart begun{file_.size, FileTimeToU64(file_.lastWrite), seal_.Begin(), index_.Size()};
    lock.Unlock();

    // The build's reader stays open after it, for the next build to measure the last row with.
    bool ok = buildReader_.Open(buildPath_);
    begun.identified = ok && buildReader_.GetIdentity(begun.file);
    if (ok && measureLast) {
        std::uint64_t length = 0;
        ok = MeasureRow(buildReader_, scanner, last, length);
        offset = last + length;
    }
    if (ok)
        IndexRows(buildReader_, scanner, offset, begun, progress, context);
    if (!ok)
        return false;

    lock.Lock();
    if (ExceedsReserve(index_.Capacity(), index_.Size(), indexReserveKB_))
        index_.ShrinkToFit();
    const bool save = loadSaveIndex_ && index_.Size() > startCount && index_.Size() - startCount > kIndexSaveThreshold;
    lock.Unlock();
    if (save)
        SaveIndexStream();
    return true;
}

// Scans [offset, size) a window at a time without the lock and appends the rows found, taking
// the lock once for every batch of up to 1024 rows. After each 1024 rows the progress function
// is called without the lock; it stops the build by answering 0. A last row without a line end
// is a row too.
void RowIndexedLog::IndexRows(MmioFile& reader, RowScanner& scanner, std::uint64_t offset, const BuildStart& begun,
                              IndexProgressFn progress, void* context)
{
    const std::uint64_t size = begun.size;
    const std::uint64_t sealBegin = begun.sealBegin;
    // The index as this build last left it: anything else means another hand changed it.
    std::size_t expected = begun.count;
    if (!buildWindow_ || !buildWindow_->Ok())
        buildWindow_ = std::make_unique<IndexReadWindow>(kIndexWindow);
    if (!buildWindow_->Ok())
        return;
    IndexReadWindow& window = *buildWindow_;
    window.Restart();
    std::vector<std::uint64_t>& rows = buildRows_;
    rows.reserve(kIndexWindow / 32);
    scanner.Start(offset);
    std::uint64_t position = offset;
    std::size_t countdown = kRowsPerProgress;
    bool complete = false;
    for (bool last = false; !last;) {
        rows.clear();
        if (position < size) {
            const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kIndexWindow, size - position));
            const std::size_t got = window.Read(reader, position, wanted, sealBegin);
            scanner.Feed(window.Data(), got, position, rows);
            position += got;
            // The bytes before the row that starts last, as this window read them.
            ScopedLock lock(section_);
            if (index_.Size() != expected)
                return;
            window.Note(seal_, scanner.RowStart());
            // A short read means the file lost data meanwhile: index what was read, then stop.
            last = got < wanted || position >= size;
            complete = position >= size;
        } else {
            last = true;
            complete = true;
        }
        // Where the row after rows[i] begins.
        std::uint64_t tail = scanner.RowStart();
        if (last && scanner.HasPartialRow(position)) {
            rows.push_back(scanner.RowStart());
            tail = position;
        }
        for (std::size_t i = 0; i < rows.size();) {
            const std::size_t take = std::min(countdown, rows.size() - i);
            unsigned count;
            {
                ScopedLock lock(section_);
                if (index_.Size() != expected || !index_.Append(rows.data() + i, take))
                    return; // changed by another hand; or the index is full, or memory ran out
                count = static_cast<unsigned>(index_.Size());
                expected = index_.Size();
                // What the index rests on, as this window read it.
                window.NoteLast(seal_, index_.Back());
            }
            i += take;
            countdown -= take;
            if (countdown == 0) {
                countdown = kRowsPerProgress;
                const std::uint64_t reached = i < rows.size() ? rows[i] : tail;
                if (progress && progress(IndexPercent(reached, size), count, context) == 0)
                    return;
            }
        }
    }
    if (complete && begun.identified) {
        ScopedLock lock(section_);
        if (index_.Size() == expected)
            built_.Take({size, begun.lastWrite, begun.file.device, begun.file.inode, expected,
                         index_.Empty() ? 0 : index_.Back()});
    }
}

// Whether the rows from the last indexed one (from the first when none is) to the end of the
// file are just those the index holds, as IndexRows would find them going on: scanned with the
// build's own reader, window and scanner, without the lock.
bool RowIndexedLog::EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first)
{
    if (!buildWindow_ || !buildWindow_->Ok())
        return false;
    const std::uint64_t from = seen.ScanFrom(first);
    IndexReadWindow& window = *buildWindow_;
    RowScanner& scanner = *buildScanner_;
    window.Restart();
    scanner.Start(from);
    std::uint64_t rows = 0;
    for (std::uint64_t position = from; position < seen.size;) {
        const auto wanted = static_cast<std::size_t>(std::min<std::uint64_t>(kIndexWindow, seen.size - position));
        // Fewer bytes than the size promises: the file is not as it was.
        if (window.Read(buildReader_, position, wanted, position) != wanted)
            return false;
        buildRows_.clear();
        scanner.Feed(window.Data(), wanted, position, buildRows_);
        position += wanted;
        rows += buildRows_.size();
        if (rows > seen.EntriesFromThere())
            return false;
    }
    if (scanner.HasPartialRow(seen.size))
        ++rows;
    return rows == seen.EntriesFromThere();
}
