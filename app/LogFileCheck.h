#pragma once
// Whether the file at an open log's path is still the file whose index the view shows. A log
// rotated by renaming leaves another file at the path (another device or inode); one truncated
// in place is shorter than it was when last seen. Either needs its index built from the
// start: offsets into the old contents point anywhere in the new.

#include <cstdint>
#include <string>

struct LogFileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
};

enum class LogFileChange { Same, Replaced, Missing };

// The identity of the file at path (symbolic links followed); not known when it cannot be read.
LogFileIdentity ReadLogFileIdentity(const std::string& path);

// Compares the file at path with the one last seen there. Same keeps the size found, so the
// next check measures from it; an identity not known yet takes the file found.
LogFileChange CheckLogFile(const std::string& path, LogFileIdentity& seen);
