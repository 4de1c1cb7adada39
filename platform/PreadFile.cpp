#include "platform/PreadFile.h"

#include <cerrno>
#include <cstring>
#include <new>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

constexpr std::size_t kCacheSize = 64 * 1024;
// Reads of this size or more bypass the cache.
constexpr std::size_t kDirectThreshold = 16 * 1024;
constexpr std::uint64_t kAlign = 4096;

std::uint64_t AlignDown(std::uint64_t v)
{
    return v / kAlign * kAlign;
}
std::uint64_t AlignUp(std::uint64_t v)
{
    return (v + kAlign - 1) / kAlign * kAlign;
}

} // namespace

bool PreadFile::Open(const std::string& path)
{
    Close();
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The cache is made here, so that reading the open file allocates nothing.
    if (!cache_)
        cache_.reset(new (std::nothrow) char[kCacheSize]);
    fd_ = fd;
    return true;
}

void PreadFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
    cacheLength_ = 0;
}

void PreadFile::Swap(PreadFile& other) noexcept
{
    std::swap(fd_, other.fd_);
    std::swap(cache_, other.cache_);
    std::swap(cacheStart_, other.cacheStart_);
    std::swap(cacheLength_, other.cacheLength_);
}

bool PreadFile::GetSize(std::uint64_t& size) const
{
    struct stat st {};
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    if (::fstat(fd_, &st) != 0)
        return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool PreadFile::GetIdentity(FileIdentity& identity) const
{
    if (fd_ < 0) {
        errno = EBADF;
        return false;
    }
    return GetFileIdentity(fd_, identity);
}

std::int64_t PreadFile::ReadDirect(void* buffer, std::size_t count, std::uint64_t offset)
{
    auto* p = static_cast<char*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(fd_, p + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return -1;
        }
        if (n == 0)
            break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<std::int64_t>(done);
}

std::int64_t PreadFile::ReadAt(void* buffer, std::size_t count, std::uint64_t offset)
{
    if (fd_ < 0) {
        errno = EBADF;
        return -1;
    }
    if (offset > static_cast<std::uint64_t>(INT64_MAX) - count) {
        errno = EINVAL;
        return -1;
    }
    if (count >= kDirectThreshold)
        return ReadDirect(buffer, count, offset);
    const bool cached = cacheLength_ > 0 && offset >= cacheStart_ && offset + count <= cacheStart_ + cacheLength_;
    if (!cached) {
        // Made at the open; a file swapped in from one never opened, or whose open found no
        // memory for it, has none yet.
        if (!cache_)
            cache_ = std::make_unique<char[]>(kCacheSize);
        // Reading on from the block, forwards or backwards, fills a whole block; a jump
        // elsewhere (a binary search, a go-to) fills only the pages it needs, since copying a
        // whole block per jump costs more than the system call.
        const bool had = cacheLength_ > 0;
        const std::uint64_t blockEnd = cacheStart_ + cacheLength_;
        std::uint64_t start = AlignDown(offset);
        std::size_t length = kCacheSize;
        if (had && offset >= cacheStart_ && offset < blockEnd + kCacheSize) {
            // On forwards from the block's start.
        } else if (had && offset < cacheStart_ && offset + kCacheSize >= cacheStart_) {
            const std::uint64_t end = AlignUp(offset + count);
            start = end > kCacheSize ? end - kCacheSize : 0;
        } else {
            length = static_cast<std::size_t>(AlignUp(offset + count) - start);
        }
        cacheLength_ = 0;
        const std::int64_t n = ReadDirect(cache_.get(), length, start);
        if (n < 0)
            return -1;
        cacheStart_ = start;
        cacheLength_ = static_cast<std::size_t>(n);
    }
    if (offset >= cacheStart_ + cacheLength_)
        return 0;
    const std::size_t available = static_cast<std::size_t>(cacheStart_ + cacheLength_ - offset);
    const std::size_t n = count < available ? count : available;
    std::memcpy(buffer, cache_.get() + (offset - cacheStart_), n);
    return static_cast<std::int64_t>(n);
}

} // namespace platform
