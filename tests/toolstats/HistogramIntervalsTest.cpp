// Histogram intervals against a brute-force count per interval (closed at its end).

#include "tools/stats/HistogramIntervals.h"

#include "helpers/StubLogSource.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <sstream>

namespace {

// A linear scan that needs neither sorted times nor a search, so it checks the interval code
// independently. With times 0, 10, 50, 50, 60, 100, 100, 100, the first interval 0 to 50 gives 4,
// and 50 to 100 as a later one gives 4 as well, since t > start leaves out both 50s.
std::uint64_t BruteCount(const std::vector<std::uint64_t>& times, std::uint64_t start, std::uint64_t stop, bool first)
{
    // The first interval also holds its start; the others begin just after the previous stop.
    return static_cast<std::uint64_t>(std::count_if(
        times.begin(), times.end(), [&](std::uint64_t t) { return (first ? t >= start : t > start) && t <= stop; }));
}

TEST(HistogramIntervalsTest, CountsMatchABruteForceCount)
{
    // The fixed seed gives the same times on every run, so a failure can be repeated.
    std::mt19937_64 random(107);
    for (int requested : {1, 7, 40, 999}) {
        std::vector<std::uint64_t> times;
        for (int i = 0; i < 3000; ++i)
            times.push_back(130'000'000'000'000'000ull + random() % 50'000'000ull);
        // The ends of the range are taken from front() and back(), so the times must be in order;
        // appending copies of the last one keeps them so.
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
            // Starts step by the whole-number length from the first time, so whatever the division
            // leaves over goes to the last interval.
            EXPECT_EQ(bars[i].start, times.front() + i * plan.length);
            EXPECT_EQ(bars[i].count, BruteCount(times, bars[i].start, bars[i].stop, i == 0)) << requested << " " << i;
            total += bars[i].count;
        }
        // The last interval ends at the last time itself, not at its start plus the length. For 0
        // to 1000 in three intervals of 333 that sum would be 999, and an entry at 1000 would be
        // lost.
        EXPECT_EQ(bars.back().stop, times.back());
        // Together with the counts above, this shows that an entry on a boundary is neither
        // dropped nor counted twice.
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
    // Intervals closed at their start instead would give 2 and 6 here.
    EXPECT_EQ(bars[0].count, 4u);
    EXPECT_EQ(bars[1].count, 4u);
}

TEST(HistogramIntervalsTest, PlansAndIntervalCounts)
{
    // No more intervals than ticks; a zero span gets one interval.
    EXPECT_EQ(PlanHistogram(100, 105, 40).intervals, 5);
    EXPECT_EQ(PlanHistogram(100, 100, 40).intervals, 1);
    // 1000 / 3 is cut to 333; the one tick left over lengthens the last interval.
    EXPECT_EQ(PlanHistogram(0, 1000, 3).length, 333u);
    EXPECT_EQ(PlanHistogram(0, 1000, 0).intervals, 0);
    // The times are unsigned, so the span must not be taken as 100 - 200, which would wrap to a
    // huge value; the plan reports the order instead.
    const HistogramPlan backwards = PlanHistogram(200, 100, 10);
    EXPECT_FALSE(backwards.chronological);
    EXPECT_TRUE(BuildHistogram(backwards, 200, 0, [](std::size_t) { return std::uint64_t{0}; }).empty());

    // The sign is dropped, text without a number gives 0, and larger values are held at 999, even
    // one too big for 64 bits.
    const std::pair<const char*, int> texts[] = {
        {"40", 40}, {"-12", 12}, {"", 0}, {"abc", 0}, {"999", 999}, {"1000", 999}, {"99999999999999999999", 999}};
    for (const auto& [text, count] : texts)
        EXPECT_EQ(ParseIntervalCount(text), count) << text;
}

} // namespace

namespace {

// Entries that hold nothing but a time, counting every read.
class TimeEntry : public LogEntry {
public:
    std::uint64_t time = 0;
    void Clear() override { time = 0; }
    const char* GetColumnText(int) override { return ""; }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return 0; }
    EntryTime GetTime() override { return time; }
    int GetSequence() override { return 0; }
};

// A source in memory whose read counter lets the test measure how much searching a build does.
class TimeSource : public StubLogSource {
public:
    std::vector<std::uint64_t> times;
    std::uint64_t reads = 0;
    LogEntry* CreateEntry() override { return new TimeEntry; }
    unsigned GetEntryCount() override { return unsigned(times.size()); }
    bool ReadEntry(unsigned index, LogEntry* entry, int) override
    {
        // Counted before the range check, so a read past the end counts too.
        ++reads;
        // The cast is unchecked: the entry passed in must be one that CreateEntry made.
        static_cast<TimeEntry*>(entry)->time = index < times.size() ? times[index] : 0;
        return index < times.size();
    }
};

} // namespace

TEST(HistogramIntervalsTest, SourceBuildsMatchABruteForceCountAndSearchOnlyAboutNLog2N)
{
    TimeSource source;
    std::mt19937_64 random(9107);
    for (int i = 0; i < 20000; ++i)
        source.times.push_back(130'000'000'000'000'000ull + random() % 900'000'000ull);
    std::sort(source.times.begin(), source.times.end());
    // Runs of equal times, some of them at the range's last entry.
    for (unsigned i : {5000u, 5001u, 5002u})
        source.times[i] = source.times[4999];
    // Entries 18001 and 18002 lie past the range's last index but share its time. Intervals go by
    // time, so the last bar counts them when every entry is searched; the set of every third entry
    // holds only 18000.
    source.times[18001] = source.times[18002] = source.times[18000];
    std::vector<std::uint32_t> everyThird;
    for (std::uint32_t i = 0; i < source.times.size(); i += 3)
        everyThird.push_back(i);

    struct Case {
        const char* what;
        // Null means that every entry is searched.
        const std::vector<std::uint32_t>* set;
        int requested;
    };
    const Case cases[] = {{"all entries, 40", nullptr, 40},
                          {"all entries, 999", nullptr, 999},
                          {"a result set, 40", &everyThird, 40},
                          {"a result set, 999", &everyThird, 999}};
    // 200 is no multiple of 3, so for the result set the range begins at the time of an entry
    // outside the set.
    const unsigned first = 200, last = 18000;
    for (const Case& c : cases) {
        // The cases share one source, so its counter starts again for each.
        source.reads = 0;
        const HistogramBuild build = BuildSourceHistogram(source, first, last, c.requested, c.set);
        EXPECT_EQ(build.reads, source.reads) << c.what;
        ASSERT_EQ(build.intervals.size(), std::size_t(c.requested)) << c.what;
        EXPECT_EQ(build.firstTime, source.times[first]);
        EXPECT_EQ(build.lastTime, source.times[last]);
        // The searched times: every entry's, or the set's entries' only.
        std::vector<std::uint64_t> searched;
        if (c.set)
            for (std::uint32_t e : *c.set)
                searched.push_back(source.times[e]);
        else
            searched = source.times;
        std::uint64_t atStops = 0;
        for (std::size_t i = 0; i < build.intervals.size(); ++i) {
            const HistogramInterval& bar = build.intervals[i];
            EXPECT_EQ(bar.count, BruteCount(searched, bar.start, bar.stop, i == 0)) << c.what << " " << i;
            atStops += std::uint64_t(std::count(searched.begin(), searched.end(), bar.stop));
        }
        // Two reads for the ends, a binary search a bar, the entries at a bar's stop.
        const double log2n = std::ceil(std::log2(double(searched.size()))) + 1;
        // For all 20,000 entries log2n is 15 + 1 = 16, so 40 intervals may take 2 + 41 * 16 = 658
        // reads plus those at the stops, far below one read per entry.
        EXPECT_LE(double(build.reads), 2 + (c.requested + 1) * log2n + double(atStops)) << c.what;
    }

    // A range whose last entry is earlier than its first reads the two and makes no bars.
    source.reads = 0;
    const HistogramBuild backwards = BuildSourceHistogram(source, 100, 50, 40, nullptr);
    EXPECT_FALSE(backwards.plan.chronological);
    EXPECT_TRUE(backwards.intervals.empty());
    EXPECT_EQ(source.reads, 2u);
}

TEST(HistogramIntervalsTest, TimesTipsAndTheCsvBytes)
{
    // 2012-06-12 14:03:09.042 UTC.
    const std::uint64_t t = 129839833890420000ull;
    EXPECT_EQ(HistogramDateTime(t, true), "2012-06-12 14:03:09.042");
    EXPECT_EQ(HistogramDateTime(t, false), "2012-06-12 14:03:09");
    EXPECT_EQ(HistogramDateTime(1ull << 63, true), "");
    EXPECT_EQ(HistogramAxisCaption(t, t + 36'000'000'000ull),
              "Begin:  2012-06-12 14:03:09          End:  2012-06-12 15:03:09");
    // A tick is 100 ns, so 20,400,000 ticks are 2.04 s, which takes 09.042 to 11.082.
    const HistogramInterval bar{t, t + 20'400'000ull, 17};
    EXPECT_EQ(HistogramTip(3, bar), "Interval:  3\nFrequency:  17\nBegin:  2012-06-12 14:03:09.042\n"
                                    "End:  2012-06-12 14:03:11.082\nDuration:  2s 40ms");
    // An hour in 40 intervals makes each 90 s long, shown as 1m 30s.
    const HistogramPlan plan = PlanHistogram(t, t + 36'000'000'000ull, 40);
    EXPECT_EQ(HistogramSpanText(plan), "Duration: 1m 30s         Total Duration: 1h ");

    std::ostringstream csv;
    // Starts 10,000 ticks apart differ by 1 ms. The large frequencies appear with six significant
    // digits, so 1234567 becomes 1.23457e+06.
    WriteHistogramCsv(csv, {{"1", t, 3}, {"2", t + 10'000, 1'500'000}, {"3", t + 20'000, 1234567}});
    EXPECT_EQ(csv.str(), "Interval,Start Time,Frequency,\r\n"
                         "1,2012-06-12 14:03:09.042,3\r\n"
                         "2,2012-06-12 14:03:09.043,1.5e+06\r\n"
                         "3,2012-06-12 14:03:09.044,1.23457e+06\r\n");
    // Without intervals the header line is still written.
    std::ostringstream empty;
    WriteHistogramCsv(empty, {});
    EXPECT_EQ(empty.str(), "Interval,Start Time,Frequency,\r\n");
}
