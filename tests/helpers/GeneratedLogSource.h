/*
 * Derives all of an entry from its index. ReadEntry passes the index to Fill, which keeps it and
 * formats the five texts, while type, indentation and time are worked out from it when asked for.
 * The source itself holds just the entry count and a counter of reads, so entries can be read in
 * any order, and repeatedly, with the same result.
 */
#pragma once
// A source of any number of entries made up on demand (100,000,000 cost no memory): five
// columns (Entry, Time, Type, Thread, Message), three entry types, indentation levels from -5
// to 34 and a time that grows by 1 ms an entry. Reading an entry formats its texts, as a real
// source does.

#include "helpers/StubLogSource.h"

#include <cstdio>
#include <string>

class GeneratedLogEntry : public LogEntry {
public:
    void Clear() override { number = 0; }
    // The pointer leads into the entry's own string, so the next Fill may invalidate it.
    const char* GetColumnText(int i) override { return i >= 0 && i < 5 ? texts[i].c_str() : "[NO SUCH COLUMN]"; }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return static_cast<int>(number % 3); }
    // Converted to int before the subtraction, as unsigned arithmetic would wrap below zero: entry
    // 0 gives -5, 39 gives 34 and 40 gives -5 again.
    int GetIndent() override { return static_cast<int>(number % 40) - 5; }
    // In ticks of 100 ns, 10000 make the millisecond. The ull factor keeps the product in 64 bits;
    // in 32 it would overflow after entry 429496.
    EntryTime GetTime() override { return 130000000000000000ull + number * 10000ull; }
    int GetSequence() override { return 0; }

    void Fill(unsigned n)
    {
        static const char* const types[] = {"Info", "Warning", "Error"};
        static const char* const messages[] = {
            "Connection from 10.0.4.17 accepted; session 8812 opened for user backup",
            "Request GET /api/v2/items?filter=open&page=17 took 231 ms, 48 items returned to the client",
            "Worker 3 finished batch 88 of 120 (10000 entries), queue length now 2",
            "Configuration reloaded from /etc/varnex/agent.conf after a change of its modification time",
        };
        number = n;
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%u", n);
        texts[0] = buffer;
        // Made up apart from GetTime and not in step with it: the text jumps and repeats. Entry 61
        // reads 2024-03-06 12:01:01.427. Days stay within 1 to 28.
        std::snprintf(buffer, sizeof buffer, "2024-03-%02u 12:%02u:%02u.%03u", 1 + n % 28, (n / 60) % 60, n % 60,
                      (n * 7) % 1000);
        texts[1] = buffer;
        // Uses the same remainder as GetEntryType, so this list and the one in GetEntryTypeName
        // have to keep the same order.
        texts[2] = types[n % 3];
        std::snprintf(buffer, sizeof buffer, "%u", 1000 + n % 17);
        texts[3] = buffer;
        texts[4] = messages[n % 4];
    }

    unsigned number = 0;
    std::string texts[5];
};

class GeneratedLogSource : public StubLogSource {
public:
    explicit GeneratedLogSource(unsigned count) : count_(count) {}

    const char* GetTypeName() override { return "Generated"; }
    int GetColumnCount() override { return 5; }
    const char* GetColumnName(int i) override
    {
        static const char* const names[] = {"Entry", "Time", "Type", "Thread", "Message"};
        return i >= 0 && i < 5 ? names[i] : "";
    }
    int GetColumnWidth(int i) override { return i == 4 ? 560 : 120; }
    int GetTimeColumn() override { return 1; }
    int GetMessageColumn() override { return 4; }
    LogEntry* CreateEntry() override { return new GeneratedLogEntry; }
    unsigned GetEntryCount() override { return count_; }
    bool ReadEntry(unsigned index, LogEntry* entry, int) override
    {
        if (index >= count_)
            return false;
        ++reads;
        // The entry has to come from this source's CreateEntry, as the cast is unchecked.
        static_cast<GeneratedLogEntry*>(entry)->Fill(index);
        return true;
    }
    int GetEntryTypeCount() override { return 3; }
    const char* GetEntryTypeName(int t) override
    {
        static const char* const types[] = {"Info", "Warning", "Error"};
        return t >= 0 && t < 3 ? types[t] : "";
    }
    // Entries indexed so far: all of them at once.
    bool BuildIndex(bool, IndexProgressFn progress, void* context) override
    {
        if (progress)
            progress(100, count_, context);
        return true;
    }

    // Successful ReadEntry calls; an index past the end is not counted.
    unsigned long long reads = 0;

private:
    unsigned count_;
};
