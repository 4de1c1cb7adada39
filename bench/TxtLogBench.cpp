// Indexing a 1 GiB text log: TxtLog's full index build from the page cache, against the
// practical limit of a single-threaded pread + memchr scan that records every line start, both
// measured in this run. Also the index memory per line and the time to reopen the file with its
// saved index stream.
//
//   TxtLogBench [data folder]     (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)
//
// The log is generated once into the data folder and reused; streams go to a store inside it.

#include "BenchCommon.h"
#include "TxtLogGenerator.h"
#include "formats/TxtLog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

using benchdata::GenerateLog;
using benchdata::kLogSize;
constexpr int kRuns = 3;

using namespace benchcommon;

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = DataFolder(argc, argv);

    const std::string log = folder + "/" + benchdata::kLogName;
    if (!EnsureLog(log, kLogSize, GenerateLog))
        return 1;
    struct stat st {};
    ::stat(log.c_str(), &st);
    const double gib = static_cast<double>(st.st_size) / (1 << 30);
    WarmPageCache(log);

    std::vector<double> build, scan, reopen;
    unsigned lines = 0;
    std::size_t scanned = 0;
    for (int run = 0; run < kRuns; ++run) {
        {
            TxtLog source;
            source.SetOptionValue(0, "No"); // a full scan, no stream
            const auto start = Clock::now();
            if (source.Open(log.c_str()) || !source.BuildIndex(false, nullptr, nullptr)) {
                std::fprintf(stderr, "TxtLog failed on %s\n", log.c_str());
                return 1;
            }
            build.push_back(Seconds(start));
            lines = source.GetEntryCount();
        }
        const auto start = Clock::now();
        scanned = MemchrScan(log);
        scan.push_back(Seconds(start));
    }
    {
        // Build once more with the stream on, so that it is saved, then time the reopen.
        TxtLog source;
        if (source.Open(log.c_str()) || !source.BuildIndex(false, nullptr, nullptr))
            return 1;
    }
    std::string indexSize;
    for (int run = 0; run < kRuns; ++run) {
        TxtLog source;
        const auto start = Clock::now();
        if (source.Open(log.c_str()) || !source.BuildIndex(false, nullptr, nullptr))
            return 1;
        reopen.push_back(Seconds(start));
        indexSize = source.GetPropertyValue(4);
        if (source.GetEntryCount() != lines)
            std::fprintf(stderr, "reopen found %u lines, the scan %u\n", source.GetEntryCount(), lines);
    }

    const double b = Median(build), s = Median(scan), r = Median(reopen);
    std::printf("file: %.2f GiB, %u lines (memchr scan: %zu), %.1f bytes a line\n", gib, lines, scanned,
                static_cast<double>(st.st_size) / lines);
    std::printf("TxtLog open + full index build : %.3f s  %.2f GiB/s\n", b, gib / b);
    std::printf("pread + memchr scan (reference): %.3f s  %.2f GiB/s\n", s, gib / s);
    std::printf("ratio build / reference        : %.2fx (goal: within 1.3x)\n", b / s);
    std::printf("index memory                   : %s, 4 bytes a line\n", indexSize.c_str());
    std::printf("reopen with the saved stream   : %.3f s (goal: under 0.2 s)\n", r);
    return 0;
}
