// The background pipeline through the filter manager: batches, reports, stopping and resuming,
// evaluation errors and the speed report.

#include "FilterTestSupport.h"

#include "filterlang/BoolExp.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace filtertest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;
using Note = RecordingFilterSink::Note;

// Runs a filter to its end and answers the run's id.
unsigned ApplyAndWait(FilterMgr& mgr, RecordingFilterSink& sink, const std::string& key, const std::string& text,
                      LogSource* source, std::uint32_t first, std::uint32_t last)
{
    mgr.ApplyFilter(key, text, source, &sink, &sink, first, last);
    const unsigned run = mgr.GetRunId();
    EXPECT_TRUE(sink.WaitForDone(run));
    return run;
}

TEST(FilterPipeline, FindsTheMatchesInBatchesAndReportsStartProgressAndEnd)
{
    auto source = MakeNumberedSource(25000, 7);
    RecordingFilterSink sink;
    FilterMgr mgr;
    const unsigned run = ApplyAndWait(mgr, sink, "errors", "Error", source.get(), 0, 24999);

    auto set = mgr.GetCurrentResultSet();
    ASSERT_TRUE(set);
    EXPECT_EQ(mgr.GetCurrentKey(), "errors");
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 24999, 7));
    EXPECT_EQ(set->GetFirst(), 0u);
    EXPECT_EQ(set->GetLast(), 24999u);
    EXPECT_EQ(set->GetExpressionText(), "Error\n");
    // The first batch's percentage rounds to 0 and is not posted.
    EXPECT_THAT(sink.NotesOf(run), ElementsAre(Note{run, FilterStarted, 0}, Note{run, FilterProgress, 40},
                                               Note{run, FilterProgress, 80}, Note{run, FilterDone, 0}));
    // The initial count, then one count for each batch that raised it.
    EXPECT_THAT(sink.CountsOf(run), ElementsAre(0u, 1429u, 2858u, 3572u));
    mgr.StopPipeline();
    EXPECT_FALSE(mgr.IsPipelineRunning());
}

TEST(FilterPipeline, RangeEdges)
{
    // One entry more than the ranges reach: the log's last entry is examined again at a resume.
    auto source = MakeNumberedSource(10002, 2);
    RecordingFilterSink sink;
    FilterMgr mgr;

    // One entry.
    unsigned run = ApplyAndWait(mgr, sink, "one", "Error", source.get(), 4, 4);
    EXPECT_THAT(mgr.GetCurrentResultSet()->CopyEntries(), ElementsAre(4u));
    EXPECT_THAT(sink.NotesOf(run),
                ElementsAre(Note{run, FilterStarted, 0}, Note{run, FilterProgress, 100}, Note{run, FilterDone, 0}));

    // 10,001 entries: the second batch holds entry 10,000 alone.
    run = ApplyAndWait(mgr, sink, "all", "Error", source.get(), 0, 10000);
    auto set = mgr.GetCurrentResultSet();
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 10000, 2));
    EXPECT_EQ(set->GetLast(), 10000u);
    EXPECT_THAT(sink.NotesOf(run),
                ElementsAre(Note{run, FilterStarted, 0}, Note{run, FilterProgress, 100}, Note{run, FilterDone, 0}));

    // Continuing a set that already covers the range reads nothing: start and end only.
    mgr.StopPipeline();
    mgr.ResumeFilter(source.get(), &sink, &sink, 0, 10000);
    run = mgr.GetRunId();
    ASSERT_TRUE(sink.WaitForDone(run));
    EXPECT_THAT(sink.NotesOf(run), ElementsAre(Note{run, FilterStarted, 0}, Note{run, FilterDone, 0}));
    mgr.SetShowStats(true);
    MessageBoxRecorder boxes;
    mgr.FormatSpeedReport(run);
    EXPECT_TRUE(boxes.boxes.empty());
    // The filter stage may post its count after code 7; the report waited for it.
    EXPECT_THAT(sink.CountsOf(run), ElementsAre(5001u));
}

TEST(FilterPipeline, ResumeContinuesAfterTheLastEntryExamined)
{
    auto source = MakeNumberedSource(30000, 3);
    RecordingFilterSink sink;
    FilterMgr mgr;
    ApplyAndWait(mgr, sink, "k", "Error", source.get(), 0, 14999);
    auto set = mgr.GetCurrentResultSet();
    EXPECT_EQ(set->GetLast(), 14999u);
    mgr.StopPipeline();
    mgr.ResumeFilter(source.get(), &sink, &sink, 0, 29999);
    const unsigned run = mgr.GetRunId();
    ASSERT_TRUE(sink.WaitForDone(run));
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 29999, 3));
    // The continued set starts with its earlier matches.
    EXPECT_EQ(sink.CountsOf(run).front(), 5000u);
}

// A source whose reads of one entry wait until the test lets them go.
class GatedSource : public MemoryLogSource {
public:
    explicit GatedSource(unsigned gateEntry) : MemoryLogSource(Columns(), 2), gate(gateEntry) {}

    static std::vector<Column> Columns() { return {{"Time", "Time"}, {"Level", "Level"}, {"Message", "Message"}}; }

    bool ReadEntry(unsigned index, LogEntry* entry, int column) override
    {
        if (index == gate) {
            std::unique_lock lock(mutex);
            reached = true;
            changed.notify_all();
            changed.wait(lock, [this] { return open; });
        }
        return MemoryLogSource::ReadEntry(index, entry, column);
    }

    void WaitUntilReached()
    {
        std::unique_lock lock(mutex);
        changed.wait(lock, [this] { return reached; });
    }
    void Open()
    {
        std::lock_guard lock(mutex);
        open = true;
        changed.notify_all();
    }

private:
    unsigned gate;
    std::mutex mutex;
    std::condition_variable changed;
    bool reached = false;
    bool open = false;
};

TEST(FilterPipeline, StopInTheMiddleEndsBothStagesAndAResumeFinishesTheSet)
{
    GatedSource source(25000);
    for (unsigned i = 0; i < 60000; ++i)
        source.rows.push_back({"t", i % 5 == 0 ? "Error" : "Info", i % 5 == 0 ? "Error here" : "fine"});
    RecordingFilterSink sink;
    FilterMgr mgr;
    mgr.ApplyFilter("k", "Error", &source, &sink, &sink, 0, 59999);
    const unsigned first = mgr.GetRunId();
    source.WaitUntilReached();
    EXPECT_TRUE(mgr.IsPipelineRunning());
    // The load stage is held in the middle of its third batch; it goes on only once the stop
    // order is out, so it meets the order at its next return and never reads to the end.
    mgr.SetStopOrderedHook([&] { source.Open(); });
    mgr.StopPipeline();
    mgr.SetStopOrderedHook(nullptr);
    EXPECT_FALSE(mgr.IsPipelineRunning());

    // Every batch handed to the filter stage was filtered to its end; the set ends there.
    auto set = mgr.GetCurrentResultSet();
    const std::uint32_t last = set->GetLast();
    EXPECT_EQ((last + 1) % 10000, 0u);
    EXPECT_GE(last, 29999u);
    EXPECT_LT(last, 59999u);
    EXPECT_EQ(set->CopyEntries(), Multiples(0, last, 5));
    auto notes = sink.NotesOf(first);
    ASSERT_FALSE(notes.empty());
    EXPECT_EQ(notes.front().code, FilterStarted);
    EXPECT_EQ(notes.back().code, FilterDone);
    EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](const Note& n) { return n.code == FilterDone; }), 1);

    // A restart goes on from there and sees none of the first run's reports as its own.
    mgr.ResumeFilter(&source, &sink, &sink, 0, 59999);
    const unsigned second = mgr.GetRunId();
    EXPECT_NE(second, first);
    EXPECT_FALSE(mgr.IsCurrentRun(first));
    ASSERT_TRUE(sink.WaitForDone(second));
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 59999, 5));
    EXPECT_EQ(sink.NotesOf(second).front(), (Note{second, FilterStarted, 0}));
    EXPECT_EQ(sink.CountsOf(second).front(), Multiples(0, last, 5).size());
}

// An entry whose evaluation fails does not match; the run reports the error once and goes on
// with the next entry, so the matches after it in the same batch are found.
TEST(FilterPipeline, EvaluationErrorsAreReportedOnceAndTheRunGoesOn)
{
    auto source = MakeNumberedSource(20, 4);
    RecordingFilterSink sink;
    FilterMgr mgr;
    const unsigned run = ApplyAndWait(mgr, sink, "k", "$Level == \"Error\" OR NOT $Message", source.get(), 0, 19);
    auto set = mgr.GetCurrentResultSet();
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 19, 4));
    EXPECT_EQ(set->GetLast(), 19u);
    EXPECT_TRUE(set->HadErrors());
    EXPECT_EQ(set->GetErrorCount(), 15u);
    EXPECT_EQ(set->GetFirstError(), "Logical NOT on non-boolean type.");
    EXPECT_THAT(sink.ErrorsOf(run), ElementsAre("Filter error at entry 1: Logical NOT on non-boolean type."));
    EXPECT_EQ(sink.NotesOf(run).back().code, FilterDone);

    mgr.SetShowStats(true);
    MessageBoxRecorder boxes;
    mgr.FormatSpeedReport(run);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_THAT(boxes.boxes[0].text, HasSubstr("\n\nEntries not matched because of evaluation errors: 15\n"
                                               "First error: Logical NOT on non-boolean type."));
}

// Batches are evaluated in parts on several threads: the matches and the errors still come in
// entry order, and the error is still reported once.
TEST(FilterPipeline, PartsOfABatchKeepTheOrderOfMatchesAndErrors)
{
    auto source = MakeNumberedSource(30000, 4);
    RecordingFilterSink sink;
    FilterMgr mgr;
    const unsigned run = ApplyAndWait(mgr, sink, "k", "$Level == \"Error\" OR NOT $Message", source.get(), 0, 29999);
    mgr.StopPipeline();
    auto expected = Multiples(0, 29999, 4);
    auto set = mgr.GetCurrentResultSet();
    EXPECT_EQ(set->CopyEntries(), expected);
    EXPECT_EQ(set->GetErrorCount(), 30000u - expected.size());
    EXPECT_THAT(sink.ErrorsOf(run), ElementsAre("Filter error at entry 1: Logical NOT on non-boolean type."));
}

TEST(FilterPipeline, AFilterThatFailsOnEveryEntryLeavesTheSetEmptyAndStillEnds)
{
    auto source = MakeNumberedSource(50, 0);
    RecordingFilterSink sink;
    FilterMgr mgr;
    const unsigned run = ApplyAndWait(mgr, sink, "k", "NOT $Message", source.get(), 0, 49);
    mgr.StopPipeline();
    EXPECT_EQ(mgr.GetCurrentResultSet()->Size(), 0u);
    EXPECT_THAT(sink.CountsOf(run), ElementsAre(0u));
    EXPECT_EQ(sink.NotesOf(run).back().code, FilterDone);
}

TEST(FilterPipeline, SpeedReport)
{
    auto source = MakeNumberedSource(100, 3);
    RecordingFilterSink sink;
    FilterMgr mgr;
    unsigned run = ApplyAndWait(mgr, sink, "k", "Error", source.get(), 0, 99);
    {
        MessageBoxRecorder boxes;
        mgr.FormatSpeedReport(run);
        EXPECT_TRUE(boxes.boxes.empty()) << "stats are off";
    }
    mgr.SetShowStats(true);
    MessageBoxRecorder boxes;
    mgr.FormatSpeedReport(run);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].style, unsigned(MB_ICONINFORMATION));
    const std::string& text = boxes.boxes[0].text;
    EXPECT_EQ(text.rfind("Speed: ", 0), 0u);
    EXPECT_THAT(text, HasSubstr(" entries/second\nTotal entries processed: 100\nTotal execution time: "));
    EXPECT_THAT(text, HasSubstr("s\n\nLoad stage run time: "));
    EXPECT_THAT(text, HasSubstr("s\nLoad stage paused time: "));
    EXPECT_THAT(text, HasSubstr("s\n\nFilter stage run time: "));
    EXPECT_THAT(text, HasSubstr("s\nFilter stage paused time: "));
    EXPECT_EQ(text.back(), 's');

    // A report asked for by an older run shows nothing: its stages are gone.
    run = ApplyAndWait(mgr, sink, "k2", "Step", source.get(), 0, 99);
    boxes.boxes.clear();
    mgr.FormatSpeedReport(run - 1);
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST(FilterPipeline, SourceWithoutEntriesReadsNothing)
{
    auto source = MakeSource();
    RecordingFilterSink sink;
    FilterMgr mgr;
    const unsigned run = ApplyAndWait(mgr, sink, "k", "Error", source.get(), 0, ResultSet::None);
    EXPECT_THAT(sink.NotesOf(run), ElementsAre(Note{run, FilterStarted, 0}, Note{run, FilterDone, 0}));
}

// The UI thread evaluates the running filter's expression too (a recheck, the colouring):
// both take the expression's lock, so neither sees the other's entry.
TEST(FilterPipeline, UiEvaluationsDuringARunSeeTheirOwnEntry)
{
    auto source = MakeNumberedSource(200000, 2);
    RecordingFilterSink sink;
    FilterMgr mgr;
    mgr.ApplyFilter("k", "Error", source.get(), &sink, &sink, 0, 199999);
    const unsigned run = mgr.GetRunId();
    auto set = mgr.GetCurrentResultSet();
    auto expression = set->GetBoolExp();
    auto table = std::dynamic_pointer_cast<bel::LogEntrySymbolTable>(expression->GetSymbolTable());
    MemoryLogEntry odd, even;
    std::vector<std::string> oddRow{"t", "Info", "Step 1"}, evenRow{"t", "Error", "Error in step 2"};
    odd.Set(&oddRow);
    even.Set(&evenRow);
    int wrong = 0;
    for (int i = 0; i < 20000; ++i) {
        ScopedLock lock(expression->GetLock());
        int steps = 0;
        table->SetEntry(i % 2 ? &odd : &even);
        if (expression->Evaluate(steps) != (i % 2 == 0))
            ++wrong;
        table->SetEntry(nullptr);
    }
    EXPECT_EQ(wrong, 0);
    ASSERT_TRUE(sink.WaitForDone(run));
    EXPECT_EQ(set->CopyEntries(), Multiples(0, 199999, 2));
}

} // namespace
