// Reopening a log of 1,000,000 lines whose index was saved: the open and build that loads the
// stream (and checks its record against the file), next to the first build that scans the
// file and saves the stream, for the text, tab-separated, comma-separated and W3C sources; a
// pread + memchr scan of the same file is the reference measured in the same run.
//
//   IndexReopenBench [data folder]   (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)
//   $BENCH_RUNS sets the number of runs of each measure (5).
//
// The logs are generated once into the data folder and reused; streams go to a store inside it.

#include "BenchCommon.h"
#include "formats/CsvLog.h"
#include "formats/IndexStream.h"
#include "formats/IndexWriterRecord.h"
#include "formats/TsvLog.h"
#include "formats/TxtLog.h"
#include "formats/W3CExtendedLog.h"
#include "platform/StreamStore.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using namespace benchcommon;

constexpr unsigned kLines = 1000000;
const int kRuns = [] {
    const char* runs = std::getenv("BENCH_RUNS");
    const int n = runs ? std::atoi(runs) : 0;
    return n > 0 ? n : 5;
}();

struct Log {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<LogSource>()> make;
    // The first lines, then the text of line i.
    std::string head;
    std::function<std::string(unsigned)> line;
};

bool Write(const std::string& path, const Log& log)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << log.head;
    for (unsigned i = 0; i < kLines; ++i)
        out << log.line(i);
    return static_cast<bool>(out);
}

// Opens and builds; the build loads the stream when there is one it may use, else scans and saves.
unsigned OpenAndBuild(const Log& log, const std::string& path)
{
    const std::unique_ptr<LogSource> source = log.make();
    if (source->Open(path.c_str()) || !source->BuildIndex(false, nullptr, nullptr))
        return 0;
    return source->GetEntryCount();
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = DataFolder(argc, argv);
    const auto stamp = [](unsigned i) {
        char text[40];
        std::snprintf(text, sizeof text, "2024-03-05 %02u:%02u:%02u", i / 3600 % 24, i / 60 % 60, i % 60);
        return std::string(text);
    };
    const Log logs[] = {
        {"text", "reopen.log", [] { return std::make_unique<TxtLog>(); }, "",
         [&](unsigned i) {
             return stamp(i) + ".123 INFO worker-" + std::to_string(i % 16) + " request " + std::to_string(i) +
                    " done in " + std::to_string(i % 977) + " ms\n";
         }},
        {"TSV", "reopen.tsv", [] { return std::make_unique<TsvLog>(); }, "time\tlevel\tthread\tmessage\n",
         [&](unsigned i) {
             return stamp(i) + "\tINFO\tworker-" + std::to_string(i % 16) + "\trequest " + std::to_string(i) +
                    " done in " + std::to_string(i % 977) + " ms\n";
         }},
        {"CSV", "reopen.csv", [] { return std::make_unique<CsvLog>(); }, "time,level,thread,message\n",
         [&](unsigned i) {
             return stamp(i) + ",INFO,worker-" + std::to_string(i % 16) + ",\"request " + std::to_string(i) +
                    " done in " + std::to_string(i % 977) + " ms\"\n";
         }},
        {"W3C", "reopen.w3c", [] { return std::make_unique<W3CExtendedLog>(); },
         "#Software: Example Web Server 10.0\n#Version: 1.0\n#Fields: date time cs-method cs-uri-stem sc-status "
         "time-taken\n",
         [&](unsigned i) {
             return stamp(i) + " GET /api/v2/orders/" + std::to_string(i) + " 200 " + std::to_string(i % 977) + "\n";
         }},
    };
    std::printf("IndexReopenBench: %u lines, %d runs, load %s\n", kLines, kRuns, LoadAverage().c_str());
    std::printf("%-6s %10s %14s %16s %16s\n", "log", "entries", "memchr ms", "build+save ms", "reopen ms");
    for (const Log& log : logs) {
        const std::string path = folder + "/" + log.file;
        if (!Write(path, log)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        WarmPageCache(path);
        const Figure scan = TimeRuns(kRuns, [&](int) { MemchrScan(path); });
        unsigned built = 0;
        const Figure build = TimeRuns(kRuns, [&](int) {
            platform::DeleteStream(path, kIndexStreamName);
            platform::DeleteStream(path, kIndexWriterStreamName);
            built = OpenAndBuild(log, path);
        });
        unsigned reopened = 0;
        const Figure reopen = TimeRuns(kRuns, [&](int) { reopened = OpenAndBuild(log, path); });
        if (built == 0 || reopened != built || !platform::StreamReader().Open(path, kIndexWriterStreamName)) {
            std::fprintf(stderr, "%s: built %u, reopened %u, or no record\n", log.name, built, reopened);
            return 1;
        }
        std::printf("%-6s %10u %14.1f %16.1f %16.2f\n", log.name, built, scan.median, build.median, reopen.median);
    }
    return 0;
}
