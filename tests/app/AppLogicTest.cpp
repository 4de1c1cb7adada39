// The frame's rules and helpers that need no window: enable rules, series mask, titles, the
// notification queue, recent folders, per-type options.

#include "AppTestSupport.h"

#include "app/FrameEnableRules.h"
#include "app/FrameIds.h"
#include "app/FrameMain.h"
#include "app/RecentFolders.h"
#include "app/SourceOptions.h"
#include "app/VersionInfo.h"
#include "app/WorkerNotifyQueue.h"
#include "helpers/ScopedEnv.h"
#include "helpers/StubLogSource.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

using testhelpers::TempFolder;

// Runs a table of commands through FrameCommandUi, which answers from the facts passed to it
// whether a command is enabled and ticked. The fact sets are copies of one another with a few
// fields changed, so rows for one command show which fact flips the answer. A copy takes its base
// as it is at that moment: a field added to open after indexing was copied would not reach
// indexing.
TEST(FrameRules, EnableAndTickRulesOfTheFramesCommands)
{
    FrameCommandFacts idle;
    FrameCommandFacts open;
    open.sourceOpen = true;
    open.hasTimeColumn = true;
    FrameCommandFacts indexing = open;
    indexing.indexRunning = true;
    FrameCommandFacts autoRefresh = open;
    autoRefresh.autoRefreshOn = true;
    FrameCommandFacts filtering = open;
    filtering.loadStageRunning = true;
    FrameCommandFacts groups = open;
    groups.filterPaneReady = true;
    groups.filterGroupsExist = true;
    groups.filterActive = true;
    // The filter stays active during indexing: the toggle command is then disabled but keeps its
    // tick, which one of the rows expects.
    FrameCommandFacts groupsIndexing = groups;
    groupsIndexing.indexRunning = true;
    FrameCommandFacts paneOnly = open;
    paneOnly.filterPaneReady = true;
    FrameCommandFacts named = idle;
    named.namedSourcesExist = true;
    FrameCommandFacts items = open;
    items.listHasItems = true;
    items.filterPaneVisible = true;
    items.synchronize = true;
    items.includeBookmarks = true;

    // The tool rows start from a source with entries, a time column and a context column; the sets
    // after it take one of these away or add indexing or a filter. Together they show that the
    // histogram bears both indexing and a filter, while the search for unmatched pairs bears
    // neither.
    FrameCommandFacts toolsReady = open;
    toolsReady.entryCount = 10;
    toolsReady.contextColumn = 1;
    FrameCommandFacts toolsIndexing = toolsReady;
    toolsIndexing.indexRunning = true;
    FrameCommandFacts toolsFiltered = toolsReady;
    toolsFiltered.filterActive = true;
    FrameCommandFacts toolsNoContext = toolsReady;
    toolsNoContext.contextColumn = -1;
    FrameCommandFacts toolsIndexingFiltered = toolsIndexing;
    toolsIndexingFiltered.filterActive = true;
    FrameCommandFacts toolsNoTime = toolsReady;
    toolsNoTime.hasTimeColumn = false;

    struct Case {
        const char* what;
        int id;
        const FrameCommandFacts& facts;
        bool enabled;
        int checked; // -1: no tick
    };
    const Case cases[] = {
        {"properties without a source", ID_FILE_PROPERTIES, idle, false, -1},
        {"properties with a source", ID_FILE_PROPERTIES, open, true, -1},
        {"close without a source", ID_FILE_CLOSE, idle, false, -1},
        {"save selection with a source", ID_FILE_SAVE_SELECTION_AS, open, true, -1},
        {"refresh", ID_VIEW_REFRESH, open, true, -1},
        {"refresh while indexing", ID_VIEW_REFRESH, indexing, false, -1},
        {"refresh while auto refresh runs", ID_VIEW_REFRESH, autoRefresh, false, -1},
        {"refresh while filtering", ID_VIEW_REFRESH, filtering, false, -1},
        {"auto refresh ticked while on", ID_VIEW_AUTO_REFRESH, autoRefresh, true, 1},
        {"auto refresh while indexing", ID_VIEW_AUTO_REFRESH, indexing, false, 0},
        {"synchronize without time column", ID_VIEW_SYNCHRONIZE, idle, false, 0},
        {"synchronize ticked", ID_VIEW_SYNCHRONIZE, items, true, 1},
        {"find with an empty list", ID_EDIT_FIND, open, false, -1},
        {"find with items", ID_EDIT_FIND, items, true, -1},
        {"filter settings ticked while shown", ID_FILTER_SETTINGS, items, true, 1},
        {"filter settings while hidden", ID_FILTER_SETTINGS, idle, true, 0},
        {"toggle filter without groups", ID_FILTER_TOGGLE, paneOnly, false, 0},
        {"toggle filter active", ID_FILTER_TOGGLE, groups, true, 1},
        {"toggle filter while indexing", ID_FILTER_TOGGLE_SHIFT, groupsIndexing, false, 1},
        {"toggle filter before the pane can filter", ID_FILTER_TOGGLE, open, false, 0},
        {"filter 1 with a source", ID_FILTER_FIRST, paneOnly, true, -1},
        {"filter 50 without a source", ID_FILTER_LAST, idle, false, -1},
        {"include bookmarks ticked", ID_FILTER_INCLUDE_BOOKMARKS, items, true, 1},
        {"open source without named sources", ID_FILE_OPEN_SOURCE, idle, false, -1},
        {"named source", ID_NAMED_SOURCE_FIRST + 3, named, true, -1},
        {"options always", ID_VIEW_OPTIONS, idle, true, -1},
        {"new profile with a source", ID_FILE_NEW_PROFILE, open, true, -1},
        {"new profile without one", ID_FILE_NEW_PROFILE, idle, true, -1},
        {"histogram with entries and a time column", ID_TOOL_HISTOGRAM, toolsReady, true, -1},
        {"histogram while indexing, under a filter", ID_TOOL_HISTOGRAM, toolsIndexingFiltered, true, -1},
        {"histogram without entries", ID_TOOL_HISTOGRAM, open, false, -1},
        {"histogram without a time column", ID_TOOL_HISTOGRAM, toolsNoTime, false, -1},
        {"profiler with entries", ID_TOOL_PROFILER, toolsReady, true, -1},
        {"profiler without entries", ID_TOOL_PROFILER, open, false, -1},
        {"unmatched pairs while indexing", ID_TOOL_UNMATCHED_PAIRS, toolsIndexing, false, -1},
        {"unmatched pairs under a filter", ID_TOOL_UNMATCHED_PAIRS, toolsFiltered, false, -1},
        {"open scopes with a context column", ID_TOOL_OPEN_SCOPES, toolsReady, true, -1},
        {"open scopes without a context column", ID_TOOL_OPEN_SCOPES, toolsNoContext, false, -1},
        {"profiler without a context column", ID_TOOL_PROFILER, toolsNoContext, true, -1},
    };
    for (const Case& c : cases) {
        const std::optional<CommandUiState> state = FrameCommandUi(c.id, c.facts);
        // Stops the test before an empty answer, which means that the command is not the frame's,
        // is dereferenced below.
        ASSERT_TRUE(state.has_value()) << c.what;
        EXPECT_EQ(state->enabled, c.enabled) << c.what;
        // -1 asks for no tick state at all, which differs from 0, a command that can be ticked and
        // is not.
        if (c.checked < 0)
            EXPECT_FALSE(state->checked.has_value()) << c.what;
        else
            EXPECT_EQ(state->checked, std::optional<bool>(c.checked == 1)) << c.what;
    }
    // The view's own commands are left to the view.
    EXPECT_FALSE(FrameCommandUi(ID_EDIT_COPY, items).has_value());
    EXPECT_FALSE(FrameCommandUi(ID_CONTEXT_NEXT_SIBLING, items).has_value());
    EXPECT_FALSE(FrameCommandUi(ID_BOOKMARK_TOGGLE, items).has_value());
    EXPECT_FALSE(FrameCommandUi(ID_GOTO_ENTRY, items).has_value());
}

TEST(FrameRules, CommandNumbersMapIntoWxWidgetsRangeWithoutMeetingTheSmallOnes)
{
    // Numbers below 32767 stay; the largest in use (59441) still fits below 32767; the mapped
    // ones stay clear of wxWidgets' ids and of the program's small numbers (32766 the largest).
    EXPECT_EQ(CommandId(110), 110);
    EXPECT_EQ(CommandId(32766), 32766);
    for (const int number : {32767, 33059, 40026, 57600, 59393, 59441}) {
        EXPECT_GE(CommandId(number), 6087) << number;
        EXPECT_LT(CommandId(number), 32766) << number;
    }
    // Code that adds an offset to the first id of a range, as the named source row above does,
    // needs the distances kept: 40076 - 40027 is 49, for 50 filters.
    EXPECT_EQ(ID_FILTER_LAST - ID_FILTER_FIRST, 40076 - 40027) << "ranges stay ranges";
    EXPECT_EQ(ID_GOTO_ENTRY, 6087);
}

TEST(FrameRules, StoredSeriesMaskIsHonouredOnlyTheOldDefaultIsReplaced)
{
    // The comparison takes the whole stored text: "[_ \\-](\\d+)" is the tail of the mask that is
    // replaced, yet it is kept. An empty value counts as nothing stored and gives the default too.
    const std::map<std::string, std::string> cases = {
        {"(.+)[_ \\-](\\d+)", FrameMain::DefaultSeriesMask},
        {"[_ \\-](\\d+)", "[_ \\-](\\d+)"},
        {"_(\\d+)", "_(\\d+)"},
        {"\\.(\\d{3})$", "\\.(\\d{3})$"},
        {"", FrameMain::DefaultSeriesMask},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(FrameMain::EffectiveSeriesMask(stored), expected) << stored;
}

TEST(FrameRules, IdleTitleAndVersionLine)
{
    EXPECT_EQ(DottedVersion("1, 2, 3, 4"), "1.2.3.4");
    EXPECT_EQ(DottedVersion("1.2.3.4"), "1.2.3.4");
    EXPECT_EQ(MakeIdleTitle("1, 2, 3, 4", ""), "Varnex 1.2.3.4");
    EXPECT_EQ(MakeIdleTitle("1, 0, 0, 0", "beta 2"), "Varnex 1.0.0.0 beta 2");
    // The title without arguments must be built from ProductVersion and carry no suffix for this
    // to hold.
    EXPECT_EQ(MakeIdleTitle(ReadVersionString("ProductVersion"), ""), MakeIdleTitle());
    EXPECT_EQ(ReadVersionString("NoSuchValue"), "");
}

namespace {
WorkerNotice Notice(WorkerNotifyCode code, long value)
{
    WorkerNotice notice;
    notice.code = code;
    notice.value = value;
    return notice;
}
} // namespace

// Push answers true when the receiver has to be woken, which is when the queue was empty. Of 100
// pushes with nobody taking, the first alone answers true; once TakeAll has emptied the queue, the
// next push answers true again, or the receiver would not hear of it.
TEST(WorkerNotifyQueueTest, OnlyThePushIntoAnEmptyQueueWakesAndOrderIsKept)
{
    WorkerNotifyQueue queue;
    std::vector<bool> wakes;
    std::thread worker([&] {
        for (int i = 0; i < 100; ++i)
            wakes.push_back(queue.Push(Notice(IndexCount, i)));
    });
    // Joining before the checks makes reading wakes free of races and fixes the count: a taker
    // working alongside could empty the queue midway and cause more wakes.
    worker.join();
    EXPECT_TRUE(wakes.front());
    EXPECT_EQ(std::count(wakes.begin(), wakes.end(), true), 1);
    const std::vector<WorkerNotice> taken = queue.TakeAll();
    ASSERT_EQ(taken.size(), 100u);
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(taken[static_cast<std::size_t>(i)].value, i);
    EXPECT_EQ(queue.Size(), 0u);
    EXPECT_TRUE(queue.Push(Notice(IndexDone, 0)));
}

// Gives a test its own temporary folder, guards for the environment variables and a cleared
// Settings section. Members are destroyed in reverse order, so the guards go before the folder;
// guards made inside a test body go earlier still and nest within these.
class RecentFoldersTest : public ::testing::Test {
protected:
    TempFolder root;
    ScopedEnv logRoot{"VARNEX_LOG_ROOT", nullptr};
    ScopedEnv traceRoot{"QORV_TRACE_ROOT", nullptr};
    ScopedEnv temp{"TEMP", nullptr};
    ScopedEnv systemRoot{"SystemRoot", nullptr};
    std::tm june12{};

    void SetUp() override
    {
        june12.tm_year = 2012 - 1900;
        june12.tm_mon = 5;
        june12.tm_mday = 12;
        // Stored settings can outlive a test, and a folder stored by one would change the answers
        // of the next.
        apptest::ClearSection("Settings");
    }
};

// The places for the default folder differ in what they demand: VARNEX_LOG_ROOT is answered even
// when its folder is missing, but the folder under TEMP or SystemRoot has to exist. Answers that
// are not empty end with a slash. The guards live as long as their block, while the folders
// created stay for the blocks that follow.
TEST_F(RecentFoldersTest, DefaultFolderFromTheEnvironment)
{
    const std::string missing = root / "missing";
    {
        ScopedEnv env("VARNEX_LOG_ROOT", missing);
        EXPECT_EQ(GetDefaultEnvDirectory(june12), missing + "/");
        // Named but missing: the dialogs get no start folder.
        EXPECT_EQ(GetRecentDirectory(false), "");
    }
    {
        ScopedEnv env("VARNEX_LOG_ROOT", std::string(300, 'x'));
        EXPECT_EQ(GetDefaultEnvDirectory(june12), "") << "a value longer than 259 counts as not set";
    }
    std::filesystem::create_directories(root / "qorv_tracing");
    {
        ScopedEnv env("TEMP", root.Path());
        EXPECT_EQ(GetDefaultEnvDirectory(june12), root / "qorv_tracing/");
        // The same call now finds a folder for the day passed in and prefers it to its parent.
        std::filesystem::create_directories(root / "qorv_tracing/2012-06-12");
        EXPECT_EQ(GetDefaultEnvDirectory(june12), root / "qorv_tracing/2012-06-12/");
    }
    {
        ScopedEnv env("TEMP", root / "nothing");
        EXPECT_EQ(GetDefaultEnvDirectory(june12), "") << "neither TEMP's nor SystemRoot's folder exists";
        // Set after the check above, which needs SystemRoot to lead nowhere; the candidate here
        // lies one level deeper, under Temp.
        ScopedEnv sys("SystemRoot", root / "sys");
        std::filesystem::create_directories(root / "sys/Temp/qorv_tracing");
        EXPECT_EQ(GetDefaultEnvDirectory(june12), root / "sys/Temp/qorv_tracing/");
    }
}

TEST_F(RecentFoldersTest, StoredFolderUnlessShiftAndTheDefaultIsStoredEmpty)
{
    std::filesystem::create_directories(root / "default");
    ScopedEnv env("VARNEX_LOG_ROOT", root / "default");
    const std::string fallback = GetDefaultEnvDirectory();
    ASSERT_EQ(fallback, root / "default/");

    SetRecentDirectory("/var/log/app");
    EXPECT_EQ(GetProfileString("Settings", "Recent Directory"), "/var/log/app");
    EXPECT_EQ(GetRecentDirectory(false), "/var/log/app");
    EXPECT_EQ(GetRecentDirectory(true), fallback) << "Shift ignores the stored folder";

    // Storing the default writes an empty value, and reading that back computes the default again,
    // so the setting does not tie the user to the folder that was the default when it was stored.
    SetRecentDirectory(fallback);
    // The "unset" default tells a value stored empty from one that is missing.
    EXPECT_EQ(GetProfileString("Settings", "Recent Directory", "unset"), "");
    EXPECT_EQ(GetRecentDirectory(false), fallback);
}

namespace {

// A source with two options that counts how often a value is set, so a test can tell a value
// passed on from one left alone even when both are equal.
class OptionSource : public StubLogSource {
public:
    explicit OptionSource(const char* typeName) : typeName_(typeName) {}
    const char* GetTypeName() override { return typeName_; }
    int GetOptionCount() override { return 2; }
    const char* GetOptionName(int i) override { return i == 0 ? "Load / Save Full Index" : "Tab Size"; }
    const char* GetOptionValue(int i) override { return values[i].c_str(); }
    void SetOptionValue(int i, const char* value) override
    {
        values[i] = value;
        ++sets;
    }
    std::string values[2] = {"Yes", "4"};
    int sets = 0;

private:
    const char* typeName_;
};

} // namespace

// Follows stored options from the profile to a source. The section is chosen by type name, so a
// and b see the same stored value and other does not. An option without a stored value is set as
// well, to the value it already had.
TEST(SourceOptionsTest, StoredValuesReachTheSourceAndTypesOfOneNameShareThem)
{
    apptest::ClearSection("Sources");
    OptionSource fresh("Text File");
    LoadSourceOptions(&fresh);
    EXPECT_EQ(fresh.sets, 2) << "every option is passed, also without a stored value";
    EXPECT_EQ(fresh.values[0], "Yes");
    EXPECT_EQ(fresh.values[1], "4");

    WriteProfileString(SourceOptionsSection("Text File"), "Load / Save Full Index", "No");
    OptionSource a("Text File");
    OptionSource b("Text File");
    OptionSource other("Binary File");
    LoadSourceOptions(&a);
    LoadSourceOptions(&b);
    LoadSourceOptions(&other);
    EXPECT_EQ(a.values[0], "No");
    EXPECT_EQ(b.values[0], "No");
    EXPECT_EQ(other.values[0], "Yes");
    EXPECT_EQ(a.values[1], "4");

    StubLogSource none;
    LoadSourceOptions(&none);
    // Loading must not create the section as a side effect; opening the key fails when it does not
    // exist.
    EXPECT_FALSE(RegistryKey::Open(RegistryHive::CurrentUser, GetProfileKeyPath(SourceOptionsSection("Stub"))));
}
