// Lexing speed of the token lexer: lines of an ordinary generated log, and single 1 MiB lines
// without blanks (letters and digits; key=value pairs joined by punctuation; hex digits), each
// next to a reference over the same bytes measured in this run: one pass of a 256-entry
// byte-class table that counts class changes. Goals: ordinary text within 10x of the reference,
// and a long line costing per byte at most 2x what ordinary text does.
//
//   TokenLexerBench

#include "core/lexer/TokenLexer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;
constexpr std::size_t kLongLine = 1 << 20;

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// About 16 MiB of lines as a service writes them: time stamp, level, thread, logger, text.
std::vector<std::string> OrdinaryLines()
{
    std::mt19937 rng(42);
    auto r = [&rng](unsigned n) { return static_cast<unsigned>(rng() % n); };
    const char* levels[] = {"[Error]", "[Warning]", "INFO", "DEBUG", "TRACE"};
    const char* loggers[] = {"net.Connection", "db.Pool", "http.Server", "cache.Store", "auth.Session"};
    const char* texts[] = {"Processed request id=%u in %u ms status=OK",
                           "Opened connection to 10.0.%u.%u:5432 pool=\"main\"",
                           "Cache miss for key user:%u:profile, loading from store",
                           "Retrying operation after timeout attempt=%u of %u /* backoff */",
                           "Session %u refreshed token expires in %u s (Mon Oct 5)",
                           "Read %u bytes from stream chunk=0x%X"};
    std::vector<std::string> lines;
    std::size_t total = 0;
    char message[160];
    char line[320];
    while (total < (16u << 20)) {
        std::snprintf(message, sizeof message, texts[r(6)], r(100000), r(1000));
        const int n = std::snprintf(line, sizeof line, "2024-03-05 %02u:%02u:%02u.%03u %s [worker-%02u] %s: %s", r(24),
                                    r(60), r(60), r(1000), levels[r(5)], r(32), loggers[r(5)], message);
        lines.emplace_back(line, static_cast<std::size_t>(n));
        total += lines.back().size();
    }
    return lines;
}

// A 1 MiB line of bytes drawn from an alphabet.
std::string RandomLine(std::string_view alphabet, unsigned seed)
{
    std::mt19937 rng(seed);
    std::string s(kLongLine, ' ');
    for (char& c : s)
        c = alphabet[rng() % alphabet.size()];
    return s;
}

std::string KeyValuePairs()
{
    std::mt19937 rng(2);
    static const char joiners[] = ";&,|";
    std::string s;
    while (s.size() < kLongLine) {
        s += "key" + std::to_string(rng() % 1000) + "=value" + std::to_string(rng() % 100000);
        s += joiners[rng() % 4];
    }
    s.resize(kLongLine);
    return s;
}

std::size_t LexAll(const std::vector<std::string>& lines)
{
    std::size_t tokens = 0;
    std::string token;
    int type = 0;
    for (const std::string& line : lines) {
        TokenLexer lexer(line.data(), static_cast<int>(line.size()));
        while (lexer.NextToken(token, type))
            tokens += 1 + static_cast<std::size_t>(type);
    }
    return tokens;
}

// The reference: one table look-up a byte, counting where the class changes.
std::size_t ClassPass(const std::vector<std::string>& lines)
{
    static const auto table = [] {
        std::array<std::uint8_t, 256> t{};
        for (int c = 0; c < 256; ++c) {
            t[c] = (c == ' ' || (c >= 9 && c <= 12))                                ? 1
                   : ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_') ? 2
                   : (c >= '0' && c <= '9')                                         ? 3
                   : c < 128                                                        ? 4
                                                                                    : 5;
        }
        return t;
    }();
    std::size_t changes = 0;
    for (const std::string& line : lines) {
        std::uint8_t previous = 0;
        for (unsigned char c : line) {
            const std::uint8_t cls = table[c];
            changes += cls != previous;
            previous = cls;
        }
    }
    return changes;
}

struct Result {
    double lexMBps;
    double refMBps;
};

Result Measure(const std::vector<std::string>& lines)
{
    std::size_t bytes = 0;
    for (const auto& line : lines)
        bytes += line.size();
    const double mb = static_cast<double>(bytes) / (1 << 20);
    std::vector<double> lex, ref;
    std::size_t sink = 0;
    for (int run = 0; run < kRuns; ++run) {
        auto start = Clock::now();
        sink += LexAll(lines);
        lex.push_back(std::chrono::duration<double>(Clock::now() - start).count());
        start = Clock::now();
        sink += ClassPass(lines);
        ref.push_back(std::chrono::duration<double>(Clock::now() - start).count());
    }
    if (sink == 1)
        std::printf(" ");
    return {mb / Median(lex), mb / Median(ref)};
}

} // namespace

int main()
{
    const std::vector<std::string> ordinary = OrdinaryLines();
    const Result base = Measure(ordinary);
    std::printf("%-28s %9s %11s %8s %12s\n", "input", "lexer MB/s", "table MB/s", "ratio", "cost/byte");
    std::printf("%-28s %9.1f %11.1f %7.1fx %11.2fx\n", "ordinary log lines", base.lexMBps, base.refMBps,
                base.refMBps / base.lexMBps, 1.0);
    const std::pair<const char*, std::string> longLines[] = {
        {"1 MiB letters and digits", RandomLine("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789", 1)},
        {"1 MiB key=value pairs", KeyValuePairs()},
        {"1 MiB hex digits", RandomLine("0123456789abcdef", 3)},
    };
    for (const auto& [name, line] : longLines) {
        const Result r = Measure({line});
        std::printf("%-28s %9.1f %11.1f %7.1fx %11.2fx\n", name, r.lexMBps, r.refMBps, r.refMBps / r.lexMBps,
                    base.lexMBps / r.lexMBps);
    }
    std::printf("goals: ordinary ratio at most 10x; long-line cost per byte at most 2x ordinary\n");
    return 0;
}
