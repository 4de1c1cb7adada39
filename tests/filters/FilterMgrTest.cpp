// The filter manager's result-set cache, the active filter, rechecks, and its groups and
// filters in memory.

#include "FilterTestSupport.h"

#include "platform/Profile.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>

namespace {

using namespace filtertest;
using ::testing::ElementsAre;
using ::testing::HasSubstr;

class FilterMgrTest : public ::testing::Test {
protected:
    void Apply(const std::string& key, const std::string& text, std::uint32_t last = 99)
    {
        mgr.ApplyFilter(key, text, source.get(), &sink, &sink, 0, last);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();
    }

    HomeSandbox home;
    std::unique_ptr<MemoryLogSource> source = MakeNumberedSource(100, 10);
    RecordingFilterSink sink;
    FilterMgr mgr;
};

TEST_F(FilterMgrTest, ASyntaxErrorShowsOneBoxAndKeepsThePreviousFilter)
{
    Apply("good", "Error");
    auto good = mgr.GetCurrentResultSet();
    MessageBoxRecorder boxes;
    const unsigned run = mgr.GetRunId();
    mgr.ApplyFilter("bad", "Error AND (", source.get(), &sink, &sink, 0, 99);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].style, unsigned(MB_ICONERROR));
    EXPECT_EQ(boxes.boxes[0].text.rfind("Boolean expression parsing error:\n1: ", 0), 0u);
    EXPECT_EQ(mgr.GetCurrentKey(), "good");
    EXPECT_EQ(mgr.GetCurrentResultSet(), good);
    EXPECT_FALSE(mgr.FindResultSet("bad"));
    EXPECT_EQ(mgr.GetRunId(), run);

    // An unknown column is reported at position 0, without " at position ".
    boxes.boxes.clear();
    mgr.ApplyFilter("bad", "$Nope contains \"x\"", source.get(), &sink, &sink, 0, 99);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_THAT(boxes.boxes[0].text, HasSubstr("Unknown symbol: Nope"));
}

TEST_F(FilterMgrTest, ClosedSourceOrNoNotifyWindowDoesNothing)
{
    mgr.ApplyFilter("k", "Error", source.get(), nullptr, &sink, 0, 99);
    EXPECT_EQ(mgr.GetCurrentKey(), "");
    mgr.ApplyFilter("k", "Error", nullptr, &sink, &sink, 0, 99);
    EXPECT_EQ(mgr.GetRunId(), 0u);
}

TEST_F(FilterMgrTest, CacheReusesEqualTextsAndEvictsTheLeastRecentlyUsedKey)
{
    Apply("k", "Error");
    auto first = mgr.GetCurrentResultSet();
    // The same text with its final line feed is the same text.
    Apply("k", "Error\n");
    EXPECT_EQ(mgr.GetCurrentResultSet(), first);
    // An edited text makes a new set, and the key holds only that one.
    Apply("k", "Step");
    auto edited = mgr.GetCurrentResultSet();
    EXPECT_NE(edited, first);
    EXPECT_EQ(mgr.FindResultSet("k"), edited);

    for (int i = 1; i <= 7; ++i)
        Apply("key" + std::to_string(i), "Error");
    // Eight keys are held; "k" is the least recent and a ninth key pushes it out.
    EXPECT_TRUE(mgr.FindResultSet("key1"));
    Apply("key8", "Error");
    EXPECT_FALSE(mgr.FindResultSet("k"));
    EXPECT_TRUE(mgr.FindResultSet("key1"));

    mgr.SetCurrentFilter("key3");
    EXPECT_EQ(mgr.GetCurrentKey(), "key3");
    mgr.SetCurrentFilter("k");
    EXPECT_EQ(mgr.GetCurrentKey(), "");
    EXPECT_FALSE(mgr.GetCurrentResultSet());
}

TEST_F(FilterMgrTest, NewVariableValuesEmptyTheCacheSoTheSameTextCompilesAnew)
{
    FilterMgr::UserVariables values{{"word", "Error"}};
    mgr.ReplaceVariableValues(values);
    Apply("k", "$Message contains %word");
    auto before = mgr.GetCurrentResultSet();
    EXPECT_EQ(before->Size(), 10u);
    EXPECT_FALSE(mgr.VariablesChanged());

    values = {{"word", "Step 1"}};
    mgr.ReplaceVariableValues(values);
    EXPECT_TRUE(mgr.VariablesChanged());
    EXPECT_FALSE(mgr.FindResultSet("k"));
    EXPECT_EQ(mgr.GetCurrentResultSet(), before) << "the active set stays active";
    Apply("k", "$Message contains %word");
    EXPECT_NE(mgr.GetCurrentResultSet(), before);
    // "Step 1", "Step 11" ... "Step 19" (10 is an error row), "Step 100" is beyond the range.
    EXPECT_EQ(mgr.GetCurrentResultSet()->Size(), 10u);
}

TEST_F(FilterMgrTest, ResetPutsTheEmptiedActiveSetBackAlone)
{
    Apply("a", "Error");
    Apply("b", "Step");
    mgr.ResetResultSets();
    EXPECT_FALSE(mgr.FindResultSet("a"));
    auto b = mgr.FindResultSet("b");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->Size(), 0u);
    EXPECT_EQ(b->GetFirst(), ResultSet::None);
    EXPECT_EQ(b->GetLast(), ResultSet::None);
    mgr.ResumeFilter(source.get(), &sink, &sink, 20, 49);
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    EXPECT_EQ(b->GetFirst(), 20u);
    // Bare words ignore case: "Error in step 20" holds the word too.
    EXPECT_EQ(b->Size(), 30u);
}

// The range moves to begin earlier without getting wider: the entries in front of those the
// cached set examined are filtered, not skipped.
TEST_F(FilterMgrTest, ClippedSetsFilterTheEntriesTheyNeverExamined)
{
    mgr.ApplyFilter("k", "Error", source.get(), &sink, &sink, 50, 89);
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    mgr.StopPipeline();
    EXPECT_THAT(mgr.GetCurrentResultSet()->CopyEntries(), ElementsAre(50, 60, 70, 80));

    mgr.ClipResultSets(20, 59);
    auto set = mgr.GetCurrentResultSet();
    EXPECT_THAT(set->CopyEntries(), ElementsAre(50));
    mgr.ResumeFilter(source.get(), &sink, &sink, 20, 59);
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    mgr.StopPipeline();
    EXPECT_THAT(set->CopyEntries(), ElementsAre(20, 30, 40, 50));
}

TEST_F(FilterMgrTest, TrimAndClipFollowTheRangeInEveryCachedSet)
{
    Apply("a", "Error");
    Apply("b", "\"Step 5\"");
    mgr.TrimResultSetsAfter(45);
    EXPECT_THAT(mgr.FindResultSet("a")->CopyEntries(), ElementsAre(0, 10, 20, 30, 40));
    EXPECT_THAT(mgr.FindResultSet("b")->CopyEntries(), ElementsAre(5));
    mgr.ClipResultSets(10, 30);
    EXPECT_THAT(mgr.FindResultSet("a")->CopyEntries(), ElementsAre(10, 20, 30));
    EXPECT_THAT(mgr.FindResultSet("b")->CopyEntries(), ElementsAre());
}

// A source that counts its reads.
class CountingSource : public MemoryLogSource {
public:
    CountingSource() : MemoryLogSource({{"Time", "Time"}, {"Level", "Level"}, {"Message", "Message"}}, 2) {}
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override
    {
        ++reads;
        return MemoryLogSource::ReadEntry(index, entry, column);
    }
    int reads = 0;
};

TEST_F(FilterMgrTest, RecheckRemovesAnEntryThatNoLongerMatchesFromEverySetThatHoldsIt)
{
    CountingSource counting;
    counting.rows = source->rows;
    mgr.ApplyFilter("errors", "Error", &counting, &sink, &sink, 0, 99);
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    mgr.StopPipeline();
    mgr.ApplyFilter("level", "$Level == \"Error\"", &counting, &sink, &sink, 0, 99);
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    mgr.StopPipeline();

    // An entry in no set: nothing is read.
    counting.reads = 0;
    EXPECT_FALSE(mgr.RecheckEntry(5, &counting));
    EXPECT_EQ(counting.reads, 0);

    // Entry 30 was merged in as a bookmark and its text no longer matches the message filter.
    counting.rows[30] = {"t", "Error", "bookmarked"};
    EXPECT_FALSE(mgr.RecheckEntry(30, &counting)) << "the active set (level) still holds it";
    EXPECT_FALSE(mgr.FindResultSet("errors")->Contains(30));
    EXPECT_TRUE(mgr.FindResultSet("level")->Contains(30));

    counting.rows[40] = {"t", "Info", "bookmarked"};
    EXPECT_TRUE(mgr.RecheckEntry(40, &counting));
    EXPECT_FALSE(mgr.GetCurrentResultSet()->Contains(40));
    EXPECT_TRUE(mgr.RecheckEntry(40, &counting) == false);
}

// New variable values empty the cache, but the active set stays active and shown: a recheck
// reaches it all the same.
TEST_F(FilterMgrTest, RecheckReachesTheActiveSetAfterTheCacheWasEmptied)
{
    Apply("k", "$Level == \"Error\"");
    auto set = mgr.GetCurrentResultSet();
    ASSERT_TRUE(set->Contains(20));
    FilterMgr::UserVariables values{{"x", "1"}};
    mgr.ReplaceVariableValues(values);
    ASSERT_FALSE(mgr.FindResultSet("k"));
    source->rows[20][1] = "Info";
    EXPECT_TRUE(mgr.RecheckEntry(20, source.get()));
    EXPECT_FALSE(set->Contains(20));
}

TEST_F(FilterMgrTest, RecheckTreatsAnEvaluationErrorAsNoMatch)
{
    Apply("k", "$Level == \"Error\" OR NOT $Message");
    auto set = mgr.GetCurrentResultSet();
    ASSERT_TRUE(set->Contains(20));
    source->rows[20][1] = "Info";
    EXPECT_TRUE(mgr.RecheckEntry(20, source.get()));
    EXPECT_FALSE(set->Contains(20));
    EXPECT_TRUE(set->HadErrors());
}

// The log's last entry written again in place at the same size: the growth mark stays, so only
// a look at the entry itself tells a resume to examine it again, both ways.
TEST_F(FilterMgrTest, ALastEntryThatMatchesOtherwiseIsExaminedAgain)
{
    Apply("k", "$Level == \"Error\"");
    auto set = mgr.GetCurrentResultSet();
    ASSERT_FALSE(set->Contains(99));
    EXPECT_FALSE(mgr.LastEntryMatchesOtherwise(source.get()));

    for (const char* level : {"Error", "Info", "Error"}) {
        SCOPED_TRACE(level);
        source->rows[99][1] = level;
        ASSERT_TRUE(mgr.LastEntryMatchesOtherwise(source.get()));
        EXPECT_FALSE(set->ResumeReadsNothing(0, 99, TakeGrowthMark(*source)));
        mgr.ResumeFilter(source.get(), &sink, &sink, 0, 99);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();
        EXPECT_EQ(set->Contains(99), std::string(level) == "Error");
        EXPECT_EQ(set->Size(), std::string(level) == "Error" ? 11u : 10u);
        EXPECT_FALSE(mgr.LastEntryMatchesOtherwise(source.get()));
        EXPECT_TRUE(set->ResumeReadsNothing(0, 99, TakeGrowthMark(*source)));
    }

    // A bookmark the view merges into the rows is among them whether it matches or not.
    source->rows[99][1] = "Info";
    ASSERT_TRUE(set->Contains(99));
    EXPECT_FALSE(mgr.LastEntryMatchesOtherwise(source.get(), [](std::uint32_t entry) { return entry == 99; }));

    // A range that ends before the log's last entry never examined it as the last.
    Apply("k2", "$Level == \"Error\"", 98);
    source->rows[98][1] = "Error";
    EXPECT_FALSE(mgr.LastEntryMatchesOtherwise(source.get()));
}

TEST_F(FilterMgrTest, GroupsAndFiltersInMemory)
{
    const int a = mgr.AddGroup("A");
    const int b = mgr.AddGroup("B");
    EXPECT_EQ(a, 1000);
    EXPECT_EQ(b, 1001);
    EXPECT_TRUE(mgr.FindGroup(a)->modified);
    auto a1 = mgr.AddFilter(a, "a1", "Error");
    auto a2 = mgr.AddFilter(a, "a2", "%who OR %(env.HOME) OR %(two words)");
    auto b1 = mgr.AddFilter(b, "b1", "Step");
    EXPECT_FALSE(mgr.AddFilter(4711, "x", "y"));

    EXPECT_FALSE(mgr.FindFilterByNumber(0));
    EXPECT_EQ(mgr.FindFilterByNumber(1), a1);
    EXPECT_EQ(mgr.FindFilterByNumber(3), b1);
    EXPECT_FALSE(mgr.FindFilterByNumber(4));
    EXPECT_EQ(mgr.CollectAllVariableNames(), (std::set<std::string>{"two words", "who"}));

    mgr.FindGroup(a)->modified = false;
    mgr.FindGroup(b)->modified = false;
    EXPECT_FALSE(mgr.HasModifiedGroups());
    EXPECT_TRUE(mgr.SwapFilters(a2.get(), b1.get()));
    EXPECT_EQ(mgr.FindGroup(a)->filters[1], b1);
    EXPECT_EQ(mgr.FindGroup(b)->filters[0], a2);
    EXPECT_EQ(b1->groupId, a);
    EXPECT_EQ(a2->groupId, b);
    EXPECT_TRUE(mgr.HasModifiedGroups());
    EXPECT_FALSE(mgr.SwapFilters(a1.get(), nullptr));

    EXPECT_TRUE(mgr.DeleteFilter(a1.get()));
    EXPECT_EQ(mgr.FindGroup(a)->filters.size(), 1u);
    EXPECT_FALSE(mgr.DeleteFilter(nullptr));
}

TEST_F(FilterMgrTest, AddGroupWithAutosaveWritesTheEmptyGroupAtOnce)
{
    mgr.SetAutosave(true);
    const int id = mgr.AddGroup("Fresh");
    EXPECT_TRUE(std::filesystem::exists(home.Filters() + "Fresh.fltx"));
    EXPECT_FALSE(mgr.FindGroup(id)->modified);
}

TEST_F(FilterMgrTest, SettingsLiveUnderSettings)
{
    mgr.SetShowStats(true);
    mgr.SetAutosave(false);
    mgr.SetPromptForVariables(3);
    mgr.SaveSettings();
    EXPECT_EQ(GetProfileString("Settings", "Filters Show Stats"), "Y");
    EXPECT_EQ(GetProfileString("Settings", "Filters Autosave"), "N");
    EXPECT_EQ(GetProfileInt("Settings", "Filters Prompt for Variables", 0), 3);
    WriteProfileString("Settings", "Filters Autosave", "yes");
    WriteProfileString("Settings", "Filters Show Stats", "No");
    FilterMgr other;
    other.LoadSettings();
    EXPECT_TRUE(other.GetAutosave());
    EXPECT_FALSE(other.GetShowStats());
    EXPECT_EQ(other.GetPromptForVariables(), 3);
}

} // namespace
