#pragma once
// The histogram's intervals: the time from the first to the last searched entry split into
// equal intervals, each closed at its end, counted with one binary search per interval over
// positions in time order (all entries, or a result set's entry numbers).

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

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
