/*
 * Tells a deleted log from one that is only out of reach by climbing from its path to the nearest
 * folder that exists; the caller passes in the lookup, and StatPath is the one that asks the file
 * system.
 */
#include "platform/StreamOwnerRule.h"

#include <cerrno>
#include <sys/stat.h>

namespace platform {

namespace {

bool IsMissing(int error)
{
    // ENOTDIR means that a parent in the path is a plain file, so nothing can exist below it.
    return error == ENOENT || error == ENOTDIR;
}

} // namespace

bool IsLogGoneForGood(const std::string& logPath, std::uint64_t recordedDevice, const PathLookupFunction& lookup)
{
    if (logPath.empty() || logPath.front() != '/')
        return false;
    if (!IsMissing(lookup(logPath).error))
        return false;
    std::string folder = logPath;
    while (true) {
        const std::size_t slash = folder.find_last_of('/');
        if (slash == std::string::npos)
            return false;
        // "/mnt/a/b.log" becomes "/mnt/a", "/mnt" and then "/"; keeping the slash at index 0 lets
        // the climb end at the root.
        folder.resize(slash == 0 ? 1 : slash);
        const PathLookup found = lookup(folder);
        if (found.error == 0)
            return found.device == recordedDevice;
        if (!IsMissing(found.error) || folder == "/")
            return false;
    }
}

PathLookup StatPath(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return PathLookup{errno == 0 ? EIO : errno, 0};
    return PathLookup{0, static_cast<std::uint64_t>(st.st_dev)};
}

} // namespace platform
