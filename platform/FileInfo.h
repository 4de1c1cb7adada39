#pragma once
// The size and times of a file, as the file sources keep them; and which file stands at a path.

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

// Which file stands at a path: its device and inode; and its size and last write time (a
// FILETIME as a number, FileTimeToU64).
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    std::uint64_t lastWrite = 0;

    // Whether both name the same file, whatever its size and times.
    bool SameFile(const FileIdentity& other) const { return device == other.device && inode == other.inode; }
};

// The identity of the file at path (symbolic links followed). The file is not opened, so one
// that cannot be read is found too. On failure answers false with errno set; identity is then
// left as it was.
bool GetFileIdentity(const std::string& path, FileIdentity& identity);
// The same of the file open on a descriptor.
bool GetFileIdentity(int descriptor, FileIdentity& identity);
