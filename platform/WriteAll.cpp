/*
 * Writes a buffer in pieces of at most kPiece bytes, carrying on after short writes until nothing
 * is left.
 */
#include "platform/WriteAll.h"

#include <algorithm>
#include <cerrno>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::size_t kPiece = 256 * 1024;

} // namespace

bool WriteAll(int fd, const void* data, std::size_t count)
{
    const auto* p = static_cast<const char*>(data);
    while (count > 0) {
        const ssize_t n = ::write(fd, p, std::min(count, kPiece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // A write of 0 bytes sets no errno, and retrying it could loop for good.
            if (n == 0)
                errno = EIO;
            return false;
        }
        p += n;
        count -= static_cast<std::size_t>(n);
    }
    return true;
}

} // namespace platform
