// The index of a vendor log: the vendor's own index file, the saved index stream, or a scan.

#include "core/IndexReadWindow.h"
#include "formats/FileState.h"
#include "formats/IndexWriterRecord.h"
#include "platform/FileInfo.h"
#include "platform/PreadFile.h"
#include "platform/StreamStore.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/QORVLogEntry.h"

#include <algorithm>
#include <cstring>
#include <thread>

using namespace qorv;

namespace {

constexpr std::uint32_t kUnknown = 0xFFFFFFFFu;
constexpr std::size_t kIndexFileHeader = 33;
constexpr std::size_t kIndexRecord = 24;
constexpr std::size_t kMinIndexRecords = 1000;
constexpr std::size_t kStreamHeader = 84;
// Every line fits a window whole (lines are below 1 MiB), so metadata is decoded from it; no
// larger, so that a window is still in the processor's cache when it is scanned.
constexpr std::size_t kScanWindow = (1u << 20) + 4096;
// Line offsets are 32 bits wide: nothing at or beyond 4 GiB is indexed.
constexpr std::uint64_t kOffsetLimit = 0xFFFFFFFFull;

// Closes the file the source's reader left when the build ends: made before the build takes
// its lock, so that it closes without it. The build's own file stays open, for the next build
// to measure the last line with.
struct SpareClosed {
    MmioFile& spare;
    ~SpareClosed() { spare.Close(); }
};

} // namespace

int QORVLog::CountEntriesOfType(int t)
{
    ScopedLock lock(section_);
    if (t < 0 || t >= kTypeCount)
        return 0;
    const int count = static_cast<int>(typeCounts_[t]);
    return countedLines_ == lineOffsets_.Size() ? count : -count;
}

void QORVLog::CountLine(std::uint32_t offset, int type)
{
    ++countedLines_;
    ++typeCounts_[type];
    if (type == StartLogging || type == StopLogging)
        startStopOffsets_.insert(offset);
}

void QORVLog::ResetCounts()
{
    std::fill(std::begin(typeCounts_), std::end(typeCounts_), 0u);
    countedLines_ = 0;
    startStopOffsets_.clear();
    countedWindowStarts_.clear();
}

bool QORVLog::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    const IndexBuildTurn turn(building_);
    if (!turn.Held())
        return false;
    // The scan reads to the end of the file, so the file is looked at (not opened) as it is now,
    // without the lock.
    FileIdentity now;
    const bool looked = !buildPath_.empty() && GetFileIdentity(buildPath_, now);
    const SpareClosed closed{spareReader_};
    ScopedLock lock(section_);
    if (!reader_.IsOpen())
        return false;
    // What the source's reader holds may have been written over in place, with the file's size
    // and time put back as they were, which no look tells: its next reads take the file anew.
    reader_.DropCache();
    // A log that has not changed since a build read it to its end has nothing to read: its
    // last line is measured again without the lock, which is held only to compare.
    if (incremental && looked) {
        std::uint64_t first = 0;
        const auto look = [&](IndexBuildLook& seen) {
            if (path_ != buildPath_)
                return false;
            first = firstLine_;
            seen = {now.size, now.lastWrite, now.device, now.inode, lineOffsets_.Size(),
                    lineOffsets_.Empty() ? 0 : lineOffsets_.Back()};
            return true;
        };
        if (built_.Unchanged(lock, now, buildFile_, look,
                             [&](const IndexBuildLook& seen) { return EndAsIndexed(seen, first); }))
            return true;
    }
    if (buildPath_ != path_)
        buildPath_ = path_;
    // The file as the build begins, its size and times, the file the source's reader goes on
    // with and the build's own, all taken without the lock.
    lock.Unlock();
    FileInfo info;
    const bool refreshed = GetFileInfo(buildPath_, info);
    const bool fresh = spareReader_.Open(buildPath_);
    const bool opened = buildFile_.Open(buildPath_);
    FileIdentity begun;
    const bool known = opened && buildFile_.GetIdentity(begun);
    lock.Lock();
    if (!reader_.IsOpen() || path_ != buildPath_)
        return false;
    if (refreshed)
        UseFileInfo(info);
    const GuidBytes guid = HeaderGuid();
    std::size_t remembered = 0;
    bool continueAfterLast = false;
    std::uint64_t start = firstLine_;

    if (!incremental) {
        // Strings kept of the file before may not be its strings now (a log replaced at its path).
        ForgetStrings();
        indexHead_ = TakeIndexHead(path_, firstLine_);
        indexSeal_.Reset(firstLine_);
        std::uint32_t metadataOffset = 0;
        if (useVendorIndexFiles_ && ReadIndexFile(guid, metadataOffset) && !lineOffsets_.Empty() &&
            FollowMetadataChain(metadataOffset)) {
            indexFromVendorFile_ = true;
            continueAfterLast = true;
        } else if (!indexFromVendorFile_ && useEmbeddedIndex_ && LoadEmbeddedIndex()) {
            if (metadataHead_ != 0)
                FollowMetadataChain(metadataHead_);
            continueAfterLast = true;
        } else {
            lineOffsets_.Clear();
            ResetCounts();
            lineOffsets_.Reserve(fileSize_ / 100);
        }
        remembered = lineOffsets_.Size();
    } else {
        remembered = lineOffsets_.Size();
        continueAfterLast = remembered > 0;
    }

    if (continueAfterLast) {
        // An unsound check is accepted here; the length must still step forward.
        const auto last = static_cast<std::uint32_t>(lineOffsets_.Back());
        if (!fresh)
            return false;
        reader_.Reopen(spareReader_);
        // The last line is read again with the build's own file, without the lock.
        lock.Unlock();
        LineHeader h;
        std::uint8_t raw[kLineHeaderSize];
        const std::int64_t got = opened ? buildFile_.ReadAt(raw, sizeof raw, last) : -1;
        bool sound = got > 0 && ParseLineHeader(raw, static_cast<std::size_t>(got), h) != 0 &&
                     h.length >= kLineHeaderSize;
        const std::uint32_t bodySize = sound ? h.length - kLineHeaderSize : 0;
        bool bodyRead = false;
        if (sound && h.typeByte <= 3) {
            if (buildBody_.size() < bodySize)
                buildBody_.resize(bodySize);
            bodyRead = buildFile_.ReadAt(buildBody_.data(), bodySize, std::uint64_t{last} + kLineHeaderSize) ==
                       static_cast<std::int64_t>(bodySize);
        }
        lock.Lock();
        if (!sound || lineOffsets_.Size() != remembered)
            return false;
        start = std::uint64_t{last} + h.length;
        // The last line the vendor's index names is counted here: no window fill reaches it.
        if (indexFromVendorFile_ && countedLines_ < lineOffsets_.Size() &&
            countedWindowStarts_.insert(static_cast<std::uint32_t>(lineOffsets_.Size() - 1)).second)
            CountLine(last, TypeOfByte(h.typeByte));
        // A metadata line that does not decode ended the build that indexed it: this build
        // stops at it too, so that growth indexes what a fresh build of the same bytes does.
        if (h.typeByte <= 3 && !(bodyRead && DecodeMetadataFrom(last, h, buildBody_.data()))) {
            const auto count = static_cast<unsigned>(lineOffsets_.Size());
            lock.Unlock();
            if (progress)
                progress(-1, count, context);
            return true;
        }
    }
    const std::uint64_t fileSize = fullFileSize_;
    const std::size_t count = lineOffsets_.Size();
    const std::uint64_t sealBegin = indexSeal_.Begin();
    lock.Unlock();
    spareReader_.Close();

    if (opened && Scan(start, fileSize, count, sealBegin, progress, context) && known) {
        // The end of the file as the build began: a build of the same file finds nothing more.
        lock.Lock();
        built_.Take({begun.size, begun.lastWrite, begun.device, begun.inode, lineOffsets_.Size(),
                     lineOffsets_.Empty() ? 0 : lineOffsets_.Back()});
        lock.Unlock();
    }

    lock.Lock();
    // The reserve made for the scan is given back: four bytes a line stay.
    lineOffsets_.ShrinkToFit();
    const bool save =
        !indexFromVendorFile_ && useEmbeddedIndex_ && lineOffsets_.Size() > remembered + kStreamSaveThreshold;
    lock.Unlock();
    if (save)
        SaveEmbeddedIndex();
    return true;
}

// Whether the lines from the last indexed one (from the first when none is) to the end of the
// file are just those the index holds, as Scan would find them going on: the last line's
// header, read with the build's own file without the lock, still says where it ends, and what
// follows it, if anything, is no line a scan takes yet.
bool QORVLog::EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first)
{
    LineHeader h;
    // The header at offset as the scan takes it: 1 sound, 0 not all there yet, -1 not sound.
    const auto header = [&](std::uint64_t offset) {
        std::uint8_t raw[kLineHeaderSize];
        const std::int64_t got = buildFile_.ReadAt(raw, sizeof raw, offset);
        return got <= 0 ? -1 : ParseLineHeader(raw, static_cast<std::size_t>(got), h);
    };
    std::uint64_t next = first;
    if (seen.count > 0) {
        if (header(seen.last) != 1 || h.length < kLineHeaderSize)
            return false;
        next = seen.last + h.length;
    }
    if (next >= seen.size)
        return true;
    // A header not yet whole, or a metadata line not yet whole: the scan ends before it.
    const int sound = header(next);
    return sound == 0 || (sound == 1 && h.typeByte <= 3 && next + h.length > seen.size);
}

// Scans with the build's own file from position, without the lock, which it takes once per
// window to append what it found; count: the lines the index holds. Answers true when the scan
// reached the end of the file (and nothing else changed the index meanwhile).
bool QORVLog::Scan(std::uint64_t position, std::uint64_t fileSize, std::size_t count, std::uint64_t sealBegin,
                   IndexProgressFn progress, void* context)
{
    platform::PreadFile& file = buildFile_;
    struct Found {
        std::uint32_t offset;
        std::uint32_t at;
        LineHeader header;
    };
    // A small file needs no more than its rest (and one byte that tells the end).
    std::vector<std::uint8_t> window(static_cast<std::size_t>(
        std::clamp<std::uint64_t>(fileSize > position ? fileSize - position + 1 : 1, 4096, kScanWindow)));
    std::vector<Found> found;
    SealLookBehind behind;
    // A build that goes on holds the bytes before its start too, for the seal of the lines
    // found just after it.
    if (position > sealBegin) {
        const auto before =
            static_cast<std::size_t>(std::min<std::uint64_t>(position - sealBegin, kLogFileDigestBytes));
        if (file.ReadAt(window.data(), before, position - before) == static_cast<std::int64_t>(before))
            behind.Keep(reinterpret_cast<const char*>(window.data()), position - before, position);
    }
    int lastPercent = 0;
    bool done = false;
    // The scan ended where the file ends, not at a limit, a fault or a stop.
    bool reachedEnd = false;
    while (!done) {
        const std::int64_t got = file.ReadAt(window.data(), window.size(), position);
        if (got <= 0) {
            reachedEnd = got == 0;
            break;
        }
        const auto have = static_cast<std::size_t>(got);
        const bool atEnd = have < window.size();
        bool corrupt = false;
        std::size_t at = 0;
        found.clear();
        while (at < have) {
            LineHeader h;
            const int sound = ParseLineHeader(window.data() + at, have - at, h);
            if (sound == 0) {
                done = reachedEnd = atEnd;
                break;
            }
            if (sound < 0) {
                corrupt = true;
                break;
            }
            if (position + at + h.length > kOffsetLimit) {
                done = true;
                break;
            }
            // A metadata line is decoded from the window, so it must be in it whole. One that
            // runs past the end of the file is still being written: the scan ends before it,
            // and a later build indexes it once its body is all there.
            if (h.typeByte <= 3 && at + h.length > have) {
                done = reachedEnd = atEnd;
                break;
            }
            found.push_back({static_cast<std::uint32_t>(position + at), static_cast<std::uint32_t>(at), h});
            at += h.length;
        }
        if (found.empty() && !corrupt && !done && atEnd)
            done = reachedEnd = true;

        ScopedLock lock(section_);
        if (lineOffsets_.Size() != count)
            return false;
        // The bytes before the line after the last found, as this window read them.
        const auto* bytes = reinterpret_cast<const char*>(window.data());
        behind.Note(indexSeal_, position + at, bytes, position, have);
        for (const Found& line : found) {
            if (!lineOffsets_.PushBack(line.offset)) {
                done = true;
                reachedEnd = false;
                break;
            }
            const int type = TypeOfByte(line.header.typeByte);
            CountLine(line.offset, type);
            if (IsMetadataType(type)) {
                metadataHead_ = std::max(metadataHead_, line.offset);
                const std::uint32_t size = line.header.length - kLineHeaderSize;
                QORVLogEntry& scratch = *scratchEntry_;
                scratch.Clear();
                scratch.lineOffset = line.offset;
                scratch.type = type;
                bool decoded = line.at + std::uint64_t{line.header.length} <= have;
                if (decoded) {
                    try {
                        DecodeMetadata(scratch, window.data() + line.at + kLineHeaderSize, size);
                    } catch (...) {
                        decoded = false;
                    }
                }
                if (!decoded) {
                    corrupt = true;
                    break;
                }
            }
        }
        // What the index rests on, as this window read it; then the window's last bytes, for
        // the next one's notes.
        if (!lineOffsets_.Empty())
            behind.NoteLast(indexSeal_, lineOffsets_.Back(), bytes, position, have);
        behind.Keep(bytes, position, position + std::min<std::size_t>(at, have));
        count = lineOffsets_.Size();
        lock.Unlock();
        if (corrupt) {
            if (progress)
                progress(-1, static_cast<unsigned>(count), context);
            return false;
        }
        if (found.empty() && !done)
            return false; // nothing fits the window: a line the format cannot hold
        position += at;
        const int percent = IndexPercent(position, fileSize);
        if (percent != lastPercent) {
            lastPercent = percent;
            if (progress && progress(percent, static_cast<unsigned>(count), context) == 0)
                return false;
        }
    }
    return reachedEnd;
}

bool QORVLog::ReadIndexFile(const GuidBytes& guid, std::uint32_t& metadataOffset)
{
    platform::PreadFile file;
    std::uint64_t size = 0;
    std::uint8_t head[kIndexFileHeader];
    if (!file.Open(path_ + kVendorIndexSuffix) || !file.GetSize(size) ||
        file.ReadAt(head, sizeof head, 0) != static_cast<std::int64_t>(sizeof head))
        return false;
    if (std::memcmp(head + 4, "QORVIDX", 7) != 0 || head[11] != 2 || std::memcmp(head + 13, guid.data(), 16) != 0)
        return false;
    const std::uint32_t stride = U16(head + 29);
    const std::uint64_t records = (size - kIndexFileHeader) / kIndexRecord;
    if (records < kMinIndexRecords) {
        lineOffsets_.Clear();
        return true;
    }
    // Every line takes at least its 9-byte header: an index naming more lines than the log
    // can hold is not this log's.
    const std::uint64_t reserved = (records - 1) * stride;
    if (stride == 0 || reserved > fullFileSize_ / kLineHeaderSize)
        return false;

    std::vector<std::pair<std::uint32_t, std::uint32_t>> stored;
    std::vector<std::uint8_t> chunk(kIndexRecord * 4096);
    bool ended = false;
    for (std::uint64_t r = 0; r < records && !ended;) {
        const std::uint64_t n = std::min<std::uint64_t>(records - r, 4096);
        const std::size_t bytes = static_cast<std::size_t>(n * kIndexRecord);
        if (file.ReadAt(chunk.data(), bytes, kIndexFileHeader + r * kIndexRecord) != static_cast<std::int64_t>(bytes))
            return false;
        for (std::uint64_t k = 0; k < n; ++k) {
            const std::uint8_t* record = chunk.data() + k * kIndexRecord;
            const std::uint32_t entry = U32(record);
            const std::uint32_t offset = U32(record + 16);
            if (offset >= fileSize_) {
                ended = true;
                break;
            }
            // Entry numbers count from 1 and lie within the lines reserved.
            if (entry == 0 || entry > reserved)
                continue;
            stored.emplace_back(entry - 1, offset);
            metadataOffset = U32(record + 20);
        }
        r += n;
    }
    ResetCounts();
    indexStride_ = stride;
    if (stored.empty()) {
        lineOffsets_.Clear();
        return true;
    }
    const std::uint32_t length = stored.back().first + 1;
    std::uint32_t* offsets = lineOffsets_.ResizeForLoad(length);
    if (!offsets)
        return false;
    std::fill(offsets, offsets + length, kUnknown);
    for (const auto& [entry, offset] : stored)
        if (entry < length)
            offsets[entry] = offset;
    return true;
}

void QORVLog::FillIndexGap(std::uint32_t i)
{
    if (indexStride_ == 0)
        return;
    std::uint64_t k = std::uint64_t{indexStride_} * (i / indexStride_);
    if (k != 0)
        --k;
    const std::size_t size = lineOffsets_.Size();
    if (k >= size || lineOffsets_[k] == kUnknown)
        return;
    const std::uint64_t end = std::min<std::uint64_t>(k + indexStride_, size);
    std::uint64_t position = lineOffsets_[k];
    for (std::uint64_t j = k; j < end && position < kOffsetLimit; ++j) {
        LineHeader h;
        const auto offset = static_cast<std::uint32_t>(position);
        if (ReadLineHeader(offset, h) != 1)
            break;
        // Only lines not counted before: the window's first line (known from the index) once,
        // the others when their offset is first found.
        const bool unknown = lineOffsets_[j] == kUnknown;
        if (unknown || (j == k && countedWindowStarts_.insert(static_cast<std::uint32_t>(k)).second)) {
            lineOffsets_.SetLow(j, offset);
            CountLine(offset, TypeOfByte(h.typeByte));
        }
        if (h.typeByte <= 3 && !DecodeMetadataAt(offset, h))
            break;
        position += h.length;
    }
}

bool QORVLog::LoadEmbeddedIndex()
{
    SealedIndex sealed;
    if (!ReadIndexWriterRecord(path_, {GetTypeName(), {}, {}}, sealed))
        return false;
    platform::StreamReader stream;
    std::uint8_t head[kStreamHeader];
    if (!stream.Open(path_, kIndexStreamName) || stream.Read(head, sizeof head) != sizeof head ||
        U32(head) != kIndexStreamMagic)
        return false;
    const std::uint64_t n = U32(head + 4);
    const std::uint32_t metadata = U32(head + 8);
    const std::uint64_t m = U32(head + 12);
    const std::uint32_t counted = U32(head + 80);
    // The counts must fit the stream and the log before anything is allocated.
    // Each counted line counts one type: counts that add up to anything else are not ours.
    std::uint64_t typed = 0;
    for (int t = 0; t < kTypeCount; ++t)
        typed += U32(head + 16 + 4 * t);
    if (stream.Size() != kStreamHeader + 4 * (n + m) || n == 0 || n > fullFileSize_ / kLineHeaderSize || m > n ||
        counted > n || typed != counted || metadata >= fileSize_)
        return false;
    std::vector<std::uint32_t> startStop(m);
    std::uint32_t* offsets = lineOffsets_.ResizeForLoad(n);
    bool sound = offsets && stream.Read(offsets, 4 * n) == 4 * n && stream.Read(startStop.data(), 4 * m) == 4 * m;
    // The offsets ascend inside the file, from its first line on.
    for (std::uint64_t i = 0; sound && i < n; ++i)
        sound = offsets[i] >= firstLine_ && offsets[i] < fileSize_ && (i == 0 || offsets[i] > offsets[i - 1]);
    for (std::uint64_t i = 0; sound && i < m; ++i)
        sound = startStop[i] < fileSize_;
    // Only the index the record sealed, of bytes the file still holds.
    if (!sound || !SealedIndexHolds(path_, sealed, firstLine_, offsets[n - 1])) {
        lineOffsets_.Clear();
        return false;
    }
    indexSeal_.Restore(firstLine_, sealed.head, std::move(sealed.notes));
    indexHead_ = sealed.head;
    ResetCounts();
    metadataHead_ = metadata;
    for (int t = 0; t < kTypeCount; ++t)
        typeCounts_[t] = U32(head + 16 + 4 * t);
    countedLines_ = counted;
    startStopOffsets_.insert(startStop.begin(), startStop.end());
    return true;
}

void QORVLog::SaveEmbeddedIndex()
{
    platform::StreamWriter stream;
    std::string path;
    std::size_t n;
    {
        ScopedLock lock(section_);
        if (lineOffsets_.Empty() || path_.starts_with("\\\\"))
            return;
        path = path_;
        n = lineOffsets_.Size();
        // Never another writer's record beside these offsets, even for a moment.
        DeleteIndexWriterRecord(path);
        std::uint8_t head[kStreamHeader] = {};
        auto put = [&head](std::size_t at, std::uint32_t v) { std::memcpy(head + at, &v, 4); };
        put(0, kIndexStreamMagic);
        put(4, static_cast<std::uint32_t>(n));
        put(8, metadataHead_);
        put(12, static_cast<std::uint32_t>(startStopOffsets_.size()));
        for (int t = 0; t < kTypeCount; ++t)
            put(16 + 4 * t, typeCounts_[t]);
        put(80, countedLines_);
        if (!stream.Create(path_, kIndexStreamName) || !stream.Write(head, sizeof head))
            return;
    }
    std::this_thread::yield();
    {
        // The lines the header counted.
        ScopedLock lock(section_);
        if (lineOffsets_.Size() < n || !stream.Write(lineOffsets_.LowData(), 4 * n))
            return;
    }
    std::this_thread::yield();
    {
        ScopedLock lock(section_);
        std::vector<std::uint32_t> startStop(startStopOffsets_.begin(), startStopOffsets_.end());
        if (!stream.Write(startStop.data(), 4 * startStop.size()))
            return;
    }
    if (!stream.Commit())
        return;
    LogFileDigest indexHead;
    IndexSeal seal;
    std::uint64_t last;
    {
        ScopedLock lock(section_);
        indexHead = indexHead_;
        seal = indexSeal_;
        last = lineOffsets_.Size() >= n ? lineOffsets_[n - 1] : 0;
    }
    // Sealed with the bytes the offsets rest on; a file written again while they grew is not.
    if (!SaveIndexWriterRecord(path, {GetTypeName(), {}, {}}, seal, last, indexHead))
        platform::DeleteStream(path, kIndexStreamName);
}
