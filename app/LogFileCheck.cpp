#include "app/LogFileCheck.h"

#include <sys/stat.h>

LogFileIdentity ReadLogFileIdentity(const std::string& path)
{
    LogFileIdentity identity;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return identity;
    identity.known = true;
    identity.device = static_cast<std::uint64_t>(st.st_dev);
    identity.inode = static_cast<std::uint64_t>(st.st_ino);
    identity.size = static_cast<std::uint64_t>(st.st_size);
    return identity;
}

LogFileChange CheckLogFile(const std::string& path, LogFileIdentity& seen)
{
    const LogFileIdentity now = ReadLogFileIdentity(path);
    if (!now.known)
        return LogFileChange::Missing;
    if (!seen.known) {
        seen = now;
        return LogFileChange::Same;
    }
    if (now.device != seen.device || now.inode != seen.inode || now.size < seen.size)
        return LogFileChange::Replaced;
    seen.size = now.size;
    return LogFileChange::Same;
}
