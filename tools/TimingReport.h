#pragma once
// The speed report the batch tools append to their result message when "Filters Show Stats"
// is on.

#include <cstdint>
#include <string>

struct ToolTimes {
    std::uint64_t entriesRead = 0;
    double loadRun = 0;
    double loadPaused = 0;
    double matchRun = 0;
    double matchPaused = 0;
};

std::string TimingReport(const ToolTimes& times);
