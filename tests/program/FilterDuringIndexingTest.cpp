// A filter applied while the log is being indexed, by each way the user applies one, during the
// first indexing of a new log and during a refresh's build in the background: its rows are every
// match of the whole file and the count panes say so, and its run selects as a filter applied
// selects. The build is held after its first report, so the filter always meets it halfway.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "controls/StatusBar.h"
#include "filters/ResultSet.h"

#include <functional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

using programtest::BuildGate;
using testhelpers::LogFileWriter;

// A line of a tab-separated log: the level is "ERROR" on every fifth entry; each generation of
// the file words its messages differently.
std::string Line(std::size_t entry, const std::string& generation)
{
    return "10:00:" + std::to_string(entry % 60) + "\t" + (entry % 3 == 1 ? "dns" : "web") + "\t" +
           (entry % 5 == 0 ? "ERROR" : "info") + "\t" + generation + " message number " + std::to_string(entry) +
           " with some words to make the line as long as real ones are\n";
}

std::string Lines(std::size_t first, std::size_t count, const std::string& generation)
{
    std::string bytes;
    for (std::size_t entry = first; entry < first + count; ++entry)
        bytes += Line(entry, generation);
    return bytes;
}

const std::string Header = "time\tservice\tlevel\tmessage\n";

std::string Thousands(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

struct DuringCase {
    const char* name;
    enum Build { FirstIndexing, AfterGrowth, AfterRewrite } build;
    enum Way { FilterBy, NumberedFilter, QuickFilter } way;
};

void PrintTo(const DuringCase& c, std::ostream* out)
{
    *out << c.name;
}

constexpr std::size_t kFirstLines = 60000;
constexpr std::size_t kGrownLines = 60000;
constexpr std::size_t kRewrittenLines = 90000;

class FilterDuringIndexing : public programtest::ProgramFixture,
                             public ::testing::WithParamInterface<DuringCase> {
protected:
    ViewLogFile* View() { return frame->GetView(); }
    static LogSource* Source() { return PluginMgr::Instance().GetCurrentSource(); }

    void TearDown() override
    {
        // A build still held would never end.
        gate.Release();
        FilterMgr::Instance().SetAutosave(false);
        ProgramFixture::TearDown();
    }

    // The one filter of the Filters menu, and the Filter Settings pane showing it.
    void AddNumberedFilter()
    {
        FilterMgr& filters = FilterMgr::Instance();
        filters.SetAutosave(false);
        filters.GetGroups().clear();
        const int group = filters.AddGroup("Levels");
        filters.AddFilter(group, "Errors", "$level == \"ERROR\"");
        frame->GetFiltersPane()->FillFilterList();
        uitest::PumpEvents();
    }

    // The user selects the row of entry 10 (an error) and applies the filter their way.
    void ApplyTheFilter(DuringCase::Way way)
    {
        View()->GoToEntry(10, true);
        uitest::PumpEvents();
        switch (way) {
        case DuringCase::FilterBy: {
            wxCommandEvent event(wxEVT_MENU, ID_VIEW_FILTER_BY_FIRST + 2);
            ASSERT_TRUE(View()->GetEventHandler()->ProcessEvent(event));
            break;
        }
        case DuringCase::NumberedFilter:
            Command(ID_FILTER_FIRST);
            break;
        case DuringCase::QuickFilter:
            frame->GetFiltersPane()->ApplyQuickFilter(L"$level == \"ERROR\"");
            break;
        }
        uitest::PumpEvents();
    }

    // The build is held, and the rows it indexed so far are shown: its reports of the count
    // come at most every 100 ms, so the test gives the one the user would see next.
    bool WaitUntilHeldWithRows()
    {
        if (!uitest::PumpUntil([this] { return gate.Holding(); }))
            return false;
        frame->PostNotify(IndexCount, static_cast<long>(Source()->GetEntryCount()));
        return uitest::PumpUntil([this] { return View()->GetItemCount() > 10; });
    }

    BuildGate gate;
};

} // namespace

TEST_P(FilterDuringIndexing, CoversTheWholeLog)
{
    const DuringCase& c = GetParam();
    LogFileWriter log(folder / "service.tsv");
    log.Append(Header + Lines(0, kFirstLines, "first"));
    Start({});
    AddNumberedFilter();
    View()->SetIndexProgressHook([this](unsigned) { gate.Report(); });

    std::size_t entries = kFirstLines;
    std::string generation = "first";
    if (c.build == DuringCase::FirstIndexing) {
        gate.Arm();
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, ""));
    } else {
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, ""));
        ASSERT_TRUE(WaitForIndex());
        // Another filter is on: the refresh pauses it for its build, and the user's filter
        // takes its place.
        frame->GetFiltersPane()->ApplyQuickFilter(L"$service == \"dns\"");
        ASSERT_TRUE(WaitForFilteredRows(kFirstLines / 3));
        if (c.build == DuringCase::AfterGrowth) {
            log.Append(Lines(kFirstLines, kGrownLines, "first"));
            entries += kGrownLines;
        } else {
            generation = "second";
            log.Truncate(0).Append(Header + Lines(0, kRewrittenLines, generation));
            entries = kRewrittenLines;
        }
        gate.Arm();
        Command(ID_VIEW_REFRESH);
    }
    ASSERT_TRUE(WaitUntilHeldWithRows());
    ASSERT_LT(Source()->GetEntryCount(), entries) << "the build is held halfway";
    ASSERT_NO_FATAL_FAILURE(ApplyTheFilter(c.way));
    ASSERT_TRUE(FilterMgr::Instance().GetCurrentResultSet());
    gate.Release();

    std::vector<std::uint32_t> errors;
    for (std::uint32_t entry = 0; entry < entries; entry += 5)
        errors.push_back(entry);
    ASSERT_TRUE(WaitForFilteredRows(errors.size())) << View()->GetItemCount() << " rows of " << errors.size();
    const std::string counted = Thousands(errors.size()) + " of " + Thousands(entries) + " entries filtered.";
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return !View()->IsFilterBusy() &&
               frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress) == counted;
    })) << frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress);
    uitest::PumpEvents();
    EXPECT_EQ(FilterMgr::Instance().GetCurrentResultSet()->CopyEntries(), errors);
    EXPECT_EQ(View()->GetItemCount(), static_cast<long>(errors.size()));
    const std::string status = frame->GetStatusText();
    if (c.build == DuringCase::AfterRewrite)
        EXPECT_EQ(status, "File written anew, indexed from its start: " + log.Path());
    else
        EXPECT_EQ(status, counted);
    const std::string title = frame->GetTitle().utf8_string();
    EXPECT_NE(title.find(" - Filter [" + FilterMgr::Instance().GetCurrentKey() + "]"), std::string::npos) << title;
    EXPECT_NE(FilterMgr::Instance().GetCurrentKey(), "");
    // The entry selected when the filter was applied is selected among its rows.
    EXPECT_EQ(View()->GetSelectedCount(), 1);
    const long selected = View()->GetNextItem(-1, ListNextSelected);
    EXPECT_EQ(selected, 2);
    EXPECT_EQ(View()->ItemToEntry(static_cast<int>(selected)), 10u);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Builds, FilterDuringIndexing,
    ::testing::Values(DuringCase{"FirstIndexingFilterBy", DuringCase::FirstIndexing, DuringCase::FilterBy},
                      DuringCase{"FirstIndexingNumberedFilter", DuringCase::FirstIndexing, DuringCase::NumberedFilter},
                      DuringCase{"FirstIndexingQuickFilter", DuringCase::FirstIndexing, DuringCase::QuickFilter},
                      DuringCase{"GrowthFilterBy", DuringCase::AfterGrowth, DuringCase::FilterBy},
                      DuringCase{"GrowthNumberedFilter", DuringCase::AfterGrowth, DuringCase::NumberedFilter},
                      DuringCase{"GrowthQuickFilter", DuringCase::AfterGrowth, DuringCase::QuickFilter},
                      DuringCase{"RewriteFilterBy", DuringCase::AfterRewrite, DuringCase::FilterBy},
                      DuringCase{"RewriteNumberedFilter", DuringCase::AfterRewrite, DuringCase::NumberedFilter},
                      DuringCase{"RewriteQuickFilter", DuringCase::AfterRewrite, DuringCase::QuickFilter}),
    [](const ::testing::TestParamInfo<DuringCase>& info) { return info.param.name; });

namespace {

// The progress pane's bar as the user sees it, looked at again and again: it never goes back
// while it shows.
class BarWatch {
public:
    explicit BarWatch(StatusBar* bar) : bar_(bar) {}
    void Look()
    {
        const bool shown = bar_->IsPaneProgressEnabled(StatusBar::PaneProgress);
        const long value = shown ? bar_->GetPaneProgress(StatusBar::PaneProgress) : 0;
        if (shown && shown_ && value < value_)
            backs_ << value_ << " to " << value << "; ";
        shows_ += shown && !shown_;
        shown_ = shown;
        value_ = value;
    }
    bool Shown() const { return shown_; }
    long Value() const { return value_; }
    int Shows() const { return shows_; }
    std::string Backs() const { return backs_.str(); }

private:
    StatusBar* bar_;
    bool shown_ = false;
    long value_ = 0;
    int shows_ = 0;
    std::ostringstream backs_;
};

class BarDuringIndexing : public FilterDuringIndexing {};

} // namespace

// A filter applied once the first indexing is well on its way: one bar for the build and the
// run that follows it, which goes on from where the build's bar stood and only grows until it
// goes with the run's end.
TEST_P(BarDuringIndexing, NeverGoesBack)
{
    LogFileWriter log(folder / "service.tsv");
    log.Append(Header + Lines(0, kFirstLines, "first"));
    Start({});
    AddNumberedFilter();
    BarWatch bar(frame->GetStatusBarEx());
    const auto until = [&bar](const std::function<bool()>& condition) {
        return uitest::PumpUntil([&] {
            bar.Look();
            return condition();
        });
    };
    // The build is held once it has indexed two fifths of the log.
    View()->SetIndexProgressHook([this](unsigned count) {
        if (count >= kFirstLines * 2 / 5)
            gate.Report();
    });
    gate.Arm();
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, ""));
    ASSERT_TRUE(until([this] { return gate.Holding(); }));
    // The reports the user would see next.
    const int built = View()->GetIndexThread()->GetGrowth()->Now().percent;
    ASSERT_GE(built, 30);
    frame->PostNotify(IndexCount, static_cast<long>(Source()->GetEntryCount()));
    frame->PostNotify(IndexProgress, built);
    ASSERT_TRUE(until([&] { return View()->GetItemCount() > 10 && bar.Shown() && bar.Value() == built; }));

    ASSERT_NO_FATAL_FAILURE(ApplyTheFilter(GetParam().way));
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    ASSERT_TRUE(set);
    // The run reads what is indexed, then waits for the build.
    const std::uint32_t indexed = Source()->GetEntryCount();
    ASSERT_TRUE(until([&] { return set->GetLast() == indexed - 1; }));
    uitest::PumpEvents();
    bar.Look();
    EXPECT_TRUE(bar.Shown());
    EXPECT_GE(bar.Value(), built);

    gate.Release();
    ASSERT_TRUE(until([&] {
        return FilterMgr::Instance().GetCurrentResultSet() == set && !FilterMgr::Instance().IsPipelineRunning() &&
               !View()->GetIndexThread()->IsRunning() && !View()->IsFilterBusy() && !bar.Shown();
    }));
    EXPECT_EQ(set->Size(), kFirstLines / 5);
    EXPECT_EQ(bar.Backs(), "");
    EXPECT_EQ(bar.Shows(), 1) << "the bar went before the work ended";
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Ways, BarDuringIndexing,
                         ::testing::Values(DuringCase{"FilterBy", DuringCase::FirstIndexing, DuringCase::FilterBy},
                                           DuringCase{"NumberedFilter", DuringCase::FirstIndexing,
                                                      DuringCase::NumberedFilter}),
                         [](const ::testing::TestParamInfo<DuringCase>& info) { return info.param.name; });
