/*
 * Opens an event log file, indexes its chunks by record number and decodes single records on
 * request. Open must come first: it reads only the chunk headers and keeps the sound ones sorted
 * by first number. ReadRecord finds the chunk by binary search, has LoadChunk read and check it,
 * and passes the record's binary XML to evtx::DecodeEvent. One chunk stays in memory, so reading
 * neighbouring records does not load it again.
 */
#include "formats/EvtxFile.h"

#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char kFileSignature[8] = {'E', 'l', 'f', 'F', 'i', 'l', 'e', '\0'};
constexpr char kChunkSignature[8] = {'E', 'l', 'f', 'C', 'h', 'n', 'k', '\0'};
constexpr std::uint32_t kRecordSignature = 0x00002A2A;
// Signature, size, number and written time before the binary XML; the size again after it.
constexpr std::size_t kRecordHeaderSize = 24;
constexpr std::size_t kRecordMinSize = kRecordHeaderSize + 4;
// The most records a chunk can hold.
constexpr std::uint64_t kMaxRecordsPerChunk = (EvtxFile::kChunkSize - EvtxFile::kChunkHeaderSize) / kRecordMinSize;
constexpr std::uint32_t kDirtyFlag = 1;

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t Le64(const std::uint8_t* p)
{
    return static_cast<std::uint64_t>(Le32(p)) | (static_cast<std::uint64_t>(Le32(p + 4)) << 32);
}

// Passing an earlier result as crc continues that checksum over a further range.
std::uint32_t Crc(const std::uint8_t* bytes, std::size_t size, std::uint32_t crc = 0)
{
    return static_cast<std::uint32_t>(::crc32(crc, bytes, static_cast<uInt>(size)));
}

// The chunk header's checksum covers its first 120 bytes and the tables after it.
bool ChunkHeaderSound(const std::uint8_t* header)
{
    // Bytes 120 to 127 are left out, as they hold the checksum itself.
    const std::uint32_t crc = Crc(header + 128, EvtxFile::kChunkHeaderSize - 128, Crc(header, 120));
    return std::memcmp(header, kChunkSignature, 8) == 0 && crc == Le32(header + 124);
}

} // namespace

bool EvtxFile::HasSignature(const std::uint8_t* bytes, std::size_t size)
{
    return size >= sizeof kFileSignature && std::memcmp(bytes, kFileSignature, sizeof kFileSignature) == 0;
}

void EvtxFile::Close()
{
    reader_.Close();
    chunks_.clear();
    chunks_.shrink_to_fit();
    oldest_ = count_ = 0;
    dirty_ = false;
    // No index has this value, so the next LoadChunk is sure to read.
    loaded_ = SIZE_MAX;
    loadedSound_ = false;
    records_.clear();
}

bool EvtxFile::Open(const std::string& path)
{
    Close();
    if (!reader_.Open(path))
        return false;
    std::uint8_t header[128];
    if (reader_.Read(header, sizeof header) != sizeof header || !HasSignature(header, sizeof header)) {
        reader_.Close();
        // Set after closing, so that nothing done there can replace it.
        errno = EINVAL;
        return false;
    }
    // The flags at byte 120 lie outside the 120 bytes the checksum covers.
    const bool headerSound = Crc(header, 120) == Le32(header + 124);
    dirty_ = !headerSound || (Le32(header + 120) & kDirtyFlag);

    // Every whole chunk after the header, unless a clean header says how many are in use.
    std::uint64_t limit = UINT64_MAX;
    if (!dirty_)
        limit = header[42] | (header[43] << 8);
    std::uint8_t chunkHeader[kChunkHeaderSize];
    std::uint64_t slots = 0;
    // slots counts every chunk header read, including those skipped as unsound, because it bounds
    // the record count below.
    for (std::uint64_t i = 0; i < limit; ++i, ++slots) {
        const std::uint64_t offset = kFileHeaderSize + i * kChunkSize;
        if (!reader_.Seek(offset) || reader_.Read(chunkHeader, sizeof chunkHeader) != sizeof chunkHeader)
            break;
        if (!ChunkHeaderSound(chunkHeader))
            continue;
        const std::uint64_t first = Le64(chunkHeader + 24);
        const std::uint64_t last = Le64(chunkHeader + 32);
        // The order test comes first, so the subtraction cannot wrap.
        if (last < first || last - first >= kMaxRecordsPerChunk)
            continue;
        chunks_.push_back(Chunk{offset, first, last});
    }
    std::sort(chunks_.begin(), chunks_.end(), [](const Chunk& a, const Chunk& b) { return a.first < b.first; });
    if (!chunks_.empty()) {
        oldest_ = chunks_.front().first;
        // Sorting by first number does not put the highest last number at the end, so all chunks
        // are searched. Chunks with 1 to 100 and 201 to 300 give a span of 300.
        std::uint64_t newest = 0;
        for (const Chunk& c : chunks_)
            newest = std::max(newest, c.last);
        // Numbers missing between the chunks read false, but no more of them than the file's
        // chunks could hold.
        count_ = std::min(newest - oldest_ + 1, slots * kMaxRecordsPerChunk);
    }
    return true;
}

bool EvtxFile::LoadChunk(std::size_t index)
{
    // A failed load is remembered as well and is not tried again while this chunk stays the
    // current one.
    if (loaded_ == index)
        return loadedSound_;
    loaded_ = index;
    loadedSound_ = false;
    records_.clear();
    chunk_.resize(kChunkSize);
    reader_.DropCache();
    if (!reader_.Seek(chunks_[index].fileOffset) || reader_.Read(chunk_.data(), kChunkSize) != kChunkSize)
        return false;
    const std::uint8_t* c = chunk_.data();
    const std::size_t freeSpace = Le32(c + 48);
    // The bounds come before the checksum, whose length would otherwise wrap or reach past the
    // buffer.
    if (freeSpace < kChunkHeaderSize || freeSpace > kChunkSize ||
        Crc(c + kChunkHeaderSize, freeSpace - kChunkHeaderSize) != Le32(c + 52))
        return false;
    for (std::size_t at = kChunkHeaderSize; freeSpace - at >= kRecordMinSize;) {
        const std::uint32_t size = Le32(c + at + 4);
        // The size is checked before it is used to find its copy at the record's end. A bad record
        // ends the list, but those before it stay readable.
        if (Le32(c + at) != kRecordSignature || size < kRecordMinSize || size > freeSpace - at ||
            Le32(c + at + size - 4) != size)
            break;
        records_.push_back(RecordAt{Le64(c + at + 8), static_cast<std::uint32_t>(at), size});
        at += size;
    }
    loadedSound_ = true;
    return true;
}

bool EvtxFile::ReadRecord(std::uint64_t number, EvtxEvent& event)
{
    if (!reader_.IsOpen())
        return false;
    // The last chunk that starts at or before the number, and holds it.
    auto it = std::upper_bound(chunks_.begin(), chunks_.end(), number,
                               [](std::uint64_t n, const Chunk& c) { return n < c.first; });
    if (it == chunks_.begin())
        return false;
    --it;
    if (number > it->last || !LoadChunk(static_cast<std::size_t>(it - chunks_.begin())))
        return false;
    const RecordAt* found = nullptr;
    // Numbers usually run on without gaps, so the distance from the first is the index: 503 in a
    // chunk starting at 501 is entry 2. The number is still compared, and a mismatch leads to a
    // search.
    const std::uint64_t guess = number - it->first;
    if (guess < records_.size() && records_[guess].number == number) {
        found = &records_[guess];
    } else {
        for (const RecordAt& r : records_)
            if (r.number == number) {
                found = &r;
                break;
            }
    }
    if (!found)
        return false;
    // Cleared because the decoder appends strings and leaves fields it does not meet unchanged.
    event = EvtxEvent{};
    event.recordId = number;
    event.timeWritten = Le64(chunk_.data() + found->offset + 16);
    // Leaves out the header and the repeated size: a record at 1000 of 200 bytes has its XML at
    // 1024 to 1196.
    return evtx::DecodeEvent(chunk_, found->offset + kRecordHeaderSize, found->offset + found->size - 4, event);
}
