/*
 * Reads a file in sequence through one descriptor, whose offset the system keeps; Open closes an
 * earlier file first, and failures leave their text in error_.
 */
#include "core/PlainFile.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

bool PlainFile::Open(const std::string& path)
{
    Close();
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; O_CLOEXEC keeps the
    // descriptor out of executed programs.
    fd_ = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) {
        error_ = Win32ErrorText(GetLastError());
        return false;
    }
    return true;
}

std::size_t PlainFile::Read(void* buffer, std::size_t count)
{
    // Otherwise a request for no bytes would be reported as the end of the file.
    if (count == 0)
        return 0;
    ssize_t n;
    do {
        n = ::read(fd_, buffer, count);
    } while (n < 0 && errno == EINTR);
    if (n < 0) {
        error_ = Win32ErrorText(GetLastError());
        return 0;
    }
    if (n == 0)
        error_ = "end of file";
    return static_cast<std::size_t>(n);
}

bool PlainFile::Seek(std::uint64_t offset)
{
    if (offset > static_cast<std::uint64_t>(INT64_MAX) || ::lseek(fd_, static_cast<off_t>(offset), SEEK_SET) < 0) {
        error_ = Win32ErrorText(offset > static_cast<std::uint64_t>(INT64_MAX) ? EINVAL : GetLastError());
        return false;
    }
    return true;
}

void PlainFile::Close()
{
    if (fd_ >= 0)
        ::close(fd_);
    fd_ = -1;
}
