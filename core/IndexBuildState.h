#pragma once
// What an index build of a file source keeps between builds, beside the source's lock: whether
// a build is running, and where the last build that read to the end of the file left off, so
// that a build of a log that did not change is answered under the lock without reading.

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

// The file and the index as a build that read to the end of the file left them: the file's
// size and a stamp that tells another version of it (its last write time, or its inode), the
// entry count and the last entry's offset. Kept under the source's lock; forgotten when an
// option that decides where entries start changes.
class IndexBuildMark {
public:
    void Take(std::uint64_t size, std::uint64_t stamp, std::uint64_t count, std::uint64_t last)
    {
        size_ = size;
        stamp_ = stamp;
        count_ = count;
        last_ = last;
        valid_ = true;
    }
    void Forget() { valid_ = false; }
    // Whether a build would find nothing to read: the same file, and the index as it was left.
    bool Holds(std::uint64_t size, std::uint64_t stamp, std::uint64_t count, std::uint64_t last) const
    {
        return valid_ && size == size_ && stamp == stamp_ && count == count_ && last == last_;
    }

private:
    bool valid_ = false;
    std::uint64_t size_ = 0;
    std::uint64_t stamp_ = 0;
    std::uint64_t count_ = 0;
    std::uint64_t last_ = 0;
};
