// A temporary folder for a fuzz target's files, removed when the process ends.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace fuzzsandbox {

inline std::string& Folder()
{
    static std::string folder;
    return folder;
}

// Makes /tmp/varnex-fuzz-<name>-XXXXXX once and answers it.
inline const std::string& MakeFolder(const char* name)
{
    std::string pattern = std::string("/tmp/varnex-fuzz-") + name + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        std::abort();
    Folder() = pattern;
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(Folder(), ignored);
    });
    return Folder();
}

} // namespace fuzzsandbox
