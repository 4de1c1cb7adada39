// Histogram intervals against a brute-force count per interval (closed at its end).

#include "tools/stats/HistogramIntervals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace {

std::uint64_t BruteCount(const std::vector<std::uint64_t>& times, std::uint64_t start, std::uint64_t stop, bool first)
{
    // The first interval also holds its start; the others begin just after the previous stop.
    return static_cast<std::uint64_t>(std::count_if(
        times.begin(), times.end(), [&](std::uint64_t t) { return (first ? t >= start : t > start) && t <= stop; }));
}

TEST(HistogramIntervalsTest, CountsMatchABruteForceCount)
{
    std::mt19937_64 random(107);
    for (int requested : {1, 7, 40, 999}) {
        std::vector<std::uint64_t> times;
        for (int i = 0; i < 3000; ++i)
            times.push_back(130'000'000'000'000'000ull + random() % 50'000'000ull);
        std::sort(times.begin(), times.end());
        // Repeated times at the ends and at a boundary.
        times.insert(times.end(), 3, times.back());
        const HistogramPlan plan = PlanHistogram(times.front(), times.back(), requested);
        ASSERT_EQ(plan.intervals, requested);
        const auto timeAt = [&](std::size_t i) { return times[i]; };
        const auto bars = BuildHistogram(plan, times.front(), times.size(), timeAt);
        ASSERT_EQ(bars.size(), static_cast<std::size_t>(requested));
        std::uint64_t total = 0;
        for (std::size_t i = 0; i < bars.size(); ++i) {
            EXPECT_EQ(bars[i].start, times.front() + i * plan.length);
            EXPECT_EQ(bars[i].count, BruteCount(times, bars[i].start, bars[i].stop, i == 0)) << requested << " " << i;
            total += bars[i].count;
        }
        EXPECT_EQ(bars.back().stop, times.back());
        EXPECT_EQ(total, times.size());
    }
}

TEST(HistogramIntervalsTest, BoundaryEntriesCountInTheIntervalTheyClose)
{
    // First 0, last 100, two intervals of 50: both entries at 50 close interval 1.
    const std::vector<std::uint64_t> times{0, 10, 50, 50, 60, 100, 100, 100};
    const auto timeAt = [&](std::size_t i) { return times[i]; };
    const auto bars = BuildHistogram(PlanHistogram(0, 100, 2), 0, times.size(), timeAt);
    ASSERT_EQ(bars.size(), 2u);
    EXPECT_EQ(bars[0].count, 4u);
    EXPECT_EQ(bars[1].count, 4u);
}

TEST(HistogramIntervalsTest, PlansAndIntervalCounts)
{
    // No more intervals than ticks; a zero span gets one interval.
    EXPECT_EQ(PlanHistogram(100, 105, 40).intervals, 5);
    EXPECT_EQ(PlanHistogram(100, 100, 40).intervals, 1);
    EXPECT_EQ(PlanHistogram(0, 1000, 3).length, 333u);
    EXPECT_EQ(PlanHistogram(0, 1000, 0).intervals, 0);
    const HistogramPlan backwards = PlanHistogram(200, 100, 10);
    EXPECT_FALSE(backwards.chronological);
    EXPECT_TRUE(BuildHistogram(backwards, 200, 0, [](std::size_t) { return std::uint64_t{0}; }).empty());

    const std::pair<const char*, int> texts[] = {
        {"40", 40}, {"-12", 12}, {"", 0}, {"abc", 0}, {"999", 999}, {"1000", 999}, {"99999999999999999999", 999}};
    for (const auto& [text, count] : texts)
        EXPECT_EQ(ParseIntervalCount(text), count) << text;
}

} // namespace
