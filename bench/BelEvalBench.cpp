// Evaluation speed of compiled filter expressions over 1,000,000 prepared entries of a text
// source held in memory, next to a plain memmem over the same message texts measured in the
// same run. A counting operator new shows the heap allocations per evaluated entry.
//
//   bench/bel_eval_bench [entries]

#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "helpers/MemoryLogSource.h" // tests/helpers

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

namespace {

// Counts calls from the whole program, so Measure works with the difference between two readings.
// It stands before the operators because they use it.
std::atomic<std::uint64_t> allocations{0};

} // namespace

// Replaces the global operator for the whole program, library containers included. malloc may
// return null for size 0, which would look like a failure, so at least one byte is requested.
void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}

// The memory comes from malloc, so both forms of delete have to be replaced as well and hand it to
// free.
void operator delete(void* p) noexcept
{
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {

// Deterministic generator, so that every run sees the same log.
struct Random {
    // The seed must not be 0: the shifts and XORs in Next would then give 0 forever.
    std::uint64_t state = 0x9e3779b97f4a7c15ull;
    std::uint32_t Next()
    {
        state ^= state << 13;
        state ^= state >> 7;
        state ^= state << 17;
        return std::uint32_t(state >> 16);
    }
    // n must be greater than 0; the result lies between 0 and n - 1.
    std::uint32_t Below(std::uint32_t n) { return Next() % n; }
};

// Repeated entries act as weights: INFO is drawn 3 times in 7, DEBUG 2 in 7, WARN and ERROR once
// each.
const char* const levels[] = {"INFO", "INFO", "INFO", "DEBUG", "DEBUG", "WARN", "ERROR"};
const char* const words[] = {"request",   "handled",  "session",    "opened",    "closed",     "cache",   "lookup",
                             "for",       "user",     "account",    "returned",  "status",     "queue",   "depth",
                             "worker",    "started",  "finished",   "payload",   "bytes",      "sent",    "received",
                             "from",      "upstream", "downstream", "node",      "checkpoint", "written", "transaction",
                             "committed", "index",    "segment",    "merged",    "the",        "with",    "after",
                             "in",        "config",   "reloaded",   "heartbeat", "latency",    "ms",      "ok"};
// The message terms searched for in main occur here and not in words, so these events alone decide
// which messages contain them. A change to either table changes the match counts.
const char* const events[] = {"timeout waiting for lock", "connection reset by peer", "retry 2 of 5", "disk full",
                              "ignored duplicate"};

// Time, level, thread and message columns; a line of about 120 bytes.
std::vector<std::vector<std::string>> MakeRows(std::size_t count)
{
    Random random;
    std::vector<std::vector<std::string>> rows;
    rows.reserve(count);
    char time[32];
    for (std::size_t i = 0; i < count; ++i) {
        // The clock advances one second per 100 entries, while the milliseconds are simply i
        // modulo 1000. Entry 123456 gets the time 00:20:34.456.
        std::snprintf(time, sizeof time, "2024-03-%02u %02u:%02u:%02u.%03u", unsigned(1 + i / 2000000 % 28),
                      unsigned(i / 360000 % 24), unsigned(i / 6000 % 60), unsigned(i / 100 % 60), unsigned(i % 1000));
        std::string thread = "T" + std::to_string(1000 + random.Below(64));
        std::string message;
        // Words are added until 70 bytes are reached, so the text may run over by part of the last
        // word.
        while (message.size() < 70) {
            if (!message.empty())
                message += ' ';
            message += words[random.Below(sizeof words / sizeof *words)];
        }
        if (random.Below(50) == 0) // about 2 % carry one of the interesting events
            message += std::string(" ") + events[random.Below(sizeof events / sizeof *events)];
        message += " id=" + std::to_string(random.Next() % 1000000);
        rows.push_back({time, levels[random.Below(sizeof levels / sizeof *levels)], thread, message});
    }
    return rows;
}

struct Result {
    double seconds; // best of the passes
    std::size_t matches;
    std::uint64_t allocations; // all passes together, the first one's warm-up included
};

constexpr int passes = 3;

// Calls body(i) for each entry in every pass and keeps the fastest pass, which is the one least
// disturbed by other activity. The body returns whether the entry matches; counting the matches
// also keeps its result in use.
template <class Body>
Result Measure(std::size_t count, Body body)
{
    // The huge starting time makes the first pass replace it.
    Result best{1e30, 0, 0};
    std::uint64_t before = allocations.load();
    for (int run = 0; run < passes; ++run) {
        auto start = std::chrono::steady_clock::now();
        std::size_t matches = 0;
        for (std::size_t i = 0; i < count; ++i)
            matches += body(i) ? 1 : 0;
        double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (seconds < best.seconds)
            best = {seconds, matches, 0};
    }
    // Set after the loop, because each faster pass writes 0 into this member.
    best.allocations = allocations.load() - before;
    return best;
}

// The ratio divides by the reference time, so a value above 1 is slower than memmem. For 1,000,000
// entries in 0.05 seconds it prints 20,000,000 entries/s and 50 ns/entry.
void Report(const char* name, const Result& r, std::size_t count, double reference)
{
    std::printf("%-42s %11.0f entries/s %7.1f ns/entry %6.2fx memmem %7zu matches "
                "%6llu allocations in %d x %zu evaluations\n",
                name, double(count) / r.seconds, r.seconds * 1e9 / double(count), r.seconds / reference, r.matches,
                static_cast<unsigned long long>(r.allocations), passes, count);
}

} // namespace

int main(int argc, char** argv)
{
    std::size_t count = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 1000000;
    MemoryLogSource source({{"Time", "Time"}, {"Level", "Level"}, {"Thread", "Thread"}, {"Message", "Message"}}, 3);
    source.rows = MakeRows(count);
    std::vector<MemoryLogEntry> entries(count);
    std::size_t bytes = 0;
    for (std::size_t i = 0; i < count; ++i) {
        // Set receives the address of a row, so the rows are complete before this loop and are not
        // resized afterwards.
        entries[i].Set(&source.rows[i]);
        for (const std::string& column : source.rows[i])
            bytes += column.size() + 1;
    }
    std::printf("%zu entries, %.1f bytes per line on average\n\n", count, double(bytes) / double(count));

    const char* pattern = "timeout";
    const std::size_t patternLength = std::strlen(pattern);
    // Column 3 is Message. This runs before the expressions because its time is the divisor in
    // their reports.
    Result memmemResult = Measure(count, [&](std::size_t i) {
        const std::string& message = source.rows[i][3];
        return memmem(message.data(), message.size(), pattern, patternLength) != nullptr;
    });
    Report("memmem(message, \"timeout\") (reference)", memmemResult, count, memmemResult.seconds);

    const char* expressions[] = {
        "timeout",
        "\"connection reset\"",
        "$Message ~ \"timeout\"",
        "$Message =~ \"retry [0-9]+ of\"",
        "$Level == \"ERROR\" AND ($Thread ~ \"T100\" OR timeout OR \"disk full\") AND NOT "
        "$Message ~ \"ignored\"",
    };
    // Matched to expressions by index, so both arrays need the same order and length.
    const char* names[] = {"bare word: timeout", "phrase: \"connection reset\"", "contains: $Message ~ \"timeout\"",
                           "regex: $Message =~ \"retry [0-9]+ of\"", "five terms with AND/OR/NOT"};
    for (std::size_t k = 0; k < sizeof expressions / sizeof *expressions; ++k) {
        // Each expression gets a fresh table, shared by the parser and the measuring loop below.
        auto table = bel::MakeLogEntrySymbolTable(&source, {});
        bel::BoolExp expression(table);
        bel::ParseErrors errors;
        // A parse error ends the program with exit code 1, and the remaining expressions are not
        // measured.
        if (!expression.Parse(std::string(expressions[k]) + "\n", errors)) {
            std::printf("%s", bel::FormatParseErrors(errors).c_str());
            return 1;
        }
        int steps = 0;
        Result r = Measure(count, [&](std::size_t i) {
            // Evaluate is not given an entry, so the table has to point to the current one first.
            // The cost of this call is part of the measured time.
            table->SetEntry(&entries[i]);
            return expression.Evaluate(steps);
        });
        Report(names[k], r, count, memmemResult.seconds);
    }
    std::printf("\nTimes: best of %d passes. Allocations: every pass counted, the warm-up of "
                "the first included.\n",
                passes);
    return 0;
}
