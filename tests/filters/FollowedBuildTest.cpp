// A filter applied while the log is indexed: its run goes on over the entries the build adds
// after the range it was given, and ends only once the build has ended.

#include "FilterTestSupport.h"

#include "core/IndexGrowth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using namespace filtertest;
using Note = RecordingFilterSink::Note;

// Every row is there from the start; the count the source answers grows as a build would add
// them, so the readers never meet a row being written.
class GrowingSource : public MemoryLogSource {
public:
    GrowingSource(unsigned rows, unsigned every) : MemoryLogSource(Columns(), 2)
    {
        for (unsigned i = 0; i < rows; ++i) {
            const bool error = i % every == 0;
            this->rows.push_back({"t", error ? "Error" : "Info", (error ? "Error in step " : "Step ") + std::to_string(i)});
        }
    }
    static std::vector<Column> Columns() { return {{"Time", "Time"}, {"Level", "Level"}, {"Message", "Message"}}; }

    unsigned GetEntryCount() override { return indexed.load(); }
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override
    {
        if (index == holdAt) {
            std::unique_lock lock(mutex);
            held = true;
            changed.notify_all();
            changed.wait(lock, [this] { return !held; });
        }
        if (index >= indexed.load()) {
            static_cast<MemoryLogEntry*>(entry)->Clear();
            return false;
        }
        return MemoryLogSource::ReadEntry(index, entry, column);
    }
    int CountEntriesOfType(int) override { return static_cast<int>(indexed.load()); }

    // The reader of entry holdAt waits there until Release.
    bool WaitUntilHeld()
    {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::minutes(1), [this] { return held; });
    }
    void Release()
    {
        std::lock_guard lock(mutex);
        held = false;
        changed.notify_all();
    }

    std::atomic<unsigned> indexed{0};
    unsigned holdAt = ~0u;

private:
    std::mutex mutex;
    std::condition_variable changed;
    bool held = false;
};

// The set has examined every entry up to last (waits for the condition, not for a time).
bool WaitUntilExamined(const ResultSet& set, std::uint32_t last)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (set.GetLast() != last) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

bool HasEnded(RecordingFilterSink& sink, unsigned run)
{
    for (const Note& note : sink.NotesOf(run))
        if (note.code == FilterDone)
            return true;
    return false;
}

struct GrowthCase {
    const char* name;
    // Entries indexed when the filter is applied, then after each step of the build.
    unsigned atStart;
    std::vector<unsigned> steps;
};

void PrintTo(const GrowthCase& c, std::ostream* out)
{
    *out << c.name;
}

class FollowedBuild : public ::testing::TestWithParam<GrowthCase> {};

TEST_P(FollowedBuild, TheRunTakesEveryEntryTheBuildAddsAndEndsAfterIt)
{
    const GrowthCase& c = GetParam();
    GrowingSource source(c.steps.back(), 7);
    source.indexed = c.atStart;
    auto growth = std::make_shared<IndexGrowth>();
    growth->Begin();
    // The build reports how far through the log it got.
    const auto share = [&](unsigned indexed) { return int(100 * std::uint64_t(indexed) / c.steps.back()); };
    growth->Grew(share(c.atStart), c.atStart);
    RecordingFilterSink sink;
    FilterMgr mgr;
    mgr.ApplyFilter("k", "Error", &source, &sink, &sink, 0, c.atStart - 1, growth);
    const unsigned run = mgr.GetRunId();
    const std::shared_ptr<ResultSet> set = mgr.GetCurrentResultSet();
    ASSERT_TRUE(set);

    for (const unsigned indexed : c.steps) {
        SCOPED_TRACE(indexed);
        if (source.indexed != 0) {
            ASSERT_TRUE(WaitUntilExamined(*set, source.indexed - 1));
        }
        // Everything indexed so far is examined, and the run waits for more.
        EXPECT_TRUE(mgr.IsPipelineRunning());
        EXPECT_FALSE(HasEnded(sink, run));
        source.indexed = indexed;
        growth->Grew(share(indexed), indexed);
    }
    growth->End();
    ASSERT_TRUE(sink.WaitForDone(run));
    EXPECT_EQ(set->CopyEntries(), Multiples(0, c.steps.back() - 1, 7));
    EXPECT_EQ(set->GetLast(), c.steps.back() - 1);
    const std::vector<Note> notes = sink.NotesOf(run);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front(), (Note{run, FilterStarted, 0}));
    EXPECT_EQ(notes.back(), (Note{run, FilterDone, 0}));
    // The bar never goes back: while the build goes on, the run's share of the whole log is its
    // share of what is indexed times the build's share, and its share of the range once it ended.
    long percent = 0;
    for (const Note& note : notes)
        if (note.code == FilterProgress) {
            EXPECT_GE(note.value, percent) << note;
            percent = note.value;
        }
    // The rows arrive as they are found.
    EXPECT_EQ(sink.CountsOf(run).back(), set->Size());
    mgr.StopPipeline();
}

INSTANTIATE_TEST_SUITE_P(
    Pipeline, FollowedBuild,
    ::testing::Values(GrowthCase{"SomeEntriesIndexed", 12000, {30000, 30001, 52000}},
                      GrowthCase{"NothingIndexedYet", 0, {5, 25000}},
                      GrowthCase{"AReportWithoutNewEntries", 100, {100, 20100}}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

// The build ended between the range's end being read and the run's start: the run still takes
// what it added.
TEST(FollowedBuildEdges, ABuildThatEndedBeforeTheRunStartedIsReadToItsEnd)
{
    GrowingSource source(20000, 3);
    source.indexed = 20000;
    auto growth = std::make_shared<IndexGrowth>();
    RecordingFilterSink sink;
    FilterMgr mgr;
    mgr.ApplyFilter("k", "Error", &source, &sink, &sink, 0, 9999, growth);
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    EXPECT_EQ(mgr.GetCurrentResultSet()->CopyEntries(), Multiples(0, 19999, 3));
    mgr.StopPipeline();
}

// The run lags behind the build: the build tells most of the log indexed while the run still
// reads what was indexed when the filter was applied. Its share is of the whole log all the
// same, never the build's share of a part read, so it never goes back, neither as the run reads
// on nor as the build ends.
TEST(FollowedBuildEdges, ARunBehindTheBuildPostsItsShareOfTheWholeLog)
{
    GrowingSource source(100000, 7);
    source.indexed = 30000;
    source.holdAt = 15000;
    auto growth = std::make_shared<IndexGrowth>();
    growth->Begin();
    growth->Grew(30, 30000);
    RecordingFilterSink sink;
    FilterMgr mgr;
    mgr.ApplyFilter("k", "Error", &source, &sink, &sink, 0, 29999, growth);
    const unsigned run = mgr.GetRunId();
    const std::shared_ptr<ResultSet> set = mgr.GetCurrentResultSet();
    ASSERT_TRUE(source.WaitUntilHeld());
    const std::size_t before = sink.NotesOf(run).size();
    source.indexed = 90000;
    growth->Grew(90, 90000);
    source.Release();
    ASSERT_TRUE(WaitUntilExamined(*set, 89999));
    source.indexed = 100000;
    growth->Grew(100, 100000);
    growth->End();
    ASSERT_TRUE(sink.WaitForDone(run));
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 99999, 7));

    // The run's reports: those before the hold, then the one as it reads from entry 20,000 on,
    // after the build told 90 % indexed: a fifth of the log is read.
    std::vector<long> shares;
    std::size_t beforeHold = 0;
    const std::vector<Note> notes = sink.NotesOf(run);
    for (std::size_t i = 0; i < notes.size(); ++i)
        if (notes[i].code == FilterProgress) {
            beforeHold += i < before;
            shares.push_back(notes[i].value);
        }
    const std::string seen = ::testing::PrintToString(shares);
    ASSERT_GT(shares.size(), beforeHold) << seen;
    EXPECT_EQ(shares[beforeHold], 20) << seen;
    EXPECT_TRUE(std::is_sorted(shares.begin(), shares.end())) << seen;
    EXPECT_EQ(shares.back(), 90) << seen;
    mgr.StopPipeline();
}

// A stop while the run waits for the build's entries ends it at once, with what it examined.
TEST(FollowedBuildEdges, AStopWhileTheRunWaitsForTheBuildEndsIt)
{
    GrowingSource source(40000, 5);
    source.indexed = 15000;
    auto growth = std::make_shared<IndexGrowth>();
    growth->Begin();
    RecordingFilterSink sink;
    FilterMgr mgr;
    mgr.ApplyFilter("k", "Error", &source, &sink, &sink, 0, 14999, growth);
    const unsigned run = mgr.GetRunId();
    const std::shared_ptr<ResultSet> set = mgr.GetCurrentResultSet();
    ASSERT_TRUE(WaitUntilExamined(*set, 14999));
    mgr.StopPipeline();
    EXPECT_FALSE(mgr.IsPipelineRunning());
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 14999, 5));
    const std::vector<Note> notes = sink.NotesOf(run);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.code == FilterDone; }), 1);

    // Resumed while the build still goes on, the set is completed as the build ends.
    mgr.ResumeFilter(&source, &sink, &sink, 0, 14999, growth);
    source.indexed = 40000;
    growth->Grew(100, 40000);
    growth->End();
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 39999, 5));
    mgr.StopPipeline();
}

} // namespace
