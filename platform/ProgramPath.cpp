/*
 * Finds the running program's path through /proc/self/exe and cuts its folder from it; both
 * answers are empty on failure.
 */
#include "platform/ProgramPath.h"

#include <limits.h>
#include <unistd.h>

std::string GetProgramPath()
{
    char buffer[PATH_MAX];
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer);
    // readlink cuts a long path silently, so a full buffer counts as failure.
    if (n <= 0 || static_cast<size_t>(n) >= sizeof buffer || buffer[0] != '/')
        return {};
    return std::string(buffer, static_cast<size_t>(n));
}

std::string GetProgramFolder()
{
    const std::string path = GetProgramPath();
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // The root folder stays "/".
    return path.substr(0, slash == 0 ? 1 : slash);
}
