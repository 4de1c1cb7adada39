// A filter over a text log whose last line is still being written: the line the filter saw
// cut short is looked at again once its end is there, whether the cut hid a match or made one.

#include "FilterTestSupport.h"

#include "formats/TxtLog.h"
#include "helpers/LogFileWriter.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using namespace filtertest;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::HasSubstr;

std::string Line(unsigned n, const std::string& tag)
{
    return "2024-05-01 10:00:0" + std::to_string(n) + " " + tag + " request " + std::to_string(n);
}

// The build a refresh runs: the log opened again, then indexed from its last line on.
void Refresh(TxtLog& source)
{
    const std::string path = source.GetPath();
    const char* error = source.Reopen(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source.BuildIndex(true, nullptr, nullptr));
}

TEST(LiveLogFilter, ALineCutShortWhenFilteredIsFilteredAgainOnceItsEndIsWritten)
{
    struct Case {
        const char* filter;
        std::string line;
        // Where the writer stopped the first time.
        std::size_t cut;
        bool matchesWhole;
    };
    const std::string error = Line(3, "ERROR");
    const std::string skipped = Line(3, "info") + " skip";
    const Case cases[] = {
        {"$Text contains \"ERROR\"", error, error.find("ERROR"), true},
        {"$Text contains \"ERROR\"", error, error.find("ERROR") + 3, true},
        {"$Text contains \"ERROR\"", error, error.size(), true},
        {"$Text contains \"ERROR\"", Line(3, "info"), 12, false},
        {"NOT $Text contains \"skip\"", skipped, skipped.find("skip"), false},
        {"NOT $Text contains \"skip\"", skipped, skipped.find("skip") + 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line.substr(0, c.cut) + " | " + c.filter);
        testhelpers::TempFolder folder;
        testhelpers::LogFileWriter log(folder / "live.log");
        log.Append(Line(0, "info") + "\n" + Line(1, "ERROR") + "\n" + Line(2, "info") + "\n" + c.line.substr(0, c.cut));
        TxtLog source;
        const char* opened = source.Open(log.Path().c_str());
        ASSERT_TRUE(!opened || !*opened) << opened;
        ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
        ASSERT_EQ(source.GetEntryCount(), 4u);

        RecordingFilterSink sink;
        FilterMgr mgr;
        mgr.ApplyFilter("live", c.filter, &source, &sink, &sink, 0, 3);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();

        log.Append(c.line.substr(c.cut) + "\n" + Line(4, "info") + "\n");
        Refresh(source);
        ASSERT_EQ(source.GetEntryCount(), 5u);
        // Filter off and on: the set goes on where it ended.
        mgr.ClearCurrentResultSet();
        mgr.SetCurrentFilter("live");
        ASSERT_TRUE(mgr.GetCurrentResultSet());
        mgr.ResumeFilter(&source, &sink, &sink, 0, 4);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();

        const std::vector<std::uint32_t> resumed = mgr.FindResultSet("live")->CopyEntries();
        mgr.ApplyFilter("fresh", c.filter, &source, &sink, &sink, 0, 4);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();
        const std::vector<std::uint32_t> fresh = mgr.FindResultSet("fresh")->CopyEntries();
        EXPECT_EQ(std::count(fresh.begin(), fresh.end(), 3u), c.matchesWhole ? 1 : 0);
        EXPECT_THAT(resumed, ElementsAreArray(fresh));
    }
}

// Each way the set of the filter is continued: resumed (filter off and on) or applied again.
enum class Continue { Resume, ApplyAgain };

unsigned ContinueFilter(FilterMgr& mgr, RecordingFilterSink& sink, TxtLog& source, Continue how, const char* filter)
{
    const std::uint32_t last = source.GetEntryCount() - 1;
    if (how == Continue::Resume) {
        mgr.ClearCurrentResultSet();
        mgr.SetCurrentFilter("live");
        mgr.ResumeFilter(&source, &sink, &sink, 0, last);
    } else {
        mgr.ApplyFilter("live", filter, &source, &sink, &sink, 0, last);
    }
    EXPECT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    return mgr.GetRunId();
}

TEST(LiveLogFilter, AResumeOnALogThatDidNotGrowReadsNothingAndReportsNothingUntilItGrows)
{
    struct Case {
        Continue how;
        // The log's last line as it stands while nothing is written.
        std::string tail;
        // What the writer adds later: the end of that line only, or more lines.
        std::string added;
        std::vector<std::uint32_t> before;
        std::vector<std::uint32_t> after;
    };
    const std::string error = Line(3, "ERROR");
    const std::size_t cut = error.find("ERROR") + 3;
    const Case cases[] = {
        {Continue::Resume, error.substr(0, cut), error.substr(cut), {1}, {1, 3}},
        {Continue::ApplyAgain, error.substr(0, cut), error.substr(cut), {1}, {1, 3}},
        {Continue::Resume, Line(3, "ERROR") + "\n", Line(4, "ERROR") + "\n", {1, 3}, {1, 3, 4}},
        {Continue::ApplyAgain, Line(3, "info") + "\n", Line(4, "ERROR"), {1}, {1, 4}},
    };
    const char* filter = "$Text contains \"ERROR\"";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tail + " | " + c.added);
        testhelpers::TempFolder folder;
        testhelpers::LogFileWriter log(folder / "live.log");
        log.Append(Line(0, "info") + "\n" + Line(1, "ERROR") + "\n" + Line(2, "info") + "\n" + c.tail);
        TxtLog source;
        const char* opened = source.Open(log.Path().c_str());
        ASSERT_TRUE(!opened || !*opened) << opened;
        ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));

        RecordingFilterSink sink;
        FilterMgr mgr;
        mgr.ApplyFilter("live", filter, &source, &sink, &sink, 0, source.GetEntryCount() - 1);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();

        // Refreshed twice with nothing written: only the start and the end, nothing read.
        for (int i = 0; i < 2; ++i) {
            Refresh(source);
            const unsigned run = ContinueFilter(mgr, sink, source, c.how, filter);
            using Note = RecordingFilterSink::Note;
            EXPECT_THAT(sink.NotesOf(run), ElementsAre(Note{run, FilterStarted, 0}, Note{run, FilterDone, 0}));
            EXPECT_EQ(mgr.BuildSpeedReport(), "");
            mgr.StopPipeline();
            EXPECT_THAT(mgr.FindResultSet("live")->CopyEntries(), ElementsAreArray(c.before));
        }

        // Once it grew, the last entry read is read again.
        log.Append(c.added);
        Refresh(source);
        ContinueFilter(mgr, sink, source, c.how, filter);
        EXPECT_THAT(mgr.BuildSpeedReport(), HasSubstr("Total entries processed: "));
        mgr.StopPipeline();
        EXPECT_THAT(mgr.FindResultSet("live")->CopyEntries(), ElementsAreArray(c.after));
    }
}

} // namespace
