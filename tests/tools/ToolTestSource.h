#pragma once
// A source of generated rows for the tools' tests: a message, a thread (the context column),
// a time in FILETIME ticks and an indent per row. It counts the entries it has made and not
// yet been given back, and can slow its reads down or hold one up so that a cancel meets a
// running scan.

#include "helpers/StubLogSource.h"
#include "tools/ToolConsumerStage.h"
#include "tools/ToolLoadStage.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

struct ToolRow {
    std::string message;
    std::string thread;
    std::uint64_t time = 0;
    int indent = 0;
};

class ToolTestEntry : public LogEntry {
public:
    explicit ToolTestEntry(std::atomic<int>* live) : live_(live) { ++*live_; }
    ~ToolTestEntry() override { --*live_; }
    void Set(const ToolRow* r) { row_ = r; }
    void Clear() override { row_ = nullptr; }
    const char* GetColumnText(int i) override
    {
        if (!row_)
            return "";
        switch (i) {
        case 0:
            return row_->message.c_str();
        case 1:
            return row_->thread.c_str();
        case 2:
            timeText_ = std::to_string(row_->time);
            return timeText_.c_str();
        default:
            return "";
        }
    }
    const char* GetColumnHtml(int) override { return nullptr; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return row_ ? row_->indent : 0; }
    EntryTime GetTime() override { return row_ ? row_->time : 0; }
    int GetSequence() override { return 0; }

private:
    std::atomic<int>* live_;
    const ToolRow* row_ = nullptr;
    std::string timeText_;
};

class ToolTestSource : public StubLogSource {
public:
    std::vector<ToolRow> rows;
    std::atomic<int> liveEntries{0};
    std::atomic<unsigned> reads{0};
    // Microseconds each read takes.
    unsigned readDelayUs = 0;
    // Called with the index before each read (on the reading thread), when set.
    std::function<void(unsigned)> beforeRead;
    int contextColumn = 1;

    int GetColumnCount() override { return 3; }
    const char* GetColumnName(int i) override
    {
        static const char* names[] = {"Message", "Thread", "Time"};
        return i >= 0 && i < 3 ? names[i] : "";
    }
    int GetMessageColumn() override { return 0; }
    int GetContextColumn() override { return contextColumn; }
    int GetTimeColumn() override { return 2; }
    LogEntry* CreateEntry() override { return new ToolTestEntry(&liveEntries); }
    unsigned GetEntryCount() override { return unsigned(rows.size()); }
    bool ReadEntry(unsigned index, LogEntry* entry, int) override
    {
        ++reads;
        if (beforeRead)
            beforeRead(index);
        if (readDelayUs)
            std::this_thread::sleep_for(std::chrono::microseconds(readDelayUs));
        auto* e = static_cast<ToolTestEntry*>(entry);
        if (index >= rows.size()) {
            e->Clear();
            return false;
        }
        e->Set(&rows[index]);
        return true;
    }
};

// Seconds as FILETIME ticks.
constexpr std::uint64_t Seconds(double s)
{
    return std::uint64_t(s * 10000000.0);
}

// Links the load agent with the consumer, runs both and waits for both.
inline void RunToolStages(LogSource& source, ToolLoadStage& loader, ToolConsumerStage& stage)
{
    loader.SetReturnSource(stage.GetBuffer());
    stage.SetInput(loader.GetBuffer());
    loader.start();
    stage.start();
    loader.wait();
    stage.wait();
}
