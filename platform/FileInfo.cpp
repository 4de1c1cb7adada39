/*
 * Reads a file's size, times and identity from the kernel and converts the times to FILETIME.
 * GetFileInfo opens the file and queries the descriptor with statx; both GetFileIdentity overloads
 * go through IdentityOf, so a path and a descriptor of the same unchanged file give equal
 * identities.
 */
#include "platform/FileInfo.h"

#include "platform/Time.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// O_NONBLOCK keeps the open from waiting for a writer when the path is a FIFO.
bool GetFileInfo(const std::string& path, FileInfo& info)
{
    // Opened for reading, as the sources will read it: an unreadable file fails here.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return false;
    struct statx sx {};
    const int rc = statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx);
    // Kept because close may overwrite errno, which the caller reads after a failure.
    const int error = errno;
    ::close(fd);
    if (rc != 0) {
        errno = error;
        return false;
    }
    FileInfo result;
    result.size = sx.stx_size;
    result.lastWrite = UnixTimeToFileTime(sx.stx_mtime.tv_sec, sx.stx_mtime.tv_nsec);
    result.lastAccess = UnixTimeToFileTime(sx.stx_atime.tv_sec, sx.stx_atime.tv_nsec);
    // The mask tells whether the file system supplied a birth time; asking for one does not
    // guarantee it.
    result.created =
        (sx.stx_mask & STATX_BTIME) ? UnixTimeToFileTime(sx.stx_btime.tv_sec, sx.stx_btime.tv_nsec) : result.lastWrite;
    info = result;
    return true;
}

namespace {

FileIdentity IdentityOf(const struct stat& st)
{
    FileIdentity identity;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::uint64_t>(st.st_size);
    identity.lastWrite =
        FileTimeToU64(UnixTimeToFileTime(st.st_mtim.tv_sec, static_cast<std::uint32_t>(st.st_mtim.tv_nsec)));
    return identity;
}

} // namespace

bool GetFileIdentity(const std::string& path, FileIdentity& identity)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return false;
    identity = IdentityOf(st);
    return true;
}

bool GetFileIdentity(int descriptor, FileIdentity& identity)
{
    struct stat st {};
    if (::fstat(descriptor, &st) != 0)
        return false;
    identity = IdentityOf(st);
    return true;
}
