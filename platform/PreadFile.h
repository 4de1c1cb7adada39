#pragma once
// A read-only file read with pread, never mapped: a log that another process truncates or
// rewrites while it is open must not kill the program (touching lost pages of a mapping
// raises SIGBUS on Linux). Small reads are served from one cached block, so that reading a
// file line by line costs a system call per block rather than per line.

#include "platform/FileInfo.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class PreadFile {
public:
    PreadFile() = default;
    ~PreadFile() { Close(); }
    PreadFile(const PreadFile&) = delete;
    PreadFile& operator=(const PreadFile&) = delete;

    // Opens an existing file for reading; false with errno set on failure. The cache is made
    // here, so that reading an open file allocates nothing.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    // Exchanges the open files (and their cached blocks), so that a file opened without a lock
    // can be put in place under it.
    void Swap(PreadFile& other) noexcept;

    // The file's current size; false with errno set on failure.
    bool GetSize(std::uint64_t& size) const;
    // Which file is open, with its size and last write time now; false with errno set on
    // failure.
    bool GetIdentity(FileIdentity& identity) const;

    // Reads up to count bytes at offset. Answers the bytes read, fewer only at the end of the
    // file, or -1 with errno set on a read error.
    std::int64_t ReadAt(void* buffer, std::size_t count, std::uint64_t offset);

    // Forgets the cached block (after the file may have changed).
    void DropCache() { cacheLength_ = 0; }

private:
    std::int64_t ReadDirect(void* buffer, std::size_t count, std::uint64_t offset);

    int fd_ = -1;
    std::unique_ptr<char[]> cache_;
    std::uint64_t cacheStart_ = 0;
    std::size_t cacheLength_ = 0;
};

} // namespace platform
