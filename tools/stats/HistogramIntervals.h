#pragma once
// The histogram's intervals: the time from the first to the last searched entry split into
// equal intervals, each closed at its end, counted with one binary search per interval over
// positions in time order (all entries, or a result set's entry numbers); the build over a
// source, and the texts of the histogram's tips, captions and CSV.

#include <cstddef>
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

class LogSource;

// The interval count typed by the user: its absolute value, at most 999; 0 for text that is no number.
int ParseIntervalCount(std::string_view text);

// The first position in [first, last) whose time is not earlier than t (signed comparison);
// timeAt(position) reads a position's time.
template <typename TimeAt>
std::size_t LowerBoundByTime(std::size_t first, std::size_t last, std::int64_t t, TimeAt&& timeAt)
{
    std::size_t count = last - first;
    while (count > 0) {
        const std::size_t half = count / 2;
        const std::size_t mid = first + half;
        if (static_cast<std::int64_t>(timeAt(mid)) < t) {
            first = mid + 1;
            count -= half + 1;
        } else {
            count = half;
        }
    }
    return first;
}

struct HistogramInterval {
    std::uint64_t start = 0; // ticks
    std::uint64_t stop = 0;
    std::uint64_t count = 0;
};

struct HistogramPlan {
    std::uint64_t span = 0;   // last - first
    std::uint64_t length = 0; // of one interval, the remainder dropped
    int intervals = 0;        // the count actually used
    bool chronological = true;
};

// At most one interval per tick of the span (at least one).
HistogramPlan PlanHistogram(std::uint64_t firstTime, std::uint64_t lastTime, int requested);

// The intervals' counts over positions [0, size) in time order. Nothing when the plan is not
// chronological or has no intervals.
template <typename TimeAt>
std::vector<HistogramInterval> BuildHistogram(const HistogramPlan& plan, std::uint64_t firstTime, std::size_t size,
                                              TimeAt&& timeAt)
{
    std::vector<HistogramInterval> intervals;
    if (!plan.chronological || plan.intervals <= 0)
        return intervals;
    std::size_t pos = LowerBoundByTime(0, size, static_cast<std::int64_t>(firstTime), timeAt);
    std::uint64_t start = firstTime;
    for (int i = 1; i <= plan.intervals; ++i) {
        const std::uint64_t stop = i == plan.intervals ? firstTime + plan.span : start + plan.length;
        std::size_t j = LowerBoundByTime(pos, size, static_cast<std::int64_t>(stop), timeAt);
        std::uint64_t count = j - pos;
        // Closed at the end: the entries at exactly the stop belong here.
        while (j != size && static_cast<std::uint64_t>(timeAt(j)) == stop) {
            ++count;
            ++j;
        }
        intervals.push_back(HistogramInterval{start, stop, count});
        pos = j;
        start += plan.length;
    }
    return intervals;
}

// A build over a source: the times of the range's first and last entries, the plan, the bars
// and how many entries it read.
struct HistogramBuild {
    std::uint64_t firstTime = 0;
    std::uint64_t lastTime = 0;
    HistogramPlan plan;
    std::vector<HistogramInterval> intervals;
    std::uint64_t reads = 0;
};

// Reads the times of firstEntry and lastEntry and counts the searched positions per interval:
// every entry of the source, or the entry numbers of a result set (ascending). An entry that
// cannot be read counts as time 0.
HistogramBuild BuildSourceHistogram(LogSource& source, unsigned firstEntry, unsigned lastEntry, int requested,
                                    const std::vector<std::uint32_t>* entries);

// "2012-06-12 14:03:09", with milliseconds "2012-06-12 14:03:09.042"; the ticks as they are,
// no zone applied. Empty for times the calendar cannot show.
std::string HistogramDateTime(std::uint64_t ticks, bool milliseconds);
// The category axis's caption: the first and last time.
std::string HistogramAxisCaption(std::uint64_t firstTime, std::uint64_t lastTime);
// The tip of bar number (from 1).
std::string HistogramTip(int number, const HistogramInterval& interval);
// The line under the chart: one interval's and the whole span's duration.
std::string HistogramSpanText(const HistogramPlan& plan);

// One exported bar.
struct HistogramCsvRow {
    std::string label;
    std::uint64_t start = 0;
    double value = 0;
};
// The export's bytes: a header line, then one line per bar (label, start time with
// milliseconds, count as the stream writes a double), each ending in CR LF.
void WriteHistogramCsv(std::ostream& os, const std::vector<HistogramCsvRow>& rows);
