#pragma once
// The file state that every file source keeps (size and times), read again on demand, and the
// texts built from it: properties, description and the failure to read it at open.
// The size is 64-bit: logs of many gigabytes are common.

#include "platform/WinTypes.h"

#include <cstdint>
#include <string>

struct FileState {
    std::uint64_t size = 0;
    FILETIME created;
    FILETIME lastWrite;
    FILETIME lastAccess;

    void Clear() { *this = FileState{}; }
};

// Reads size and times of the file at path. On failure answers false with errno set and
// leaves the state as it was. A source's own state is written under its lock; a source reads
// into a state of its own first, without the lock.
bool RefreshFileInfo(const std::string& path, FileState& state);

// The answer of the growth test: 1 grown by more than the threshold, 0 unchanged or grown less,
// -1 shrunk.
int FileGrowthAnswer(std::uint64_t oldSize, std::uint64_t newSize, std::uint64_t threshold);

// The progress of an index build that reached offset, in whole percent: 100 x (offset / 4) /
// (size / 4), rounded, at most 100; a file too small to divide counts as done.
int IndexPercent(std::uint64_t offset, std::uint64_t fileSize);

// Short date, a blank and "HH:mm:ss" of a UTC time, without any zone change.
std::string FileTimeText(const FILETIME& time);

// Names and values of the file properties 0 to 5 ("Created" ... "Average Line Size").
// headerLength: bytes before the first entry counted out of the average (0 for most sources).
const char* FilePropertyName(int i);
std::string FilePropertyValue(int i, const FileState& state, std::uint64_t entries, std::uint64_t reservedEntries,
                              std::uint64_t headerLength);

// The path followed directly by the size text in parentheses.
std::string FileDescription(const std::string& path, std::uint64_t size);

// The text of a failed RefreshFileInfo at open: prefix, path, "\n " and the system error.
std::string FileOpenFailureText(const char* prefix, const std::string& path, int error);
