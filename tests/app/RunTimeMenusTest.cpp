/*
 * Checks the functions that turn run-time data into menu entries: named sources, entry-type
 * counts, filter sets and recent files. The builders return lists of id, text and a flag marking
 * the start of a new group, so they can be compared without a menu or a window. The last test also
 * covers the file probes, which run on threads of their own and give up after a limit; its blocked
 * probes wait on a shared future that the test must release at the end.
 */
#include "app/RunTimeMenus.h"
#include "app/RecentFileProbe.h"

#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <climits>
#include <condition_variable>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <unistd.h>

using testhelpers::TempFolder;

TEST(RunTimeMenus, NamedSourcesAreGroupedByTypeName)
{
    // With no sources there is still one item, "None", but the map stays empty, so its id leads to
    // no source.
    EXPECT_EQ(NamedSourceMenuItems({}), (std::vector<MenuItemSpec>{{ID_NAMED_SOURCE_FIRST, "None"}}));
    EXPECT_TRUE(NamedSourceMap({}).empty());

    const NamedSources named = {{"Application", "evt"}, {"Application", "evtx"}, {"System", "evt"}};
    // The flag turns true where the type name changes: the two Application items keep false, also
    // the very first, and System starts a new group.
    EXPECT_EQ(NamedSourceMenuItems(named),
              (std::vector<MenuItemSpec>{{ID_NAMED_SOURCE_FIRST, "evt Application", false},
                                         {ID_NAMED_SOURCE_FIRST + 1, "evtx Application", false},
                                         {ID_NAMED_SOURCE_FIRST + 2, "evt System", true}}));
    // The map uses the same ids as the menu items, so a chosen id finds its source. The order of
    // the parts differs: the item "evt System" belongs to the key "System.evt".
    EXPECT_EQ(NamedSourceMap(named), (std::map<unsigned, std::string>{{ID_NAMED_SOURCE_FIRST, "Application.evt"},
                                                                      {ID_NAMED_SOURCE_FIRST + 1, "Application.evtx"},
                                                                      {ID_NAMED_SOURCE_FIRST + 2, "System.evt"}}));
}

TEST(RunTimeMenus, EntryTypeLabelsCarryTheirCounts)
{
    // Digits are grouped in threes. A negative count shows its absolute value with a question
    // mark, as -1234 gives "1,234?"; INT_MIN has no positive counterpart in an int and leaves the
    // bare label.
    const struct {
        int count;
        const char* label;
    } cases[] = {
        {0, "Lines - 0"},     {999, "Lines - 999"},      {1000, "Lines - 1,000"}, {1234567, "Lines - 1,234,567"},
        {-42, "Lines - 42?"}, {-1234, "Lines - 1,234?"}, {INT_MIN, "Lines"},      {INT_MAX, "Lines - 2,147,483,647"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindTypeMenuLabel("Lines", c.count), c.label) << c.count;
}

TEST(RunTimeMenus, FilterSetsCountAcrossGroups)
{
    EXPECT_EQ(FilterSetMenuItems({}), (std::vector<MenuItemSpec>{{ID_FILTER_NONE, "&None\tCtrl+0"}}));
    // Ids run on across the groups, so "c", the first of the second group, gets ID_FILTER_FIRST +
    // 2. Each group's first name carries the flag, including "a", which follows the "None" item.
    EXPECT_EQ(FilterSetMenuItems({{"a", "b"}, {"c"}}), (std::vector<MenuItemSpec>{{ID_FILTER_NONE, "&None\tCtrl+0"},
                                                                                  {ID_FILTER_FIRST, "a", true},
                                                                                  {ID_FILTER_FIRST + 1, "b", false},
                                                                                  {ID_FILTER_FIRST + 2, "c", true}}));
    std::vector<std::string> many;
    // Fifty-one names and the "None" item make 52 entries; the id range has room for fifty names.
    for (int i = 1; i <= 51; ++i)
        many.push_back("f" + std::to_string(i));
    const auto items = FilterSetMenuItems({many});
    ASSERT_EQ(items.size(), 52u);
    EXPECT_EQ(items.back().id, ID_FILTER_LAST + 1) << "the fifty-first gets an id nothing handles";
}

TEST(RunTimeMenus, RecentFileLabelsAndTheirExistenceTest)
{
    EXPECT_EQ(RecentFileMenuLabel(1, "/logs/a.log"), "&1  /logs/a.log");
    EXPECT_EQ(RecentFileMenuLabel(9, "/logs/a.log"), "&9  /logs/a.log");
    EXPECT_EQ(RecentFileMenuLabel(10, "/logs/a.log"), "10  /logs/a.log") << "no access key from ten on";
    // A single ampersand in a menu text would mark an access key, so one in the path is doubled to
    // be shown.
    EXPECT_EQ(RecentFileMenuLabel(2, "/logs/R&D.log"), "&2  /logs/R&&D.log");

    TempFolder folder;
    std::ofstream(folder / "here.log") << "x";
    EXPECT_EQ(ProbeFileExists(folder / "here.log"), FileProbe::Exists);
    EXPECT_EQ(ProbeFileExists(folder / "gone.log"), FileProbe::Missing);

    // A test that does not answer (a dead mount) gives up after the limit; the test itself
    // finishes later on its own thread.
    auto release = std::make_shared<std::promise<void>>();
    // A shared future can be copied into each probe and waited on by several threads at once,
    // which a plain future does not allow.
    std::shared_future<void> released = release->get_future().share();
    EXPECT_EQ(ProbeFile("/mnt/dead/x.log", std::chrono::milliseconds(50),
                        [released](const std::string&) {
                            released.wait();
                            return true;
                        }),
              FileProbe::TimedOut);

    // Several entries are tested at once within one limit: five that never answer cost the
    // limit once (tested one after the other they would cost it five times). Every test starts
    // before any answer is taken: the first entry answers only once all tests have started, too
    // late if its answer were taken before the next test started.
    struct Starts {
        std::mutex mutex;
        std::condition_variable changed;
        std::size_t count = 0;
    };
    // Shared ownership keeps the mutex and the counter alive for probes still running after
    // ProbeFiles has given up on them.
    auto starts = std::make_shared<Starts>();
    const std::vector<std::string> paths = {"/mnt/all-started",  folder / "here.log", "/mnt/dead/1", "/mnt/dead/2",
                                            folder / "gone.log", "/mnt/dead/3",       "/mnt/dead/4", "/mnt/dead/5"};
    const std::vector<FileProbe> probes =
        ProbeFiles(paths, kRecentFileProbeLimit, [released, starts, all = paths.size()](const std::string& path) {
            std::unique_lock lock(starts->mutex);
            ++starts->count;
            starts->changed.notify_all();
            if (path == "/mnt/all-started") {
                // The wait releases the mutex, letting the other probes count themselves in; the
                // entry answers true once the count reaches 8, the number of paths.
                return starts->changed.wait_for(lock, std::chrono::minutes(1), [&] { return starts->count == all; });
            }
            // A blocked probe that kept the mutex would stop the others from counting, and the
            // first entry would never see all of them started.
            lock.unlock();
            if (path.rfind("/mnt/dead/", 0) == 0)
                released.wait();
            return ::access(path.c_str(), F_OK) == 0;
        });
    // Results stand in the order of the paths, not in the order the answers arrive: the two real
    // files give Exists and Missing between the timed-out ones.
    EXPECT_EQ(probes, (std::vector<FileProbe>{FileProbe::Exists, FileProbe::Exists, FileProbe::TimedOut,
                                              FileProbe::TimedOut, FileProbe::Missing, FileProbe::TimedOut,
                                              FileProbe::TimedOut, FileProbe::TimedOut}));
    // Lets the probe threads that are still blocked finish instead of waiting for good.
    release->set_value();
}
