// The view's navigation under Xvfb: history, going to times, two views keeping one time, the
// range commands and their undo stacks, re-filtering after a range change, row colours in
// every mode and the drawing of rows.

#include "NavTestSupport.h"

#include "controls/UiText.h"
#include "core/Formatting.h"
#include "platform/Time.h"
#include "view/DlgGoTo.h"
#include "view/ViewNavCommands.h"

#include "helpers/GeneratedLogSource.h"
#include "ui/ClipboardLock.h"

#include <gtest/gtest.h>

#include <wx/datectrl.h>
#include <wx/dcmemory.h>
#include <wx/modalhook.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <sstream>
#include <string>

namespace {

using namespace navtest;

TEST_F(NavTest, HistoryCommandsGoBackAndForwardAndTimesFindTheFirstEntryOfTheirTime)
{
    NavSource* source = OpenAndIndex(std::make_unique<NavSource>());
    for (unsigned e : {5u, 9u, 12u})
        View().GoToEntry(e, true);
    Command(viewcmd::Backward);
    EXPECT_EQ(SelectedEntry(), 9u);
    Command(viewcmd::Backward);
    EXPECT_EQ(SelectedEntry(), 5u);
    EXPECT_FALSE(View().GetHistory().CanGoBack());
    Command(viewcmd::Forward);
    EXPECT_EQ(SelectedEntry(), 9u);
    EXPECT_EQ(View().GetSelectedCount(), 1);
    View().GoToEntry(20, true);
    EXPECT_FALSE(View().GetHistory().CanGoForward());
    std::vector<unsigned> back;
    View().GetBackHistory(back);
    EXPECT_EQ(back, (std::vector<unsigned>{9, 5}));

    // Three entries on one time: the first of them.
    for (int i = 30; i <= 32; ++i)
        source->rows[static_cast<std::size_t>(i)].time = source->rows[30].time;
    View().GoToTime(source->rows[30].time);
    EXPECT_EQ(SelectedEntry(), 30u);
    View().GoToTime(source->rows[30].time + 1);
    EXPECT_EQ(SelectedEntry(), 33u);
}

TEST_F(NavTest, EveryMoveOfTheSelectionCountsItsRowsButOnlyTheStepsOwnMovesRecordOrBroadcast)
{
    OpenAndIndex(std::make_unique<NavSource>());
    View().SetSynchronize(true);
    wxWindow* canvas = View().GetCanvas();
    // A point inside a row, in the canvas's coordinates.
    const auto rowPoint = [this, canvas](long item) {
        wxRect rect;
        View().GetItemRect(item, rect, ListRectBounds);
        return wxPoint(rect.x + 20, rect.y + rect.height / 2 - canvas->GetPosition().y);
    };
    // Entries are a tenth of a second apart.
    std::ostringstream span;
    span << "  Time span is ";
    WriteDurationLong(49 * 1000000ull, span);
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string status;
        long selected;     // the first selected row
        bool onlyTheCount; // the history and the time broadcast stay as they were
    };
    const std::vector<Step> steps = {
        {"go to entry 30", [this] { View().GoToEntry(30, true); }, "1 of 50 entries selected.", 30, false},
        // The focus alone moves: its row's entry is shown, the selection stays.
        {"Ctrl+Home", [canvas] { uitest::SendKey(canvas, WXK_HOME, wxMOD_CONTROL); }, "1 of 50 entries selected.", 30,
         false},
        // The focused row becomes the selection.
        {"Home", [canvas] { uitest::SendKey(canvas, WXK_HOME); }, "1 of 50 entries selected.", 0, true},
        {"Shift+End", [canvas] { uitest::SendKey(canvas, WXK_END, wxMOD_SHIFT); },
         "50 of 50 entries selected." + span.str(), 0, false},
        // A click on the focused row keeps only that row.
        {"click on the focused row", [&] { uitest::Click(canvas, rowPoint(49)); }, "1 of 50 entries selected.", 49,
         true},
        // Ctrl+click on the focused row takes it out of the selection.
        {"Ctrl+click on the focused row", [&] { uitest::Click(canvas, rowPoint(49), wxMOD_CONTROL); },
         "0 of 50 entries selected.", -1, true},
        {"Ctrl+Space", [canvas] { uitest::SendKey(canvas, WXK_SPACE, wxMOD_CONTROL); }, "1 of 50 entries selected.", 49,
         true},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const unsigned recorded = View().GetHistory().GetCurrent();
        const std::size_t broadcasts = frame->broadcasts.size();
        step.act();
        PumpEvents();
        EXPECT_EQ(frame->statusText, step.status);
        EXPECT_EQ(Selected(), step.selected);
        if (step.onlyTheCount) {
            EXPECT_EQ(View().GetHistory().GetCurrent(), recorded);
            EXPECT_EQ(frame->broadcasts.size(), broadcasts);
        }
    }
}

// Gives the entries a second apart from 10:00:00 on the first of May 2024.
void TimeASecondApart(NavSource& source)
{
    SYSTEMTIME start{};
    start.wYear = 2024;
    start.wMonth = 5;
    start.wDay = 1;
    start.wHour = 10;
    FILETIME first{};
    ASSERT_TRUE(SystemTimeToFileTime(start, first));
    for (std::size_t i = 0; i < source.rows.size(); ++i)
        source.rows[i].time = FileTimeToU64(first) + i * 10000000ull;
}

// Runs act on the Go To Time dialog when it opens.
class GoToTimeAnswer : public wxModalDialogHook {
public:
    explicit GoToTimeAnswer(std::function<void(DlgGoToTime&)> act) : act_(std::move(act)) { Register(); }
    ~GoToTimeAnswer() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        if (auto* goTo = dynamic_cast<DlgGoToTime*>(dialog)) {
            goTo->CallAfter([this, goTo] {
                act_(*goTo);
                if (goTo->IsModal())
                    goTo->EndModal(wxID_CANCEL);
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(DlgGoToTime&)> act_;
};

TEST_F(NavTest, GoToTimesBoxTakesKeysTypedOverASelectionAsAMaskedEditDoes)
{
    NavSource* source = OpenAndIndex(std::make_unique<NavSource>(400));
    ASSERT_NO_FATAL_FAILURE(TimeASecondApart(*source));
    View().GoToEntry(30, true);

    // Keys as the window system delivers them: through the toolkit's input method, which takes
    // a selection out of the box before the character typed over it arrives.
    std::vector<std::string> seen;
    GoToTimeAnswer answer([&](DlgGoToTime& dialog) {
        wxTextCtrl* box = dialog.GetTimeField();
        ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == box; }));
        const auto value = [box] { return ToUtf8(box->GetValue()); };
        seen.push_back(value());
        wxUIActionSimulator keys;
        const auto type = [&](const std::string& text) {
            for (char c : text)
                keys.Char(c, c == ':' ? wxMOD_SHIFT : wxMOD_NONE);
        };
        const auto waitFor = [&](const std::string& text) {
            EXPECT_TRUE(uitest::PumpUntil([&] { return value() == text; })) << value();
            seen.push_back(value());
        };
        // Ctrl+A, then a whole time with its separators.
        keys.Char('a', wxMOD_CONTROL);
        type("10:07:31.000");
        waitFor("10:07:31.000");
        // Delete over the minutes opens their places; digits fill them.
        box->SetSelection(3, 5);
        keys.Char(WXK_DELETE);
        waitFor("10:__:31.000");
        type("04");
        waitFor("10:04:31.000");
        // Backspace over the seconds and milliseconds; two digits for the seconds.
        box->SetSelection(6, 12);
        keys.Char(WXK_BACK);
        waitFor("10:04:__.___");
        type("59");
        waitFor("10:04:59.___");
        // A character with no place leaves the box and its selection as they were: the digit
        // after it is typed over the selection.
        box->SetSelection(0, 2);
        type("x7");
        waitFor("7_:04:59.___");
        keys.Char(WXK_BACK);
        type("10");
        waitFor("10:04:59.___");
        uitest::ClickButton(&dialog, wxID_OK);
    });
    Command(viewcmd::GoToTime);
    EXPECT_EQ(seen.front(), "10:00:30.000") << "the preset is the selected entry's time";
    EXPECT_EQ(SelectedEntry(), 299u);
}

// Cut and paste in Go To Time's box, through the keys and as the toolkit edits the box on its
// own (its menu's Delete, a drop): the box stays in its mask. A cut opens the places and copies
// them; a paste is taken as typed characters; a removal opens the places.
TEST_F(NavTest, GoToTimesBoxStaysInItsMaskThroughCutPasteAndTheToolkitsOwnEdits)
{
    NavSource* source = OpenAndIndex(std::make_unique<NavSource>(400));
    ASSERT_NO_FATAL_FAILURE(TimeASecondApart(*source));
    View().GoToEntry(30, true);

    uitest::ClipboardLock clipboardLock;
    bool checked = false;
    GoToTimeAnswer answer([&](DlgGoToTime& dialog) {
        wxTextCtrl* box = dialog.GetTimeField();
        ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == box; }));
        const auto value = [box] { return ToUtf8(box->GetValue()); };
        ASSERT_EQ(value(), "10:00:30.000");
        const auto waitFor = [&](const std::string& text) {
            EXPECT_TRUE(uitest::PumpUntil([&] { return value() == text; })) << value() << " for " << text;
        };
        wxUIActionSimulator keys;
        // Ctrl+X over the hours: their places open and the digits go to the clipboard.
        box->SetSelection(0, 2);
        keys.Char('x', wxMOD_CONTROL);
        waitFor("__:00:30.000");
        EXPECT_EQ(uitest::ClipboardText(), "10");
        // Ctrl+V over the minutes types them there.
        box->SetSelection(3, 5);
        keys.Char('v', wxMOD_CONTROL);
        waitFor("__:10:30.000");
        // A whole time over all; a text without digits changes nothing.
        uitest::SetClipboardText("08:15:00.250");
        box->SetSelection(0, 12);
        keys.Char('v', wxMOD_CONTROL);
        waitFor("08:15:00.250");
        uitest::SetClipboardText("noon");
        box->SetSelection(0, 2);
        keys.Char('v', wxMOD_CONTROL);
        uitest::PumpEvents();
        waitFor("08:15:00.250");
        // The toolkit's own removal (its menu's Delete) and insertion (a drop) at the selection.
        box->SetSelection(3, 5);
        uitest::PumpEvents();
        box->Remove(3, 5);
        waitFor("08:__:00.250");
        box->SetSelection(3, 3);
        uitest::PumpEvents();
        box->WriteText("4");
        waitFor("08:4_:00.250");
        // Back to a time of an entry: 10:04:59 is entry 299.
        uitest::SetClipboardText("10:04:59.000");
        box->SetSelection(0, 12);
        keys.Char('v', wxMOD_CONTROL);
        waitFor("10:04:59.000");
        checked = true;
        uitest::ClickButton(&dialog, wxID_OK);
    });
    Command(viewcmd::GoToTime);
    EXPECT_TRUE(checked);
    EXPECT_EQ(SelectedEntry(), 299u);
}

// The text field of a window: itself or one of its children.
wxTextCtrl* FindTextField(wxWindow* window)
{
    if (auto* text = dynamic_cast<wxTextCtrl*>(window))
        return text;
    for (wxWindow* child : window->GetChildren())
        if (wxTextCtrl* text = FindTextField(child))
            return text;
    return nullptr;
}

// A time pasted as a log shows it: a date and a time set the picker and the box, a time of
// day alone the box; a text with a zone offset changes nothing. A date as the Date field shows
// it, with its four-digit year or two digits, is taken too. A drop of a time is read the same.
TEST_F(NavTest, GoToTimeTakesAPastedDateAndTimeIntoThePickerAndTheBox)
{
    NavSource* source = OpenAndIndex(std::make_unique<NavSource>(400));
    ASSERT_NO_FATAL_FAILURE(TimeASecondApart(*source));
    View().GoToEntry(30, true);

    uitest::ClipboardLock clipboardLock;
    bool checked = false;
    GoToTimeAnswer answer([&](DlgGoToTime& dialog) {
        wxTextCtrl* box = dialog.GetTimeField();
        ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == box; }));
        const auto value = [box] { return ToUtf8(box->GetValue()); };
        const auto date = [&dialog] { return ToUtf8(dialog.GetDatePicker()->GetValue().FormatISODate()); };
        ASSERT_EQ(value(), "10:00:30.000");
        ASSERT_EQ(date(), "2024-05-01");
        const auto waitFor = [&](const std::string& text, const std::string& day) {
            EXPECT_TRUE(uitest::PumpUntil([&] { return value() == text && date() == day; }))
                << value() << " " << date() << " for " << text << " " << day;
        };
        wxUIActionSimulator keys;
        const auto paste = [&](const std::string& text, long from, long to) {
            uitest::SetClipboardText(text);
            box->SetSelection(from, to);
            keys.Char('v', wxMOD_CONTROL);
        };
        // Wherever the caret is, the whole time is taken.
        paste("2024-05-02 13:14:15.123", 3, 3);
        waitFor("13:14:15.123", "2024-05-02");
        paste("10:04:59", 0, 0);
        waitFor("10:04:59.000", "2024-05-02");
        // An offset the entries' times do not carry.
        paste("2024-05-01 09:00:00+02:00", 0, 12);
        uitest::PumpEvents();
        waitFor("10:04:59.000", "2024-05-02");
        // Digits are typed at the caret as before.
        paste("58", 6, 8);
        waitFor("10:04:58.000", "2024-05-02");
        // The date as the Date field shows it (its picture is the one it is read by).
        wxTextCtrl* dateField = FindTextField(dialog.GetDatePicker());
        ASSERT_NE(dateField, nullptr);
        const wxString picture = ToWxString(DateFieldPicture());
        const auto inField = [&picture](int day, wxDateTime::Month month, int year) {
            return ToUtf8(wxDateTime(static_cast<wxDateTime::wxDateTime_t>(day), month, year).Format(picture));
        };
        EXPECT_EQ(ToUtf8(dateField->GetValue()), inField(2, wxDateTime::May, 2024));
        paste(inField(16, wxDateTime::Dec, 2026) + " 10:09:10", 0, 0);
        waitFor("10:09:10.000", "2026-12-16");
        EXPECT_EQ(ToUtf8(dateField->GetValue()), inField(16, wxDateTime::Dec, 2026));
        paste(inField(15, wxDateTime::Dec, 2026) + " 10:09:11.000", 0, 0);
        waitFor("10:09:11.000", "2026-12-15");
        wxString twoDigits = picture;
        twoDigits.Replace("%Y", "%y");
        paste(ToUtf8(wxDateTime(2, wxDateTime::May, 2024).Format(twoDigits)) + "T07:08:09.5Z", 0, 0);
        waitFor("07:08:09.500", "2024-05-02");
        // A day that is not: nothing changes.
        std::string notADay = inField(28, wxDateTime::Feb, 2026);
        notADay.replace(notADay.find("28"), 2, "30");
        paste(notADay + " 11:00:00", 0, 0);
        uitest::PumpEvents();
        waitFor("07:08:09.500", "2024-05-02");
        // Dropped (the toolkit puts the text in by itself), over the whole box.
        box->SetSelection(0, 12);
        uitest::PumpEvents();
        box->WriteText("2024-05-01T10:04:59Z");
        waitFor("10:04:59.000", "2024-05-01");
        checked = true;
        uitest::ClickButton(&dialog, wxID_OK);
    });
    Command(viewcmd::GoToTime);
    EXPECT_TRUE(checked);
    EXPECT_EQ(SelectedEntry(), 299u);
}

// A year typed with two digits into the Date field, which reads it as the year 26, is the year
// those digits mean once the field is left, and on OK; a year being typed is left alone.
TEST_F(NavTest, GoToTimesDateFieldTakesATwoDigitYearInItsCentury)
{
    NavSource* source = OpenAndIndex(std::make_unique<NavSource>(400));
    ASSERT_NO_FATAL_FAILURE(TimeASecondApart(*source));
    View().GoToEntry(30, true);

    bool checked = false;
    GoToTimeAnswer answer([&](DlgGoToTime& dialog) {
        wxTextCtrl* box = dialog.GetTimeField();
        wxTextCtrl* dateField = FindTextField(dialog.GetDatePicker());
        ASSERT_NE(dateField, nullptr);
        const wxString picture = ToWxString(DateFieldPicture());
        wxString twoDigits = picture;
        twoDigits.Replace("%Y", "%y");
        const auto date = [&dialog] { return ToUtf8(dialog.GetDatePicker()->GetValue().FormatISODate()); };
        const auto shown = [dateField] { return ToUtf8(dateField->GetValue()); };
        const auto inDateField = [&dialog] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && (focus == dialog.GetDatePicker() || dialog.GetDatePicker()->IsDescendant(focus));
        };
        dateField->SetFocus();
        ASSERT_TRUE(uitest::PumpUntil(inDateField));
        // Typed a digit at a time.
        const std::string typed = ToUtf8(wxDateTime(13, wxDateTime::Dec, 2026).Format(picture));
        for (std::size_t length = typed.size() - 3; length <= typed.size(); ++length) {
            dateField->ChangeValue(ToWxString(typed.substr(0, length)));
            dateField->SetInsertionPointEnd();
            wxCommandEvent changed(wxEVT_TEXT, dateField->GetId());
            changed.SetEventObject(dateField);
            dateField->ProcessWindowEvent(changed);
            uitest::PumpEvents();
            EXPECT_EQ(shown(), typed.substr(0, length));
        }
        EXPECT_EQ(date(), "2026-12-13");
        // Two digits, then another field.
        dateField->SetValue(wxDateTime(12, wxDateTime::Dec, 2026).Format(twoDigits));
        uitest::PumpEvents();
        box->SetFocus();
        EXPECT_TRUE(uitest::PumpUntil([&] {
            return date() == "2026-12-12" && shown() == ToUtf8(wxDateTime(12, wxDateTime::Dec, 2026).Format(picture));
        })) << date() << " " << shown();
        // OK while the year is still in the field: the time of entry 299.
        dateField->SetFocus();
        ASSERT_TRUE(uitest::PumpUntil(inDateField));
        dateField->SetValue(wxDateTime(1, wxDateTime::May, 2024).Format(twoDigits));
        box->ChangeValue("10:04:59.000");
        checked = true;
        uitest::ClickButton(&dialog, wxID_OK);
    });
    Command(viewcmd::GoToTime);
    EXPECT_TRUE(checked);
    EXPECT_EQ(SelectedEntry(), 299u);
}

TEST_F(NavTest, TwoViewsKeepOneTimeButAMinimisedOrUnsynchronisedOneStaysWhereItIs)
{
    auto* other = new ViewTestFrame;
    OpenAndIndex(std::make_unique<NavSource>());
    OpenAndIndex(std::make_unique<NavSource>(), other);
    // What the broadcast carries from one instance to the other.
    frame->onBroadcast = [&](EntryTime t) { other->view->SyncToTime(t); };
    other->onBroadcast = [&](EntryTime t) { View().SyncToTime(t); };
    // Switching on sends the selected entry's time at once; a view whose own Synchronize is
    // still off does not follow it.
    View().GoToEntry(3, true);
    other->view->GoToEntry(10, true);
    other->view->SetSynchronize(true);
    ASSERT_EQ(other->broadcasts.size(), 1u);
    EXPECT_EQ(SelectedEntry(), 3u);
    View().SetSynchronize(true);
    ASSERT_EQ(frame->broadcasts.size(), 1u);
    EXPECT_EQ(other->view->ItemToEntry(static_cast<int>(other->view->GetNextItem(-1, ListNextSelected))), 3u);
    // The move a time caused is not sent back.
    EXPECT_EQ(other->broadcasts.size(), 1u);

    View().GoToEntry(17, true);
    EXPECT_EQ(other->view->ItemToEntry(static_cast<int>(other->view->GetNextItem(-1, ListNextSelected))), 17u);
    // The other view's own choice travels back, and the first time it sends is not lost.
    other->view->GoToEntry(40, true);
    EXPECT_EQ(SelectedEntry(), 40u);

    other->minimized = true;
    View().GoToEntry(25, true);
    EXPECT_EQ(other->view->ItemToEntry(static_cast<int>(other->view->GetNextItem(-1, ListNextSelected))), 40u);
    // Restored, its user's first click is sent: the time it did not go to left nothing behind.
    other->minimized = false;
    const std::size_t sent = other->broadcasts.size();
    other->view->GoToEntry(41, true);
    EXPECT_EQ(other->broadcasts.size(), sent + 1);
    EXPECT_EQ(SelectedEntry(), 41u);

    // A view whose own Synchronize is off neither sends nor follows.
    other->view->SetSynchronize(false);
    View().GoToEntry(30, true);
    EXPECT_EQ(other->view->ItemToEntry(static_cast<int>(other->view->GetNextItem(-1, ListNextSelected))), 41u);
    // Switched on again, it sends its own entry's time and follows once more.
    other->view->SetSynchronize(true);
    EXPECT_EQ(SelectedEntry(), 41u);
    View().GoToEntry(33, true);
    EXPECT_EQ(other->view->ItemToEntry(static_cast<int>(other->view->GetNextItem(-1, ListNextSelected))), 33u);

    other->CloseSource();
    ownedOther.reset();
    other->Destroy();
}

// A received time the view does not go to, because a command of its window waits for the user,
// because the window is minimised or because its log has no times, leaves nothing behind: the
// user's next move is sent.
TEST_F(NavTest, ATimeTheViewDoesNotGoToLeavesItsNextMoveToBeSent)
{
    struct Untimed : NavSource {
        int GetTimeColumn() override { return -1; }
    };
    auto* untimed = new ViewTestFrame;
    OpenAndIndex(std::make_unique<NavSource>());
    OpenAndIndex(std::make_unique<Untimed>(), untimed);
    struct Case {
        const char* what;
        ViewTestFrame* window;
        bool waiting;
        bool minimized;
    };
    const Case cases[] = {
        {"a command waits", frame, true, false},
        {"minimised", frame, false, true},
        {"no time column", untimed, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewLogFile& view = *c.window->view;
        view.GoToEntry(10, true);
        view.SetSynchronize(true);
        c.window->commandWaiting = c.waiting;
        c.window->minimized = c.minimized;
        const std::size_t sent = c.window->broadcasts.size();
        view.SyncToTime(1000000ull * 30);
        EXPECT_EQ(view.ItemToEntry(static_cast<int>(view.GetNextItem(-1, ListNextSelected))), 10u);
        c.window->commandWaiting = false;
        c.window->minimized = false;
        view.GoToEntry(12, true);
        EXPECT_EQ(c.window->broadcasts.size(), sent + 1);
    }
    untimed->CloseSource();
    ownedOther.reset();
    untimed->Destroy();
}

TEST_F(NavTest, RangeCommandsKeepTheirUndoStacksAndAnOpenEnd)
{
    OpenAndIndex(std::make_unique<GeneratedLogSource>(1000));
    View().GoToEntry(100, true);
    View().SetRangeBeginCommand(false);
    EXPECT_EQ(View().GetRangeBegin(), 100u);
    EXPECT_EQ(View().GetItemCount(), 900);
    View().GoToEntry(200, true);
    View().SetRangeBeginCommand(false);
    EXPECT_EQ(View().GetRangeBegin(), 200u);
    EXPECT_EQ(SelectedEntry(), 200u);
    View().ClearRangeBegin();
    EXPECT_EQ(View().GetRangeBegin(), 100u);
    View().ClearRangeBegin();
    EXPECT_EQ(View().GetRangeBegin(), 0u);
    EXPECT_TRUE(View().GetPreviousBegins().empty());

    // An end on the last entry is the open end; an earlier one is kept.
    View().GoToEntry(999, true);
    View().SetRangeEndCommand(false);
    EXPECT_EQ(View().GetRangeEnd(), ViewLogFile::NoEntry);
    View().GoToEntry(500, true);
    View().SetRangeEndCommand(false);
    EXPECT_EQ(View().GetRangeEnd(), 500u);
    EXPECT_EQ(View().GetItemCount(), 501);
    View().ClearRangeEnd();
    EXPECT_EQ(View().GetRangeEnd(), ViewLogFile::NoEntry);
    EXPECT_EQ(View().GetItemCount(), 1000);

    // The range dialog's choice drops the stacked begins above its new first entry.
    View().GoToEntry(100, true);
    View().SetRangeBeginCommand(false);
    View().GoToEntry(300, true);
    View().SetRangeBeginCommand(false);
    EXPECT_EQ(View().GetPreviousBegins(), (std::deque<unsigned>{0, 100}));
    View().ApplyRangeChoice(50, 999);
    EXPECT_EQ(View().GetPreviousBegins(), (std::deque<unsigned>{0}));
    EXPECT_EQ(View().GetRangeBegin(), 50u);
    View().ApplyRangeChoice(60, 700);
    EXPECT_EQ(View().GetPreviousBegins(), (std::deque<unsigned>{0, 50}));
    EXPECT_EQ(View().GetPreviousEnds(), (std::deque<unsigned>{999}));
    View().ClearRange();
    EXPECT_EQ(View().GetRangeBegin(), 0u);
    EXPECT_EQ(View().GetRangeEnd(), ViewLogFile::NoEntry);
    EXPECT_TRUE(View().GetPreviousEnds().empty());
}

TEST_F(NavTest, ARangeMovedEarlierFiltersTheEntriesInFrontOfThoseExamined)
{
    NavSource* source = OpenAndIndex(std::make_unique<NavSource>());
    View().SetRange(20, 49);
    RunFilter(source, "odd", "$Level == \"odd\"\n");
    EXPECT_EQ(View().GetItemCount(), 15);
    EXPECT_EQ(View().ItemToEntry(0), 21u);
    // Begins earlier, not wider: the entries 10 to 19 are filtered now, not skipped.
    const std::size_t runs = frame->filterDoneRuns.size();
    View().SetRange(10, 39);
    ASSERT_TRUE(WaitLong([&] { return frame->filterDoneRuns.size() > runs; }));
    FilterMgr::Instance().StopPipeline();
    PumpEvents();
    EXPECT_EQ(View().GetItemCount(), 15);
    EXPECT_EQ(View().ItemToEntry(0), 11u);
    EXPECT_EQ(View().ItemToEntry(14), 39u);
    View().ResetFilterState();
}

TEST_F(NavTest, RowColoursInEveryMode)
{
    NavSource* source = OpenAndIndex(std::make_unique<NavSource>(20));
    const EntryTime minute = 600000000ull;
    const EntryTime hour = 60 * minute;
    source->rows[0].time = 10 * hour + 5 * minute;
    source->rows[1].time = 11 * hour + 5 * minute;
    source->rows[2].time = 10 * hour + 6 * minute;
    View().SetTimeColorUnit(2);
    View().ColorByColumn(1);
    EXPECT_EQ(Color(source, 0), Color(source, 1));
    EXPECT_NE(Color(source, 0), Color(source, 2));

    // The code column: "0" and empty are white, "00" is a colour, an entry's own colour wins.
    source->rows[3].code = "0";
    source->rows[4].code = "";
    source->rows[5].code = "00";
    source->rows[6].ownColor = 0x123456;
    View().ColorByColumn(3);
    EXPECT_EQ(Color(source, 3), 0xFFFFFFu);
    EXPECT_EQ(Color(source, 4), 0xFFFFFFu);
    EXPECT_NE(Color(source, 5), 0xFFFFFFu);
    EXPECT_EQ(Color(source, 6), 0x123456u);
    ColorGenerator generator;
    EXPECT_EQ(Color(source, 5), generator.Next());

    // Alternating rows count entry numbers; a period of 0 counts as 2.
    View().SetAlternatingPeriod(3);
    View().SetColorMode(5);
    for (unsigned e = 0; e < 9; ++e)
        EXPECT_EQ(Color(source, e), e == 2 || e == 5 || e == 8 ? 0xDEFFDEu : 0xFFFFFFu) << e;
    View().SetAlternatingPeriod(0);
    EXPECT_EQ(Color(source, 1), 0xDEFFDEu);
    EXPECT_EQ(Color(source, 2), 0xFFFFFFu);

    // Regular expressions: one group keys by its text, other group counts give the no-key colour.
    struct Case {
        const char* expression;
        COLORREF odd;
    };
    ColorGenerator keys;
    const COLORREF firstKey = keys.Next();
    for (const Case c : {Case{"(o)(d)", 0x40FFFF}, Case{"odd", 0x40FFFF}, Case{"(od)d", firstKey}}) {
        ASSERT_TRUE(View().ColorByRegex(c.expression, 2, true));
        EXPECT_EQ(Color(source, 1), c.odd) << c.expression;
        EXPECT_EQ(Color(source, 2), 0xFFFFFFu) << c.expression;
    }
    EXPECT_FALSE(View().ColorByRegex("(odd", 2, true));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\nError=5, Mismatched '(' and ')'."), std::string::npos) << boxes[0];
    EXPECT_EQ(captions, std::vector<std::string>{"Regular expression parsing error"});
    EXPECT_EQ(View().GetColorMode(), 4);

    // Filter results: which alternative matched.
    View().SetColorMode(2);
    EXPECT_EQ(Color(source, 1), 0xFFFFFFu) << "no filter";
    RunFilter(source, "two", "$Level == \"odd\" OR $Code == \"2\"\n");
    View().ClearColorCache();
    View().SetColorMode(2);
    ColorGenerator filterKeys;
    const COLORREF key1 = filterKeys.Next();
    const COLORREF key2 = filterKeys.Next();
    EXPECT_EQ(Color(source, 1), key1);
    EXPECT_EQ(Color(source, 2), key2);
    EXPECT_EQ(Color(source, 4), 0xFFFFFFu);
    RunFilter(source, "one", "$Level == \"odd\"\n");
    EXPECT_EQ(Color(source, 3), 0x40FFFFu);
    EXPECT_EQ(Color(source, 4), 0xFFFFFFu);
    View().ResetFilterState();
    EXPECT_EQ(Color(source, 3), 0xFFFFFFu);

    View().SetColoring(false);
    EXPECT_EQ(Color(source, 6), 0xFFFFFFu);
}

TEST_F(NavTest, RowsAreDrawnInTheirColoursAndSelectedRowsInTheViewsOwn)
{
    OpenAndIndex(std::make_unique<NavSource>(20));
    View().SetAlternatingPeriod(3);
    View().SetColorMode(5);
    View().GetBookmarks().insert(Bookmark{"b", 2});
    wxBitmap bitmap(400, 40);
    wxMemoryDC dc(bitmap);

    ListRowPaint row;
    row.item = 2;
    row.rect = wxRect(0, 0, 400, 20);
    View().OnPrePaintItem(dc, row);
    EXPECT_EQ(row.background, wxColour(222, 255, 222));
    EXPECT_EQ(row.foreground, *wxBLACK);
    EXPECT_TRUE(row.font.GetUnderlined());
    View().OnPostPaintItem(dc, row);

    // Dark backgrounds get white text: lightness 95 and below.
    View().SetColorMode(1);
    View().ColorByColumn(3);

    ListRowPaint selected;
    selected.item = 5;
    selected.rect = wxRect(0, 0, 400, 20);
    selected.state = ListStateSelected | ListStateFocused;
    selected.listHasFocus = true;
    View().OnPrePaintItem(dc, selected);
    EXPECT_EQ(selected.background, wxColour(194, 226, 255));
    ListCellPaint cell;
    cell.column = 2;
    cell.bounds = wxRect(100, 0, 100, 20);
    cell.label = cell.bounds;
    cell.text = "odd\nline";
    EXPECT_TRUE(View().OnPaintCell(dc, selected, cell));
    View().OnPostPaintItem(dc, selected);
    dc.SelectObject(wxNullBitmap);
    const wxImage image = bitmap.ConvertToImage();
    // The cell's fill and the focus frame around the row.
    EXPECT_EQ(wxColour(image.GetRed(195, 18), image.GetGreen(195, 18), image.GetBlue(195, 18)),
              wxColour(194, 226, 255));
    EXPECT_EQ(wxColour(image.GetRed(300, 0), image.GetGreen(300, 0), image.GetBlue(300, 0)), wxColour(51, 153, 255));

    wxMemoryDC other(bitmap);
    ListRowPaint unfocused = selected;
    unfocused.listHasFocus = false;
    unfocused.background = *wxWHITE;
    View().OnPrePaintItem(other, unfocused);
    EXPECT_EQ(unfocused.background, wxColour(205, 232, 255));
    View().OnPostPaintItem(other, unfocused);
}

// Columns 0, 1 and 2 aligned left, right and centred.
class AlignedSource : public NavSource {
public:
    int GetColumnAlignment(int i) override { return i % 3; }
};

// A selected row's cell text sits on the same baseline whatever characters it holds and whichever
// part of it is drawn, as the rows that are not selected (a character from a fallback font, the
// replacement character of a Latin-1 log, has a taller ascent than the font's own).
TEST_F(NavTest, SelectedRowsKeepTheBaselineOfTheirText)
{
    OpenAndIndex(std::make_unique<AlignedSource>());
    // The lowest row of dark pixels under the first glyph drawn into a cell of 24 pixels.
    const auto baseline = [this](const wxFont& font, const wxString& text, int column, int width) {
        wxBitmap bitmap(300, 24, 24);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetFont(font);
            ListRowPaint row;
            row.item = 5;
            row.rect = wxRect(0, 0, 300, 24);
            row.state = ListStateSelected;
            View().OnPrePaintItem(dc, row);
            ListCellPaint cell;
            cell.column = column;
            cell.bounds = wxRect(0, 0, width, 24);
            cell.label = cell.bounds;
            cell.text = text;
            EXPECT_TRUE(View().OnPaintCell(dc, row, cell));
            View().OnPostPaintItem(dc, row);
        }
        wxMemoryDC measure;
        measure.SetFont(font);
        return uitest::LowestInkRow(bitmap.ConvertToImage(), -1, measure.GetTextExtent(text.Left(1)).x);
    };
    const wxString replacement = wxString::FromUTF8("\xEF\xBF\xBD");
    wxString replacements;
    for (int i = 0; i < 40; ++i)
        replacements += replacement;
    for (const char* face : {"Courier", "Nimbus Mono PS"}) {
        SCOPED_TRACE(face);
        const wxFont font(wxFontInfo(10).FaceName(face));
        for (const int column : {0, 1, 2}) {
            SCOPED_TRACE("column " + std::to_string(column));
            const int plain = baseline(font, "MMM abc", column, 300);
            ASSERT_GT(plain, 0);
            EXPECT_EQ(baseline(font, "MMM " + replacement + " abc", column, 300), plain);
            EXPECT_EQ(baseline(font, wxString(wxUniChar('M'), 40) + replacement, column, 72), plain);
            EXPECT_EQ(baseline(font, "M" + replacements, column, 72), plain);
        }
    }
}

// The real list draws a row, then the same row selected: its text lies on the same pixels in
// every column and alignment, in the list's font and the bookmark font, with and without the
// keyboard focus in the list and on the row. Selecting changes the colours only.
TEST_F(NavTest, SelectingARowChangesOnlyTheColoursOfItsText)
{
    OpenAndIndex(std::make_unique<AlignedSource>());
    View().SetColoring(false);
    View().GetBookmarks().insert(Bookmark{"b", 7});
    View().SetColumnWidth(0, 200);
    PumpEvents();
    wxWindow* canvas = View().GetCanvas();
    const auto picture = [&] {
        wxBitmap bitmap(canvas->GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            View().DrawVisibleRows(dc);
        }
        return bitmap.ConvertToImage();
    };
    const unsigned both = ListStateSelected | ListStateFocused;
    for (const bool listFocused : {true, false}) {
        wxWindow* focus = listFocused ? canvas : static_cast<wxWindow*>(frame->preview);
        focus->SetFocus();
        ASSERT_TRUE(uitest::PumpUntil([&] { return (wxWindow::FindFocus() == canvas) == listFocused; }));
        for (const long item : {5L, 7L}) {
            for (const bool rowFocused : {true, false}) {
                SCOPED_TRACE(std::string(listFocused ? "list focused" : "list not focused") + ", row " +
                             std::to_string(item) + (item == 7 ? " (bookmarked)" : "") +
                             (rowFocused ? ", row focused" : ", another row focused"));
                View().SetItemState(-1, 0, both);
                View().SetItemState(item + 1, rowFocused ? 0u : unsigned(ListStateFocused), ListStateFocused);
                const wxImage plain = picture();
                View().SetItemState(item, rowFocused ? both : ListStateSelected, both);
                ASSERT_EQ(View().GetItemState(item, both), rowFocused ? both : ListStateSelected);
                const wxImage selected = picture();
                for (int column = 0; column < View().GetColumnCount(); ++column) {
                    wxRect label;
                    ASSERT_TRUE(View().GetSubItemRect(item, column, ListRectLabel, label));
                    // In the canvas, without the row's top and bottom edge, where a frame goes.
                    label.Offset(0, -View().GetRowsRect().y);
                    label.Deflate(0, 1);
                    const auto backgroundOf = [&label](const wxImage& image) {
                        return wxColour(image.GetRed(label.x + 1, label.y), image.GetGreen(label.x + 1, label.y),
                                        image.GetBlue(label.x + 1, label.y));
                    };
                    ASSERT_NE(backgroundOf(selected), backgroundOf(plain)) << column;
                    const wxRect before = uitest::InkBounds(plain, label, *wxBLACK, backgroundOf(plain));
                    const wxRect after = uitest::InkBounds(selected, label, *wxBLACK, backgroundOf(selected));
                    ASSERT_FALSE(before.IsEmpty()) << column;
                    EXPECT_EQ(after, before) << "column " << column;
                }
            }
        }
    }
}

} // namespace
