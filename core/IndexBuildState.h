#pragma once
// What an index build of a file source keeps between builds, beside the source's lock: whether
// a build is running, and where the last build that read to the end of the file left off, so
// that a build of a log that did not change reads only its last entry, without the lock, and
// holds the lock only to compare.

#include "platform/CriticalSection.h"
#include "platform/FileInfo.h"

#include <atomic>
#include <cstdint>

// One build at a time per source: a second call while one runs gets no turn and leaves the
// index alone (lines appended twice would corrupt it). Taken without the source's lock.
class IndexBuildTurn {
public:
    explicit IndexBuildTurn(std::atomic<bool>& running)
        : running_(running), held_(!running.exchange(true, std::memory_order_acquire))
    {
    }
    ~IndexBuildTurn()
    {
        if (held_)
            running_.store(false, std::memory_order_release);
    }
    IndexBuildTurn(const IndexBuildTurn&) = delete;
    IndexBuildTurn& operator=(const IndexBuildTurn&) = delete;

    bool Held() const { return held_; }

private:
    std::atomic<bool>& running_;
    bool held_;
};

// The file and the index as a build finds them: the file's size and last write time (a FILETIME
// as a number), which file it is (device and inode), the entry count and the last entry's
// offset.
struct IndexBuildLook {
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t count = 0;
    std::uint64_t last = 0;

    bool operator==(const IndexBuildLook&) const = default;

    // Where a build that went on would scan from: the last entry, or first (where the first
    // entry begins) when there is none; and the entries it would find from there in a file
    // that still holds what the index does: that last one alone.
    std::uint64_t ScanFrom(std::uint64_t first) const { return count > 0 ? last : first; }
    std::uint64_t EntriesFromThere() const { return count > 0 ? 1 : 0; }
};

// What a build that read to the end of the file leaves: the file and the index as it left
// them. Kept under the source's lock; forgotten when an option that decides where entries
// start changes.
class IndexBuildMark {
public:
    void Take(const IndexBuildLook& look)
    {
        look_ = look;
        valid_ = true;
    }
    void Forget() { valid_ = false; }
    bool Holds(const IndexBuildLook& look) const { return valid_ && look == look_; }

    // Whether a build would find nothing to read. Called with the lock held and answers with
    // it held; holds it only to look. look(IndexBuildLook&) fills in, under the lock, the file
    // and the index as the source holds them (false when nothing can be compared); now is the
    // file that stands at the path, looked at by the build before it took the lock. The same
    // size, write time and file do not tell a file written again in place with its time put
    // back, so when the mark holds, the end of the index is measured again without the lock,
    // with the build's own reader (IsOpen, GetIdentity, DropCache) once it is known to read
    // that file: measure(look) answers whether the entries from the last one (from where the
    // first would begin when there is none) to look.size are still just those the index
    // holds, as a build that went on would find them. The answer stands when the source still
    // looks the same afterwards.
    template <class Reader, class Look, class Measure>
    bool Unchanged(ScopedLock& lock, const FileIdentity& now, Reader& reader, Look&& look, Measure&& measure) const
    {
        IndexBuildLook before;
        if (!look(before) || !Holds(before))
            return false;
        lock.Unlock();
        FileIdentity open;
        bool same = reader.IsOpen() && reader.GetIdentity(open) && open.SameFile(now);
        if (same) {
            // Bytes held from before may have been written over since.
            reader.DropCache();
            same = measure(before);
        }
        lock.Lock();
        IndexBuildLook after;
        return same && look(after) && after == before && Holds(after);
    }

private:
    bool valid_ = false;
    IndexBuildLook look_;
};
