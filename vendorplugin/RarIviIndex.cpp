// The index of RarIvi files: a scan with a reader of its own, or the saved stream.

#include "formats/IndexWriterRecord.h"
#include "platform/FileInfo.h"
#include "platform/StreamStore.h"
#include "platform/WinTypes.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/RarIviLine.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <sys/mman.h>
#include <thread>

using namespace rarivi;

namespace {

constexpr std::size_t kStreamHeader = 132;
constexpr std::uint32_t kProgressEvery = 24576;
constexpr std::uint32_t kMaxNameMessage = 384;
constexpr std::size_t kBatch = 1024;
// Line offsets are 32 bits wide: nothing at or beyond 4 GiB is indexed.
constexpr std::uint64_t kOffsetLimit = 0xFFFFFFFFull;
// Texts of the stream's records carry a signed 16-bit length.
constexpr std::size_t kMaxRecordText = 0x7FFF;
// The lines of the first stretch of a file, by which the index is sized.
constexpr std::size_t kSizingLines = 16384;
// Less fresh index memory than this is not worth a thread.
constexpr std::size_t kPrefaultLeast = 8u << 20;

// Faults the fresh memory of [from, to) in on a thread of its own, so that the kernel zeroes
// it while the scan runs instead of when the scan first writes each page. Contents never
// change: a page already there is left as it is. The memory must stay mapped until the thread
// is joined.
std::jthread Prefault(const void* from, const void* to)
{
    constexpr std::uintptr_t kPage = 4096;
    const std::uintptr_t begin = (reinterpret_cast<std::uintptr_t>(from) + kPage - 1) / kPage * kPage;
    const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(to) / kPage * kPage;
    if (end <= begin || end - begin < kPrefaultLeast)
        return {};
    try {
        return std::jthread(
            [begin, end] { ::madvise(reinterpret_cast<void*>(begin), end - begin, MADV_POPULATE_WRITE); });
    } catch (...) {
        return {}; // no thread: the scan faults the pages in itself
    }
}

void Put16(std::string& out, std::uint32_t v)
{
    out += static_cast<char>(v & 0xFF);
    out += static_cast<char>((v >> 8) & 0xFF);
}

void Put32(std::string& out, std::uint32_t v)
{
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}

// The stream's bytes read field by field; every read checks what is left.
struct StreamBytes {
    const std::uint8_t* p;
    std::size_t n;
    std::size_t pos = 0;
    bool Has(std::size_t k) const { return n - pos >= k; }
    bool U16(std::uint32_t& v)
    {
        if (!Has(2))
            return false;
        v = rarivi::U16(p + pos);
        pos += 2;
        return true;
    }
    bool U32(std::uint32_t& v)
    {
        if (!Has(4))
            return false;
        v = rarivi::U32(p + pos);
        pos += 4;
        return true;
    }
    // A signed 16-bit length and its text; a length of 0 or below has no text.
    bool Text(std::string& text)
    {
        std::uint32_t length;
        if (!U16(length))
            return false;
        const auto signedLength = static_cast<std::int16_t>(length);
        if (signedLength <= 0) {
            text.clear();
            return true;
        }
        if (!Has(static_cast<std::size_t>(signedLength)))
            return false;
        text.assign(reinterpret_cast<const char*>(p + pos), static_cast<std::size_t>(signedLength));
        pos += static_cast<std::size_t>(signedLength);
        return true;
    }
};

// Entry types whose lines the scan reads more of: Start and Stop Logging, Add Topic and Add
// Thread Name.
constexpr std::uint32_t kNamingTypes = 1u << 0 | 1u << 1 | 1u << 2 | 1u << 12;
static_assert(kTypeCount <= 32);

// A run of common version 10 lines (none of the naming types, each ending below the offset
// limit) at p, within the held bytes, into the batch from place n on until it is full.
// Answers the new n; p, held and at move on past the lines taken. A function of its own, so
// that its state stays in registers.
[[gnu::noinline]] std::size_t ScanRun(const std::uint8_t*& p, std::size_t& held, std::uint64_t& at,
                                      std::uint64_t* batch, std::size_t n, std::uint32_t* counts)
{
    const std::uint8_t* bytes = p;
    std::size_t left = held;
    std::uint64_t position = at;
    ScannedLine line;
    while (n < kBatch && ScanLineV10(bytes, left, line)) {
        const std::uint32_t length = line.headerLength + line.messageLength;
        if ((kNamingTypes >> line.type) & 1 || position + length > kOffsetLimit)
            break;
        batch[n++] = position;
        ++counts[line.type];
        position += length;
        if (length >= left) {
            left = 0;
            break;
        }
        bytes += length;
        left -= length;
    }
    p = bytes;
    held = left;
    at = position;
    return n;
}

} // namespace

void RarIvi::ResetIndex()
{
    ScopedLock lock(section_);
    topics_.clear();
    threadNames_.clear();
    startStopEntries_.clear();
    functionNameCache_.clear();
    fileNameCache_.clear();
    formatTexts_.clear();
    std::fill(std::begin(typeCounts_), std::end(typeCounts_), 0u);
    lineOffsets_.Clear();
}

bool RarIvi::BuildIndex(bool incremental, IndexProgressFn progress, void* context)
{
    const IndexBuildTurn turn(building_);
    if (!turn.Held())
        return false;
    // The scan reads to the end of the file, so the file is looked at (not opened) as it is now,
    // without the lock.
    FileIdentity now;
    const bool looked = !buildPath_.empty() && GetFileIdentity(buildPath_, now);
    ScopedLock lock(section_);
    if (!stream_.IsOpen())
        return false;
    // A log that has not changed since a build read it to its end has nothing to read: its
    // last line is read again without the lock, which is held only to compare.
    if (incremental && looked) {
        std::uint64_t first = 0;
        std::uint16_t version = 0;
        const auto look = [&](IndexBuildLook& seen) {
            if (path_ != buildPath_ || !buildLine_)
                return false;
            first = U16(header_);
            version = version_;
            seen = {now.size, now.lastWrite, now.device, now.inode, lineOffsets_.Size(),
                    lineOffsets_.Empty() ? 0 : lineOffsets_.Back()};
            return true;
        };
        if (built_.Unchanged(lock, now, buildScan_, look,
                             [&](const IndexBuildLook& seen) { return EndAsIndexed(seen, first, version); }))
            return true;
    }
    if (!incremental) {
        ResetIndex();
        indexHead_ = TakeIndexHead(path_, FirstLineOffset());
        indexSeal_.Reset(FirstLineOffset());
        if (!loadSaveFullIndex_ || !LoadIndex()) {
            ResetIndex();
            lineOffsets_.Reserve(fileSize_ / 67);
        }
    }
    const std::size_t startCount = lineOffsets_.Size();
    if (buildPath_ != path_)
        buildPath_ = path_;
    const std::size_t window = scanWindow_;
    const auto last = static_cast<std::uint32_t>(startCount > 0 ? lineOffsets_.Back() : 0);
    // What the scan reads of the header and the file's size, copied: CheckFileChange reads them
    // again under the lock while the scan runs without it.
    const std::uint32_t firstLine = U16(header_);
    const std::uint16_t version = version_;
    const std::uint32_t fileSize = fileSize_;
    lock.Unlock();

    // Line headers are parsed out of a large window of the file that moves along with the scan.
    // It keeps the bytes just before each refill's offset, which the seal of the index notes.
    // It stays open after the build, for the next build to read the last line with.
    RarIviWindow& scan = buildScan_;
    if (window != buildScanSize_) {
        scan.SetSize(window, kLogFileDigestBytes);
        buildScanSize_ = window;
    }
    if (!scan.Open(buildPath_))
        return false;
    // The file as the build begins, for the mark it leaves when it reads to the end.
    FileIdentity begun;
    const bool known = scan.GetIdentity(begun);
    if (!buildLine_)
        buildLine_ = std::make_unique<RarIviLine>(this);
    RarIviLine& line = *buildLine_;
    LineInfo info;
    std::uint64_t position = firstLine;
    if (startCount > 0) {
        // The last line, which may have grown since, is read again (as the scan reads lines,
        // without the lock) to learn where the next one begins.
        if (ReadLineHeader(version, scan, last, line, info) != 1)
            return false;
        position = std::uint64_t{last} + info.headerLength + info.messageLength + info.trailerLength;
    }
    // The index as this build last left it: anything else means another hand changed it.
    std::size_t expected = startCount;
    // The scan ended where the file ends, not at a limit, a fault or a stop.
    bool reachedEnd = false;

    // In a full build, once the first stretch of the file is indexed, the index is reserved for
    // as many lines as that stretch suggests the file holds, and that memory is faulted in on a
    // thread of its own while the scan goes on.
    std::jthread prefault;
    bool sized = startCount > 0;
    const std::uint64_t scanStart = position;
    auto sizeIndex = [&] {
        sized = true;
        if (position <= scanStart || fileSize_ <= scanStart)
            return;
        const std::uint64_t expected = (fileSize_ - scanStart) * lineOffsets_.Size() / (position - scanStart);
        // No line is shorter than 17 bytes.
        lineOffsets_.Reserve(
            static_cast<std::size_t>(std::min<std::uint64_t>(expected + expected / 16, fileSize_ / 17)));
        prefault =
            Prefault(lineOffsets_.LowData() + lineOffsets_.Size(), lineOffsets_.LowData() + lineOffsets_.Capacity());
    };

    // Lines found are appended a batch at a time, under one lock.
    struct Named {
        std::size_t at;
        int type;
        std::uint32_t id;
        std::string text;
    };
    std::uint64_t batch[kBatch];
    std::size_t batched = 0;
    std::uint32_t counts[kTypeCount] = {};
    std::vector<std::uint32_t> startStop; // places in the batch
    std::vector<Named> named;
    bool full = false;
    auto add = [&](std::uint64_t offset, int type) {
        if (type == 0 || type == 1)
            startStop.push_back(static_cast<std::uint32_t>(batched));
        ++counts[type];
        batch[batched++] = offset;
    };
    // Under the lock: what the index rests on, its last line starting at line, as the window
    // holds it.
    const auto noteLast = [&](std::uint64_t line) {
        std::uint64_t start = 0;
        std::size_t held = 0;
        const std::uint8_t* bytes = scan.Holding(start, held);
        indexSeal_.NoteLast(line, reinterpret_cast<const char*>(bytes), start, held);
    };
    auto flush = [&] {
        ScopedLock lock(section_);
        // The bytes before the line after the batch, as the scan read them.
        const std::uint64_t from =
            position - std::min<std::uint64_t>(position - std::min(position, indexSeal_.Begin()), kLogFileDigestBytes);
        std::size_t held = 0;
        if (const std::uint8_t* bytes = scan.Held(from, held); bytes && held >= position - from)
            indexSeal_.Note(position, reinterpret_cast<const char*>(bytes), from, held);
        const auto base = static_cast<std::uint32_t>(lineOffsets_.Size());
        // Growing may move the memory the thread works on.
        if (prefault.joinable() && lineOffsets_.Capacity() - base < batched)
            prefault.join();
        // Out of memory, or the index changed by another hand: the batch is dropped and the scan
        // ends.
        if (base != expected || !lineOffsets_.Append(batch, batched)) {
            full = true;
            startStop.clear();
            named.clear();
            std::fill(std::begin(counts), std::end(counts), 0u);
        } else if (!lineOffsets_.Empty()) {
            noteLast(lineOffsets_.Back());
        }
        if (!sized && !full && lineOffsets_.Size() >= kSizingLines)
            sizeIndex();
        for (int t = 0; t < kTypeCount; ++t)
            typeCounts_[t] += counts[t];
        for (std::uint32_t at : startStop)
            startStopEntries_.insert(base + at);
        for (Named& n : named) {
            if (n.type == 2)
                topics_[static_cast<std::int16_t>(n.id)] = std::move(n.text);
            else
                threadNames_.emplace(n.id, std::make_pair(base + static_cast<std::uint32_t>(n.at), std::move(n.text)));
        }
        batched = 0;
        std::fill(std::begin(counts), std::end(counts), 0u);
        startStop.clear();
        named.clear();
        expected = lineOffsets_.Size();
        return static_cast<unsigned>(expected);
    };

    // Progress is reported at whole batches: the batch holds the lines since the last multiple
    // of its size.
    static_assert(kProgressEvery % kBatch == 0);
    std::uint32_t lines = 0;
    // After each line or run of lines; false when the scan is to stop.
    auto next = [&] {
        if (lines % kProgressEvery == 0) {
            const unsigned count = flush();
            return !progress || progress(MulDiv(100, static_cast<int>(position / 4), static_cast<int>(fileSize / 4)),
                                         count, context) != 0;
        }
        if (batched == kBatch)
            flush();
        return true;
    };

    // Before the window moves on, the bytes before the last line found are taken as the scan
    // read them: at the end of the file no line of the next window follows it, and the window
    // reads the file again where it goes.
    struct WatchEnd {
        RarIviWindow& window;
        ~WatchEnd() { window.SetBeforeRefill({}); }
    } watchEnd{scan};
    scan.SetBeforeRefill([&] {
        if (batched == 0)
            return;
        ScopedLock watchLock(section_);
        noteLast(batch[batched - 1]);
    });

    std::string message;
    while (position < kOffsetLimit && !full) {
        std::size_t held;
        const std::uint8_t* bytes = scan.Held(position, held);
        ScannedLine quick;
        if (version > 9) {
            // A run of common lines straight into the batch.
            const std::size_t n = ScanRun(bytes, held, position, batch, batched, counts);
            lines += static_cast<std::uint32_t>(n - batched);
            batched = n;
            if (n == kBatch) {
                if (!next())
                    break;
                continue;
            }
        }
        int read = 1;
        if (version > 9 && ScanLineV10(bytes, held, quick)) {
            info = LineInfo{};
            info.headerLength = quick.headerLength;
            info.messageLength = quick.messageLength;
            line.type = quick.type;
            line.topicId = quick.topicId;
            line.threadId = quick.threadId;
        } else {
            try {
                read = ReadLineHeader(version, scan, static_cast<std::uint32_t>(position), line, info);
            } catch (...) {
                read = -1;
            }
        }
        const std::uint64_t end = position + info.headerLength + info.messageLength + info.trailerLength;
        if (read == 0 || (read == 1 && end > kOffsetLimit)) {
            reachedEnd = read == 0;
            break;
        }
        if (read < 0) {
            add(position, kCorruptMessage);
            const unsigned count = flush();
            if (progress)
                progress(-1, count, context);
            break;
        }
        // Topic and thread names are read from the line's message.
        if (line.type == 2 || (line.type == 12 && info.messageLength < kMaxNameMessage)) {
            message.clear();
            if (info.messageLength < kMaxNameMessage) {
                std::size_t got;
                const auto* text =
                    reinterpret_cast<const char*>(scan.Bytes(position + info.headerLength, info.messageLength, got));
                // A name not all in the file is still being written: the scan ends before its
                // line, and a later build reads the line again once it is whole.
                if (got < info.messageLength) {
                    reachedEnd = true;
                    break;
                }
                message.assign(text, strnlen(text, got));
                message = CodePageToUtf8(message);
            } else {
                message = "[SYSTEM]|[TOO LARGE]";
            }
            named.push_back({batched, line.type, line.type == 2 ? line.topicId : line.threadId, message});
        }
        add(position, line.type);
        position = end;
        ++lines;
        if (!next())
            break;
    }
    flush();
    if (prefault.joinable())
        prefault.join();

    lock.Lock();
    // The end of the file as it was looked at: a build of the same file finds nothing more.
    if (reachedEnd && !full && known && lineOffsets_.Size() == expected)
        built_.Take({begun.size, begun.lastWrite, begun.device, begun.inode, expected,
                     expected ? lineOffsets_.Back() : 0});
    // The reserve made for the scan is given back.
    lineOffsets_.ShrinkToFit();
    const bool save = loadSaveFullIndex_ && lineOffsets_.Size() > startCount + kStreamSaveThreshold;
    lock.Unlock();
    if (save)
        SaveIndex();
    return true;
}

// Whether the lines from the last indexed one (from the first when none is) to the end of the
// file are just those the index holds, as the scan would find them going on: the last line's
// header, read with the build's own window and line without the lock, still says where it
// ends, and what follows it, if anything, is no line the scan takes yet.
bool RarIvi::EndAsIndexed(const IndexBuildLook& seen, std::uint64_t first, std::uint16_t version)
{
    RarIviLine& line = *buildLine_;
    LineInfo info;
    const auto end = [&](std::uint64_t offset) {
        return offset + info.headerLength + info.messageLength + info.trailerLength;
    };
    std::uint64_t next = first;
    if (seen.count > 0) {
        if (ReadLineHeader(version, buildScan_, static_cast<std::uint32_t>(seen.last), line, info) != 1)
            return false;
        next = end(seen.last);
    }
    if (next >= seen.size)
        return true;
    // Nothing more to read yet, or a naming line whose name is not all there: the scan ends
    // before it.
    const int read =
        next < kOffsetLimit ? ReadLineHeader(version, buildScan_, static_cast<std::uint32_t>(next), line, info) : -1;
    const bool naming = (line.type == 2 || line.type == 12) && info.messageLength < kMaxNameMessage;
    return read == 0 || (read == 1 && naming && next + info.headerLength + info.messageLength > seen.size);
}

bool RarIvi::LoadIndex()
{
    ScopedLock lock(section_);
    SealedIndex sealed;
    if (!ReadIndexWriterRecord(path_, {GetTypeName(), {}, {}}, sealed))
        return false;
    platform::StreamReader stream;
    if (!stream.Open(path_, kIndexStreamName) || stream.Size() < kStreamHeader ||
        stream.Size() > fullFileSize_ * 8 + (1u << 20))
        return false;
    std::uint8_t head[kStreamHeader];
    if (stream.Read(head, kStreamHeader) != kStreamHeader || U32(head) != kIndexStreamMagic)
        return false;
    StreamBytes in{head, kStreamHeader};
    in.pos = 4;
    std::uint32_t n, t, r, s, unused, f;
    in.U32(n);
    in.U32(t);
    in.U32(r);
    in.U32(s);
    in.U32(unused);
    in.U32(f);
    // Every record takes at least 2 (topic), 10 (thread name), 4 and 6 bytes: counts that
    // cannot fit the stream are refused before anything is allocated.
    const std::uint64_t least = kStreamHeader + 4ull * n + 4ull * t + 10ull * r + 4ull * s + 6ull * f;
    if (least > stream.Size() || n == 0)
        return false;
    // Each indexed line counts one type: counts that add up to anything else are not ours.
    std::uint32_t counts[kTypeCount];
    std::uint64_t typed = 0;
    for (std::uint32_t& count : counts) {
        in.U32(count);
        typed += count;
    }
    if (typed != n)
        return false;
    // The offsets are read straight into the index (the stream's byte order is the machine's),
    // which a failure below empties again.
    static_assert(std::endian::native == std::endian::little);
    std::uint32_t* offsets = lineOffsets_.ResizeForLoad(n);
    if (!offsets)
        return false;
    const auto fail = [this] {
        lineOffsets_.Clear();
        return false;
    };
    if (stream.Read(offsets, 4ull * n) != 4ull * n)
        return fail();
    // Offsets ascend inside the file.
    if (offsets[0] < kFileHeaderSize)
        return fail();
    for (std::uint32_t i = 1; i < n; ++i)
        if (offsets[i] <= offsets[i - 1])
            return fail();
    if (offsets[n - 1] >= fileSize_)
        return fail();
    // Only the index the record sealed, of bytes the file still holds.
    if (!SealedIndexHolds(path_, sealed, FirstLineOffset(), offsets[n - 1]))
        return fail();
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(stream.Size() - kStreamHeader - 4ull * n));
    if (stream.Read(bytes.data(), bytes.size()) != bytes.size())
        return fail();
    in = StreamBytes{bytes.data(), bytes.size()};
    std::map<std::int16_t, std::string> topics;
    std::multimap<std::uint32_t, std::pair<std::uint32_t, std::string>> threadNames;
    std::set<std::uint32_t> startStop;
    RarIviTextMap formats;
    std::string text;
    for (std::uint32_t i = 0; i < t; ++i) {
        std::uint32_t id;
        if (!in.U16(id) || !in.Text(text))
            return fail();
        topics[static_cast<std::int16_t>(id)] = text;
    }
    for (std::uint32_t i = 0; i < r; ++i) {
        std::uint32_t thread, entry;
        if (!in.U32(thread) || !in.U32(entry) || !in.Text(text) || entry >= n)
            return fail();
        threadNames.emplace(thread, std::make_pair(entry, text));
    }
    for (std::uint32_t i = 0; i < s; ++i) {
        std::uint32_t entry;
        if (!in.U32(entry) || entry >= n)
            return fail();
        startStop.insert(entry);
    }
    for (std::uint32_t i = 0; i < f; ++i) {
        std::uint32_t offset;
        if (!in.U32(offset) || !in.Text(text) || offset >= fileSize_)
            return fail();
        formats.Set(offset, text);
    }
    std::copy(std::begin(counts), std::end(counts), typeCounts_);
    indexHead_ = sealed.head;
    indexSeal_.Restore(FirstLineOffset(), sealed.head, std::move(sealed.notes));
    topics_ = std::move(topics);
    threadNames_ = std::move(threadNames);
    startStopEntries_ = std::move(startStop);
    formatTexts_ = std::move(formats);
    return true;
}

bool RarIvi::SaveIndex()
{
    platform::StreamWriter stream;
    std::string part;
    std::string path;
    std::uint64_t last;
    {
        ScopedLock lock(section_);
        if (lineOffsets_.Empty() || path_.starts_with("\\\\"))
            return false;
        path = path_;
        last = lineOffsets_.Back();
        // A text too long for its record would come back cut: such an index is not saved.
        for (const std::uint32_t offset : formatTexts_.Keys())
            if (formatTexts_[offset].size() > kMaxRecordText)
                return false;
        Put32(part, kIndexStreamMagic);
        Put32(part, static_cast<std::uint32_t>(lineOffsets_.Size()));
        Put32(part, static_cast<std::uint32_t>(topics_.size()));
        Put32(part, static_cast<std::uint32_t>(threadNames_.size()));
        Put32(part, static_cast<std::uint32_t>(startStopEntries_.size()));
        Put32(part, 0);
        Put32(part, static_cast<std::uint32_t>(formatTexts_.size()));
        for (std::uint32_t count : typeCounts_)
            Put32(part, count);
        // Never another writer's record beside these offsets, even for a moment.
        DeleteIndexWriterRecord(path);
        if (!stream.Create(path_, kIndexStreamName) || !stream.Write(part.data(), part.size()) ||
            !stream.Write(lineOffsets_.LowData(), 4 * lineOffsets_.Size()))
            return false;
    }
    auto writePart = [&](auto fill) {
        std::this_thread::yield();
        ScopedLock lock(section_);
        part.clear();
        fill();
        return stream.Write(part.data(), part.size());
    };
    auto text = [&part](std::string_view value) {
        const std::size_t length = std::min(value.size(), kMaxRecordText);
        Put16(part, static_cast<std::uint32_t>(length));
        part.append(value.substr(0, length));
    };
    const bool written = writePart([&] {
                             for (const auto& [id, topic] : topics_) {
                                 Put16(part, static_cast<std::uint16_t>(id));
                                 text(topic);
                             }
                         }) &&
                         writePart([&] {
                             for (const auto& [thread, name] : threadNames_) {
                                 Put32(part, thread);
                                 Put32(part, name.first);
                                 text(name.second);
                             }
                         }) &&
                         writePart([&] {
                             for (std::uint32_t entry : startStopEntries_)
                                 Put32(part, entry);
                         }) &&
                         writePart([&] {
                             for (const std::uint32_t offset : formatTexts_.Keys()) {
                                 Put32(part, offset);
                                 text(formatTexts_[offset]);
                             }
                         });
    if (!written || !stream.Commit())
        return false;
    LogFileDigest indexHead;
    IndexSeal seal;
    {
        ScopedLock lock(section_);
        indexHead = indexHead_;
        seal = indexSeal_;
    }
    // Sealed with the bytes the offsets rest on; a file written again while they grew is not.
    if (SaveIndexWriterRecord(path, {GetTypeName(), {}, {}}, seal, last, indexHead))
        return true;
    platform::DeleteStream(path, kIndexStreamName);
    return false;
}
