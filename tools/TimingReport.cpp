/*
 * Formats a run's entry count and stage times as text.
 */
#include "tools/TimingReport.h"

#include "core/Formatting.h"

#include <algorithm>
#include <sstream>

std::string TimingReport(const ToolTimes& t)
{
    // The stages overlap, so the longer one counts, not their sum: load 3 + 1 and match 2 + 1 give
    // 4 s, and 10,000 entries make 2,500 per second.
    const double total = std::max(t.loadRun + t.loadPaused, t.matchRun + t.matchPaused);
    const double speed = total > 0 ? double(t.entriesRead) / total : 0;
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out << "\n\nSpeed: " << Thousands(std::uint64_t(speed)) << " entries/second"
        << "\nTotal entries processed: " << Thousands(t.entriesRead) << "\nTotal execution time: " << total
        << "s\n\nLoad stage run time: " << t.loadRun << "s\nLoad stage paused time: " << t.loadPaused
        << "s\nMatch stage run time: " << t.matchRun << "s\nMatch stage paused time: " << t.matchPaused << "s";
    return out.str();
}
