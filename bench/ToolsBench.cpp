// The analysis tools over a generated log of 10,000,000 entries opened through the real text
// source, in one run: the load agent with a consumer that only reads each entry (the
// reference), then the profiler and unmatched pairs with their default expressions, and the
// open-scope scan over a row accessor; then the statistics, subtotal and histogram builds
// (ToolsBenchStats.cpp). Prints entries per second, each ratio to the reference
// and the peak resident memory after each step (the goal: agent tools within 2x of the
// reference, the scan within 1.5x; memory bounded by two batches plus the open pairs).
//
//   ToolsBench [data folder]     (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)

#include "BenchCommon.h"
#include "ToolsBenchStats.h"
#include "core/LogEntry.h"
#include "formats/TxtLog.h"
#include "tools/OpenScopes.h"
#include "tools/ToolMatchStage.h"
#include "tools/ToolProfileStage.h"
#include "tools/ToolRegex.h"

#include <cstdio>
#include <fstream>
#include <memory>
#include <random>
#include <string>

namespace {

using namespace benchcommon;

constexpr unsigned kEntries = 10000000;
constexpr const char* kLogName = "tools-10m-v1.log";

// Lines of about 60 bytes: scopes open and close on several threads, with other lines between.
bool GenerateToolsLog(const std::string& path)
{
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    std::mt19937 rng(5);
    std::vector<int> depth(64, 0);
    for (unsigned i = 0; i < kEntries; ++i) {
        const unsigned r = rng();
        const unsigned fn = (r >> 8) % 64;
        if (r % 3 == 0) {
            std::fprintf(f, "12:00:%02u.%03u T%u [Enter] Service::Call%u\n", (i / 1000) % 60, i % 1000, fn % 8, fn);
            ++depth[fn];
        } else if (r % 3 == 1 && depth[fn] > 0) {
            std::fprintf(f, "12:00:%02u.%03u T%u [Exit] Service::Call%u\n", (i / 1000) % 60, i % 1000, fn % 8, fn);
            --depth[fn];
        } else {
            std::fprintf(f, "12:00:%02u.%03u T%u processed item %u\n", (i / 1000) % 60, i % 1000, fn % 8, r % 100000);
        }
    }
    const bool ok = std::fclose(f) == 0;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

long PeakKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

// The reference consumer: reads the search column of every entry, nothing more.
class ReadOnlyStage : public ToolConsumerStage {
public:
    using ToolConsumerStage::ToolConsumerStage;
    ~ReadOnlyStage() override { wait(); }
    std::size_t bytes = 0;

protected:
    void ProcessEntry(LogEntry& entry, std::uint32_t) override
    {
        const char* text = entry.GetColumnText(searchColumn_);
        bytes += text ? std::char_traits<char>::length(text) : 0;
    }
};

// Besides the wall time, the busy time of each agent (its waits left out) shows which one
// bounds the run.
struct AgentRun {
    double seconds, loaderBusy, consumerBusy;
};

template <class Stage>
AgentRun RunAgents(LogSource& source, Stage& stage)
{
    const auto start = Clock::now();
    ToolLoadStage loader(&source, 0, 0, source.GetEntryCount() - 1);
    loader.SetReturnSource(stage.GetBuffer());
    stage.SetInput(loader.GetBuffer());
    loader.start();
    stage.start();
    loader.wait();
    stage.wait();
    return {Seconds(start), loader.GetRunTime(), stage.GetRunTime()};
}

void Report(const char* what, double seconds, double reference, unsigned entries)
{
    std::printf("%-34s %8.2f s %12.0f entries/s  %5.2fx reference  peak %ld MiB\n", what, seconds,
                double(entries) / seconds, seconds / reference, PeakKiB() / 1024);
}

void Report(const char* what, const AgentRun& run, double reference, unsigned entries)
{
    Report(what, run.seconds, reference, entries);
    std::printf("  busy: loader %.2f s, consumer %.2f s\n", run.loaderBusy, run.consumerBusy);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = DataFolder(argc, argv);
    const std::string log = folder + "/" + kLogName;
    if (!EnsureLog(log, 300ull << 20, GenerateToolsLog))
        return 1;
    WarmPageCache(log);
    TxtLog source;
    const char* error = source.Open(log.c_str());
    if ((error && *error) || !source.BuildIndex(false, nullptr, nullptr)) {
        std::fprintf(stderr, "TxtLog failed on %s\n", log.c_str());
        return 1;
    }
    const unsigned entries = source.GetEntryCount();
    std::printf("%u entries, peak after indexing %ld MiB\n", entries, PeakKiB() / 1024);

    boost::regex begin, end, unmatchedFirst, unmatchedSecond;
    std::string text;
    CompileToolRegex("\\[Enter\\] ([_$a-zA-Z0-9:~]+)", begin, text);
    CompileToolRegex("\\[Exit\\] ([_$a-zA-Z0-9:~]+)", end, text);
    CompileToolRegex("\\[Enter\\] (\\w*\\:\\:\\w*)", unmatchedFirst, text);
    CompileToolRegex("\\[Exit\\] (\\w*\\:\\:\\w*)", unmatchedSecond, text);

    ReadOnlyStage reference(&source, 0, &begin, &end, -1);
    const AgentRun referenceRun = RunAgents(source, reference);
    const double referenceSeconds = referenceRun.seconds;
    Report("loader + reading consumer", referenceRun, referenceSeconds, entries);

    ToolProfileStage profile(&source, 0, &begin, &end, -1);
    Report("Profiler", RunAgents(source, profile), referenceSeconds, entries);

    OpenPairs open;
    ToolMatchStage match(&source, 0, &unmatchedFirst, &unmatchedSecond, -1, &open);
    Report("Unmatched Pairs", RunAgents(source, match), referenceSeconds, entries);
    std::printf("  %zu pairs left open of %llu first matches\n", open.size(),
                static_cast<unsigned long long>(match.GetMatchCount()));

    // The scan reads each row once through one entry, as the view's cache hands rows out.
    std::unique_ptr<LogEntry, void (*)(LogEntry*)> row(source.CreateEntry(), [](LogEntry*) {});
    OpenScopeTable table;
    const auto start = Clock::now();
    ScanOpenScopes(
        int(entries), 0,
        [&](int i, unsigned& number) {
            number = unsigned(i);
            source.ReadEntry(number, row.get(), -1);
            return row.get();
        },
        [](int) { return true; }, table);
    Report("Open Scopes scan (row accessor)", Seconds(start), referenceSeconds, entries);
    source.DeleteEntry(row.release());

    RunStatsAndHistogramBenches(source, referenceSeconds);
    return 0;
}
