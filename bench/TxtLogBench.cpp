// Indexing a 1 GiB text log: TxtLog's full index build from the page cache, against the
// practical limit of a single-threaded pread + memchr scan that records every line start, both
// measured in this run. Also the index memory per line and the time to reopen the file with its
// saved index stream.
//
//   TxtLogBench [data folder]     (default: the build's bench-data folder, or $VARNEX_BENCH_DATA)
//
// The log is generated once into the data folder and reused; streams go to a store inside it.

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

constexpr std::uint64_t kLogSize = 1ull << 30;
constexpr int kRuns = 3;

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Lines of about 120 bytes, as a service writes them: time stamp, level, thread, logger, text.
bool GenerateLog(const std::string& path)
{
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    std::mt19937 rng(42);
    auto r = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const char* levels[] = {"INFO ", "DEBUG", "WARN ", "ERROR", "TRACE"};
    const char* loggers[] = {"net.Connection", "db.Pool", "http.Server", "cache.Store", "auth.Session", "io.Reader"};
    const char* texts[] = {"Processed request id=%u in %u ms status=OK",
                           "Opened connection to 10.0.%u.%u:5432 pool=main",
                           "Cache miss for key user:%u:profile, loading from store",
                           "Retrying operation after timeout attempt=%u of %u",
                           "Session %u refreshed token expires in %u s",
                           "Read %u bytes from stream chunk=%u"};
    std::string buffer;
    buffer.reserve(1 << 20);
    std::uint64_t written = 0;
    unsigned ms = 0;
    char line[256];
    char message[128];
    while (written < kLogSize) {
        ms += r(50);
        const unsigned t = ms / 1000;
        std::snprintf(message, sizeof message, texts[r(6)], r(100000), r(1000));
        const int n = std::snprintf(line, sizeof line, "2024-03-05 %02u:%02u:%02u.%03u [%s] [worker-%02u] %s: %s host=node-%02u\n",
                                    t / 3600 % 24, t / 60 % 60, t % 60, ms % 1000, levels[r(5)], r(32),
                                    loggers[r(6)], message, r(40));
        buffer.append(line, static_cast<std::size_t>(n));
        written += static_cast<std::uint64_t>(n);
        if (buffer.size() >= (1 << 20) - 256) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    const bool ok = std::fclose(f) == 0;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// The practical limit: pread into a reused buffer, memchr for every line end, every line start
// recorded as a 32-bit offset in memory advised for huge pages.
std::size_t MemchrScan(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st{};
    ::fstat(fd, &st);
    const auto size = static_cast<std::uint64_t>(st.st_size);
    const std::size_t capacity = size / 32;
    auto* offsets = static_cast<std::uint32_t*>(
        ::mmap(nullptr, capacity * 4, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0));
    ::madvise(offsets, capacity * 4, MADV_HUGEPAGE);
    std::size_t count = 0;
    constexpr std::size_t kBuffer = 1 << 20;
    std::unique_ptr<char[]> buffer(new char[kBuffer]);
    std::uint64_t base = 0;
    std::uint64_t lineStart = 0;
    for (;;) {
        const ssize_t n = ::pread(fd, buffer.get(), kBuffer, static_cast<off_t>(base));
        if (n <= 0)
            break;
        const char* p = buffer.get();
        const char* end = p + n;
        while (const char* q = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)))) {
            offsets[count++] = static_cast<std::uint32_t>(lineStart);
            lineStart = base + static_cast<std::uint64_t>(q + 1 - buffer.get());
            p = q + 1;
        }
        base += static_cast<std::uint64_t>(n);
    }
    if (lineStart < size)
        offsets[count++] = static_cast<std::uint32_t>(lineStart);
    ::munmap(offsets, capacity * 4);
    ::close(fd);
    return count;
}

void WarmPageCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    std::vector<char> buffer(1 << 20);
    while (::read(fd, buffer.data(), buffer.size()) > 0) {
    }
    ::close(fd);
}

} // namespace

int main(int argc, char** argv)
{
    std::string folder = argc > 1 ? argv[1] : "";
    if (folder.empty() && std::getenv("VARNEX_BENCH_DATA"))
        folder = std::getenv("VARNEX_BENCH_DATA");
    if (folder.empty())
        folder = VARNEX_BENCH_DATA_DIR;
    std::filesystem::create_directories(folder);
    folder = std::filesystem::canonical(folder).string();
    ::setenv("XDG_DATA_HOME", (folder + "/xdg-data").c_str(), 1);

    const std::string log = folder + "/txtlog-1g-v2.log";
    struct stat st{};
    if (::stat(log.c_str(), &st) != 0 || static_cast<std::uint64_t>(st.st_size) < kLogSize) {
        std::printf("generating %s ...\n", log.c_str());
        if (!GenerateLog(log)) {
            std::fprintf(stderr, "cannot write %s\n", log.c_str());
            return 1;
        }
        ::stat(log.c_str(), &st);
    }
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
