#include "platform/AtomicFile.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool WriteAll(int fd, std::string_view bytes)
{
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// A new file beside path holding the bytes; its name on success, "" with errno set otherwise.
std::string WriteTemporary(const std::string& path, std::string_view bytes)
{
    std::string temp = path + ".tmp-XXXXXX";
    const int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0)
        return {};
    const bool written = ::fchmod(fd, 0644) == 0 && WriteAll(fd, bytes) && ::fsync(fd) == 0;
    // The error of the first step that failed: a write's, else the close's.
    const int writeError = errno;
    const bool closed = ::close(fd) == 0;
    if (!written || !closed) {
        const int error = written ? errno : writeError;
        ::unlink(temp.c_str());
        errno = error;
        return {};
    }
    return temp;
}

} // namespace

std::string ToTextMode(std::string_view text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

bool WriteFileAtomic(const std::string& path, std::string_view bytes)
{
    const std::string temp = WriteTemporary(path, bytes);
    if (temp.empty())
        return false;
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        const int error = errno;
        ::unlink(temp.c_str());
        errno = error;
        return false;
    }
    return true;
}

bool CopyFileAtomic(const std::string& from, const std::string& to, bool failIfExists)
{
    std::string bytes;
    if (!ReadWholeFile(from, bytes))
        return false;
    if (!failIfExists)
        return WriteFileAtomic(to, bytes);
    struct stat st {};
    if (::lstat(to.c_str(), &st) == 0) {
        errno = EEXIST;
        return false;
    }
    const std::string temp = WriteTemporary(to, bytes);
    if (temp.empty())
        return false;
    // link never replaces an existing name, so a target made meanwhile stays untouched.
    const bool linked = ::link(temp.c_str(), to.c_str()) == 0;
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return linked;
}

bool ReadWholeFile(const std::string& path, std::string& bytes)
{
    // Only regular files: a named pipe would make the open wait for a writer (hence
    // O_NONBLOCK), a device could be read without end.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct stat st {};
    const bool known = ::fstat(fd, &st) == 0;
    if (!known || !S_ISREG(st.st_mode)) {
        const int error = !known ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        errno = error;
        return false;
    }
    bytes.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            bytes.append(buffer, static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            const int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        break;
    }
    ::close(fd);
    return true;
}
