#pragma once
// How far a log had grown when something was read from it: its entry count and, for a source
// that reads its entries from a file, how many of the file's bytes its reads reach (a last line
// that gained bytes but no line end keeps the count). A resumed filter compares two marks to
// know whether the entry that was the log's last when it was examined may read otherwise now.

#include "core/LogSource.h"

#include <cstdint>

// An optional service of a file source, asked for with dynamic_cast; no part of the plug-in
// contract.
class LogSourceReadExtent {
public:
    // The end of the bytes an entry read reaches: the file size the source last took.
    virtual std::uint64_t GetReadExtent() = 0;

protected:
    ~LogSourceReadExtent() = default;
};

struct LogGrowthMark {
    std::uint64_t entries = 0;
    std::uint64_t extent = 0;
    bool operator==(const LogGrowthMark&) const = default;
};

// A source without the service is known by its entry count alone.
inline LogGrowthMark TakeGrowthMark(LogSource& source)
{
    LogGrowthMark mark;
    mark.entries = source.GetEntryCount();
    if (auto* reads = dynamic_cast<LogSourceReadExtent*>(&source))
        mark.extent = reads->GetReadExtent();
    return mark;
}
