#pragma once
// The size and times of a file, as the file sources keep them.

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

struct FileInfo {
    std::uint64_t size = 0;
    // Birth time where the file system keeps one, else the last-write time.
    FILETIME created;
    FILETIME lastWrite;
    FILETIME lastAccess;
};

// Opens an existing file for reading and reads its information (symbolic links followed). On failure answers
// false with errno set; info is then left as it was.
bool GetFileInfo(const std::string& path, FileInfo& info);
