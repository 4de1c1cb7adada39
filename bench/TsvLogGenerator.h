#pragma once
// The 1 GiB tab-separated log of the benchmarks (a title row, then rows of about 120 bytes:
// time stamp, level, thread, logger, message, host), generated once and reused.

#include <cstdint>
#include <cstdio>
#include <functional>
#include <random>
#include <string>

namespace benchdata {

constexpr std::uint64_t kTsvLogSize = 1ull << 30;
constexpr const char* kTsvLogName = "tsvlog-1g-v1.tsv";

// Writes lines made by next() until the file holds size bytes; written beside and renamed.
inline bool Generate(const std::string& path, const std::string& head, std::uint64_t size,
                     const std::function<void(std::string&)>& next)
{
    const std::string temp = path + ".tmp";
    std::FILE* f = std::fopen(temp.c_str(), "wb");
    if (!f)
        return false;
    std::string buffer = head;
    std::uint64_t written = 0;
    while (written + buffer.size() < size) {
        next(buffer);
        if (buffer.size() >= (1 << 20)) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            written += buffer.size();
            buffer.clear();
        }
    }
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    const bool ok = std::fclose(f) == 0;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

// Rows of about 120 bytes: time stamp, level, thread, logger, message, host.
inline bool GenerateTsv(const std::string& path)
{
    std::mt19937 rng(42);
    auto r = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const char* levels[] = {"INFO", "DEBUG", "WARN", "ERROR", "TRACE"};
    const char* loggers[] = {"net.Connection", "db.Pool", "http.Server", "cache.Store", "auth.Session", "io.Reader"};
    const char* texts[] = {"Processed request id=%u in %u ms status=OK",
                           "Opened connection to 10.0.%u.%u:5432 pool=main",
                           "Cache miss for key user:%u:profile, loading from store",
                           "Retrying operation after timeout attempt=%u of %u",
                           "Session %u refreshed token expires in %u s",
                           "Read %u bytes from stream chunk=%u"};
    unsigned ms = 0;
    return Generate(path, "time\tlevel\tthread\tlogger\tmessage\thost\n", kTsvLogSize, [&](std::string& out) {
        char message[128];
        char line[256];
        ms += r(50);
        const unsigned t = ms / 1000;
        std::snprintf(message, sizeof message, texts[r(6)], r(100000), r(1000));
        const int n = std::snprintf(
            line, sizeof line, "2024-03-05 %02u:%02u:%02u.%03u\t%s\tworker-%02u\t%s\t%s\tnode-%02u\n", t / 3600 % 24,
            t / 60 % 60, t % 60, ms % 1000, levels[r(5)], r(32), loggers[r(6)], message, r(40));
        out.append(line, static_cast<std::size_t>(n));
    });
}

} // namespace benchdata
