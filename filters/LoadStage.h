#pragma once
// The agent that reads a range of the open source in batches of 10,000 entries and hands them
// to the filter stage; at most two batches exist, so reading the next one overlaps with
// filtering the last while memory stays bounded. It reports start, progress and end. A source
// that gives the bytes of a run of entries (LogSourceRunRead) is read so: the stage then only
// copies bytes, and the filter stage's threads make the entries they need. A run that follows
// an index build goes on over the entries the build adds until it ends.

#include "core/IndexGrowth.h"
#include "filters/EntryList.h"
#include "filters/Stopwatch.h"
#include "platform/Agent.h"
#include "platform/UnboundedBuffer.h"

#include <atomic>
#include <cstdint>
#include <memory>

class FilterNotifySink;
class LogSource;

using EntryListBuffer = UnboundedBuffer<std::shared_ptr<EntryList>>;

class LoadStage : public Agent {
public:
    // Reads from start to last (inclusive); first is the range's first entry, the base of the
    // percentage. column: the only column to read, -1 for all.
    LoadStage(LogSource* source, int column, FilterNotifySink* notifyWindow, std::uint32_t first, std::uint32_t start,
              std::uint32_t last);
    ~LoadStage() override;

    // Where processed batches come back from: the filter stage's output.
    void SetReturns(EntryListBuffer* buffer) { returns = buffer; }
    EntryListBuffer& GetOutput() { return output; }

    // The run the reports belong to.
    void SetRunId(unsigned id) { runId = id; }
    // Entries in front of start to read before it (a result set's hole).
    void SetHole(std::uint32_t holeFirst, std::uint32_t holeLast);
    // The build that adds entries after last: the run reads them too, until the build ends.
    // Set before start.
    void SetFollowedBuild(std::shared_ptr<IndexGrowth> growth) { followed = std::move(growth); }
    // A run waiting for the build's entries stops waiting; the stop order itself comes as
    // ever, through the returns.
    void StopFollowing();

    std::uint32_t GetFirst() const { return first; }
    std::uint32_t GetStart() const { return startEntry; }
    // Lowered to the end of the last batch sent when the run is stopped.
    std::uint32_t GetLast() const { return last; }
    // Entries read (and handed on) so far.
    std::uint64_t GetEntriesRead() const { return entriesRead.load(); }
    // Valid once the stage has finished.
    const Stopwatch& GetStopwatch() const { return stopwatch; }

protected:
    void run() override;

private:
    // Reads one segment; false when the stop order came.
    bool ReadSegment(std::uint32_t from, std::uint32_t to, bool lastSegment);
    // Reads what the followed build adds after last until it ends; false when the stop order
    // came.
    bool FollowBuild();
    // Sends the batch on; takes a free one back unless it was the run's last.
    bool SendBatch(std::uint32_t end, bool lastOfRun);

    EntryListBuffer* returns = nullptr;
    EntryListBuffer output;
    LogSource* source;
    int column;
    FilterNotifySink* notifyWindow;
    std::uint32_t first;
    // The first entry to read (the agent's start() is what starts the thread).
    std::uint32_t startEntry;
    std::uint32_t last;
    std::uint32_t holeFirst = 0xFFFFFFFFu;
    std::uint32_t holeLast = 0xFFFFFFFFu;
    std::shared_ptr<IndexGrowth> followed;
    std::atomic<bool> followingStopped{false};
    Stopwatch stopwatch;
    unsigned runId = 0;

    // Run state.
    int lastPercent = 0;
    unsigned batchesMade = 0;
    unsigned batchesSent = 0;
    // Sent and not yet back.
    unsigned batchesOut = 0;
    std::shared_ptr<EntryList> held;
    std::atomic<std::uint64_t> entriesRead{0};
};
