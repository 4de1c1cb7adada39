#pragma once
// When the streams of a log may go: only when the log is missing and the nearest existing
// folder above it lies on the device the stream recorded. A log on a drive that is not
// mounted, or on a share that is offline, looks missing too, but the folder found above it
// then lies on another device (the mount point's own), so its streams are kept.

#include <cstdint>
#include <functional>
#include <string>

namespace platform {

// What a lookup of a path found: error 0 and the device it lies on, or the errno of stat.
struct PathLookup {
    int error = 0;
    std::uint64_t device = 0;
};

using PathLookupFunction = std::function<PathLookup(const std::string& path)>;

// True when the streams of the log at the absolute path logPath, written while it lay on
// recordedDevice, belong to a log that is gone. Any doubt (a lookup failing for another
// reason than a missing path) keeps them.
bool IsLogGoneForGood(const std::string& logPath, std::uint64_t recordedDevice, const PathLookupFunction& lookup);

// The lookup through stat(2).
PathLookup StatPath(const std::string& path);

} // namespace platform
