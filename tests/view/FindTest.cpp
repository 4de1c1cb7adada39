// Find in the view: the dialog, Find Next and Find Previous, the stored options per source
// type, and the dialog's rules for its check boxes and regular expressions.

#include "ViewTestFrame.h"

#include "core/MessageBox.h"
#include "formats/TxtLog.h"
#include "platform/Profile.h"
#include "view/DlgFind.h"
#include "view/data/RecentFindList.h"

#include "helpers/GeneratedLogSource.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "ui/ConsoleCapture.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/bmpcbox.h>
#include <wx/checkbox.h>
#include <wx/combobox.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <functional>

namespace {

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

// Runs act on each Find dialog that opens, then ends it with OK unless act ended it.
class FindAnswer : public wxModalDialogHook {
public:
    // The hook is active exactly as long as this object lives, so a test creates it before it
    // opens the dialog and keeps it until the dialog has closed.
    explicit FindAnswer(std::function<void(DlgFind&)> act) : act_(std::move(act)) { Register(); }
    ~FindAnswer() override { Unregister(); }

protected:
    // wxWidgets calls this before a dialog's modal loop starts. Returning wxID_NONE lets the
    // dialog show as usual, and dialogs of other types pass through untouched.
    int Enter(wxDialog* dialog) override
    {
        if (auto* find = dynamic_cast<DlgFind*>(dialog)) {
            // Queued, so that act runs inside the modal loop. Called directly from Enter it would
            // run before the loop exists, when IsModal is still false and a click on OK could not
            // end anything.
            find->CallAfter([this, find] {
                act_(*find);
                if (find->IsModal())
                    uitest::ClickButton(find, wxID_OK);
                // The dialog can refuse OK, as it does for an invalid expression. Cancel then ends
                // it, since otherwise ShowModal would not return and the test would hang.
                if (find->IsModal())
                    find->EndModal(wxID_CANCEL);
            });
        }
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}

private:
    std::function<void(DlgFind&)> act_;
};

// Opens a log of 40 rows in a view without a filter, so that item, entry and row number are the
// same: row 30 is item 30.
class FindTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = new ViewTestFrame;
        LogFileWriter writer(folder / "find.log");
        writer.AppendLines(40, "row ");
        auto log = std::make_unique<TxtLog>();
        const char* error = log->Open(writer.Path().c_str());
        ASSERT_TRUE(!error || !*error) << error;
        owned = std::move(log);
        frame->Open(owned.get());
        // Indexing goes on after Open returns, so the tests start only once the frame has counted
        // a finished index.
        ASSERT_TRUE(uitest::PumpUntil([&] { return frame->indexDone > 0; }));
    }
    void TearDown() override
    {
        // The view works on a plain pointer to the source, so it lets go of the source before
        // owned frees it. Destroy only schedules the frame's deletion, which the pumped events
        // then carry out.
        frame->CloseSource();
        owned.reset();
        frame->Destroy();
        uitest::PumpEvents();
    }
    long Selected() { return frame->view->GetNextItem(-1, ListNextSelected); }

    TempFolder folder;
    std::unique_ptr<LogSource> owned;
    ViewTestFrame* frame = nullptr;
};

} // namespace

// "row 3" is found in rows 3 and 30 to 39. The search from 5 therefore gives 30 and then 31, and
// going back gives 30 and then 3, as rows 29 to 4 do not hold the text.
TEST_F(FindTest, TheDialogSearchesAndNextAndPreviousGoBothWays)
{
    ViewLogFile& view = *frame->view;
    view.GoToEntry(5, true);
    FindAnswer answer(
        [](DlgFind& dialog) { static_cast<wxComboBox*>(dialog.FindWindow(DlgFind::IDC_TEXT))->SetValue("row 3"); });
    view.ShowFindDialog(false);
    EXPECT_EQ(Selected(), 30) << "downwards from 5: row 30 is the first \"row 3\"";
    EXPECT_EQ(frame->statusText, "Found \"row 3 \" in Text, Wrap Search");
    RecentFindList recent("Recent Find List");
    recent.ReadList();
    EXPECT_EQ(recent.GetDisplayName(0), "row 3");

    view.FindNext();
    EXPECT_EQ(Selected(), 31);
    view.FindPrevious();
    EXPECT_EQ(Selected(), 30);
    view.FindPrevious();
    EXPECT_EQ(Selected(), 3);
    // The direction is part of the stored settings: Find Previous turns searchUp on, and Find Next
    // turns it off again.
    EXPECT_TRUE(view.GetFindSettings().searchUp);
    view.FindNext();
    EXPECT_FALSE(view.GetFindSettings().searchUp) << "stored as \"Search Up\" = \"N\"";

    view.GetFindSettings().text = "nowhere";
    view.FindNext();
    // The last successful Find Next went from 3 to 30, so 30 is the selection that a failed search
    // must leave alone.
    EXPECT_EQ(Selected(), 30) << "not found leaves the selection";
    EXPECT_EQ(frame->statusText, "Match not found: \"nowhere \" in Text, Wrap Search");

    // The options are kept per source type.
    view.GetFindSettings().matchCase = true;
    view.GetFindSettings().Save("Find Test Type");
    // A fresh object, so the values checked below can only come from what Save stored or from the
    // defaults.
    FindSettings loaded;
    loaded.Load("Find Test Type");
    EXPECT_TRUE(loaded.matchCase);
    EXPECT_TRUE(loaded.wrapSearch);
    EXPECT_EQ(GetProfileString("Sources\\Find Test Type\\Find Settings", "Match Case"), "Y");
}

// Return in the "Look in" list as the keyboard gives it: with the list open it picks the item
// and closes the list, with the list closed it presses Find Next; the toolkit says nothing.
TEST(FindDialogTest, ReturnInTheLookInListPicksAnItemOrPressesFindNext)
{
    GeneratedLogSource source(10);
    uitest::FramePtr owner = uitest::MakeFrame();
    uitest::ConsoleCapture console;
    DlgFind dialog(owner.get(), &source);
    dialog.text = "row 3";
    dialog.column = 0;
    // An ASSERT inside check leaves only the lambda, not the test. This flag is set on the
    // lambda's last line and shows that every step was reached.
    bool checked = false;
    int picked = -1;
    const auto check = [&] {
        auto* columns = static_cast<wxBitmapComboBox*>(dialog.FindWindow(DlgFind::IDC_COLUMN));
        ASSERT_GE(columns->GetCount(), 2u);
        ASSERT_EQ(columns->GetSelection(), 0);
        bool open = false;
        // Both handlers skip the event, so that the control's and the dialog's own handling still
        // takes place.
        columns->Bind(wxEVT_COMBOBOX_DROPDOWN, [&](wxCommandEvent& e) {
            open = true;
            e.Skip();
        });
        columns->Bind(wxEVT_COMBOBOX_CLOSEUP, [&](wxCommandEvent& e) {
            open = false;
            e.Skip();
        });
        columns->SetFocus();
        // Simulated keys go to whatever has the focus, which may be a child window inside the
        // combo box, so both cases count.
        ASSERT_TRUE(uitest::PumpUntil([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus == columns || columns->IsDescendant(focus);
        }));
        wxUIActionSimulator keys;
        keys.Char(WXK_DOWN, wxMOD_ALT); // opens the list
        // Down and Return mean something else to a closed list, so they are sent only once the
        // list is known to be open.
        ASSERT_TRUE(uitest::PumpUntil([&] { return open; }));
        keys.Char(WXK_DOWN);
        keys.Char(WXK_RETURN);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !open; })) << "Return in the open list closes it";
        EXPECT_EQ(columns->GetSelection(), 1) << "and picks the item";
        ASSERT_TRUE(dialog.IsModal()) << "the dialog stays while the list takes Return";
        picked = columns->GetSelection();
        keys.Char(WXK_RETURN);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !dialog.IsModal(); })) << "Return presses Find Next";
        EXPECT_FALSE(open) << "the list did not open again";
        checked = true;
    };
    // Runs within ShowModal's loop. If an assertion ended check early, the dialog is still modal
    // and is cancelled here, so that ShowModal returns.
    dialog.CallAfter([&] {
        check();
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    const int result = dialog.ShowModal();
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, wxID_OK);
    // The column began as 0 and item 1 was picked, so this shows that the second Return carried
    // the choice out of the dialog.
    EXPECT_EQ(dialog.column, picked);
    EXPECT_EQ(console.ToolkitLines(), std::vector<std::string>{});
}

TEST_F(FindTest, TheDialogsCheckBoxesAndAnInvalidExpression)
{
    std::vector<std::string> boxes;
    std::vector<std::string> captions;
    // Records each box and answers it at once, so that no real box waits for a user.
    MessageBoxHandler old = SetMessageBoxHandler([&](const std::string& text, unsigned) {
        boxes.push_back(text);
        captions.push_back(MessageBoxCaption());
        return static_cast<int>(IDOK);
    });
    FindAnswer answer([&](DlgFind& dialog) {
        auto* regex = static_cast<wxCheckBox*>(dialog.FindWindow(DlgFind::IDC_REGEX));
        auto* boolean = static_cast<wxCheckBox*>(dialog.FindWindow(DlgFind::IDC_BOOLEAN));
        auto* whole = static_cast<wxCheckBox*>(dialog.FindWindow(DlgFind::IDC_WHOLE_WORD));
        auto* matchCase = static_cast<wxCheckBox*>(dialog.FindWindow(DlgFind::IDC_MATCH_CASE));
        // SetValue on a wxCheckBox sends no event, so the click is completed by hand with the
        // event that the dialog's rules react to.
        auto click = [&dialog](wxCheckBox* box, bool value) {
            box->SetValue(value);
            wxCommandEvent event(wxEVT_CHECKBOX, box->GetId());
            event.SetInt(value);
            event.SetEventObject(box);
            box->ProcessWindowEvent(event);
        };
        click(boolean, true);
        EXPECT_FALSE(matchCase->IsEnabled());
        EXPECT_FALSE(whole->IsEnabled());
        // Ticking the regular expression box unticks the boolean one. Match case becomes available
        // again, while whole word stays disabled.
        click(regex, true);
        EXPECT_FALSE(boolean->GetValue());
        EXPECT_TRUE(matchCase->IsEnabled());
        EXPECT_FALSE(whole->IsEnabled());
        EXPECT_TRUE(dialog.FindWindow(DlgFind::IDC_PATTERN)->IsEnabled());
        static_cast<wxComboBox*>(dialog.FindWindow(DlgFind::IDC_TEXT))->SetValue("(open");
        uitest::ClickButton(&dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal()) << "an invalid expression keeps the dialog open";
        // Ended here so that FindAnswer does not press OK a second time, which would bring up
        // another box and break the count of one below.
        dialog.EndModal(wxID_CANCEL);
    });
    frame->view->ShowFindDialog(false);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\nError="), std::string::npos);
    EXPECT_EQ(captions, std::vector<std::string>{"Regular expression parsing error"});
    EXPECT_STREQ(DlgFind::PatternOf(0), ".");
    SetMessageBoxHandler(old);
}

// The text occurs nowhere and the source is huge, so the run lasts long enough for the progress
// window to appear and be cancelled.
TEST(FindProgressTest, ALongSearchShowsItsProgressAndCancelEndsItQuietly)
{
    auto* frame = new ViewTestFrame;
    GeneratedLogSource source(100000050u);
    frame->Open(&source);
    ASSERT_TRUE(uitest::PumpUntil([&] { return frame->indexDone > 0; }));
    ViewLogFile& view = *frame->view;
    view.GoToEntry(0, true);
    // Cleared after opening and selecting, so that any text found at the end must come from the
    // search.
    frame->statusText.clear();
    FindSettings& settings = view.GetFindSettings();
    settings.text = "text that no entry holds";
    settings.column = 4;
    settings.wrapSearch = false;

    // Once the progress window is up, its Cancel ends the run.
    std::string title;
    // Title and line stay empty if the progress window never shows, and the checks after the run
    // then fail.
    std::string line;
    wxTimer cancel;
    cancel.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* top = dynamic_cast<wxTopLevelWindow*>(window);
            if (!top || top->GetTitle() != "Find Progress" || !top->IsShown())
                continue;
            // The labels are read before the click, because the click ends the run that the window
            // belongs to.
            title = window->FindWindow(1017)->GetLabel().utf8_string();
            line = window->FindWindow(1095)->GetLabel().utf8_string();
            uitest::ClickButton(window, 1018);
        }
    });
    // RunFind returns only when the search is over, so the timer has to be running before it. Its
    // ticks arrive while the search processes events.
    cancel.Start(200);
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(view.RunFind(settings, true, true), FindRun::Result::Cancelled);
    cancel.Stop();
    // Cancel is pressed at the first tick that finds the window shown, so a shorter run would mean
    // that the window came up within two seconds.
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(title, "Searching for \"text that no entry holds\"");
    EXPECT_NE(line.find("% of 99,999,999 entries searched."), std::string::npos) << line;
    EXPECT_EQ(frame->statusText, "") << "a cancelled run reports nothing";
    EXPECT_EQ(view.GetNextItem(-1, ListNextSelected), 0) << "the selection is unchanged";
    EXPECT_TRUE(frame->IsEnabled()) << "the owner is enabled again";
    frame->CloseSource();
    frame->Destroy();
    uitest::PumpEvents();
}
