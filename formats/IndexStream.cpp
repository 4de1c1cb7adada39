/*
 * Saves an offset index to a stream kept with the log file and loads it back. The stream holds a
 * magic number and the entry count, then, for an index that passes 4 GiB, the crossings with their
 * count, and last the low 32 bits of each offset. Saving takes the lock twice, so the index may
 * grow between header and offsets; loading takes no lock itself and relies on its caller. A load
 * accepts only a stream of the exact length whose offsets fit the file.
 */
#include "formats/IndexStream.h"

#include "platform/StreamStore.h"

#include <sched.h>
#include <vector>

namespace {

bool IsNetworkPath(const std::string& path)
{
    return path.size() >= 2 && path[0] == '\\' && path[1] == '\\';
}

// The offsets must increase and stay below the file size.
bool OffsetsValid(const OffsetIndex& index, std::uint64_t fileSize)
{
    const std::size_t n = index.Size();
    const std::uint32_t* low = index.LowData();
    const auto& crossings = index.Crossings();
    std::uint64_t previous = 0;
    std::size_t i = 0;
    // Segment k holds the entries whose offsets lie in [k x 4 GiB, (k + 1) x 4 GiB).
    for (std::size_t k = 0; k <= crossings.size(); ++k) {
        const std::size_t end = k < crossings.size() ? crossings[k] : n;
        // Crossings that run backwards or past the entries would send the loop below outside the
        // low words. Two equal crossings are fine: that segment is empty.
        if (end < i || end > n)
            return false;
        const std::uint64_t high = static_cast<std::uint64_t>(k) << 32;
        for (; i < end; ++i) {
            // With crossings {3}, entry 3 lies in segment 1, so a low word of 0x10 there means
            // offset 0x100000010.
            const std::uint64_t offset = high | low[i];
            if ((i > 0 && offset <= previous) || offset >= fileSize)
                return false;
            previous = offset;
        }
    }
    return true;
}

bool ReadWords(platform::StreamReader& stream, std::uint32_t* words, std::size_t count)
{
    const std::size_t bytes = count * sizeof(std::uint32_t);
    return bytes == 0 || stream.Read(words, bytes) == bytes;
}

} // namespace

bool SaveIndexStream(const std::string& path, const OffsetIndex& index, CriticalSection& section, std::uint64_t* last)
{
    ScopedLock lock(section);
    if (index.Empty() || IsNetworkPath(path))
        return false;
    platform::StreamWriter stream;
    if (!stream.Create(path, kIndexStreamName))
        return false;
    const std::size_t count = index.Size();
    // A copy, because the lock is let go before the offsets are written and the crossings are then
    // compared with those the header was written from.
    const std::vector<std::uint32_t> crossings = index.Crossings();
    bool ok;
    if (crossings.empty()) {
        const std::uint32_t header[2] = {kIndexStreamMagic, static_cast<std::uint32_t>(count)};
        ok = stream.Write(header, sizeof header);
    } else {
        const std::uint32_t header[3] = {kIndexStreamMagic64, static_cast<std::uint32_t>(count),
                                         static_cast<std::uint32_t>(crossings.size())};
        ok = stream.Write(header, sizeof header) &&
             stream.Write(crossings.data(), crossings.size() * sizeof(std::uint32_t));
    }
    // Gives a thread waiting for the lock a chance to take it before the offsets are written.
    lock.Unlock();
    sched_yield();

    if (ok) {
        lock.Lock();
        // The offsets the header counted; an index emptied meanwhile makes the save fail.
        ok = index.Size() >= count && index.Crossings() == crossings &&
             stream.Write(index.LowData(), count * sizeof(std::uint32_t));
        // The last offset written, not the last in the index, which may have grown since the
        // header.
        if (ok && last)
            *last = index[count - 1];
        lock.Unlock();
    }
    lock.Lock();
    if (ok)
        ok = stream.Commit();
    // A failed save leaves no stream under this name, so a later load cannot pick up a partial
    // one.
    if (!ok) {
        stream.Discard();
        platform::DeleteStream(path, kIndexStreamName);
    }
    return ok;
}

bool LoadIndexStream(const std::string& path, OffsetIndex& index, std::uint64_t fileSize)
{
    platform::StreamReader stream;
    if (!stream.Open(path, kIndexStreamName))
        return false;
    const std::uint64_t size = stream.Size();
    std::uint32_t header[2];
    if (size < sizeof header || stream.Read(header, sizeof header) != sizeof header)
        return false;
    const std::uint64_t count = header[1];
    std::vector<std::uint32_t> crossings;
    if (header[0] == kIndexStreamMagic) {
        if (size != 8 + 4 * count)
            return false;
    } else if (header[0] == kIndexStreamMagic64) {
        std::uint32_t crossingCount = 0;
        // The length is checked before anything is sized by these counts, so a damaged header
        // cannot ask for more memory than the stream's length bears out. Two crossings and five
        // entries take 12 + 8 + 20 = 40 bytes.
        if (size < 12 || stream.Read(&crossingCount, 4) != 4 || size != 12 + 4ull * crossingCount + 4 * count)
            return false;
        crossings.resize(crossingCount);
        if (!ReadWords(stream, crossings.data(), crossings.size()))
            return false;
    } else {
        return false;
    }
    std::uint32_t* words = index.ResizeForLoad(static_cast<std::size_t>(count));
    if (!words)
        return false;
    // Set before the check below, which needs the crossings to rebuild the full offsets.
    index.SetCrossings(std::move(crossings));
    if (!ReadWords(stream, words, static_cast<std::size_t>(count)) || !OffsetsValid(index, fileSize)) {
        index.Clear();
        return false;
    }
    return true;
}
