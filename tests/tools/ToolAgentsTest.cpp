// The load agent and the consumer agents over generated entries: batch boundaries, every batch
// back before the loader ends, cancels in the middle and many start-and-cancel runs.

#include "tools/ToolLoadStage.h"
#include "tools/ToolMatchStage.h"
#include "tools/ToolRegex.h"
#include "tools/ToolTestSource.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <random>
#include <thread>

namespace {

struct RunResult {
    std::uint64_t entriesRead = 0;
    std::uint64_t matches = 0;
    unsigned batches = 0;
    std::uint32_t last = 0;
    AgentStatus loaderStatus = AgentStatus::Created;
    AgentStatus consumerStatus = AgentStatus::Created;
};

void Fill(ToolTestSource& source, std::size_t count)
{
    source.rows.resize(count);
    for (std::size_t i = 0; i < count; ++i)
        source.rows[i].message = "[Enter] f" + std::to_string(i);
}

// Every entry opens a pair, so the match count is the number of entries processed. cancel, when
// given, runs once both agents have started and cancels the consumer when it means to.
using Cancel = std::function<AgentStatus(ToolLoadStage&, ToolMatchStage&)>;
RunResult RunRange(ToolTestSource& source, std::uint32_t first, std::uint32_t last, const Cancel& cancel = {})
{
    boost::regex all, none;
    std::string error;
    EXPECT_TRUE(CompileToolRegex("^\\[Enter\\] (\\w+)", all, error));
    EXPECT_TRUE(CompileToolRegex("^never$", none, error));
    OpenPairs open;
    RunResult run;
    {
        ToolLoadStage loader(&source, 0, first, last);
        ToolMatchStage matcher(&source, 0, &all, &none, -1, &open);
        loader.SetReturnSource(matcher.GetBuffer());
        matcher.SetInput(loader.GetBuffer());
        loader.start();
        matcher.start();
        if (cancel)
            run.consumerStatus = cancel(loader, matcher);
        run.loaderStatus = loader.wait();
        EXPECT_TRUE(loader.GetDoneEvent().Handle()->IsSet());
        // The loader has ended only after every batch came back: nothing is in flight.
        run.consumerStatus = matcher.wait();
        run.entriesRead = loader.GetEntriesRead();
        run.matches = matcher.GetMatchCount();
        run.batches = loader.GetBatchesMade();
        run.last = loader.GetLast();
    }
    EXPECT_EQ(open.size(), run.matches);
    return run;
}

TEST(ToolAgents, EveryEntryOfTheRangeIsProcessedOnceInBatchesOfTenThousand)
{
    struct Case {
        std::uint32_t first, last;
        unsigned batches;
    };
    const Case cases[] = {
        {0, 0, 1},      // one entry
        {5, 5, 1},      // one entry inside the source
        {0, 9999, 1},   // exactly one batch
        {0, 10000, 2},  // 10,000 and 1
        {17, 10017, 2}, // a range that does not start at 0
        {0, 34999, 2},  // batches come back and are refilled
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.first << ".." << c.last);
        ToolTestSource source;
        Fill(source, 40000);
        const RunResult run = RunRange(source, c.first, c.last);
        const std::uint64_t count = c.last - c.first + 1;
        EXPECT_EQ(run.entriesRead, count);
        EXPECT_EQ(run.matches, count);
        EXPECT_EQ(source.reads.load(), count);
        EXPECT_EQ(run.batches, c.batches);
        EXPECT_EQ(run.loaderStatus, AgentStatus::Done);
        EXPECT_EQ(run.consumerStatus, AgentStatus::Done);
        EXPECT_EQ(source.liveEntries.load(), 0);
    }
}

TEST(ToolAgents, TheLastEntryOfTenThousandAndOneIsMatched)
{
    ToolTestSource source;
    Fill(source, 10001);
    source.rows[10000].message = "[Enter] last";
    boost::regex first, second;
    std::string error;
    ASSERT_TRUE(CompileToolRegex("\\[Enter\\] (last)", first, error));
    ASSERT_TRUE(CompileToolRegex("nothing", second, error));
    OpenPairs open;
    ToolLoadStage loader(&source, 0, 0, 10000);
    ToolMatchStage matcher(&source, 0, &first, &second, -1, &open);
    RunToolStages(source, loader, matcher);
    ASSERT_EQ(open.size(), 1u);
    EXPECT_EQ(SortedOpenEntries(open), std::vector<std::uint32_t>{10000u});
}

TEST(ToolAgents, AnEmptySourceReadsNothingAndEnds)
{
    ToolTestSource source;
    const RunResult run = RunRange(source, 0, 0xFFFFFFFFu);
    EXPECT_EQ(run.entriesRead, 0u);
    EXPECT_EQ(run.batches, 0u);
    EXPECT_EQ(run.loaderStatus, AgentStatus::Done);
}

TEST(ToolAgents, ACancelInTheMiddleStopsReadingAndKeepsWhatWasProcessed)
{
    ToolTestSource source;
    Fill(source, 200000);
    // The loader is held at the first entry of its third batch until the stop marker is out, so
    // it meets the marker with most of the range unread.
    struct Gate {
        std::mutex mutex;
        std::condition_variable changed;
        bool held = false;
        bool open = false;
    } gate;
    source.beforeRead = [&gate](unsigned index) {
        if (index != 2 * EntryList::BatchSize)
            return;
        std::unique_lock lock(gate.mutex);
        gate.held = true;
        gate.changed.notify_all();
        gate.changed.wait(lock, [&] { return gate.open; });
    };
    const RunResult run = RunRange(source, 0, 199999, [&gate](ToolLoadStage&, ToolMatchStage& matcher) {
        {
            std::unique_lock lock(gate.mutex);
            gate.changed.wait(lock, [&] { return gate.held; });
        }
        return matcher.Cancel([&gate] {
            std::lock_guard lock(gate.mutex);
            gate.open = true;
            gate.changed.notify_all();
        });
    });
    EXPECT_EQ(run.loaderStatus, AgentStatus::Done);
    EXPECT_EQ(run.consumerStatus, AgentStatus::Done);
    EXPECT_LT(run.entriesRead, 200000u);
    EXPECT_GT(run.entriesRead, 0u);
    // Every entry read was processed, and the range ends at the end of the batch in hand.
    EXPECT_EQ(run.matches, run.entriesRead);
    EXPECT_EQ(std::uint64_t(run.last) + 1, run.entriesRead);
    EXPECT_EQ(source.liveEntries.load(), 0);
}

TEST(ToolAgents, ACancelAfterTheLastBatchChangesNothing)
{
    ToolTestSource source;
    Fill(source, 15000);
    const RunResult run = RunRange(source, 0, 14999, [](ToolLoadStage& loader, ToolMatchStage& matcher) {
        loader.wait();
        return matcher.Cancel();
    });
    EXPECT_EQ(run.entriesRead, 15000u);
    EXPECT_EQ(run.matches, 15000u);
    EXPECT_EQ(source.liveEntries.load(), 0);
}

TEST(ToolAgents, ManyRunsStartedAndCancelledEndWithoutHanging)
{
    ToolTestSource source;
    Fill(source, 60000);
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        // A cancel at any moment: early, in the middle or after the end.
        const auto after = std::chrono::milliseconds(random() % 4);
        const RunResult run = RunRange(source, 0, 59999, [after](ToolLoadStage&, ToolMatchStage& matcher) {
            std::this_thread::sleep_for(after);
            return matcher.Cancel();
        });
        ASSERT_EQ(run.matches, run.entriesRead);
        ASSERT_EQ(run.loaderStatus, AgentStatus::Done);
        ASSERT_EQ(source.liveEntries.load(), 0);
    }
}

} // namespace
