// Numeric statistics and column subtotals scan every row through one entry (as the view's
// cache hands rows to the commands) and feed the captured group to the tools' accumulators;
// the histogram builds 999 intervals over all entries and over a result set of every tenth
// entry. The text log has no time column, so the histogram reads its entries through a thin
// source that gives each entry read a time rising with its number (three entries a time).
// Goals: the scans within 2x of the reference, a histogram build under 1% of it.

#include "ToolsBenchStats.h"

#include "BenchCommon.h"
#include "core/LogEntry.h"
#include "formats/TxtLog.h"
#include "helpers/StubLogSource.h"
#include "tools/ToolRegex.h"
#include "tools/stats/ColumnSubtotals.h"
#include "tools/stats/HistogramIntervals.h"
#include "tools/stats/NumericStatistics.h"

#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

using namespace benchcommon;

// The processor time of this thread, which a busy machine lengthens less than the wall time.
double ThreadSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) * 1e-9;
}

struct ScanTime {
    double seconds, processor;
};

void ReportScan(const char* what, ScanTime time, double reference, unsigned entries)
{
    std::printf("%-34s %8.2f s %12.0f entries/s  %5.2fx reference  (thread busy %.2f s)\n", what, time.seconds,
                double(entries) / time.seconds, time.seconds / reference, time.processor);
}

// Each row read into one entry, its message handed on.
template <class Visit>
ScanTime ScanRows(TxtLog& source, Visit&& visit)
{
    LogEntry* row = source.CreateEntry();
    const unsigned entries = source.GetEntryCount();
    const auto start = Clock::now();
    const double processor = ThreadSeconds();
    for (unsigned i = 0; i < entries; ++i) {
        source.ReadEntry(i, row, -1);
        if (const char* text = row->GetColumnText(0))
            visit(i, text);
    }
    const ScanTime time{Seconds(start), ThreadSeconds() - processor};
    source.DeleteEntry(row);
    return time;
}

class TimedEntry : public LogEntry {
public:
    explicit TimedEntry(LogEntry* inner) : inner(inner) {}
    LogEntry* inner;
    EntryTime time = 0;
    void Clear() override { inner->Clear(); }
    const char* GetColumnText(int i) override { return inner->GetColumnText(i); }
    const char* GetColumnHtml(int i) override { return inner->GetColumnHtml(i); }
    int GetEntryType() override { return inner->GetEntryType(); }
    int GetIndent() override { return inner->GetIndent(); }
    EntryTime GetTime() override { return time; }
    int GetSequence() override { return inner->GetSequence(); }
};

// The text log's entries with times: 2012-06-12 and one millisecond per three entries.
class TimedSource : public StubLogSource {
public:
    explicit TimedSource(TxtLog& inner) : inner(inner) {}
    TxtLog& inner;
    unsigned long long reads = 0;
    LogEntry* CreateEntry() override { return new TimedEntry(inner.CreateEntry()); }
    void DeleteEntry(LogEntry* entry) override
    {
        auto* timed = static_cast<TimedEntry*>(entry);
        inner.DeleteEntry(timed->inner);
        delete timed;
    }
    unsigned GetEntryCount() override { return inner.GetEntryCount(); }
    int GetTimeColumn() override { return 1; }
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override
    {
        ++reads;
        auto* timed = static_cast<TimedEntry*>(entry);
        timed->time = 129839833890420000ull + EntryTime(index / 3) * 10000;
        return inner.ReadEntry(index, timed->inner, column);
    }
};

void ReportHistogram(const char* what, double seconds, double reference, unsigned entries, const HistogramBuild& build)
{
    std::uint64_t counted = 0;
    for (const HistogramInterval& bar : build.intervals)
        counted += bar.count;
    std::printf("%-34s %8.4f s %12.0f entries/s  %7.4f%% of reference  read %llu entries (%.2f us each), "
                "counted %llu\n",
                what, seconds, double(entries) / seconds, 100 * seconds / reference,
                static_cast<unsigned long long>(build.reads), 1e6 * seconds / double(build.reads),
                static_cast<unsigned long long>(counted));
}

} // namespace

void RunStatsAndHistogramBenches(TxtLog& source, double referenceSeconds)
{
    const unsigned entries = source.GetEntryCount();
    boost::regex number, thread;
    std::string error;
    CompileToolRegex("item (\\d+)", number, error);
    CompileToolRegex("(T\\d+) ", thread, error);

    StatisticsAccumulator acc(false);
    GroupCapture numberCapture(number);
    const ScanTime statistics = ScanRows(
        source, [&](unsigned, const char* text) { AccumulateCaptured(acc, numberCapture, text, NumberType::Decimal); });
    ReportScan("Numeric Statistics scan (rows)", statistics, referenceSeconds, entries);
    std::printf("  %s\n", StatisticsResultText(acc, "Message", false).substr(0, 60).c_str());

    SubtotalTable table;
    SubtotalCounter counter(table);
    GroupCapture threadCapture(thread);
    const ScanTime subtotals =
        ScanRows(source, [&](unsigned i, const char* text) { CountSubtotal(counter, threadCapture, text, i); });
    ReportScan("Column Subtotals scan (rows)", subtotals, referenceSeconds, entries);
    std::printf("  %zu values, %llu counted\n", table.size(), static_cast<unsigned long long>(SubtotalTotal(table)));

    TimedSource timed(source);
    const auto all = Clock::now();
    const HistogramBuild overAll = BuildSourceHistogram(timed, 0, entries - 1, 999, nullptr);
    ReportHistogram("Histogram, 999 intervals, all", Seconds(all), referenceSeconds, entries, overAll);

    std::vector<std::uint32_t> set;
    for (std::uint32_t i = 0; i < entries; i += 10)
        set.push_back(i);
    const auto filtered = Clock::now();
    const HistogramBuild overSet = BuildSourceHistogram(timed, 0, entries - 1, 999, &set);
    ReportHistogram("Histogram, 999 intervals, 1 M set", Seconds(filtered), referenceSeconds, unsigned(set.size()),
                    overSet);
}
