/*
 * Checks how lists and counts become menu items and labels, how a file's existence is tested
 * within a time limit, and which frame commands are enabled or ticked in a given state. The menu
 * builders return plain specs of id, text and a group flag, so no window is created. Ids tie the
 * parts together: those dealt out by the builders are the ones the command rules are asked about.
 * The rules work from a state struct passed in with each call, so a case is just an id, a state
 * and the expected answer.
 */
#include "app/FrameMenus.h"
#include "app/FrameCommandRules.h"
#include "app/RecentFileProbe.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <future>

using testhelpers::TempFolder;

TEST(FrameMenus, NamedSourcesAreGroupedByTypeName)
{
    // With no sources the "None" item borrows the first id, 35500, but the map stays empty, so
    // looking up that id finds no source.
    EXPECT_EQ(NamedSourceMenuItems({}), (std::vector<MenuItemSpec>{{35500, "None"}}));
    EXPECT_TRUE(NamedSourceMap({}).empty());

    const NamedSources named = {{"Application", "evt"}, {"Application", "evtx"}, {"System", "evt"}};
    // The flag marks the first item of a group that has another group above it, which is why 35500
    // has it off and 35502 on. Both functions must number the sources alike, or an id taken from
    // the menu would name the wrong source.
    EXPECT_EQ(NamedSourceMenuItems(named),
              (std::vector<MenuItemSpec>{
                  {35500, "evt Application", false}, {35501, "evtx Application", false}, {35502, "evt System", true}}));
    EXPECT_EQ(NamedSourceMap(named),
              (std::map<unsigned, std::string>{
                  {35500, "Application.evt"}, {35501, "Application.evtx"}, {35502, "System.evt"}}));
}

TEST(FrameMenus, EntryTypeLabelsCarryTheirCounts)
{
    const struct {
        int count;
        const char* label;
    } cases[] = {
        {0, "Lines - 0"},     {999, "Lines - 999"},      {1000, "Lines - 1,000"}, {1234567, "Lines - 1,234,567"},
        {-42, "Lines - 42?"}, {-1234, "Lines - 1,234?"}, {INT_MIN, "Lines"},      {INT_MAX, "Lines - 2,147,483,647"},
    };
    // A negative count is shown as its magnitude with a question mark, so -1234 gives "1,234?".
    // INT_MIN has no positive counterpart in an int, and its label drops the count altogether.
    for (const auto& c : cases)
        EXPECT_EQ(FindTypeMenuLabel("Lines", c.count), c.label) << c.count;
}

TEST(FrameMenus, FilterSetsCountAcrossGroups)
{
    EXPECT_EQ(FilterSetMenuItems({}), (std::vector<MenuItemSpec>{{40026, "&None\tCtrl+0"}}));
    EXPECT_EQ(FilterSetMenuItems({{"a", "b"}, {"c"}}),
              (std::vector<MenuItemSpec>{
                  {40026, "&None\tCtrl+0"}, {40027, "a", true}, {40028, "b", false}, {40029, "c", true}}));
    std::vector<std::string> many;
    // Ids start at 40026 for "None", so name n gets 40026 + n: the fiftieth has 40076 and the
    // fifty-first 40077.
    for (int i = 1; i <= 51; ++i)
        many.push_back("f" + std::to_string(i));
    const auto items = FilterSetMenuItems({many});
    ASSERT_EQ(items.size(), 52u);
    EXPECT_EQ(items.back().id, 40077) << "the fifty-first gets an id nothing handles";
    EXPECT_FALSE(FrameCommandUi(40077, {.sourceOpen = true}).has_value());
    EXPECT_TRUE(FrameCommandUi(40076, {.sourceOpen = true})->enabled);
}

TEST(FrameMenus, RecentFileLabelsAndTheirExistenceTest)
{
    EXPECT_EQ(RecentFileMenuLabel(1, "/logs/a.log"), "&1  /logs/a.log");
    EXPECT_EQ(RecentFileMenuLabel(9, "/logs/a.log"), "&9  /logs/a.log");
    EXPECT_EQ(RecentFileMenuLabel(10, "/logs/a.log"), "10  /logs/a.log") << "no access key from ten on";
    // A lone & in a menu label marks the access key, so one that belongs to the file name is
    // doubled.
    EXPECT_EQ(RecentFileMenuLabel(2, "/logs/R&D.log"), "&2  /logs/R&&D.log");

    TempFolder folder;
    std::ofstream(folder / "here.log") << "x";
    EXPECT_EQ(ProbeFileExists(folder / "here.log"), FileProbe::Exists);
    EXPECT_EQ(ProbeFileExists(folder / "gone.log"), FileProbe::Missing);

    // A test that does not answer (a dead mount) gives up after the limit; the test itself
    // finishes later on its own thread.
    auto release = std::make_shared<std::promise<void>>();
    std::shared_future<void> released = release->get_future().share();
    // The lambda holds its own copy of the shared future, because its thread can still be running
    // after ProbeFile has returned at the 50 ms limit.
    EXPECT_EQ(ProbeFile("/mnt/dead/x.log", std::chrono::milliseconds(50),
                        [released](const std::string&) {
                            released.wait();
                            return true;
                        }),
              FileProbe::TimedOut);
    // Lets the waiting thread finish. Its answer comes too late to change the result above.
    release->set_value();
}

TEST(FrameCommandRules, EachCommandFollowsItsRule)
{
    const FrameCommandState none{};
    const FrameCommandState open{.sourceOpen = true};
    // The states are built by copying another and changing a flag or two, so a failing case points
    // at the flag that matters.
    FrameCommandState indexing = open;
    indexing.indexing = true;
    FrameCommandState filtering = open;
    filtering.filtering = true;
    FrameCommandState autoRefresh = open;
    autoRefresh.autoRefreshOn = true;
    FrameCommandState groups = open;
    groups.filterGroupsExist = true;
    groups.filterActive = true;
    FrameCommandState groupsIndexing = groups;
    groupsIndexing.indexing = true;
    FrameCommandState timed = open;
    timed.hasTimeColumn = true;
    timed.synchronize = true;
    FrameCommandState closedTimed = timed;
    closedTimed.sourceOpen = false;

    // The two values of ui are enabled and ticked, and they are independent: a filter that is on
    // keeps its tick while indexing disables the command, giving {false, true}.
    const struct {
        const char* name;
        int id;
        FrameCommandState state;
        CommandUi ui;
    } cases[] = {
        {"refresh without a source", ID_REFRESH, none, {false, false}},
        {"refresh", ID_REFRESH, open, {true, false}},
        {"refresh while indexing", ID_REFRESH, indexing, {false, false}},
        {"refresh while filtering", ID_REFRESH, filtering, {false, false}},
        {"refresh while auto refresh runs", ID_REFRESH, autoRefresh, {false, false}},
        {"auto refresh", ID_AUTO_REFRESH, open, {true, false}},
        {"auto refresh running", ID_AUTO_REFRESH, autoRefresh, {true, true}},
        {"auto refresh while indexing", ID_AUTO_REFRESH, indexing, {false, false}},
        {"close", ID_FILE_CLOSE, open, {true, false}},
        {"close without a source", ID_FILE_CLOSE, none, {false, false}},
        {"save selection", ID_SAVE_SELECTION_AS, open, {true, false}},
        {"properties without a source", ID_SOURCE_PROPERTIES, none, {false, false}},
        {"toggle filter without groups", ID_TOGGLE_FILTER, open, {false, false}},
        {"toggle filter", ID_TOGGLE_FILTER, groups, {true, true}},
        {"toggle filter while indexing", ID_TOGGLE_FILTER_TICKED, groupsIndexing, {false, true}},
        {"synchronize", ID_SYNCHRONIZE, timed, {true, true}},
        {"synchronize without a time column", ID_SYNCHRONIZE, open, {false, false}},
        {"synchronize without a source", ID_SYNCHRONIZE, closedTimed, {false, true}},
        {"find in an empty list", ID_FIND, open, {false, false}},
        {"filter settings", ID_FILTER_SETTINGS, none, {true, false}},
        {"open source without named sources", ID_OPEN_SOURCE, open, {false, false}},
        {"a named source without named sources", 35501, open, {false, false}},
        {"a filter without a source", 40030, none, {false, false}},
    };
    for (const auto& c : cases) {
        const auto ui = FrameCommandUi(c.id, c.state);
        // No value means that the id has no rule here, which is different from a disabled command.
        // The check must come before the value is read.
        ASSERT_TRUE(ui.has_value()) << c.name;
        EXPECT_EQ(*ui, c.ui) << c.name;
    }
    FrameCommandState items = open;
    items.listItems = 1;
    items.namedSources = true;
    EXPECT_TRUE(FrameCommandUi(ID_FIND, items)->enabled);
    EXPECT_TRUE(FrameCommandUi(ID_OPEN_SOURCE, items)->enabled);
    // The whole run of named source ids follows one rule, so an id far beyond the existing items
    // is enabled as well.
    EXPECT_TRUE(FrameCommandUi(35999, items)->enabled);
    EXPECT_FALSE(FrameCommandUi(ID_FILE_OPEN, items).has_value()) << "not the frame's command";
}
