#pragma once
// A window on a RarIvi file: line headers and messages are parsed straight out of one buffer
// that holds a large piece of the file, refilled where a request leaves it. A request answers
// what a read of the file at that offset would: fewer bytes only at the end of the file.

#include "platform/PreadFile.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

class RarIviWindow {
public:
    // size: the bytes a refill reads (more when a request needs more); lookBehind: how much of
    // the file before the requested offset a refill keeps, for readers that step backwards.
    RarIviWindow(std::size_t size, std::size_t lookBehind) : size_(size), lookBehind_(lookBehind) {}

    // A new size empties the window.
    void SetSize(std::size_t size, std::size_t lookBehind)
    {
        size_ = size;
        lookBehind_ = lookBehind;
        length_ = 0;
    }

    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // Which file is open; false when none is or it cannot be looked at.
    bool GetIdentity(FileIdentity& identity) const { return file_.GetIdentity(identity); }
    // Forgets the bytes held, which the file may no longer hold.
    void DropCache()
    {
        length_ = 0;
        file_.DropCache();
    }

    // The bytes at offset, got of them: count, or fewer at the end of the file or on a read
    // error. Valid until the next request. A request the window cannot answer whole reads the
    // file and leaves errno as that read did (0 when it succeeded); one it answers leaves errno.
    const std::uint8_t* Bytes(std::uint64_t offset, std::size_t count, std::size_t& got)
    {
        if (offset >= start_ && offset - start_ <= length_ && length_ - (offset - start_) >= count) {
            got = count;
            return buffer_.data() + (offset - start_);
        }
        return Refill(offset, count, got);
    }

    // The bytes the window holds from offset on, without reading (none outside it).
    const std::uint8_t* Held(std::uint64_t offset, std::size_t& held) const
    {
        const bool in = offset >= start_ && offset - start_ < length_;
        held = in ? length_ - static_cast<std::size_t>(offset - start_) : 0;
        return in ? buffer_.data() + (offset - start_) : nullptr;
    }
    // All the bytes the window holds, from start on.
    const std::uint8_t* Holding(std::uint64_t& start, std::size_t& held) const
    {
        start = start_;
        held = length_;
        return buffer_.data();
    }

    // Called before each refill, while the window still holds what it read before: a scan
    // takes what it needs of those bytes. Empty: nothing is called.
    void SetBeforeRefill(std::function<void()> watch) { beforeRefill_ = std::move(watch); }

private:
    const std::uint8_t* Refill(std::uint64_t offset, std::size_t count, std::size_t& got);

    platform::PreadFile file_;
    std::vector<std::uint8_t> buffer_;
    std::uint64_t start_ = 0;
    std::size_t length_ = 0;
    std::size_t size_;
    std::size_t lookBehind_;
    std::function<void()> beforeRefill_;
};
