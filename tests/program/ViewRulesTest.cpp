// What the user sees where an index build, a filter run, a refresh and the user's own moves
// meet: the Message pane keeps the place read through refreshes, a filter that does not compile
// changes nothing, a Go To past the rows that still grow ends on its entry, a filter applied
// during a first indexing with nothing selected ends on its last row, the panes say what runs,
// and the note that a log was written anew outlives refreshes that read nothing.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "controls/CtrlHtml.h"
#include "controls/StatusBar.h"
#include "filters/ResultSet.h"
#include "view/DlgBookmarks.h"
#include "view/PanePreview.h"

#include <wx/menu.h>
#include <wx/modalhook.h>

#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using programtest::BuildGate;
using testhelpers::LogFileWriter;

// Every fifth line is an error; the line of longEntry, when given, holds a message long
// enough to scroll in the Message pane. Another day begins another log.
std::string Lines(std::size_t first, std::size_t count, std::size_t longEntry = std::size_t(-1), int day = 1)
{
    std::string bytes;
    const std::string date = "2024-05-0" + std::to_string(day) + " 10:";
    for (std::size_t n = first; n < first + count; ++n) {
        bytes += date + std::to_string(10 + n / 60 % 50) + ":" + std::to_string(10 + n % 50) +
                 (n % 5 == 0 ? " [ERROR]" : " [info]") + " request " + std::to_string(n);
        if (n == longEntry)
            for (int word = 0; word < 600; ++word)
                bytes += " word" + std::to_string(word);
        bytes += "\n";
    }
    return bytes;
}

std::string Thousands(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

const wchar_t* const Errors = L"$Text contains \"ERROR\"";

class ViewRules : public programtest::ProgramFixture {
protected:
    ViewLogFile* View() { return frame->GetView(); }
    static LogSource* Source() { return PluginMgr::Instance().GetCurrentSource(); }
    std::string ProgressPane() { return frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress); }

    void TearDown() override
    {
        gate.Release();
        FilterMgr::Instance().SetAutosave(false);
        ProgramFixture::TearDown();
    }

    // The filters of the Filters menu: 1 the errors, 2 one that does not compile in a text log
    // (a text log has no Message column).
    void AddNumberedFilters()
    {
        FilterMgr& filters = FilterMgr::Instance();
        filters.SetAutosave(false);
        filters.GetGroups().clear();
        const int group = filters.AddGroup("Levels");
        filters.AddFilter(group, "Errors", "$Text contains \"ERROR\"");
        filters.AddFilter(group, "Messages", "$Message contains \"request\"");
        frame->GetFiltersPane()->FillFilterList();
        uitest::PumpEvents();
    }

    void Open(LogFileWriter& log)
    {
        Start({});
        AddNumberedFilters();
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(WaitForIndex());
    }

    bool WaitForFilterEnd(std::size_t rows)
    {
        return WaitForFilteredRows(rows) && uitest::PumpUntil([this] { return !View()->IsFilterBusy(); });
    }

    // The first build is held after its first report, with rows shown.
    void OpenHeld(LogFileWriter& log)
    {
        Start({});
        AddNumberedFilters();
        View()->SetIndexProgressHook([this](unsigned) { gate.Report(); });
        gate.Arm();
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(uitest::PumpUntil([this] { return gate.Holding(); }));
        frame->PostNotify(IndexCount, static_cast<long>(Source()->GetEntryCount()));
        ASSERT_TRUE(uitest::PumpUntil([this] { return View()->GetItemCount() > 10; }));
    }

    void Tick()
    {
        wxTimer timer(frame, FrameMain::AutoRefreshTimer);
        wxTimerEvent tick(timer);
        frame->ProcessWindowEvent(tick);
        uitest::PumpEvents();
    }

    std::vector<unsigned> SelectedEntries()
    {
        std::vector<unsigned> entries;
        for (long item = View()->GetNextItem(-1, ListNextSelected); item >= 0;
             item = View()->GetNextItem(item, ListNextSelected))
            entries.push_back(View()->ItemToEntry(static_cast<int>(item)));
        return entries;
    }

    unsigned FocusedEntry()
    {
        const long item = View()->GetNextItem(-1, ListNextFocused);
        return item < 0 ? ViewLogFile::NoEntry : View()->ItemToEntry(static_cast<int>(item));
    }

    BuildGate gate;
};

// ---- The Message pane through refreshes

struct PaneCase {
    const char* name;
    bool filtered;
    bool byTimer;
    // The long entry is the last line, written without its end, and the writer adds words to it
    // before the refresh.
    bool grows;
};

void PrintTo(const PaneCase& c, std::ostream* out)
{
    *out << c.name;
}

class MessagePaneThroughRefreshes : public ViewRules, public ::testing::WithParamInterface<PaneCase> {};

TEST_P(MessagePaneThroughRefreshes, KeepsWhereTheUserScrolledAndWhatTheySelected)
{
    const PaneCase& c = GetParam();
    LogFileWriter log(folder / "pane.log");
    const unsigned longEntry = c.grows ? 200 : 100;
    std::string bytes = Lines(0, 201, longEntry);
    if (c.grows)
        bytes.pop_back();
    log.Append(bytes);
    ASSERT_NO_FATAL_FAILURE(Open(log));
    if (c.filtered) {
        frame->GetFiltersPane()->ApplyQuickFilter(Errors);
        ASSERT_TRUE(WaitForFilterEnd(41));
    }
    if (c.byTimer)
        Command(ID_VIEW_AUTO_REFRESH);
    View()->GoToEntry(longEntry, true);
    uitest::PumpEvents();
    CtrlHtml* html = frame->GetMessagePane()->GetHtmlView();
    ASSERT_TRUE(uitest::PumpUntil([&] { return html->GetLineCount() > 20; })) << html->GetLineCount();
    html->Scroll(-1, 5 * html->GetCharHeight());
    html->Select(40, 120);
    uitest::PumpEvents();
    const int offset = html->GetScrollOffsetY();
    ASSERT_GT(offset, 0);
    const std::string selected = html->GetText(true);
    ASSERT_FALSE(selected.empty());

    // Nothing was written, or the last line grew: the page is the same entry's.
    if (c.grows)
        log.Append(" and more words written later");
    if (c.byTimer)
        Tick();
    else
        Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return !View()->GetIndexThread()->IsRunning() && !FilterMgr::Instance().IsPipelineRunning(); }));
    uitest::PumpEvents();
    EXPECT_EQ(FocusedEntry(), longEntry);
    if (c.grows) {
        EXPECT_NE(html->GetText(false).find("written later"), std::string::npos);
    }
    EXPECT_EQ(html->GetScrollOffsetY(), offset);
    EXPECT_EQ(html->GetText(true), selected);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, MessagePaneThroughRefreshes,
    ::testing::Values(PaneCase{"PlainF5", false, false, false}, PaneCase{"PlainTick", false, true, false},
                      PaneCase{"FilteredF5", true, false, false}, PaneCase{"FilteredTick", true, true, false},
                      PaneCase{"GrownPlainTick", false, true, true}, PaneCase{"GrownFilteredF5", true, false, true},
                      PaneCase{"GrownFilteredTick", true, true, true}),
    [](const ::testing::TestParamInfo<PaneCase>& info) { return std::string(info.param.name); });

// Two entries of the same text: each has its own place in the pane, and a page set aside comes
// back with its own entry only.
TEST_F(ViewRules, MessagePanePlacesBelongToTheirEntries)
{
    LogFileWriter log(folder / "twins.log");
    std::string twin = "2024-05-01 10:10:10 [ERROR] twin";
    for (int word = 0; word < 600; ++word)
        twin += " word" + std::to_string(word);
    const auto contents = [&twin](int day) {
        return Lines(0, 10, -1, day) + twin + "\n" + Lines(11, 10, -1, day) + twin + "\n" + Lines(22, 10, -1, day);
    };
    log.Append(contents(1));
    ASSERT_NO_FATAL_FAILURE(Open(log));
    CtrlHtml* html = frame->GetMessagePane()->GetHtmlView();
    const auto show = [&](unsigned entry) {
        View()->GoToEntry(entry, true);
        uitest::PumpEvents();
        return uitest::PumpUntil([&] { return FocusedEntry() == entry && html->GetLineCount() > 20; });
    };
    ASSERT_TRUE(show(10));
    html->Scroll(-1, 5 * html->GetCharHeight());
    html->Select(40, 120);
    uitest::PumpEvents();
    const int offset = html->GetScrollOffsetY();
    ASSERT_GT(offset, 0);

    // The other entry of the same text starts at its top.
    ASSERT_TRUE(show(21));
    EXPECT_EQ(html->GetScrollOffsetY(), 0);
    EXPECT_FALSE(html->HasSelection());
    // The first comes back where the reader left it; the second, left untouched, at its top.
    ASSERT_TRUE(show(10));
    EXPECT_EQ(html->GetScrollOffsetY(), offset);
    EXPECT_EQ(html->SelectionBegin(), 40u);
    EXPECT_EQ(html->SelectionEnd(), 120u);
    ASSERT_TRUE(show(21));
    EXPECT_EQ(html->GetScrollOffsetY(), 0);
    EXPECT_FALSE(html->HasSelection());

    // Written anew, the log's entries are others of the same numbers: no place read comes back.
    ASSERT_TRUE(show(10));
    log.Rewrite(contents(2));
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetStatusText().find("written anew") != std::string::npos; }));
    ASSERT_TRUE(show(21));
    ASSERT_TRUE(show(10));
    EXPECT_EQ(html->GetScrollOffsetY(), 0);
    EXPECT_FALSE(html->HasSelection());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// ---- A filter that does not compile

// F4 switches on the ticked filter, else the filter the editor shows, or the quick filter's text
// as the editor holds it.
enum class Way { NumberedFilter, QuickFilter, FindAll, ToggleTicked, ToggleShown, ToggleQuickText };

void PrintTo(Way way, std::ostream* out)
{
    static const char* const names[] = {"NumberedFilter", "QuickFilter", "FindAll",
                                        "ToggleTicked",   "ToggleShown", "ToggleQuickText"};
    *out << names[static_cast<int>(way)];
}

class FilterThatDoesNotCompile : public ViewRules, public ::testing::WithParamInterface<Way> {};

TEST_P(FilterThatDoesNotCompile, ShowsItsErrorAndChangesNothing)
{
    const Way way = GetParam();
    LogFileWriter log(folder / "compile.log");
    log.Append(Lines(0, 500));
    ASSERT_NO_FATAL_FAILURE(Open(log));
    PaneFilters* pane = frame->GetFiltersPane();
    if (way == Way::ToggleQuickText)
        pane->ApplyQuickFilter(Errors);
    else
        Command(ID_FILTER_FIRST);
    ASSERT_TRUE(WaitForFilterEnd(100));
    View()->GoToEntry(50, true);
    uitest::PumpEvents();
    const bool toggled = way == Way::ToggleTicked || way == Way::ToggleShown || way == Way::ToggleQuickText;
    if (toggled) {
        // F4 switches the filter off; the box of the one that does not compile is ticked alone,
        // or no box is and the editor shows it, or the quick filter's text is typed over with
        // one that does not compile.
        Command(ID_FILTER_TOGGLE);
        ASSERT_FALSE(FilterMgr::Instance().GetCurrentResultSet());
        if (way == Way::ToggleTicked || way == Way::ToggleShown) {
            pane->SetRowChecked(0, false);
            pane->SetRowChecked(1, way == Way::ToggleTicked);
            if (way == Way::ToggleShown)
                pane->SelectRow(1);
        } else {
            pane->GetEditor()->SetText("$Message contains \"request\"");
        }
    }
    const auto look = [&] {
        frame->UpdateWindowUI(wxUPDATE_UI_RECURSE);
        std::ostringstream seen;
        seen << "rows " << View()->GetItemCount() << ", selected";
        for (const unsigned entry : SelectedEntries())
            seen << " " << entry;
        seen << ", title \"" << frame->GetTitle().utf8_string() << "\", status \"" << frame->GetStatusText()
             << "\", progress \"" << ProgressPane() << "\", ticks " << pane->IsRowChecked(0) << pane->IsRowChecked(1)
             << ", Toggle Filter ticked " << frame->GetMenuBar()->IsChecked(ID_FILTER_TOGGLE) << ", key "
             << FilterMgr::Instance().GetCurrentKey();
        return seen.str();
    };
    const std::string before = look();
    if (!toggled) {
        ASSERT_NE(before.find("Filter [Errors]"), std::string::npos) << before;
        ASSERT_NE(before.find("ticked 1"), std::string::npos) << before;
    }
    const std::string filterPane = frame->GetStatusBarEx()->GetTipText(StatusBar::PaneFilter);

    switch (way) {
    case Way::NumberedFilter:
        Command(ID_FILTER_FIRST + 1);
        break;
    case Way::QuickFilter:
        pane->ApplyQuickFilter(L"$Message contains \"request\"");
        break;
    case Way::FindAll: {
        // The filter is shown in the pane's editor, as a click on its row shows it.
        pane->SelectRow(1);
        wxCommandEvent findAll(wxEVT_MENU, PaneFilters::ID_FIND_ALL);
        pane->GetEventHandler()->ProcessEvent(findAll);
        break;
    }
    case Way::ToggleTicked:
    case Way::ToggleShown:
    case Way::ToggleQuickText:
        Command(ID_FILTER_TOGGLE);
        break;
    }
    uitest::PumpEvents();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes.front().rfind("Boolean expression parsing error:\n", 0), 0u) << boxes.front();
    EXPECT_EQ(look(), before);
    EXPECT_EQ(frame->GetStatusBarEx()->GetTipText(StatusBar::PaneFilter), filterPane);
    EXPECT_EQ(FilterMgr::Instance().GetCurrentResultSet() != nullptr, !toggled);
}

INSTANTIATE_TEST_SUITE_P(Ways, FilterThatDoesNotCompile,
                         ::testing::Values(Way::NumberedFilter, Way::QuickFilter, Way::FindAll, Way::ToggleTicked,
                                           Way::ToggleShown, Way::ToggleQuickText),
                         [](const ::testing::TestParamInfo<Way>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

// ---- Moves and selections while rows still come

constexpr std::size_t kLongLog = 60000;

struct GoToCase {
    const char* name;
    bool filtered;
    unsigned target;
    unsigned selected;
    // Ctrl+0 after the Go To, before the rows reach the entry.
    bool filterOff = false;
    // F4 then, with a ticked filter that does not compile: it applies nothing.
    bool failedToggle = false;
};

void PrintTo(const GoToCase& c, std::ostream* out)
{
    *out << c.name;
}

class GoToPastTheRows : public ViewRules, public ::testing::WithParamInterface<GoToCase> {};

TEST_P(GoToPastTheRows, EndsOnTheEntryOnceTheRowsReachIt)
{
    const GoToCase& c = GetParam();
    LogFileWriter log(folder / "goto.log");
    log.Append(Lines(0, kLongLog));
    ASSERT_NO_FATAL_FAILURE(OpenHeld(log));
    ASSERT_LT(Source()->GetEntryCount(), c.target) << "the build is held before the entry";
    if (c.filtered) {
        frame->GetFiltersPane()->ApplyQuickFilter(Errors);
        uitest::PumpEvents();
    }
    // What the Go To dialog's OK does.
    View()->GoToEntry(c.target, true);
    uitest::PumpEvents();
    if (c.filterOff) {
        Command(ID_FILTER_NONE);
        uitest::PumpEvents();
    }
    if (c.failedToggle) {
        frame->GetFiltersPane()->SetRowChecked(1, true);
        Command(ID_FILTER_TOGGLE);
        ASSERT_EQ(boxes.size(), 1u);
        boxes.clear();
    }
    gate.Release();
    if (c.filtered && !c.filterOff)
        ASSERT_TRUE(WaitForFilterEnd(kLongLog / 5));
    else
        ASSERT_TRUE(WaitForIndex());
    uitest::PumpEvents();
    EXPECT_EQ(SelectedEntries(), std::vector<unsigned>{c.selected});
    EXPECT_EQ(FocusedEntry(), c.selected);
    EXPECT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneEntry), "Entry " + Thousands(c.selected));
}

INSTANTIATE_TEST_SUITE_P(DuringAFirstIndexing, GoToPastTheRows,
                         ::testing::Values(GoToCase{"Plain", false, 50000, 50000},
                                           GoToCase{"FilteredOnAMatch", true, 50000, 50000},
                                           GoToCase{"FilteredBetweenMatches", true, 50001, 50005},
                                           GoToCase{"FilterSwitchedOffMeanwhile", true, 50001, 50001, true},
                                           GoToCase{"AFilterFailedToApplyMeanwhile", false, 50001, 50001, false, true}),
                         [](const ::testing::TestParamInfo<GoToCase>& info) { return std::string(info.param.name); });

class FilterDuringAFirstIndexing : public ViewRules, public ::testing::WithParamInterface<bool> {};

TEST_P(FilterDuringAFirstIndexing, WithNothingSelectedEndsOnItsLastRow)
{
    LogFileWriter log(folder / "first.log");
    log.Append(Lines(0, kLongLog));
    ASSERT_NO_FATAL_FAILURE(OpenHeld(log));
    ASSERT_EQ(View()->GetSelectedCount(), 0);
    if (GetParam())
        Command(ID_FILTER_FIRST);
    else
        frame->GetFiltersPane()->ApplyQuickFilter(Errors);
    uitest::PumpEvents();
    gate.Release();
    ASSERT_TRUE(WaitForFilterEnd(kLongLog / 5));
    uitest::PumpEvents();
    const long last = static_cast<long>(kLongLog / 5) - 1;
    EXPECT_EQ(View()->GetSelectedCount(), 1);
    EXPECT_EQ(View()->GetNextItem(-1, ListNextSelected), last);
    EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), last);

    // Applied once the log is indexed, with nothing selected, a filter selects nothing.
    Command(ID_FILTER_NONE);
    View()->ClearSelection();
    uitest::PumpEvents();
    frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"request 1\"");
    ASSERT_TRUE(uitest::PumpUntil([this] { return !View()->IsFilterBusy() && !FilterMgr::Instance().IsPipelineRunning(); }));
    uitest::PumpEvents();
    EXPECT_EQ(View()->GetSelectedCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(Ways, FilterDuringAFirstIndexing, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "NumberedFilter" : "QuickFilter");
                         });

class FilterOffDuringIndexing : public ViewRules, public ::testing::WithParamInterface<int> {};

TEST_P(FilterOffDuringIndexing, ThePanesSayThatTheLogIsIndexed)
{
    LogFileWriter log(folder / "off.log");
    log.Append(Lines(0, kLongLog));
    ASSERT_NO_FATAL_FAILURE(OpenHeld(log));
    frame->GetFiltersPane()->ApplyQuickFilter(Errors);
    uitest::PumpEvents();
    ASSERT_EQ(ProgressPane(), "Filtering");
    Command(GetParam());
    uitest::PumpEvents();
    EXPECT_FALSE(FilterMgr::Instance().GetCurrentResultSet());
    EXPECT_EQ(ProgressPane(), "Indexing");
    EXPECT_EQ(frame->GetStatusText(), "Indexing");
    gate.Release();
    ASSERT_TRUE(WaitForIndex());
    uitest::PumpEvents();
    EXPECT_EQ(ProgressPane(), Thousands(kLongLog) + " entries indexed.");
}

INSTANTIATE_TEST_SUITE_P(Commands, FilterOffDuringIndexing, ::testing::Values(ID_FILTER_NONE, ID_FILTER_TOGGLE),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return std::string(info.param == ID_FILTER_NONE ? "None" : "ToggleFilter");
                         });

// ---- A filter applied at once after a refresh found the log written anew

class FilterRightAfterARewrite : public ViewRules, public ::testing::WithParamInterface<std::tuple<bool, bool>> {};

TEST_P(FilterRightAfterARewrite, CoversTheNewContentsFromTheirStart)
{
    const auto [byTimer, numbered] = GetParam();
    LogFileWriter log(folder / "anew.log");
    log.Append(Lines(0, 5000));
    ASSERT_NO_FATAL_FAILURE(Open(log));
    frame->GetFiltersPane()->ApplyQuickFilter(Errors);
    ASSERT_TRUE(WaitForFilterEnd(1000));
    if (byTimer)
        Command(ID_VIEW_AUTO_REFRESH);
    constexpr std::size_t kNew = 200000;
    log.Rewrite(Lines(0, kNew, std::size_t(-1), 2));
    // The refresh, and the filter with no event handled between (a key queued behind it).
    if (byTimer) {
        wxTimer timer(frame, FrameMain::AutoRefreshTimer);
        wxTimerEvent tick(timer);
        frame->ProcessWindowEvent(tick);
    } else {
        wxCommandEvent refresh(wxEVT_MENU, ID_VIEW_REFRESH);
        frame->ProcessWindowEvent(refresh);
    }
    if (numbered) {
        wxCommandEvent filter(wxEVT_MENU, ID_FILTER_FIRST);
        frame->ProcessWindowEvent(filter);
    } else {
        frame->GetFiltersPane()->ApplyQuickFilter(Errors);
    }
    ASSERT_TRUE(WaitForFilterEnd(kNew / 5)) << View()->GetItemCount();
    uitest::PumpEvents();
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    ASSERT_TRUE(set);
    std::vector<std::uint32_t> errors;
    for (std::uint32_t entry = 0; entry < kNew; entry += 5)
        errors.push_back(entry);
    EXPECT_EQ(set->CopyEntries(), errors);
    EXPECT_EQ(View()->ItemToEntry(0), 0u);
    EXPECT_NE(View()->GetItemText(0, 0).utf8_string().find("2024-05-02"), std::string::npos);
    EXPECT_EQ(ProgressPane(), Thousands(kNew / 5) + " of " + Thousands(kNew) + " entries filtered.");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Refreshes, FilterRightAfterARewrite, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<bool, bool>>& info) {
                             return std::string(std::get<0>(info.param) ? "Tick" : "F5") +
                                    (std::get<1>(info.param) ? "NumberedFilter" : "QuickFilter");
                         });

// ---- The note that the log was written anew

class WrittenAnewNote : public ViewRules, public ::testing::WithParamInterface<bool> {};

TEST_P(WrittenAnewNote, StaysThroughTicksThatReadNothing)
{
    const bool filtered = GetParam();
    LogFileWriter log(folder / "anew.log");
    log.Append(Lines(0, 300));
    ASSERT_NO_FATAL_FAILURE(Open(log));
    if (filtered) {
        frame->GetFiltersPane()->ApplyQuickFilter(Errors);
        ASSERT_TRUE(WaitForFilterEnd(60));
    }
    Command(ID_VIEW_AUTO_REFRESH);
    log.Rewrite(Lines(1000, 100));
    const std::string note = "File written anew, indexed from its start: " + log.Path();
    Tick();
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return frame->GetStatusText() == note && !View()->GetIndexThread()->IsRunning() &&
               !FilterMgr::Instance().IsPipelineRunning();
    })) << frame->GetStatusText();
    const long rows = View()->GetItemCount();
    EXPECT_EQ(rows, filtered ? 20 : 100);
    for (int tick = 0; tick < 3; ++tick) {
        Tick();
        ASSERT_TRUE(uitest::PumpUntil([&] { return !View()->GetIndexThread()->IsRunning(); }));
        uitest::PumpEvents();
        EXPECT_EQ(frame->GetStatusText(), note) << "tick " << tick;
        EXPECT_EQ(View()->GetItemCount(), rows);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Ticks, WrittenAnewNote, ::testing::Bool(), [](const ::testing::TestParamInfo<bool>& info) {
    return std::string(info.param ? "Filtered" : "Plain");
});

// ---- The keyboard stays where the user put it

enum class Control { FilterEditor, MessagePane };
enum class OwnMove { TickFollowingTheEnd, RunEndingOnItsLastRow };

class KeyboardThroughOwnMoves : public ViewRules, public ::testing::WithParamInterface<std::tuple<Control, OwnMove>> {
protected:
    wxWindow* ControlWindow(Control control)
    {
        if (control == Control::FilterEditor)
            return frame->GetFiltersPane()->GetEditor();
        return frame->GetMessagePane()->GetHtmlView();
    }
    // The user clicks into the control of the active window (its activation gives the list the
    // keyboard first); a display that gives neither cannot show the fault.
    bool PutKeyboardIn(wxWindow* control)
    {
        frame->Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
            activations += event.GetActive() ? 1 : 0;
            event.Skip();
        });
        if (!frame->IsActive())
            frame->Raise();
        if (!uitest::PumpUntil([&] { return frame->IsActive() && View()->ListHasFocus(); }))
            return false;
        uitest::PumpEvents();
        control->SetFocus();
        if (!uitest::PumpUntil([&] { return wxWindow::FindFocus() == control; }))
            return false;
        uitest::PumpEvents();
        activationsBefore = activations;
        return frame->IsActive() && wxWindow::FindFocus() == control;
    }
    // The window was activated again since (the display's doing), which gives the list the
    // keyboard as the program's rule says.
    bool ActivatedSince() const { return activations != activationsBefore; }
    int activations = 0;
    int activationsBefore = 0;
};

TEST_P(KeyboardThroughOwnMoves, AMoveTheViewMakesByItselfLeavesItThere)
{
    const auto [control, move] = GetParam();
    LogFileWriter log(folder / "keys.log");
    log.Append(Lines(0, kLongLog));
    if (move == OwnMove::TickFollowingTheEnd) {
        ASSERT_NO_FATAL_FAILURE(Open(log));
        Command(ID_VIEW_AUTO_REFRESH);
        // End: the view follows the log's end.
        View()->GoToEntry(kLongLog - 1, true);
    } else {
        // A filter applied during the first indexing with nothing selected ends on its last row.
        ASSERT_NO_FATAL_FAILURE(OpenHeld(log));
        frame->GetFiltersPane()->ApplyQuickFilter(Errors);
    }
    uitest::PumpEvents();
    wxWindow* window = ControlWindow(control);
    if (!PutKeyboardIn(window))
        GTEST_SKIP() << "the display gave the keyboard to another window";
    std::size_t last = 0;
    if (move == OwnMove::TickFollowingTheEnd) {
        log.Append(Lines(kLongLog, 10));
        Tick();
        last = kLongLog + 9;
    } else {
        gate.Release();
        ASSERT_TRUE(WaitForFilterEnd(kLongLog / 5));
        last = kLongLog - 5;
    }
    ASSERT_TRUE(uitest::PumpUntil([&] {
        return SelectedEntries() == std::vector<unsigned>{static_cast<unsigned>(last)} &&
               !View()->GetIndexThread()->IsRunning() && !View()->IsFilterBusy();
    })) << FocusedEntry();
    uitest::PumpEvents();
    if (ActivatedSince())
        GTEST_SKIP() << "the display activated the window again";
    const wxWindow* focus = wxWindow::FindFocus();
    EXPECT_EQ(focus, window) << (focus ? wxString(focus->GetClassInfo()->GetClassName()).utf8_string() : "none")
                             << (focus && View()->ListHasFocus() ? ", the list" : "");

    // A move the user asks for takes the keyboard to the list.
    View()->GoToEntry(10, true);
    uitest::PumpEvents();
    EXPECT_TRUE(View()->ListHasFocus());
}

INSTANTIATE_TEST_SUITE_P(Moves, KeyboardThroughOwnMoves,
                         ::testing::Combine(::testing::Values(Control::FilterEditor, Control::MessagePane),
                                            ::testing::Values(OwnMove::TickFollowingTheEnd,
                                                              OwnMove::RunEndingOnItsLastRow)),
                         [](const ::testing::TestParamInfo<std::tuple<Control, OwnMove>>& info) {
                             return std::string(std::get<0>(info.param) == Control::FilterEditor ? "FilterEditor"
                                                                                                 : "MessagePane") +
                                    (std::get<1>(info.param) == OwnMove::TickFollowingTheEnd ? "Tick" : "RunEnd");
                         });

// ---- A bookmark gone to while a filter's run has not reached it

enum class BookmarkWay { Next, Previous, Dialog };

struct BookmarkCase {
    const char* name;
    BookmarkWay way;
    // "Filters Include Bookmarks".
    bool included;
    unsigned marked;
    // Selected once the run ended; NoEntry: the bookmark is no row, which the status line says.
    unsigned selected;
};

void PrintTo(const BookmarkCase& c, std::ostream* out)
{
    *out << c.name;
}

class BookmarkPastTheRun : public ViewRules, public ::testing::WithParamInterface<BookmarkCase> {};

TEST_P(BookmarkPastTheRun, IsSelectedWhenTheRunReachesIt)
{
    const BookmarkCase& c = GetParam();
    LogFileWriter log(folder / "marks.log");
    log.Append(Lines(0, kLongLog));
    ASSERT_NO_FATAL_FAILURE(OpenHeld(log));
    ASSERT_LT(Source()->GetEntryCount(), c.marked) << "the build is held before the bookmark";
    View()->SetIncludeBookmarks(c.included);
    View()->GetBookmarks().insert(Bookmark{"later", static_cast<int>(c.marked)});
    // Entry 10, an error line, is the filter's; the run passes it before the build is let go.
    View()->GoToEntry(10, true);
    frame->GetFiltersPane()->ApplyQuickFilter(Errors);
    // The bookmark commands want rows.
    ASSERT_TRUE(uitest::PumpUntil([this] { return View()->GetItemCount() > 0; }));
    switch (c.way) {
    case BookmarkWay::Next:
        Command(ID_BOOKMARK_NEXT);
        break;
    case BookmarkWay::Previous:
        // None before the entry selected: the search wraps to the last bookmark.
        Command(ID_BOOKMARK_PREVIOUS);
        break;
    case BookmarkWay::Dialog: {
        // The user selects the bookmark's row in the dialog and presses its Go To.
        dialogs.Stop();
        struct Chooser : wxModalDialogHook {
            int Enter(wxDialog* dialog) override
            {
                if (auto* bookmarks = dynamic_cast<DlgBookmarks*>(dialog))
                    bookmarks->CallAfter([bookmarks] {
                        bookmarks->GetList()->SetItemState(0, ListStateSelected, ListStateSelected);
                        bookmarks->GoTo();
                    });
                return wxID_NONE;
            }
            void Exit(wxDialog*) override {}
        } chooser;
        chooser.Register();
        Command(ID_BOOKMARK_SETTINGS);
        chooser.Unregister();
        dialogs.Start(50);
        break;
    }
    }
    uitest::PumpEvents();
    EXPECT_EQ(frame->GetStatusText().find("is not visible"), std::string::npos) << frame->GetStatusText();
    gate.Release();
    ASSERT_TRUE(WaitForFilterEnd(kLongLog / 5 + (c.included && c.marked % 5 ? 1 : 0)));
    uitest::PumpEvents();
    if (c.selected == ViewLogFile::NoEntry) {
        EXPECT_EQ(frame->GetStatusText(), "Book marked entry " + Thousands(c.marked) +
                                              " is not visible due to the current filter expression or visible range.");
        EXPECT_EQ(SelectedEntries(), std::vector<unsigned>{10});
    } else {
        EXPECT_EQ(SelectedEntries(), std::vector<unsigned>{c.selected});
        EXPECT_EQ(FocusedEntry(), c.selected);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, BookmarkPastTheRun,
    ::testing::Values(BookmarkCase{"Next", BookmarkWay::Next, true, 50000, 50000},
                      BookmarkCase{"Previous", BookmarkWay::Previous, true, 50000, 50000},
                      BookmarkCase{"Dialog", BookmarkWay::Dialog, true, 50000, 50000},
                      // A bookmark that is no match joins the rows when bookmarks are included.
                      BookmarkCase{"NoMatchJoining", BookmarkWay::Next, true, 50001, 50001},
                      BookmarkCase{"MatchNotJoining", BookmarkWay::Next, false, 50000, 50000},
                      BookmarkCase{"NoMatchNotJoining", BookmarkWay::Next, false, 50001, ViewLogFile::NoEntry}),
    [](const ::testing::TestParamInfo<BookmarkCase>& info) { return std::string(info.param.name); });

// ---- Rows while a burst is read in the background

struct BurstCase {
    const char* name;
    unsigned begin;
    // The range's last entry; NoEntry: open.
    unsigned end;
};

void PrintTo(const BurstCase& c, std::ostream* out)
{
    *out << c.name;
}

class RangeThroughABurst : public ViewRules, public ::testing::WithParamInterface<BurstCase> {};

TEST_P(RangeThroughABurst, TheRowsLieWithinTheRangeAndTheEntriesIndexedAtEveryReport)
{
    const BurstCase& c = GetParam();
    LogFileWriter log(folder / "burst.log");
    log.Append(Lines(0, 300));
    ASSERT_NO_FATAL_FAILURE(Open(log));
    if (c.end != ViewLogFile::NoEntry) {
        View()->GoToEntry(c.end, true);
        Command(ID_RANGE_SET_END);
    }
    View()->GoToEntry(c.begin, true);
    Command(ID_RANGE_SET_BEGIN);
    ASSERT_EQ(View()->GetRangeBegin(), c.begin);
    Command(ID_VIEW_AUTO_REFRESH);
    // More than a refresh reads in the foreground: the build runs in the background, held at
    // each report until the rows were looked at.
    log.Append(Lines(300, 90000));
    View()->SetIndexProgressHook([this](unsigned) { gate.Report(); });
    const unsigned last = c.end == ViewLogFile::NoEntry ? 90299 : c.end;
    int looks = 0;
    gate.Arm();
    Tick();
    while (View()->GetIndexThread()->IsRunning()) {
        if (!uitest::PumpUntil([this] { return gate.Holding() || !View()->GetIndexThread()->IsRunning(); }))
            break;
        if (!gate.Holding())
            break;
        frame->PostNotify(IndexCount, static_cast<long>(Source()->GetEntryCount()));
        uitest::PumpEvents();
        const long rows = View()->GetItemCount();
        const unsigned indexed = Source()->GetEntryCount();
        ASSERT_LE(static_cast<unsigned>(rows), std::min(indexed, last + 1) - c.begin) << "report " << looks;
        if (rows > 0) {
            EXPECT_EQ(View()->ItemToEntry(static_cast<int>(rows - 1)), c.begin + rows - 1);
            EXPECT_FALSE(View()->GetItemText(rows - 1, 0).empty()) << "report " << looks;
        }
        ++looks;
        gate.Release();
        gate.Arm();
    }
    gate.Release();
    ASSERT_GT(looks, 0);
    ASSERT_TRUE(uitest::PumpUntil([this] { return !View()->GetIndexThread()->IsRunning(); }));
    uitest::PumpEvents();
    EXPECT_EQ(View()->GetItemCount(), static_cast<long>(last + 1 - c.begin));
}

INSTANTIATE_TEST_SUITE_P(Ranges, RangeThroughABurst,
                         ::testing::Values(BurstCase{"SetBegin", 50, ViewLogFile::NoEntry},
                                           BurstCase{"SetBeginAndEnd", 50, 200}),
                         [](const ::testing::TestParamInfo<BurstCase>& info) { return std::string(info.param.name); });

// ---- Rules a user can predict whatever the run had reached when a key came

// A Go To during a filter's run to an entry the filter has no row for: switched off before the
// run ends, the filter leaves the entry gone to selected, also when the run had found the row
// after it already (which stands in for it until then).
TEST_F(ViewRules, AGoToDuringARunIsTheEntryGoneToWhenTheFilterGoesOffBeforeItsEnd)
{
    LogFileWriter log(folder / "goto.log");
    log.Append(Lines(0, kLongLog));
    ASSERT_NO_FATAL_FAILURE(OpenHeld(log));
    frame->GetFiltersPane()->ApplyQuickFilter(Errors);
    // The run has examined entry 101 and shows the match after it, 105.
    ASSERT_TRUE(uitest::PumpUntil([this] { return View()->GetItemCount() > 30; }));
    View()->GoToEntry(101, true);
    uitest::PumpEvents();
    EXPECT_EQ(SelectedEntries(), std::vector<unsigned>{105});
    Command(ID_FILTER_NONE);
    gate.Release();
    ASSERT_TRUE(WaitForIndex());
    uitest::PumpEvents();
    EXPECT_EQ(SelectedEntries(), std::vector<unsigned>{101});
    EXPECT_EQ(FocusedEntry(), 101u);
}

// Clear Range with nothing selected leaves nothing selected; the focus stays on its entry, also
// when the filter runs again over the wider range.
class ClearRangeWithTheFocusAlone : public ViewRules, public ::testing::WithParamInterface<bool> {};

TEST_P(ClearRangeWithTheFocusAlone, LeavesNothingSelected)
{
    const bool filtered = GetParam();
    LogFileWriter log(folder / "range.log");
    log.Append(Lines(0, 300));
    ASSERT_NO_FATAL_FAILURE(Open(log));
    if (filtered) {
        frame->GetFiltersPane()->ApplyQuickFilter(Errors);
        ASSERT_TRUE(WaitForFilterEnd(60));
    }
    View()->GoToEntry(100, true);
    Command(ID_RANGE_SET_BEGIN);
    if (filtered) {
        ASSERT_TRUE(WaitForFilterEnd(40));
    }
    ASSERT_EQ(View()->GetRangeBegin(), 100u);
    // Nothing selected, the focus alone on entry 150.
    View()->ClearSelection();
    const long row = View()->EntryToItem(150, true);
    ASSERT_GE(row, 0);
    View()->SetItemState(row, ListStateFocused, ListStateFocused);
    uitest::PumpEvents();
    Command(ID_RANGE_CLEAR_ALL);
    if (filtered) {
        ASSERT_TRUE(WaitForFilterEnd(60));
    }
    uitest::PumpEvents();
    EXPECT_EQ(View()->GetRangeBegin(), 0u);
    EXPECT_EQ(SelectedEntries(), std::vector<unsigned>{});
    EXPECT_EQ(FocusedEntry(), 150u);
}

INSTANTIATE_TEST_SUITE_P(Views, ClearRangeWithTheFocusAlone, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "Filtered" : "Plain");
                         });

// A filter applied with nothing selected while the log written anew is indexed from its start
// ends on its last row, as after an open, also when its run has found no match yet as a
// refresh of a burst comes.
TEST_F(ViewRules, AFilterDuringTheBuildOfALogWrittenAnewEndsOnItsLastRowThroughARefresh)
{
    LogFileWriter log(folder / "anew.log");
    log.Append(Lines(0, 300));
    ASSERT_NO_FATAL_FAILURE(Open(log));
    log.Rewrite(Lines(0, 26, std::size_t(-1), 2));
    // The refresh, the filter (no match among the 26 entries) and the refresh of the burst with
    // no event handled between.
    wxCommandEvent refresh(wxEVT_MENU, ID_VIEW_REFRESH);
    frame->ProcessWindowEvent(refresh);
    frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"request 26\"");
    // More than a refresh reads in the foreground: requests 26, 260-269, 2600-2699 and
    // 26000-26999 match.
    log.Append(Lines(26, 30000, std::size_t(-1), 2));
    frame->ProcessWindowEvent(refresh);
    ASSERT_TRUE(WaitForFilterEnd(1111)) << View()->GetItemCount();
    uitest::PumpEvents();
    EXPECT_EQ(SelectedEntries(), std::vector<unsigned>{26999});
    EXPECT_EQ(FocusedEntry(), 26999u);
}

} // namespace
