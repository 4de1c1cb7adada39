// A refresh, by F5 or by the Auto Refresh timer: on a filtered log every selected row, the
// focus, the Shift-selection anchor and the top row stay with their entries; a log that did not
// change leaves everything the user sees as it was; a lone selected last row follows the end,
// filtered or not, and several rows stay as they are. What the user moves while a refresh has
// not given back what it kept is theirs.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "controls/StatusBar.h"
#include "core/LogEntryPtr.h"
#include "filters/ResultSet.h"
#include "view/DlgBookmarks.h"

#include <wx/modalhook.h>
#include <wx/timer.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using testhelpers::LogFileWriter;

constexpr std::size_t kLines = 2000;
constexpr std::size_t kRows = kLines / 5;

std::string Line(std::size_t n)
{
    return "2024-05-01 10:00:00 " + std::string(n % 5 == 0 ? "[ERROR]" : "[info]") + " request " + std::to_string(n);
}

std::string Lines(std::size_t first, std::size_t count)
{
    std::string bytes;
    for (std::size_t n = first; n < first + count; ++n)
        bytes += Line(n) + "\n";
    return bytes;
}

std::string Thousands(std::size_t n)
{
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
}

// What the user sees of the list, the status line and the title.
struct Seen {
    std::map<long, long> selected;
    long focus;
    long anchor;
    long top;
    long rows;
    std::string status;
    std::string title;
    bool operator==(const Seen&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Seen& seen)
{
    out << "selected";
    for (const auto& [first, last] : seen.selected)
        out << " " << first << ".." << last;
    return out << ", focus " << seen.focus << ", anchor " << seen.anchor << ", top " << seen.top << ", rows "
               << seen.rows << ", status \"" << seen.status << "\", title \"" << seen.title << "\"";
}

class RefreshKeepsRowsTest : public programtest::ProgramFixture {
protected:
    ViewLogFile* View() { return frame->GetView(); }

    // The log of kLines lines and, when asked for, one more error line at its end.
    void OpenFiltered(LogFileWriter& log, bool endsWithError = false)
    {
        log.Append(Lines(0, kLines) + (endsWithError ? Line(kLines) + "\n" : ""));
        Start({});
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(WaitForIndex());
        frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"ERROR\"");
        const std::size_t extra = endsWithError ? 1 : 0;
        ASSERT_TRUE(WaitForFilteredRows(kRows + extra));
        ASSERT_TRUE(WaitForFilterStatus(kRows + extra, kLines + extra));
    }

    // Rows 11, 23 and 17 clicked with Ctrl, in that order (the anchor stays on 11), the list
    // scrolled so that row 8 is its top.
    void SelectThreeRows()
    {
        View()->GoToEntry(11 * 5, true);
        View()->SetItemState(23, ListStateSelected, ListStateSelected);
        View()->SetItemState(17, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
        View()->EnsureVisible(static_cast<long>(kRows) - 1, false);
        View()->EnsureVisible(8, false);
        uitest::PumpEvents();
    }

    Seen Look()
    {
        return {View()->GetSelection().Ranges(), View()->GetNextItem(-1, ListNextFocused),
                View()->GetSelectionMark(),      View()->GetTopIndex(),
                View()->GetItemCount(),          frame->GetStatusText(),
                frame->GetTitle().utf8_string()};
    }

    // The end of the filter's run has been handled: its status is shown.
    bool WaitForFilterStatus(std::size_t rows, std::size_t entries)
    {
        const std::string text = Thousands(rows) + " of " + Thousands(entries) + " entries filtered.";
        return uitest::PumpUntil(
            [&] { return WaitForFilteredRows(rows) && !View()->IsFilterBusy() && frame->GetStatusText() == text; });
    }

    // One tick of the Auto Refresh timer, as the timer gives it.
    void Tick()
    {
        TickAlone();
        uitest::PumpEvents();
    }

    // A refresh by F5 or by a tick, and no event handled after it.
    void RefreshAlone(bool byTimer)
    {
        if (byTimer) {
            TickAlone();
            return;
        }
        wxCommandEvent refresh(wxEVT_MENU, ID_VIEW_REFRESH);
        refresh.SetEventObject(frame);
        frame->ProcessWindowEvent(refresh);
    }

    void TickAlone()
    {
        wxTimer timer(frame, FrameMain::AutoRefreshTimer);
        wxTimerEvent tick(timer);
        frame->ProcessWindowEvent(tick);
    }

    // A click on the row, which is in sight.
    void ClickRow(long item)
    {
        wxRect row;
        ASSERT_TRUE(View()->GetItemRect(item, row, ListRectBounds));
        wxWindow* canvas = View()->GetCanvas();
        uitest::Click(canvas, wxPoint(40, row.y + row.height / 2 - canvas->GetPosition().y));
    }

    // The filter run has read everything and queued its end, which no event has handled yet.
    static bool WaitUntilTheRunHasReadAll()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uitest::HangGuardMilliseconds);
        while (FilterMgr::Instance().IsPipelineRunning()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
};

} // namespace

struct RefreshCase {
    const char* name;
    bool byTimer;
    // ERROR lines the log gains before the refresh.
    std::size_t added;
};

void PrintTo(const RefreshCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefreshKeepsRowsCase : public RefreshKeepsRowsTest, public ::testing::WithParamInterface<RefreshCase> {};

TEST_P(RefreshKeepsRowsCase, ARefreshKeepsTheSelectedRowsTheFocusTheAnchorAndTheTopRow)
{
    const RefreshCase& c = GetParam();
    LogFileWriter log(folder / "keep.log");
    OpenFiltered(log);
    if (c.byTimer)
        Command(ID_VIEW_AUTO_REFRESH);
    SelectThreeRows();
    const Seen before = Look();
    ASSERT_EQ(before.selected, (std::map<long, long>{{11, 11}, {17, 17}, {23, 23}}));
    ASSERT_EQ(before.focus, 17);
    ASSERT_EQ(before.anchor, 11);
    ASSERT_EQ(before.top, 8);

    std::string added;
    for (std::size_t i = 0; i < c.added; ++i)
        added += Line(kLines + 5 * i) + "\n";
    log.Append(added);
    for (int i = 0; i < 2; ++i) {
        if (c.byTimer)
            Tick();
        else
            Command(ID_VIEW_REFRESH);
    }
    if (c.added == 0) {
        EXPECT_EQ(Look(), before);
    } else {
        ASSERT_TRUE(WaitForFilterStatus(kRows + c.added, kLines + c.added));
        Seen expected = before;
        expected.rows = static_cast<long>(kRows + c.added);
        expected.status = frame->GetStatusText();
        // The title names the file's new size, and the filter still.
        expected.title = frame->GetTitle().utf8_string();
        EXPECT_NE(expected.title.find(" - Filter ["), std::string::npos) << expected.title;
        EXPECT_EQ(Look(), expected);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Refreshes, RefreshKeepsRowsCase,
                         ::testing::Values(RefreshCase{"F5Unchanged", false, 0}, RefreshCase{"F5Grown", false, 20},
                                           RefreshCase{"TimerUnchanged", true, 0}, RefreshCase{"TimerGrown", true, 20}),
                         [](const ::testing::TestParamInfo<RefreshCase>& info) { return info.param.name; });

TEST_F(RefreshKeepsRowsTest, SelectAllHoldsUnderAutoRefreshAndAFocusOnTheLastRowFollowsTheEnd)
{
    LogFileWriter log(folder / "all.log");
    OpenFiltered(log);
    Command(ID_VIEW_AUTO_REFRESH);
    View()->GoToEntry(11 * 5, true);
    Command(ID_EDIT_SELECT_ALL);
    const Seen before = Look();
    ASSERT_EQ(before.status, Thousands(kRows) + " of " + Thousands(kRows) + " entries selected.");
    for (int i = 0; i < 3; ++i)
        Tick();
    EXPECT_EQ(Look(), before);

    // The last row focused: the new last row is the one selected.
    View()->GoToEntry(static_cast<unsigned>(kLines - 5), true);
    log.Append(Line(kLines) + "\n" + Line(kLines + 1) + "\n" + Line(kLines + 5) + "\n");
    Tick();
    ASSERT_TRUE(WaitForFilterStatus(kRows + 2, kLines + 3));
    const long last = static_cast<long>(kRows + 1);
    EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{last, last}}));
    EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), last);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The user selected rows up to the last one (End, then Ctrl+A; a run from row 10 by Shift+End;
// End alone) and turned the wheel up, then a refresh comes, by F5 or by a tick of Auto Refresh,
// on a log that grew or did not, filtered or not. A lone selected last row follows the end to
// the new last row; a selection of several rows stays as it is; a refresh that read nothing
// moves nothing, not even the rows in view.
struct EndCase {
    bool filtered;
    bool byTimer;
    bool grown;
    enum Selection { SelectAll, ShiftEndFromRow10, LoneLastRow } selection;
};

void PrintTo(const EndCase& c, std::ostream* out)
{
    static const char* const selections[] = {"SelectAll", "ShiftEndFromRow10", "LoneLastRow"};
    *out << (c.filtered ? "Filtered" : "Plain") << (c.byTimer ? "Tick" : "F5") << (c.grown ? "Grown" : "Unchanged")
         << selections[c.selection];
}

std::vector<EndCase> EndCases()
{
    std::vector<EndCase> cases;
    for (const bool filtered : {false, true})
        for (const bool byTimer : {false, true})
            for (const bool grown : {false, true})
                for (const auto selection : {EndCase::SelectAll, EndCase::ShiftEndFromRow10, EndCase::LoneLastRow})
                    // A filtered refresh of an unchanged log changes nothing anyway.
                    if (grown || !filtered)
                        cases.push_back(EndCase{filtered, byTimer, grown, selection});
    return cases;
}

class RefreshWithTheLastRowSelected : public RefreshKeepsRowsTest, public ::testing::WithParamInterface<EndCase> {};

TEST_P(RefreshWithTheLastRowSelected, OnlyALoneLastRowFollowsTheEnd)
{
    const EndCase& c = GetParam();
    LogFileWriter log(folder / "end.log");
    if (c.filtered) {
        OpenFiltered(log);
    } else {
        log.Append(Lines(0, kLines));
        Start({});
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(WaitForIndex());
    }
    if (c.byTimer)
        Command(ID_VIEW_AUTO_REFRESH);
    wxWindow* canvas = View()->GetCanvas();
    const long last = View()->GetItemCount() - 1;
    std::map<long, long> selected{{last, last}};
    switch (c.selection) {
    case EndCase::SelectAll:
        uitest::SendKey(canvas, WXK_END);
        Command(ID_EDIT_SELECT_ALL);
        selected = {{0, last}};
        break;
    case EndCase::ShiftEndFromRow10:
        View()->GoToEntry(View()->ItemToEntry(10), true);
        uitest::SendKey(canvas, WXK_END, wxMOD_SHIFT);
        selected = {{10, last}};
        break;
    case EndCase::LoneLastRow:
        uitest::SendKey(canvas, WXK_END);
        break;
    }
    uitest::SendWheel(canvas, 4 * 120);
    uitest::PumpEvents();
    const Seen before = Look();
    ASSERT_EQ(before.selected, selected);
    ASSERT_EQ(before.focus, last);
    ASSERT_LT(before.top + View()->GetCountPerPage(), last) << "the last row is out of sight";

    // Four of the lines match.
    const std::size_t added = c.grown ? 20 : 0;
    log.Append(Lines(kLines, added));
    const std::size_t entries = kLines + added;
    RefreshAlone(c.byTimer);
    const std::string indexed = Thousands(entries) + " entries indexed.";
    if (c.filtered) {
        ASSERT_TRUE(WaitForFilterStatus(kRows + added / 5, entries));
    } else if (c.grown) {
        ASSERT_TRUE(uitest::PumpUntil([&] { return frame->GetStatusText() == indexed; })) << frame->GetStatusText();
    } else {
        // The refresh's build ran at once; its reports wait in the queue.
        uitest::PumpEvents();
        ASSERT_TRUE(uitest::PumpUntil([&] { return !View()->GetIndexThread()->IsRunning(); }));
        // The status line still says what the selection is; the progress pane counts.
        EXPECT_EQ(frame->GetStatusText(), before.status);
        EXPECT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress), indexed);
    }
    uitest::PumpEvents();
    Seen expected = before;
    expected.rows = View()->GetItemCount();
    expected.status = frame->GetStatusText();
    expected.title = frame->GetTitle().utf8_string();
    if (c.grown && c.selection == EndCase::LoneLastRow) {
        const long newLast = expected.rows - 1;
        ASSERT_GT(newLast, last);
        expected.selected = {{newLast, newLast}};
        expected.focus = newLast;
        expected.anchor = newLast;
        expected.top = newLast + 1 - View()->GetCountPerPage();
    }
    EXPECT_EQ(Look(), expected);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Refreshes, RefreshWithTheLastRowSelected, ::testing::ValuesIn(EndCases()),
                         [](const ::testing::TestParamInfo<EndCase>& info) {
                             std::ostringstream name;
                             PrintTo(info.param, &name);
                             return name.str();
                         });

TEST_F(RefreshKeepsRowsTest, ARefreshOfAnUnchangedLogShowsNoSpeedReport)
{
    // Read from the settings when the log is opened.
    WriteProfileString("Settings", "Filters Show Stats", "Y");
    LogFileWriter log(folder / "stats.log");
    OpenFiltered(log);
    // The filter's own run reported its speed.
    ASSERT_EQ(boxes.size(), 1u);
    ASSERT_EQ(boxes.front().rfind("Speed: ", 0), 0u) << boxes.front();
    boxes.clear();
    SelectThreeRows();
    const Seen before = Look();
    Command(ID_VIEW_REFRESH);
    Command(ID_VIEW_REFRESH);
    // Whatever a refresh would still post is handled before the look.
    ASSERT_TRUE(uitest::PumpUntil([&] { return !FilterMgr::Instance().IsPipelineRunning(); }));
    uitest::PumpEvents();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Look(), before);

    // Grown, the resume read what it gained and says so.
    log.Append(Line(kLines) + "\n");
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(WaitForFilterStatus(kRows + 1, kLines + 1));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes.front().find("Total entries processed: 2\n"), std::string::npos) << boxes.front();
}

TEST_F(RefreshKeepsRowsTest, TheLastRowLookedAtAgainStaysSelectedOnceItsRunHasPlacedIt)
{
    // The log's last entry, a match, is filtered again after the log grew (its end may have been
    // written since): its row leaves the rows until the run puts it back, and keeps its selection.
    LogFileWriter log(folder / "last.log");
    OpenFiltered(log, true);
    const long last = static_cast<long>(kRows);
    View()->GoToEntry(static_cast<unsigned>(kLines), true);
    View()->SetItemState(11, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    uitest::PumpEvents();
    ASSERT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{11, 11}, {last, last}}));

    log.Append(Line(kLines + 1) + "\n" + Line(kLines + 5) + "\n");
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(WaitForFilterStatus(kRows + 2, kLines + 3));
    EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{11, 11}, {last, last}}));
    EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), 11);
    EXPECT_EQ(View()->GetSelectionMark(), last);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A refresh that comes after the filter run of the refresh before it has read everything, but
// before its end is handled (a held F5, or a tick of Auto Refresh): the rows that refresh kept
// are kept again, whether this refresh finds the log grown or not. Each refresh but the first
// comes in that moment.
struct PendingCase {
    const char* name;
    bool byTimer;
    // On the last row, which follows the end; else on row 11 with the last row selected too.
    bool onLastRow;
    // Before each refresh, a letter: the log gains six lines, one of them an error (E) or none
    // (i), or nothing (-).
    const char* steps;
};

void PrintTo(const PendingCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefreshWhileARunIsPending : public RefreshKeepsRowsTest, public ::testing::WithParamInterface<PendingCase> {};

TEST_P(RefreshWhileARunIsPending, KeepsWhatTheRefreshBeforeKept)
{
    const PendingCase& c = GetParam();
    LogFileWriter log(folder / "pending.log");
    // Off the last row, the log ends with an error: its row is examined again once the log
    // grew, and leaves the rows until that run puts it back.
    OpenFiltered(log, !c.onLastRow);
    std::size_t rows = kRows + (c.onLastRow ? 0 : 1);
    std::size_t entries = kLines + (c.onLastRow ? 0 : 1);
    if (c.byTimer)
        Command(ID_VIEW_AUTO_REFRESH);
    const long last = static_cast<long>(rows) - 1;
    View()->GoToEntry(View()->ItemToEntry(static_cast<int>(last)), true);
    if (!c.onLastRow)
        View()->SetItemState(11, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    uitest::PumpEvents();
    ASSERT_EQ(View()->GetNextItem(-1, ListNextFocused), c.onLastRow ? last : 11);

    const std::string steps = c.steps;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        if (steps[i] != '-') {
            const std::string third = steps[i] == 'E' ? "[ERROR]" : "[info]";
            log.Append("2024-05-01 10:00:01 [info] more\n2024-05-01 10:00:01 [info] more\n"
                       "2024-05-01 10:00:01 " + third + " more\n2024-05-01 10:00:01 [info] more\n"
                       "2024-05-01 10:00:01 [info] more\n2024-05-01 10:00:01 [info] more\n");
            rows += steps[i] == 'E' ? 1 : 0;
            entries += 6;
        }
        RefreshAlone(c.byTimer);
        if (i + 1 < steps.size()) {
            ASSERT_TRUE(WaitUntilTheRunHasReadAll());
        }
    }
    ASSERT_TRUE(WaitForFilterStatus(rows, entries));
    const long newLast = static_cast<long>(rows) - 1;
    if (c.onLastRow) {
        EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{newLast, newLast}}));
        EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), newLast);
    } else {
        EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{11, 11}, {last, last}}));
        EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), 11);
        EXPECT_EQ(View()->GetSelectionMark(), last);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, RefreshWhileARunIsPending,
    ::testing::Values(PendingCase{"F5TwiceOnTheLastRow", false, true, "E-"},
                      PendingCase{"F5ThreeTimesOnTheLastRow", false, true, "E--"},
                      PendingCase{"F5ThreeTimesGrownTwiceOnTheLastRow", false, true, "EE-"},
                      PendingCase{"F5FourTimesGrownWithoutAMatchOnTheLastRow", false, true, "Ei--"},
                      PendingCase{"TicksThreeTimesGrownTwiceOnTheLastRow", true, true, "EE-"},
                      PendingCase{"F5TwiceOffTheLastRow", false, false, "E-"},
                      PendingCase{"TicksThreeTimesGrownTwiceOffTheLastRow", true, false, "Ei-"}),
    [](const ::testing::TestParamInfo<PendingCase>& info) { return info.param.name; });

// F5 pressed again at once (a held key) stops the run of the first before it has read the
// lines the log gained: the stopped run's end is no end the user sees, and the run that goes on
// from there ends on the new last row, as the only step in the history since the old one.
TEST_F(RefreshKeepsRowsTest, ARunStoppedByTheNextRefreshEndsNothingAndTheLastRowFollowsTheEnd)
{
    LogFileWriter log(folder / "held.log");
    OpenFiltered(log);
    const unsigned before = static_cast<unsigned>(kLines - 5);
    View()->GoToEntry(before, true);
    uitest::PumpEvents();
    // Short lines, so that the growth is read in the foreground; many, so that the run that
    // reads them is still going when F5 comes again.
    constexpr std::size_t grownLines = 200000;
    std::string grown;
    for (std::size_t i = 1; i <= grownLines; ++i)
        grown += i % 1000 == 0 ? "ERROR\n" : "x\n";
    log.Append(grown);
    RefreshAlone(false);
    const bool stoppedWhileRunning = FilterMgr::Instance().IsPipelineRunning();
    RefreshAlone(false);
    const std::size_t rows = kRows + grownLines / 1000;
    ASSERT_TRUE(WaitForFilterStatus(rows, kLines + grownLines));
    const long last = static_cast<long>(rows) - 1;
    EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{last, last}}));
    EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), last);
    const NavigationHistory& history = View()->GetHistory();
    EXPECT_EQ(history.GetCurrent(), kLines + grownLines - 1);
    const std::vector<unsigned> back = history.GetBackEntries();
    ASSERT_FALSE(back.empty());
    EXPECT_EQ(back.front(), before) << "stopped while running: " << stoppedWhileRunning;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A filtered log that grows by more than its source follows in the foreground is indexed in the
// background, its filter switched off meanwhile; when the build ends the filter runs again over
// the grown log and the rows keep their selection by entry, as in any refresh of a filtered log:
// a focus on the last row follows the end. A row the user picks during the build is theirs.
struct GrowthCase {
    const char* name;
    bool byTimer;
    enum Rows { KeptRows, OnLastRow, PickedDuringTheBuild } rows;
    // The user works in another window meanwhile: it keeps the keyboard focus.
    bool elsewhere = false;
};

void PrintTo(const GrowthCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefreshInTheBackground : public RefreshKeepsRowsTest, public ::testing::WithParamInterface<GrowthCase> {};

TEST_P(RefreshInTheBackground, RunsTheFilterAgainOverTheGrownLog)
{
    const GrowthCase& c = GetParam();
    LogFileWriter log(folder / "busy.log");
    OpenFiltered(log);
    if (c.byTimer)
        Command(ID_VIEW_AUTO_REFRESH);
    if (c.rows == GrowthCase::OnLastRow)
        View()->GoToEntry(static_cast<unsigned>(kLines - 5), true);
    else
        SelectThreeRows();
    uitest::PumpEvents();
    const Seen before = Look();
    std::optional<programtest::WindowElsewhere> other;
    if (c.elsewhere)
        other.emplace();

    // More than a megabyte: the source indexes it on its thread.
    constexpr std::size_t grown = 40000;
    log.Append(Lines(kLines, grown));
    RefreshAlone(c.byTimer);
    ASSERT_FALSE(FilterMgr::Instance().GetCurrentResultSet()) << "the build runs without the filter";
    // The build's end waits for the events; the user picks the row of entry 60, the plain rows'
    // sixty-first, meanwhile.
    if (c.rows == GrowthCase::PickedDuringTheBuild) {
        View()->EnsureVisible(60, false);
        ASSERT_NO_FATAL_FAILURE(ClickRow(60));
        ASSERT_EQ(View()->GetNextItem(-1, ListNextSelected), 60);
    }
    const std::size_t rows = kRows + grown / 5;
    ASSERT_TRUE(WaitForFilterStatus(rows, kLines + grown));
    if (other) {
        uitest::PumpEvents();
        EXPECT_TRUE(other->HasFocus());
        EXPECT_FALSE(View()->ListHasFocus());
        EXPECT_FALSE(frame->IsActive());
    }
    const std::string title = frame->GetTitle().utf8_string();
    EXPECT_NE(title.find(" - Filter [Quick(ad hoc) filter]"), std::string::npos) << title;
    switch (c.rows) {
    case GrowthCase::KeptRows: {
        Seen expected = before;
        expected.rows = static_cast<long>(rows);
        expected.status = frame->GetStatusText();
        expected.title = title;
        EXPECT_EQ(Look(), expected);
        break;
    }
    case GrowthCase::OnLastRow: {
        const long last = static_cast<long>(rows) - 1;
        EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{last, last}}));
        EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), last);
        EXPECT_EQ(View()->ItemToEntry(static_cast<int>(last)), kLines + grown - 5);
        break;
    }
    case GrowthCase::PickedDuringTheBuild:
        EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{12, 12}}));
        EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), 12);
        EXPECT_EQ(View()->ItemToEntry(12), 60u);
        break;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, RefreshInTheBackground,
    ::testing::Values(GrowthCase{"F5KeepsTheRows", false, GrowthCase::KeptRows},
                      GrowthCase{"F5OnTheLastRow", false, GrowthCase::OnLastRow},
                      GrowthCase{"TickKeepsTheRows", true, GrowthCase::KeptRows},
                      GrowthCase{"TickOnTheLastRow", true, GrowthCase::OnLastRow},
                      GrowthCase{"TickKeepsTheRowsWhileTheUserWorksElsewhere", true, GrowthCase::KeptRows, true},
                      GrowthCase{"TickOnTheLastRowWhileTheUserWorksElsewhere", true, GrowthCase::OnLastRow, true},
                      GrowthCase{"F5WithARowPickedDuringTheBuild", false, GrowthCase::PickedDuringTheBuild}),
    [](const ::testing::TestParamInfo<GrowthCase>& info) { return info.param.name; });

// The user moves the view while the run of a refresh has not been handled to its end: with the
// keys or the mouse, through a command (a bookmark, the Bookmarks dialog's Go To, a find, Go To
// Time, Backward) or through Synchronize, by a time received from another window. The move is
// theirs, and neither the run's end nor a refresh that comes before it puts back what the
// refresh kept. The log is a W3C log whose entries are a second apart, so every entry has a
// time of its own; every fifth entry matches, bookmarks mark the rows 5 and 30, and the user was
// on row 40 before row 10.
struct MoveCase {
    const char* name;
    enum Move {
        ClickOnRow20,
        Down,
        ShiftDown,
        Home,
        NextBookmark,
        PreviousBookmark,
        BookmarksDialogGoTo,
        ReceivedTime,
        FindNext,
        GoToTime,
        Backward
    } move;
    // After the move: no refresh, F5 at once, or a tick once the run has read everything.
    enum Then { Nothing, F5, Tick } then;
};

void PrintTo(const MoveCase& c, std::ostream* out)
{
    *out << c.name;
}

namespace {

std::string Clock(std::size_t second)
{
    char text[16];
    std::snprintf(text, sizeof text, "%02zu:%02zu:%02zu", 10 + second / 3600, second / 60 % 60, second % 60);
    return text;
}

std::string TimedLines(std::size_t first, std::size_t count)
{
    std::string bytes;
    for (std::size_t n = first; n < first + count; ++n)
        bytes += "2024-05-01 " + Clock(n) + " /request/" + (n % 5 == 0 ? "ERROR/" : "info/") + std::to_string(n) + "\n";
    return bytes;
}

// Picks the rows of the entries in the Bookmarks dialog and goes to them, as its Go To button does.
class BookmarksGoTo : public wxModalDialogHook {
public:
    explicit BookmarksGoTo(std::vector<unsigned> entries) : entries(std::move(entries)) { Register(); }
    ~BookmarksGoTo() override { Unregister(); }
    int shown = 0;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* bookmarks = dynamic_cast<DlgBookmarks*>(dialog);
        if (!bookmarks)
            return wxID_NONE;
        ++shown;
        bookmarks->CallAfter([this, bookmarks] {
            CListCtrlEx& list = *bookmarks->GetList();
            list.ClearSelection();
            for (long row = 0; row < list.GetItemCount(); ++row)
                if (std::find(entries.begin(), entries.end(), static_cast<unsigned>(list.GetItemData(row))) !=
                    entries.end())
                    list.SetItemState(row, ListStateSelected, ListStateSelected);
            bookmarks->GoTo();
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::vector<unsigned> entries;
};

} // namespace

class MoveDuringARefreshRun : public RefreshKeepsRowsTest, public ::testing::WithParamInterface<MoveCase> {
protected:
    // A window of another instance may send times to this one.
    testhelpers::TempFolder runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path()};

    // The entry's time as the source reads it.
    static EntryTime TimeOf(unsigned entry)
    {
        LogSource* source = PluginMgr::Instance().GetCurrentSource();
        LogEntryPtr read(source);
        EXPECT_TRUE(source->ReadEntry(entry, read.get(), -1));
        return read->GetTime();
    }
};

TEST_P(MoveDuringARefreshRun, TheUsersMoveOutlivesTheRun)
{
    const MoveCase& c = GetParam();
    LogFileWriter log(folder / "moved.log");
    log.Append("#Software: test\n#Version: 1.0\n#Fields: date time cs-uri\n" + TimedLines(0, kLines));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Extended Log Format File"));
    ASSERT_TRUE(WaitForIndex());
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const std::string column = source->GetColumnName(source->GetMessageColumn());
    frame->GetFiltersPane()->ApplyQuickFilter(L"$(" + wxString::FromUTF8(column).ToStdWstring() +
                                              L") contains \"ERROR\"");
    ASSERT_TRUE(WaitForFilterStatus(kRows, kLines));
    if (c.then == MoveCase::Tick)
        Command(ID_VIEW_AUTO_REFRESH);
    if (c.move == MoveCase::ReceivedTime) {
        Command(ID_VIEW_SYNCHRONIZE);
        ASSERT_TRUE(View()->GetSynchronize());
    }
    View()->GetBookmarks().insert(Bookmark{"five", 5 * 5});
    View()->GetBookmarks().insert(Bookmark{"thirty", 30 * 5});
    View()->GoToEntry(40 * 5, true);
    View()->GoToEntry(10 * 5, true);
    uitest::PumpEvents();
    ASSERT_EQ(View()->GetNextItem(-1, ListNextFocused), 10);
    wxRect row;
    ASSERT_TRUE(View()->GetItemRect(20, row, ListRectBounds));
    ASSERT_LT(row.GetBottom(), View()->GetCanvas()->GetPosition().y + View()->GetCanvas()->GetSize().y)
        << "row 20 is in sight";
    FindSettings& find = View()->GetFindSettings();
    find.text = "ERROR/150";
    find.column = source->GetMessageColumn();
    find.regularExpression = false;
    find.booleanExpression = false;
    std::optional<BookmarksGoTo> goTo;
    if (c.move == MoveCase::BookmarksDialogGoTo) {
        // The dialog is the hook's to answer.
        dialogs.Stop();
        goTo.emplace(std::vector<unsigned>{30 * 5});
    }

    log.Append(TimedLines(kLines, 20));
    long focus = 0;
    long anchor = -1;
    switch (c.move) {
    case MoveCase::ClickOnRow20:
        focus = 20;
        break;
    case MoveCase::Down:
    case MoveCase::ShiftDown:
        focus = 11;
        anchor = c.move == MoveCase::ShiftDown ? 10 : 11;
        break;
    case MoveCase::Home:
        focus = 0;
        break;
    case MoveCase::NextBookmark:
    case MoveCase::BookmarksDialogGoTo:
    case MoveCase::FindNext:
        focus = 30;
        break;
    case MoveCase::PreviousBookmark:
        focus = 5;
        break;
    case MoveCase::ReceivedTime:
    case MoveCase::GoToTime:
    case MoveCase::Backward:
        focus = 40;
        break;
    }
    if (anchor < 0)
        anchor = focus;
    const std::map<long, long> moved =
        c.move == MoveCase::ShiftDown ? std::map<long, long>{{10, 11}} : std::map<long, long>{{focus, focus}};
    {
        // The run adds its matches under the set's lock and ends only after that: held here, the
        // run cannot end, inside the refresh or before the move, however the threads are
        // scheduled. It is let go before anything waits for the run.
        const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
        ASSERT_TRUE(set);
        ScopedLock hold(set->GetLock());
        RefreshAlone(false);
        ASSERT_TRUE(FilterMgr::Instance().IsPipelineRunning()) << "the refresh runs the filter";
        switch (c.move) {
        case MoveCase::ClickOnRow20:
            ASSERT_NO_FATAL_FAILURE(ClickRow(20));
            break;
        case MoveCase::Down:
            uitest::SendKey(View()->GetCanvas(), WXK_DOWN);
            break;
        case MoveCase::ShiftDown:
            uitest::SendKey(View()->GetCanvas(), WXK_DOWN, wxMOD_SHIFT);
            break;
        case MoveCase::Home:
            uitest::SendKey(View()->GetCanvas(), WXK_HOME);
            break;
        case MoveCase::NextBookmark:
            Command(ID_BOOKMARK_NEXT);
            break;
        case MoveCase::PreviousBookmark:
            Command(ID_BOOKMARK_PREVIOUS);
            break;
        case MoveCase::BookmarksDialogGoTo:
            Command(ID_BOOKMARK_SETTINGS);
            ASSERT_EQ(goTo->shown, 1);
            break;
        case MoveCase::ReceivedTime: {
            const EntryTime time = TimeOf(40 * 5);
            frame->OnViewSync(static_cast<std::uint32_t>(time >> 32), static_cast<std::uint32_t>(time));
            break;
        }
        case MoveCase::FindNext:
            Command(ID_FIND_NEXT);
            break;
        case MoveCase::GoToTime:
            View()->GoToTime(TimeOf(40 * 5));
            break;
        case MoveCase::Backward:
            Command(ID_GOTO_BACKWARD);
            break;
        }
        ASSERT_EQ(View()->GetSelection().Ranges(), moved);
    }
    if (c.then == MoveCase::F5) {
        RefreshAlone(false);
    } else if (c.then == MoveCase::Tick) {
        ASSERT_TRUE(WaitUntilTheRunHasReadAll());
        RefreshAlone(true);
    }
    ASSERT_TRUE(WaitForFilterStatus(kRows + 4, kLines + 20)) << Look();
    EXPECT_EQ(View()->GetSelection().Ranges(), moved);
    EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), focus);
    EXPECT_EQ(View()->GetSelectionMark(), anchor);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Moves, MoveDuringARefreshRun,
    ::testing::Values(MoveCase{"Click", MoveCase::ClickOnRow20, MoveCase::Nothing},
                      MoveCase{"ClickThenF5", MoveCase::ClickOnRow20, MoveCase::F5},
                      MoveCase{"ClickThenTick", MoveCase::ClickOnRow20, MoveCase::Tick},
                      MoveCase{"Down", MoveCase::Down, MoveCase::Nothing},
                      MoveCase{"DownThenF5", MoveCase::Down, MoveCase::F5},
                      MoveCase{"ShiftDown", MoveCase::ShiftDown, MoveCase::Nothing},
                      MoveCase{"ShiftDownThenTick", MoveCase::ShiftDown, MoveCase::Tick},
                      MoveCase{"Home", MoveCase::Home, MoveCase::Nothing},
                      MoveCase{"NextBookmark", MoveCase::NextBookmark, MoveCase::Nothing},
                      MoveCase{"NextBookmarkThenF5", MoveCase::NextBookmark, MoveCase::F5},
                      MoveCase{"PreviousBookmark", MoveCase::PreviousBookmark, MoveCase::Nothing},
                      MoveCase{"BookmarksDialogGoTo", MoveCase::BookmarksDialogGoTo, MoveCase::Nothing},
                      MoveCase{"ReceivedTime", MoveCase::ReceivedTime, MoveCase::Nothing},
                      MoveCase{"ReceivedTimeThenTick", MoveCase::ReceivedTime, MoveCase::Tick},
                      MoveCase{"FindNext", MoveCase::FindNext, MoveCase::Nothing},
                      MoveCase{"GoToTime", MoveCase::GoToTime, MoveCase::Nothing},
                      MoveCase{"Backward", MoveCase::Backward, MoveCase::Nothing}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return info.param.name; });

// The user scrolls, with the wheel or the scroll bar, while a refresh has not given back what it
// kept (the filter's run of F5, or a build in the background with the filter off): the selection
// comes back, and the rows in view stay where the user scrolled.
struct ScrollCase {
    const char* name;
    // Four notches of the wheel (12 rows), or the scroll bar's thumb dragged to row 100.
    enum Scroll { WheelDown, ThumbTo100 } scroll;
    enum During { RunOfF5, RunOfF5ThenF5, BuildInTheBackground } during;
};

void PrintTo(const ScrollCase& c, std::ostream* out)
{
    *out << c.name;
}

class ScrollDuringARefresh : public RefreshKeepsRowsTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollDuringARefresh, TheRowsInViewStayWhereTheUserScrolled)
{
    const ScrollCase& c = GetParam();
    LogFileWriter log(folder / "scrolled.log");
    OpenFiltered(log);
    SelectThreeRows();
    const Seen before = Look();
    ASSERT_EQ(before.top, 8);

    const bool background = c.during == ScrollCase::BuildInTheBackground;
    // More than a megabyte is indexed on the source's thread.
    const std::size_t grown = background ? 40000 : 20;
    log.Append(Lines(kLines, grown));
    wxWindow* canvas = View()->GetCanvas();
    unsigned topEntry = 0;
    {
        // Held, the set keeps the run from ending before the scroll (see MoveDuringARefreshRun);
        // the build in the background ends only when its events are handled.
        const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
        ASSERT_TRUE(set);
        ScopedLock hold(set->GetLock());
        RefreshAlone(false);
        ASSERT_EQ(FilterMgr::Instance().GetCurrentResultSet() == nullptr, background);
        const unsigned seenBefore = View()->ItemToEntry(static_cast<int>(View()->GetTopIndex()));
        if (c.scroll == ScrollCase::WheelDown)
            uitest::SendWheel(canvas, -4 * 120);
        else
            uitest::SendScroll(canvas, wxEVT_SCROLLWIN_THUMBTRACK, 100);
        topEntry = View()->ItemToEntry(static_cast<int>(View()->GetTopIndex()));
        ASSERT_GT(topEntry, seenBefore) << "the scroll moved the rows";
        EXPECT_EQ(View()->GetSelectedCount(), background ? 1 : 3) << "a scroll selects nothing";
    }
    if (c.during == ScrollCase::RunOfF5ThenF5)
        RefreshAlone(false);
    const std::size_t rows = kRows + grown / 5;
    ASSERT_TRUE(WaitForFilterStatus(rows, kLines + grown)) << Look();
    Seen expected = before;
    // The first row at or after the entry the user scrolled to: every fifth entry is a row.
    expected.top = static_cast<long>((topEntry + 4) / 5);
    expected.rows = static_cast<long>(rows);
    expected.status = frame->GetStatusText();
    expected.title = frame->GetTitle().utf8_string();
    EXPECT_EQ(Look(), expected);
    EXPECT_NE(expected.top, before.top);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Scrolls, ScrollDuringARefresh,
    ::testing::Values(ScrollCase{"WheelDuringTheRunOfF5", ScrollCase::WheelDown, ScrollCase::RunOfF5},
                      ScrollCase{"ScrollBarDuringTheRunOfF5", ScrollCase::ThumbTo100, ScrollCase::RunOfF5},
                      ScrollCase{"WheelDuringTheRunOfF5ThenF5", ScrollCase::WheelDown, ScrollCase::RunOfF5ThenF5},
                      ScrollCase{"WheelDuringABuildInTheBackground", ScrollCase::WheelDown,
                                 ScrollCase::BuildInTheBackground},
                      ScrollCase{"ScrollBarDuringABuildInTheBackground", ScrollCase::ThumbTo100,
                                 ScrollCase::BuildInTheBackground}),
    [](const ::testing::TestParamInfo<ScrollCase>& info) { return info.param.name; });

// A filter just applied selects the entry that was selected before once its run finds it (or
// the next one its result holds); a refresh that comes before that run has been handled to its
// end keeps that aim.
struct AimCase {
    const char* name;
    // Selected before the filter: a match (row 398) or the line after it (row 399 follows).
    unsigned selected;
    long row;
    enum Refresh { F5, F5Twice, TickOnceTheRunHasReadAll } refresh;
    // Lines the log gains before the refresh; more than a megabyte is indexed in the background.
    std::size_t grown = 20;
};

void PrintTo(const AimCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefreshBeforeAFilterRunEnds : public RefreshKeepsRowsTest, public ::testing::WithParamInterface<AimCase> {};

TEST_P(RefreshBeforeAFilterRunEnds, KeepsTheEntryTheFilterMeansToSelect)
{
    const AimCase& c = GetParam();
    LogFileWriter log(folder / "aim.log");
    log.Append(Lines(0, kLines));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForIndex());
    if (c.refresh == AimCase::TickOnceTheRunHasReadAll)
        Command(ID_VIEW_AUTO_REFRESH);
    View()->GoToEntry(c.selected, true);
    uitest::PumpEvents();

    frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"ERROR\"");
    // No event is handled from here until the wait: the run's end is not handled before the
    // refresh, which finds the log grown.
    log.Append(Lines(kLines, c.grown));
    if (c.refresh == AimCase::TickOnceTheRunHasReadAll) {
        ASSERT_TRUE(WaitUntilTheRunHasReadAll());
        RefreshAlone(true);
    } else {
        RefreshAlone(false);
        if (c.refresh == AimCase::F5Twice)
            RefreshAlone(false);
    }
    ASSERT_TRUE(WaitForFilterStatus(kRows + c.grown / 5, kLines + c.grown));
    EXPECT_EQ(View()->GetSelection().Ranges(), (std::map<long, long>{{c.row, c.row}}));
    EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), c.row);
    const long top = View()->GetTopIndex();
    EXPECT_TRUE(top <= c.row && c.row < top + View()->GetCountPerPage()) << "top " << top;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, RefreshBeforeAFilterRunEnds,
    ::testing::Values(AimCase{"F5OnAMatch", kLines - 10, 398, AimCase::F5},
                      AimCase{"F5OnALineThatDoesNotMatch", kLines - 9, 399, AimCase::F5},
                      AimCase{"F5TwiceOnAMatch", kLines - 10, 398, AimCase::F5Twice},
                      AimCase{"TickOnAMatch", kLines - 10, 398, AimCase::TickOnceTheRunHasReadAll},
                      AimCase{"F5AfterABigGrowthOnAMatch", kLines - 10, 398, AimCase::F5, 40000}),
    [](const ::testing::TestParamInfo<AimCase>& info) { return info.param.name; });
