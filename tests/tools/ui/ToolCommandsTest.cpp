// The tool commands over the real view: input dialogs, runs, summaries, result dialogs and what
// the chosen entries do to the view.

#include "ToolUiTestSupport.h"

#include "controls/CListCtrlExDetail.h"
#include "controls/CtrlChart.h"
#include "controls/DlgStatus.h"
#include "controls/DlgWait.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "filters/FilterMgr.h"
#include "platform/Profile.h"
#include "tools/ToolMatchStage.h"
#include "tools/ToolRegex.h"
#include "tools/ui/DlgCaptureToolInput.h"
#include "tools/ui/DlgDataTable.h"
#include "tools/ui/DlgEntryResults.h"
#include "tools/ui/DlgPairToolInput.h"
#include "tools/ui/DlgToolsProfilerResults.h"
#include "tools/ui/ToolCommands.h"
#include "tools/ui/ToolResultList.h"
#include "view/data/RecentFindList.h"

#include "ui/ListTipTestSupport.h"

#include "helpers/FramedWindow.h"
#include "helpers/WindowManagerRun.h"

#include <wx/bmpcbox.h>
#include <wx/dcmemory.h>
#include <wx/headerctrl.h>
#include <wx/renderer.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace tooltest;

namespace {

// Runs the tool commands as a user would and checks what they leave in the view, the message boxes
// and the profile. A command blocks in modal dialogs, so a test first queues one handler per
// expected dialog in modal.handlers, in the order they open, and then calls the command; a dialog
// without a handler is expected to turn up in modal.unexpected. The handlers fill fields, press
// buttons and check the lists while the command waits. Windows that are not answered this way, the
// progress and wait windows, are found by a timer among the top-level windows.
void ClickOk(wxDialog& dialog)
{
    uitest::ClickButton(&dialog, wxID_OK);
}

// Gives a handler the dialog under its real class. When another dialog came up than the step
// expects, the failure message carries that dialog's title.
template <class T>
T& As(wxDialog& dialog)
{
    auto* typed = dynamic_cast<T*>(&dialog);
    EXPECT_NE(typed, nullptr) << dialog.GetTitle().utf8_string();
    return *typed;
}

// Fills the pair tool's input dialog and presses OK; the settings of earlier tests do not count.
std::function<void(wxDialog&)> PairInputOk(const char* first, const char* second, int contextSelection = 0)
{
    // The handler runs later, inside the command, and copies the pointers, not the texts. The
    // arguments must therefore live until then, as string literals do. Context selection 0 is
    // <None>, so by default pairs are matched without regard to the thread.
    return [=](wxDialog& d) {
        auto& input = As<DlgPairToolInput>(d);
        input.GetSearchCombo()->SetSelection(0);
        input.GetFirstField()->SetValue(first);
        input.GetSecondField()->SetValue(second);
        input.GetContextCombo()->SetSelection(contextSelection);
        ClickOk(d);
    };
}

void SelectItem(CListCtrlEx& list, long item)
{
    // The first argument holds the new states, the second the mask of states to change. Other rows
    // are left alone, so calling this twice selects two rows.
    list.SetItemState(item, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
}

// Fills the statistics dialog (column Message) and presses OK.
std::function<void(wxDialog&)> StatisticsInputOk(const char* expression, int type)
{
    return [=](wxDialog& d) {
        auto& input = As<DlgToolsNumericStatistics>(d);
        // Position 0 is the message column; type is the position in the number type list, where 1
        // reads decimal numbers.
        input.GetColumnCombo()->SetSelection(0);
        input.GetTypeCombo()->SetSelection(type);
        input.GetRegexField()->SetValue(expression);
        ClickOk(d);
    };
}

} // namespace

TEST_F(ToolUiFixture, ProfilerShowsItsResultAndGotoLongestSelectsTheEndEntry)
{
    AddRow("noise", 0);
    // Exits are matched to the oldest open enter: the exit at 4 closes the enter at 1 (3 s), the
    // exit at 7 closes the enter at 2 (5 s). Matching the innermost enter first would give 2 s and
    // 6 s, so the 5.000000 below pins this order.
    AddRow("[Enter] Foo", 1);
    AddRow("[Enter] Foo", 2);
    AddRow("[Exit] Foo", 4);
    AddRow("[Exit] Foo", 7);
    Open();
    bool sawResults = false;
    modal.handlers.push_back([](wxDialog& d) {
        auto& input = As<DlgToolsProfiler>(d);
        EXPECT_EQ(ToUtf8(input.GetFirstField()->GetValue()), "\\[Enter\\] ([_$a-zA-Z0-9:~]+)");
        EXPECT_EQ(input.GetSearchCombo()->GetSelection(), 0);
        EXPECT_EQ(input.GetContextCombo()->GetSelection(), 2); // the source's context column
        input.GetContextCombo()->SetSelection(0);              // <None>
        ClickOk(d);
    });
    modal.handlers.push_back([&](wxDialog& d) {
        auto& results = As<DlgToolsProfilerResults>(d);
        sawResults = true;
        ToolResultList* list = results.GetList();
        ASSERT_EQ(list->GetItemCount(), 1);
        EXPECT_EQ(ToUtf8(list->GetItemText(0, 0)), "Foo");
        EXPECT_EQ(ToUtf8(list->GetItemText(0, 3)), "5.000000");
        // The status counts rows of the table, one per identifier, not the two pairs found.
        EXPECT_EQ(ToUtf8(results.GetStatusText()), "Found 1 matches.");
        SelectItem(*list, 0);
        // The argument true asks for the longest call; its end is entry 4, the exit at second 7,
        // which the view has selected once the command returns.
        results.OnGoto(true);
    });
    OnToolsProfiler(*frame->view);
    EXPECT_TRUE(sawResults);
    EXPECT_TRUE(boxes.empty()); // "Filters Show Stats" is off
    EXPECT_EQ(SelectedItems(), std::vector<long>{4});
    EXPECT_TRUE(modal.unexpected.empty());
    // The dialog kept its choices and histories.
    EXPECT_EQ(GetProfileString(DlgToolsProfiler::Section, "Context Column", "x"), "");
    EXPECT_EQ(GetProfileString(DlgToolsProfiler::Section, "Search Column", "x"), "Message");
    RecentFindList history(std::string(DlgToolsProfiler::Section) + "\\Recent First Pair RegEx List");
    history.ReadList();
    EXPECT_EQ(history[0], "\\[Enter\\] ([_$a-zA-Z0-9:~]+)");
}

TEST_F(ToolUiFixture, ProfilerWithoutPairsSaysSoAndAnEndErrorEndsTheCommand)
{
    AddRow("nothing here", 0);
    Open();
    // Without a pair no result dialog opens, so one handler is enough; a message box takes its
    // place.
    modal.handlers.push_back(PairInputOk("\\[Enter\\] (\\w+)", "\\[Exit\\] (\\w+)"));
    OnToolsProfiler(*frame->view);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "There were no scoped pairs found.");

    boxes.clear();
    modal.handlers.push_back([](wxDialog& d) {
        // Just the end expression is changed here; the first one comes back from the previous run.
        // It compiles, so the error must be about the end expression.
        As<DlgToolsProfiler>(d).GetSecondField()->SetValue("(unclosed");
        ClickOk(d);
    });
    OnToolsProfiler(*frame->view);
    // A single box: after the compile error the command stops and does not go on to report that no
    // pairs were found.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, toolui::RegexErrorCaption);
    EXPECT_NE(boxes[0].text.find("\nError=5, Mismatched '(' and ')'."), std::string::npos);
}

TEST_F(ToolUiFixture, InputDialogRefusesABadFirstExpressionAndChecksTheSecondOncePerChange)
{
    AddRow("x", 0);
    Open();
    DlgUnmatchedPairs dialog(frame->view, &source);
    dialog.GetFirstField()->SetValue("[bad");
    wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
    // The dialog was never shown, so the OK event is handed to its handler directly. A refused
    // expression leaves the return code at 0, because the dialog was not ended.
    dialog.GetEventHandler()->ProcessEvent(ok);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, toolui::RegexErrorCaption);
    EXPECT_EQ(dialog.GetReturnCode(), 0); // still open

    // The syntax menu inserts its token in place of the selection.
    dialog.GetFirstField()->SetValue("a-b");
    // The selection from 1 to 2 covers the "-", so inserting \d turns "a-b" into "a\db".
    dialog.GetFirstField()->SetSelection(1, 2);
    EXPECT_TRUE(toolui::InsertRegexToken(dialog.GetFirstField(), 33005));
    EXPECT_EQ(ToUtf8(dialog.GetFirstField()->GetValue()), "a\\db");
    // An id without a token returns false and must leave the text as it was.
    EXPECT_FALSE(toolui::InsertRegexToken(dialog.GetFirstField(), 0));
    EXPECT_EQ(ToUtf8(dialog.GetFirstField()->GetValue()), "a\\db");

    boxes.clear();
    // The box offers Retry and Cancel. Cancel makes the first check fail; the second call sees
    // unchanged text, passes without compiling it again and so shows no second box.
    answers = {toolui::AnswerCancel};
    dialog.GetSecondField()->SetValue("(x");
    EXPECT_FALSE(dialog.CheckSecondField());
    EXPECT_TRUE(dialog.CheckSecondField()); // the same text is not checked again
    ASSERT_EQ(boxes.size(), 1u);
    // The low four bits of a message box style hold its set of buttons; icon and default button
    // flags lie above them.
    EXPECT_EQ(boxes[0].style & 0xF, unsigned(toolui::BoxRetryCancel));
}

TEST_F(ToolUiFixture, StoredColumnsComeBackByNameAndUnknownNamesGiveTheMessageColumn)
{
    AddRow("x", 0);
    Open();
    struct Case {
        const char* search;
        const char* context;
        int searchIndex;
        int contextSelection;
    };
    // The context list begins with <None>, so a column sits one place later there than in the
    // search list: Thread is 1 for the search and 2 for the context, Message is 0 and 1.
    const Case cases[] = {
        {"Thread", "", 1, 0},     // "" is <None>
        {"Time", "Thread", 2, 2}, // names found again
        {"Gone", "Gone", 0, 1},   // unknown names: the message column
    };
    for (const Case& c : cases) {
        WriteProfileString(DlgUnmatchedPairs::Section, "Search Column", c.search);
        WriteProfileString(DlgUnmatchedPairs::Section, "Context Column", c.context);
        // A new dialog is built for every case, since the stored names take effect when it is
        // constructed.
        DlgUnmatchedPairs dialog(frame->view, &source);
        EXPECT_EQ(dialog.GetSearchCombo()->GetSelection(), c.searchIndex) << c.search;
        EXPECT_EQ(dialog.GetContextCombo()->GetSelection(), c.contextSelection) << c.context;
    }
    // The histories of this dialog keep the two backslashes of their section names.
    WriteProfileString("Unmatched Pairs Dialog\\\\Recent First Pair RegEx List", "String1", "kept (\\w+)");
    DlgUnmatchedPairs dialog(frame->view, &source);
    // String1 is the first entry of the stored history, and the field opens with it.
    EXPECT_EQ(ToUtf8(dialog.GetFirstField()->GetValue()), "kept (\\w+)");
}

TEST_F(ToolUiFixture, UnmatchedPairsBookmarkAllKeepsExistingBookmarks)
{
    AddRow("[Enter] a::b", 0); // 0 open
    AddRow("[Enter] a::c", 0); // 1 open, already bookmarked
    AddRow("[Enter] a::d", 0); // 2 closed below
    AddRow("[Exit] a::d", 0);
    Open();
    // Entry 1 is also one of the unmatched pairs, so Bookmark All meets a bookmark that is already
    // there.
    frame->view->GetBookmarks().insert(Bookmark{"mine", 1});
    modal.handlers.push_back(PairInputOk("\\[Enter\\] (\\w*\\:\\:\\w*)", "\\[Exit\\] (\\w*\\:\\:\\w*)"));
    modal.handlers.push_back([](wxDialog& d) {
        auto& results = As<DlgResultsUnmatchedPairs>(d);
        EXPECT_EQ(ToUtf8(results.GetTitle()), "Unmatched Pairs Result");
        ASSERT_EQ(results.GetList()->GetItemCount(), 2);
        EXPECT_EQ(ToUtf8(results.GetList()->GetItemText(0, 2)), "[Enter] a::b");
        // Column 3 is the entry number. Rows 0 and 1 are left over, as entry 3 closes a::d of
        // entry 2.
        EXPECT_EQ(ToUtf8(results.GetList()->GetItemText(1, 3)), "1");
        uitest::ClickButton(&d, DlgEntryResults::IDC_BOOKMARK_ALL);
    });
    OnToolsUnmatchedPairs(*frame->view);
    const BookmarkSet& marks = frame->view->GetBookmarks();
    // Entry 0 gets a new bookmark and entry 1 keeps its own description, so the set grows by one
    // and not by two.
    ASSERT_EQ(marks.size(), 2u);
    EXPECT_EQ(marks.find(0)->description, "[Unmatched Pair]");
    EXPECT_EQ(marks.find(1)->description, "mine");
    // Bookmarking is no goto: the view's selection stays empty.
    EXPECT_TRUE(SelectedItems().empty());
}

TEST_F(ToolUiFixture, UnmatchedPairsGotoSelectsEveryChosenEntryAndRefusesAnEmptySelection)
{
    // Entries 0, 10, 20 and 30 open a scope that is never closed, so list rows 0 to 3 stand for
    // them and rows 1 and 3 mean entries 10 and 30.
    for (int i = 0; i < 40; ++i)
        AddRow(i % 10 == 0 ? "[Enter] x::y" : "other", 0);
    Open();
    modal.handlers.push_back(PairInputOk("\\[Enter\\] (\\w*\\:\\:\\w*)", "\\[Exit\\] (\\w*\\:\\:\\w*)"));
    modal.handlers.push_back([&](wxDialog& d) {
        auto& results = As<DlgResultsUnmatchedPairs>(d);
        // With no row selected Goto shows a message and keeps the dialog open, which lets the same
        // handler go on, select two rows and press the button again.
        uitest::ClickButton(&d, DlgEntryResults::IDC_GOTO);
        EXPECT_EQ(boxes.back().text, "First select a bookmark item.");
        SelectItem(*results.GetList(), 1);
        SelectItem(*results.GetList(), 3);
        uitest::ClickButton(&d, DlgEntryResults::IDC_GOTO);
    });
    OnToolsUnmatchedPairs(*frame->view);
    EXPECT_EQ(SelectedItems(), (std::vector<long>{10, 30}));
    // The one box is the refused Goto from above.
    EXPECT_EQ(boxes.size(), 1u); // without "Filters Show Stats" no summary precedes the list

    // With it, the summary and the timing report come first.
    FilterMgr::Instance().SetShowStats(true);
    boxes.clear();
    modal.handlers.push_back(PairInputOk("\\[Enter\\] (\\w*\\:\\:\\w*)", "\\[Exit\\] (\\w*\\:\\:\\w*)"));
    modal.handlers.push_back(ClickOk);
    OnToolsUnmatchedPairs(*frame->view);
    FilterMgr::Instance().SetShowStats(false);
    ASSERT_EQ(boxes.size(), 1u);
    // The prefix is compared up to "Speed: ", because the measured time after it differs from run
    // to run.
    EXPECT_EQ(boxes[0].text.rfind("There are 4 unmatched of 4 pairs.\n\nSpeed: ", 0), 0u) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find("\nTotal entries processed: 40\n"), std::string::npos);
}

// The result list's tip under the real pointer: it goes when the pointer leaves its cell, and
// a click on a row or Escape reaches the dialog after it showed.
TEST_F(ToolUiFixture, AResultListsTipNeverKeepsAClickOrAKeyFromTheDialog)
{
    // The long names have no exit, so all six are listed, and their messages are far wider than
    // the column set below.
    for (int i = 0; i < 6; ++i)
        AddRow("[Enter] a::" + std::string(60, 'x') + std::to_string(i), 0);
    Open();
    modal.handlers.push_back(PairInputOk("\\[Enter\\] (\\w*\\:\\:\\w*)", "\\[Exit\\] (\\w*\\:\\:\\w*)"));
    bool checked = false;
    modal.handlers.push_back([&](wxDialog& d) {
        CListCtrlEx& list = *As<DlgResultsUnmatchedPairs>(d).GetList();
        ASSERT_EQ(list.GetItemCount(), 6);
        list.SetColumnWidth(2, 80); // the messages cut
        // Lets the list take in the new column width before the pointer goes to a cell, so that
        // its text is already cut there.
        uitest::PumpEvents();
        ASSERT_TRUE(uitest::RestOnCell(list, 1, 2)) << "a cut message shows its tip";
        EXPECT_TRUE(uitest::LeaveForTheHeader(list)) << "the tip goes when the pointer leaves the cell";
        ASSERT_TRUE(uitest::RestOnCell(list, 1, 2));
        EXPECT_TRUE(uitest::ClickRow(list, 4, 3)) << "a click on a row selects it";
        // The tip has to be up again when Escape is sent, as the key must reach the dialog past a
        // visible tip.
        ASSERT_TRUE(uitest::RestOnCell(list, 2, 2));
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !d.IsModal(); })) << "Escape ends the dialog";
        checked = true;
    });
    OnToolsUnmatchedPairs(*frame->view);
    // Takes the real pointer away, so that it does not rest on the windows of a later test.
    uitest::ParkPointer();
    EXPECT_TRUE(checked);
    EXPECT_TRUE(modal.unexpected.empty()) << modal.unexpected.front();
}

TEST_F(ToolUiFixture, OpenScopesListsTheOpenContextsAndBookmarksThemWithTheirIndent)
{
    // An indent above 0 leaves the scope of its thread open and a later 0 closes it. T1 opens at
    // entry 0 and closes at entry 3, so T2 and T3 remain, with entries 1 and 2.
    AddRow("a", 0, "T1", 1);
    AddRow("b", 0, "T2", 2);
    AddRow("c", 0, "T3", 3);
    AddRow("d", 0, "T1", 0); // T1 closes
    Open();
    frame->view->GetBookmarks().insert(Bookmark{"mine", 2});
    // This command asks for no input, so the result dialog is the first and only one to handle.
    modal.handlers.push_back([](wxDialog& d) {
        auto& results = As<DlgDisplayEntries>(d);
        EXPECT_EQ(ToUtf8(results.GetTitle()), "Entry Results");
        ASSERT_EQ(results.GetList()->GetItemCount(), 2);
        EXPECT_EQ(ToUtf8(results.GetList()->GetItemText(0, 0)), "T2");
        EXPECT_EQ(ToUtf8(results.GetList()->GetItemText(0, 1)), "2");
        EXPECT_EQ(ToUtf8(results.GetList()->GetColumnText(0)), "Thread");
        uitest::ClickButton(&d, DlgEntryResults::IDC_BOOKMARK_ALL);
    });
    OnToolsOpenScopes(*frame->view);
    const BookmarkSet& marks = frame->view->GetBookmarks();
    ASSERT_EQ(marks.size(), 2u);
    // The number in the description is the indent of the entry, here 2 for T2, not its position in
    // the list.
    EXPECT_EQ(marks.find(1)->description, "[Open Scope 2]");
    EXPECT_EQ(marks.find(2)->description, "mine");
    // The dialog's own placement values were written.
    EXPECT_EQ(GetProfileString(DlgEntryResults::Section, "Min", ""), "N");
}

TEST_F(ToolUiFixture, AnEmptyOpenScopeTableStillOpensTheDialogWithItsButtonsOff)
{
    // An indent of 0 opens nothing. Unlike the profiler, which answers an empty result with a
    // message, this command still shows its dialog, and OK has to work to close it.
    AddRow("a", 0, "T1", 0);
    Open();
    bool shown = false;
    modal.handlers.push_back([&](wxDialog& d) {
        shown = true;
        EXPECT_FALSE(d.FindWindow(DlgEntryResults::IDC_GOTO)->IsEnabled());
        EXPECT_FALSE(d.FindWindow(DlgEntryResults::IDC_BOOKMARK_ALL)->IsEnabled());
        ClickOk(d);
    });
    OnToolsOpenScopes(*frame->view);
    EXPECT_TRUE(shown);
}

TEST_F(ToolUiFixture, TheProgressWindowAppearsFromAThousandEntriesAndItsCancelShowsThePartialResult)
{
    // The two runs differ by one row and take nearly the same time, so the number of entries
    // decides about the window and not the duration.
    for (int rows : {999, 1000}) {
        SCOPED_TRACE(rows);
        ToolTestSource slow;
        slow.rows.assign(std::size_t(rows), ToolRow{"[Enter] a::b", "T", 0, 0});
        // At 200 microseconds a read, 1000 rows take about 0.2 s, enough for a probe that looks
        // every 10 ms to see the window.
        slow.readDelayUs = 200;
        bool seen = false;
        wxTimer probe;
        probe.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
            for (wxWindow* w : wxTopLevelWindows)
                if (dynamic_cast<DlgStatus*>(w) && w->IsShown())
                    seen = true;
        });
        probe.Start(10);
        boost::regex first, second;
        std::string error;
        CompileToolRegex("Enter", first, error);
        CompileToolRegex("Exit", second, error);
        OpenPairs open;
        // The last argument is the index of the last row and is included in the range, hence rows
        // - 1.
        ToolLoadStage loader(&slow, 0, 0, unsigned(rows - 1));
        ToolMatchStage stage(&slow, 0, &first, &second, -1, &open);
        toolui::RunToolAgents(frame->view, rows, loader, stage, "Searching for unmatched pairs");
        probe.Stop();
        EXPECT_EQ(seen, rows >= 1000);
        // Each row is an enter without an exit, so the open pairs equal the rows exactly when the
        // run reached the end.
        EXPECT_EQ(open.size(), std::size_t(rows));
    }

    // A cancel from the progress window once it is up: the run ends early and says how far it
    // came.
    source.rows.assign(60000, ToolRow{"[Enter] a::b", "T", 0, 0});
    // 60000 reads of 20 microseconds last over a second, which leaves the timer time to find the
    // progress window and press Cancel.
    source.readDelayUs = 20;
    Open();
    modal.handlers.push_back(PairInputOk("Enter", "Exit"));
    wxTimer canceller;
    canceller.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* status = dynamic_cast<DlgStatus*>(w); status && status->IsShown())
                uitest::ClickButton(status, DlgStatus::IDC_CANCEL);
    });
    canceller.Start(20);
    // The partial result is still listed after a cancel, so a second dialog has to be closed.
    modal.handlers.push_back([](wxDialog& d) { ClickOk(d); });
    OnToolsUnmatchedPairs(*frame->view);
    canceller.Stop();
    // The statistics setting is off, yet an interrupted run reports itself; otherwise a partial
    // list could pass for a complete one.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(boxes[0].text.find("Interrupted after "), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(" of 60,000 entries."), std::string::npos) << boxes[0].text;
}

TEST_F(ToolUiFixture, GivingUpTheWaitForTheFilterEndsTheCommandSilently)
{
    AddRow("[Enter] a::b", 0);
    Open();
    // The filter counts as busy for good, so the wait cannot end by itself and the command returns
    // only through Cancel.
    toolui::SetFilterBusyProbe([] { return true; });
    wxTimer canceller;
    canceller.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* wait = dynamic_cast<DlgWait*>(w); wait && wait->IsShown())
                uitest::ClickButton(wait, wxID_CANCEL);
    });
    canceller.Start(50);
    modal.handlers.push_back(PairInputOk("Enter", "Exit"));
    OnToolsUnmatchedPairs(*frame->view);
    canceller.Stop();
    // Giving up shows neither a message nor a result; a result dialog would have no handler and be
    // listed as unexpected.
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(modal.unexpected.empty());
}

TEST_F(ToolUiFixture, StatisticsSampleTheCaptureGroupOfEachRowAndShowTheResult)
{
    AddRow("took 5 ms", 0);
    AddRow("noise", 1);
    AddRow("took 10 ms", 2);
    AddRow("took 40 ms", 3);
    // The samples are 5, 10, 40 and 0, as "noise" does not match. Their sum is 55 and the average
    // 55 / 4 = 13.750; sorted as 0, 5, 10, 40 the median is (5 + 10) / 2 = 7.500.
    AddRow("took 0x10 ms", 4); // decimal reads the 0 before the x
    Open();
    modal.handlers.push_back([](wxDialog& d) {
        auto& input = As<DlgToolsNumericStatistics>(d);
        EXPECT_EQ(ToUtf8(input.GetTitle()), "Numerical Statistics");
        EXPECT_EQ(input.GetColumnCombo()->GetSelection(), 0);
        // Builds the filling handler and calls it at once, so that the checks above see the dialog
        // before it is changed.
        StatisticsInputOk("took (\\w+) ms", 1)(d);
    });
    OnToolsStatistics(*frame->view);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Numeric Statistics");
    EXPECT_EQ(boxes[0].text.rfind("Results of column \"Message\":\n    count = 4\n    sum = 55\n    min = 0(0)\n"
                                  "    max = 40(0x28)\n    average = 13.750\n    median = 7.500\n",
                                  0),
              0u)
        << boxes[0].text;
    // The defaults passed here differ from the expected values, so a value that was never written
    // fails the check.
    EXPECT_EQ(GetProfileInt(DlgToolsNumericStatistics::Section, "Number Type", -1), 1);
    EXPECT_EQ(GetProfileString(DlgToolsNumericStatistics::Section, "Column Name", ""), "Message");
    // The message column is stored as -1 and not as its list position 0, next to its name.
    EXPECT_EQ(GetProfileInt(DlgToolsNumericStatistics::Section, "Column", 0), -1);
    RecentFindList history(std::string(DlgToolsNumericStatistics::Section) + "\\Recent RegEx List");
    history.ReadList();
    EXPECT_EQ(history[0], "took (\\w+) ms");

    // Two groups count no row; the dialog came back with the last expression and type.
    boxes.clear();
    modal.handlers.push_back([](wxDialog& d) {
        auto& input = As<DlgToolsNumericStatistics>(d);
        EXPECT_EQ(ToUtf8(input.GetRegexField()->GetValue()), "took (\\w+) ms");
        EXPECT_EQ(input.GetTypeCombo()->GetSelection(), 1);
        StatisticsInputOk("(took) (\\d+)", 3)(d);
    });
    OnToolsStatistics(*frame->view);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Results of column \"Message\":\nNo matches found!");

    // A bad expression keeps the dialog open with the error box; Cancel then ends the command.
    boxes.clear();
    modal.handlers.push_back([](wxDialog& d) {
        As<DlgToolsNumericStatistics>(d).GetRegexField()->SetValue("(unclosed");
        ClickOk(d);
        // OK was refused, so the handler must end the dialog itself for the command to return.
        EXPECT_TRUE(d.IsShown());
        d.EndModal(wxID_CANCEL);
    });
    OnToolsStatistics(*frame->view);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, toolui::RegexErrorCaption);
    EXPECT_TRUE(modal.unexpected.empty());
}

TEST_F(ToolUiFixture, StatisticsCancelledInTheProgressWindowShowTheRowsReadSoFar)
{
    source.rows.assign(60000, ToolRow{"v 7", "T", 0, 0});
    source.readDelayUs = 20;
    Open();
    modal.handlers.push_back(StatisticsInputOk("v (\\d+)", 0));
    wxTimer canceller;
    canceller.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        // Waiting for more than 5000 reads makes sure that there are rows to count when Cancel is
        // pressed.
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* status = dynamic_cast<DlgStatus*>(w); status && status->IsShown() && source.reads > 5000)
                uitest::ClickButton(status, DlgStatus::IDC_CANCEL);
    });
    canceller.Start(20);
    OnToolsStatistics(*frame->view);
    canceller.Stop();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.rfind("Calculation interrupted\nResults of column \"Message\":\n    count = ", 0), 0u)
        << boxes[0].text;
    // The full count would mean that the cancel came too late and nothing was interrupted.
    EXPECT_EQ(boxes[0].text.find("count = 60,000"), std::string::npos);
}

TEST_F(ToolUiFixture, SubtotalsCountEachValueInByteOrderAndABarDoubleClickGoesToItsFirstEntry)
{
    AddRow("id=B", 0);
    AddRow("id=10", 1);
    AddRow("id=a", 2);
    AddRow("id=9", 3);
    AddRow("id=B", 4);
    AddRow("id=", 5); // the optional group takes no part: the empty value
    Open();
    modal.handlers.push_back([](wxDialog& d) {
        auto& input = As<DlgToolsColumnSubtotals>(d);
        EXPECT_EQ(ToUtf8(input.GetTitle()), "Column Subtotals");
        EXPECT_EQ(ToUtf8(input.GetRegexField()->GetValue()), "(.*)");
        // Subtotals compare the captured texts and convert no numbers, so there is no number type
        // to choose.
        EXPECT_FALSE(input.GetTypeCombo()->IsShown());
        input.GetColumnCombo()->SetSelection(0);
        input.GetRegexField()->SetValue("id=(\\w+)?");
        ClickOk(d);
    });
    modal.handlers.push_back([](wxDialog& d) {
        auto& table = As<DlgDataTable>(d);
        ToolResultList* list = table.GetList();
        EXPECT_TRUE(list->IsShown());
        std::vector<std::string> rows;
        for (long i = 0; i < list->GetItemCount(); ++i)
            rows.push_back(ToUtf8(list->GetItemText(i, 0)) + "|" + ToUtf8(list->GetItemText(i, 1)) + "|" +
                           ToUtf8(list->GetItemText(i, 2)) + "|" + std::to_string(list->GetItemData(i)));
        // Byte order puts the empty value first, digits before capitals and capitals before small
        // letters, and "10" before "9" because '1' is less than '9'. One of six rows is 16.667
        // percent, two are 33.333. The last field is the item data, the first entry with that
        // value: 0 for B, which occurs at 0 and 4.
        EXPECT_EQ(rows, (std::vector<std::string>{"|1|16.667|5", "10|1|16.667|1", "9|1|16.667|3", "B|2|33.333|0",
                                                  "a|1|16.667|2"}));
        // The bar chart: one bar per row, a double-click on the bar of B chooses its first entry.
        table.GetViewChoice()->SetStringSelection("Bar Chart");
        // Setting the choice from code sends no event, so the switch of views is called by hand.
        table.ShowView();
        CtrlChart* chart = table.GetChart();
        EXPECT_TRUE(chart->IsShown());
        EXPECT_FALSE(list->IsShown());
        ASSERT_EQ(chart->GetItemCount(), 5);
        ChartItem bar;
        // Bars have the same indexes as the table's rows, so 3 is B.
        ASSERT_TRUE(chart->GetItem(3, bar));
        EXPECT_EQ(bar.tip, "Data Value:  B\nCount:  2\n% of Total:  33.33");
        // A fixed size gives the chart an area that the search below covers completely.
        chart->SetSize(600, 400);
        wxPoint hit;
        // Looks for a point on the bar in steps of two pixels. The break leaves the inner loop,
        // and the changed point then ends the outer one.
        for (int y = 0; y < 400 && hit == wxPoint(); y += 2)
            for (int x = 0; x < 600; x += 2)
                if (chart->HitTest(wxPoint(x, y), nullptr) == 3) {
                    hit = wxPoint(x, y);
                    break;
                }
        ASSERT_NE(hit, wxPoint());
        ChartClickEvent click(wxEVT_CTRLCHART_DBLCLICK, DlgDataTable::IDC_CHART);
        click.info.pt = POINT{hit.x, hit.y};
        // The double-click finds the bar under the point, takes its first entry and ends the
        // dialog; the view then has entry 0 selected, not entry 4.
        table.OnChartDoubleClick(click);
    });
    OnToolsSubtotals(*frame->view);
    EXPECT_EQ(SelectedItems(), std::vector<long>{0});
    EXPECT_TRUE(boxes.empty());
    EXPECT_TRUE(modal.unexpected.empty());
    EXPECT_EQ(GetProfileString(DlgToolsColumnSubtotals::Section, "Column Name", ""), "Message");
}

// Under a window manager the statistics dialog opens with the keyboard in its expression, and
// each time it opens again it has the size it was saved with, the same as the screen shows.
TEST_F(ToolUiFixture, StatisticsComeBackAtTheirSavedSizeWithTheKeyboardInTheExpression)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    AddRow("took 5 ms", 0);
    Open();
    const auto savedSize = [] {
        std::vector<std::uint8_t> data;
        RECT rect{};
        // A missing or unreadable rectangle gives an empty size, which the framed window of the
        // next round cannot match.
        if (!GetProfileBinary(DlgToolsNumericStatistics::Section, "Position", data) || !UnpackPlacementRect(data, rect))
            return wxSize();
        return wxSize(rect.right - rect.left, rect.bottom - rect.top);
    };
    std::vector<wxSize> saved;
    // Several rounds are needed to see a drift: were the frame left out when saving or added when
    // restoring, the dialog would change by its size each time it opened.
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        DlgToolsNumericStatistics dialog(frame->view, &source);
        dialog.Show();
        // The dialog's idle time comes as in the program's event loop.
        const auto pumpUntil = [&dialog](const std::function<bool()>& condition, int milliseconds) {
            return uitest::PumpUntil(
                [&] {
                    wxIdleEvent idle;
                    idle.SetEventObject(&dialog);
                    dialog.ProcessWindowEvent(idle);
                    return condition();
                },
                milliseconds);
        };
        wxRect framed;
        // The rectangle stays empty until the window manager has put its frame around the dialog;
        // the condition keeps the last one read for the checks below.
        ASSERT_TRUE(pumpUntil([&] { return !(framed = testhelpers::FramedRect(&dialog)).IsEmpty(); },
                              uitest::HangGuardMilliseconds));
        // The window manager gives the dialog the keyboard in its own time.
        EXPECT_TRUE(pumpUntil(
            [&] {
                // The field may hold the keyboard in an inner window of its own, so a descendant
                // counts as well.
                wxWindow* focus = wxWindow::FindFocus();
                return focus && (focus == dialog.GetRegexField() || dialog.GetRegexField()->IsDescendant(focus));
            },
            uitest::HangGuardMilliseconds));
        // The first round has no size saved by this test to compare with. Later ones wait, as the
        // window manager may still be resizing the window.
        if (round > 0) {
            EXPECT_TRUE(pumpUntil([&] { return (framed = testhelpers::FramedRect(&dialog)).GetSize() == saved.back(); },
                                  uitest::HangGuardMilliseconds))
                << framed.width << "x" << framed.height << " after saving " << saved.back().x << "x" << saved.back().y;
        }
        // As OK closes it.
        dialog.EndModal(wxID_OK);
        saved.push_back(savedSize());
    }
    for (std::size_t round = 1; round < saved.size(); ++round)
        EXPECT_EQ(saved[round], saved[0]) << "round " << round;
}

// The result lists show their headers whole at this desktop's font ("% of Total" took 50
// pixels), as the header control draws them; a width the user saved still wins.
TEST_F(ToolUiFixture, ResultListsFitTheirHeaders)
{
    AddRow("took 5 ms", 0);
    Open();
    const auto expectHeadersWhole = [](ToolResultList* list) {
        auto* header = list->GetHeaderCtrl();
        // The canvas is much wider than the labels, so the returned width is what the header's
        // contents need and not what was available.
        wxBitmap canvas(600, 40);
        wxMemoryDC dc(canvas);
        for (int column = 0; column < list->GetColumnCount(); ++column) {
            wxHeaderButtonParams params;
            params.m_labelText = list->GetColumnText(column);
            params.m_labelFont = header->GetFont();
            const int needed = wxRendererNative::Get().DrawHeaderButtonContents(header, dc, wxRect(0, 0, 600, 40), 0,
                                                                                wxHDR_SORT_ICON_NONE, &params);
            EXPECT_GE(list->GetColumnWidth(column), needed) << list->GetColumnText(column).utf8_string();
        }
    };
    // Widths stored earlier would override the fitted ones, so they are emptied first.
    WriteProfileString(DlgDataTable::Section, "Column Widths", "");
    {
        // The block destroys this table before the next one is built, which must then take the 33
        // pixels from the profile. That is narrower than the header, so it also shows that a saved
        // width is not widened again.
        DlgDataTable table(frame->view);
        expectHeadersWhole(table.GetList());
        table.GetList()->SetColumnWidth(2, 33);
        table.EndModal(wxID_OK);
    }
    DlgDataTable again(frame->view);
    EXPECT_EQ(again.GetList()->GetColumnWidth(2), 33);
    DlgToolsProfilerResults profiler(frame->view, &source);
    expectHeadersWhole(profiler.GetList());
}

// The result lists keep their designed widths, pixels of their original fonts, at this
// desktop's font (never narrower than their headers), so that the values they were made for
// read whole, and their dialogs open wide enough to show every column.
TEST_F(ToolUiFixture, ResultListsKeepTheirWidthsAtThisDesktopsFont)
{
    AddRow("took 5 ms", 0);
    Open();
    struct Designed {
        CListCtrlEx* list;
        // The font size for which the widths beside it were designed; FontWidthScale turns it into
        // the factor for the current font.
        int points;
        std::vector<int> widths;
    };
    WriteProfileString(DlgDataTable::Section, "Column Widths", "");
    WriteProfileString("Tools Profiler Results Dialog", "Column Widths", "");
    WriteProfileString("Display Entries Dialog", "Column Widths", "");
    DlgDataTable table(frame->view);
    DlgToolsProfilerResults profiler(frame->view, &source);
    DlgResultsUnmatchedPairs pairs(frame->view, &source);
    const Designed designed[] = {
        {table.GetList(), 8, {400, 80, 50}},
        {profiler.GetList(), 9, {300, 70, 70, 70, 70, 70, 70, 70}},
        {pairs.GetList(), 9, {79, 52, 217, 70, 90}},
    };
    for (const Designed& d : designed) {
        const double scale = d.list->FontWidthScale(d.points);
        ASSERT_EQ(d.list->GetColumnCount(), static_cast<int>(d.widths.size()));
        for (int column = 0; column < d.list->GetColumnCount(); ++column) {
            // At a scale of 1.25, for example, a designed 50 becomes 62.5 and rounds to 63; if the
            // header needs 70, the column gets 70.
            const int expected = std::max<int>(std::lround(d.widths[column] * scale), d.list->MeasureHeaderText(column));
            EXPECT_EQ(d.list->GetColumnWidth(column), expected) << d.list->GetColumnText(column).utf8_string();
        }
        // These dialogs are never shown, so the layout is run by hand to give the lists their real
        // size before it is compared.
        d.list->GetParent()->Layout();
        EXPECT_GE(d.list->GetClientSize().x, d.list->ColumnsWidth()) << d.list->GetParent()->GetLabel().utf8_string();
    }
    // The table and the chart take turns: the subtotals' dialog is fitted to one of them.
    EXPECT_LT(table.GetClientSize().y, 2 * table.GetList()->GetMinSize().y);
}

// The profiler's durations below ten seconds read whole, medians and deviations too.
TEST_F(ToolUiFixture, ProfilerDurationsReadWhole)
{
    // Each call ends before the next begins, so the four pairs have exactly the lengths below,
    // from 0.000123 to 7.654321 seconds, and the six decimals are all used.
    const double begins[] = {0.0, 10.0, 20.0, 30.0};
    const double lengths[] = {0.000123, 1.5, 7.654321, 3.25};
    for (int i = 0; i < 4; ++i) {
        AddRow("[Enter] Foo", begins[i]);
        AddRow("[Exit] Foo", begins[i] + lengths[i]);
    }
    Open();
    bool checked = false;
    WriteProfileString("Tools Profiler Results Dialog", "Column Widths", "");
    modal.handlers.push_back(PairInputOk("\\[Enter\\] (\\w+)", "\\[Exit\\] (\\w+)"));
    modal.handlers.push_back([&](wxDialog& d) {
        ToolResultList* list = As<DlgToolsProfilerResults>(d).GetList();
        ASSERT_EQ(list->GetItemCount(), 1);
        // Starts at 1: the identifier in column 0 is free text and may be cut, while the numbers
        // must not be.
        for (int column = 1; column < list->GetColumnCount(); ++column) {
            const wxString text = list->GetItemText(0, column);
            wxRect label;
            ASSERT_TRUE(list->GetSubItemRect(0, column, ListRectLabel, label));
            // The text is drawn with a margin on both sides of its label, so that much is taken
            // off the width twice.
            EXPECT_LE(list->GetTextExtent(text).x, label.width - 2 * listctrlex_detail::SubItemTextMargin)
                << list->GetColumnText(column).utf8_string() << ": " << text.utf8_string();
        }
        checked = true;
        ClickOk(d);
    });
    OnToolsProfiler(*frame->view);
    EXPECT_TRUE(checked);
}
