// Reads of single entries while another thread calls BuildIndex(true) in a tight loop on an
// unchanged 20,000-line text log, next to the same reads alone: the slowest read and the total.
// A build that finds nothing new must hold the source's lock so briefly that a reader beside
// the loop hardly waits. Every read is checked to return its own line.
//
//   build/release/bench/IndexBuildLoopBench [data folder]
// BENCH_RUNS=<n> sets the rounds (default 3); BENCH_READS=<n> the reads a round (default 400);
// BENCH_REFRESH=1 has the loop take the file's size and times before each build, as the
// pipeline's stress test does; BENCH_REOPEN=1 has it open the source again before each build,
// as the index thread does; BENCH_SOURCE=vendor reads a vendor log of as many lines instead.

#include "BenchCommon.h"

#include "core/LogEntry.h"
#include "formats/TxtLog.h"
#include "helpers/QorvLogWriter.h"
#include "vendorplugin/QORVLog.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using namespace benchcommon;

namespace {

constexpr unsigned kLines = 20000;

std::string Line(unsigned i)
{
    return "2024-03-05 10:00:00.000 [worker " + std::to_string(i % 8) + "] request " + std::to_string(i) +
           " handled in " + std::to_string(i % 977) + " ms";
}

struct Reads {
    double total = 0;
    double slowest = 0;
    unsigned wrong = 0;
};

// count single reads of entries spread over the log, each timed.
Reads ReadEntries(LogSource& source, unsigned count, std::mt19937& rng)
{
    Reads reads;
    LogEntry* entry = source.CreateEntry();
    for (unsigned r = 0; r < count; ++r) {
        const unsigned index = rng() % kLines;
        const auto start = Clock::now();
        const bool ok = source.ReadEntry(index, entry, 0);
        const double seconds = Seconds(start);
        reads.total += seconds;
        reads.slowest = std::max(reads.slowest, seconds);
        if (!ok || Line(index) != entry->GetColumnText(0))
            ++reads.wrong;
    }
    source.DeleteEntry(entry);
    return reads;
}

unsigned EnvNumber(const char* name, unsigned fallback)
{
    const char* text = std::getenv(name);
    return text && std::atoi(text) > 0 ? static_cast<unsigned>(std::atoi(text)) : fallback;
}

} // namespace

// The vendor log of the same lines, each a message of its own with no function name, so that
// its message column reads the line.
bool WriteVendorLog(const std::string& path)
{
    testqorv::LogFile log(3);
    for (unsigned i = 0; i < kLines; ++i) {
        testqorv::Message m;
        m.message3 = testqorv::S3(Line(i));
        log.Add(m);
    }
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << log.Bytes();
    return static_cast<bool>(out);
}

int main(int argc, char** argv)
{
    const std::string folder = DataFolder(argc, argv);
    const char* sourceName = std::getenv("BENCH_SOURCE");
    const bool vendor = sourceName && std::string(sourceName) == "vendor";
    const std::string path = folder + (vendor ? "/build-loop-20000.qorvlog" : "/build-loop-20000.log");
    if (vendor) {
        if (!WriteVendorLog(path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    } else {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        for (unsigned i = 0; i < kLines; ++i)
            out << Line(i) << '\n';
        if (!out) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    const unsigned runs = EnvNumber("BENCH_RUNS", 3);
    const unsigned count = EnvNumber("BENCH_READS", 400);
    const bool refresh = EnvNumber("BENCH_REFRESH", 0) != 0;
    const bool reopen = EnvNumber("BENCH_REOPEN", 0) != 0;

    std::unique_ptr<LogSource> made;
    TxtLog* text = nullptr;
    if (vendor) {
        made = std::make_unique<QORVLog>();
        made->SetOptionValue(1, "No"); // no index stream
    } else {
        auto txt = std::make_unique<TxtLog>();
        txt->SetOptionValue(0, "No"); // no index stream
        text = txt.get();
        made = std::move(txt);
    }
    LogSource& source = *made;
    const char* error = source.Open(path.c_str());
    if ((error && *error) || !source.BuildIndex(false, nullptr, nullptr) || source.GetEntryCount() != kLines) {
        std::fprintf(stderr, "cannot index %s\n", path.c_str());
        return 1;
    }
    std::printf("IndexBuildLoopBench: %u single reads of a %u-line %s log, alone and beside a thread calling "
                "%s%sBuildIndex(true) in a tight loop (load %s)\n",
                count, kLines, vendor ? "vendor" : "text", refresh ? "RefreshFileInfo and " : "",
                reopen ? "Reopen and " : "", LoadAverage().c_str());
    std::mt19937 rng(11);
    bool wrong = false;
    double worst = 0;
    for (unsigned run = 0; run < runs; ++run) {
        const Reads alone = ReadEntries(source, count, rng);
        std::atomic<bool> looping{true};
        std::atomic<unsigned long> builds{0};
        std::thread loop([&] {
            while (looping.load(std::memory_order_relaxed)) {
                if (refresh) {
                    if (text)
                        text->RefreshFileInfo();
                    else
                        source.CheckFileChange();
                }
                if (reopen)
                    source.Reopen(path.c_str());
                source.BuildIndex(true, nullptr, nullptr);
                builds.fetch_add(1, std::memory_order_relaxed);
            }
        });
        // The reads begin once the loop runs.
        while (builds.load(std::memory_order_relaxed) < 100)
            std::this_thread::yield();
        const unsigned long before = builds.load();
        const Reads beside = ReadEntries(source, count, rng);
        const unsigned long during = builds.load() - before;
        looping = false;
        loop.join();
        worst = std::max(worst, beside.slowest);
        wrong = wrong || alone.wrong || beside.wrong || source.GetEntryCount() != kLines;
        std::printf("run %u: alone total %.4f s, slowest %.5f s | beside the loop total %.4f s, slowest %.5f s "
                    "(%lu builds meanwhile)%s\n",
                    run + 1, alone.total, alone.slowest, beside.total, beside.slowest, during,
                    alone.wrong || beside.wrong ? "  WRONG ENTRIES" : "");
    }
    std::printf("slowest read beside the loop: %.5f s (goal: at most 0.2 s); load %s\n", worst,
                LoadAverage().c_str());
    return wrong ? 1 : 0;
}
