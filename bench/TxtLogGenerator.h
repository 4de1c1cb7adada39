/*
 * Builds the log by formatting pseudo-random lines into a memory buffer and writing it out in
 * blocks of about 1 MiB. The data goes to a .tmp file beside the target, which is renamed only
 * after it closes without error, so an interrupted run leaves no partial log under the final name.
 */
#pragma once
// The 1 GiB text log of the benchmarks, generated once into the benchmark data folder and
// reused: lines of about 120 bytes as a service writes them.

#include <cstdint>
#include <cstdio>
#include <random>
#include <string>

namespace benchdata {

constexpr std::uint64_t kLogSize = 1ull << 30;
constexpr const char* kLogName = "txtlog-1g-v2.log";

// Lines of about 120 bytes, as a service writes them: time stamp, level, thread, logger, text.
inline bool GenerateLog(const std::string& path)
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
        // Steps of 0 to 49 ms keep the time from running backwards until it passes 24 hours; then
        // the hour wraps while the date stays.
        ms += r(50);
        const unsigned t = ms / 1000;
        // Both numbers are always passed; printf ignores the second where a text has one
        // placeholder.
        std::snprintf(message, sizeof message, texts[r(6)], r(100000), r(1000));
        const int n = std::snprintf(
            line, sizeof line, "2024-03-05 %02u:%02u:%02u.%03u [%s] [worker-%02u] %s: %s host=node-%02u\n",
            t / 3600 % 24, t / 60 % 60, t % 60, ms % 1000, levels[r(5)], r(32), loggers[r(6)], message, r(40));
        buffer.append(line, static_cast<std::size_t>(n));
        written += static_cast<std::uint64_t>(n);
        // Flushing 256 bytes early leaves room for one more line, so the buffer never outgrows its
        // reserved 1 MiB.
        if (buffer.size() >= (1 << 20) - 256) {
            std::fwrite(buffer.data(), 1, buffer.size(), f);
            buffer.clear();
        }
    }
    // Writes the remainder, which the loop has already counted in written.
    std::fwrite(buffer.data(), 1, buffer.size(), f);
    const bool ok = std::fclose(f) == 0;
    return ok && std::rename(temp.c_str(), path.c_str()) == 0;
}

} // namespace benchdata
