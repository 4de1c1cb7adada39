#pragma once
// The load agent of the batch tools: reads a range of the source in batches of 10,000 entries
// and hands them to a consumer agent, which sends each processed batch back to be refilled.
// At most two batches exist, so reading overlaps processing and memory stays bounded.

#include "filters/EntryList.h"
#include "filters/Stopwatch.h"
#include "platform/Agent.h"
#include "platform/UnboundedBuffer.h"
#include "tools/ToolEvent.h"

#include <atomic>
#include <cstdint>
#include <memory>

class LogSource;

using ToolBuffer = UnboundedBuffer<std::shared_ptr<EntryList>>;

class ToolLoadStage : public Agent {
public:
    // Reads first to last, both inclusive; column: the only column to read, -1 for all. A
    // last below first (or the open end of an empty source) reads nothing.
    ToolLoadStage(LogSource* source, int column, std::uint32_t first, std::uint32_t last);
    ~ToolLoadStage() override;

    // The consumer's own buffer, from which processed batches (or the stop marker) come back.
    void SetReturnSource(ToolBuffer* buffer) { returns_ = buffer; }
    ToolBuffer* GetBuffer() { return &output_; }

    std::uint64_t GetEntriesRead() const { return entriesRead_.load(); }
    double GetRunTime() const { return stopwatch_.GetRunSeconds(); }
    double GetPausedTime() const { return stopwatch_.GetPausedSeconds(); }
    // Set once when the run ends.
    Win32Event& GetDoneEvent() { return doneEvent_; }
    // Lowered to the end of the batch in hand by a stop.
    std::uint32_t GetLast() const { return last_; }
    // Batches made in the run (two at most).
    unsigned GetBatchesMade() const { return batchesMade_; }

protected:
    void run() override;

private:
    LogSource* source_;
    int column_;
    std::uint32_t first_;
    std::uint32_t last_;
    Stopwatch stopwatch_;
    std::atomic<std::uint64_t> entriesRead_{0};
    Win32Event doneEvent_;
    ToolBuffer output_;
    ToolBuffer* returns_ = nullptr;
    unsigned batchesMade_ = 0;
};

// The column the pair tools' loader reads: the search column when they need no other (no
// context column, or the search column is the context), else all of them (-1). The entries'
// times are read either way.
int ToolColumnHint(int searchColumn, int contextColumn);
