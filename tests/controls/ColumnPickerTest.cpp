// The column picker dialog, driven inside its modal loop as a user would.

#include "controls/CListCtrlEx.h"
#include "controls/ColumnOrder.h"
#include "controls/CtrlBanner.h"
#include "controls/DlgColumnPicker.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

using uitest::PumpEvents;

// Shows the column picker modally over a list in a fresh frame and plays the user from inside its
// modal loop. Run hands the dialog its names and widths, queues the test's actions, blocks in
// ShowModal and answers its result. Select and TypeWidth send the events that wxWidgets leaves out
// when a control is changed from code. The picker outlives Run, so a test can read
// FormatColumnWidths afterwards and apply that text to the list.
class ColumnPickerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame();
        list = new CListCtrlEx(frame.get(), wxID_ANY, wxPoint(0, 0), frame->GetClientSize());
    }

    // Shows the picker for names and widths, runs the user's actions inside its modal loop,
    // and answers what ShowModal answered; the picker stays for inspection.
    int Run(std::vector<std::string> names, std::vector<int> widths, std::function<void(DlgColumnPicker&)> user)
    {
        picker = std::make_unique<DlgColumnPicker>(list);
        picker->names = std::move(names);
        picker->widths = std::move(widths);
        DlgColumnPicker* dialog = picker.get();
        // Must be queued before ShowModal, which blocks: the pending call runs once the modal loop
        // handles events. It holds a copy of user and a plain pointer, which stays valid because
        // picker keeps the dialog alive after Run returns.
        wxTheApp->CallAfter([dialog, user] {
            user(*dialog);
            // Actions that leave the dialog open would keep ShowModal waiting forever, so a dialog
            // that is still modal is cancelled here. A failed ASSERT inside user returns from that
            // lambda alone, so this line is still reached.
            if (dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        });
        return picker->ShowModal();
    }

    // SetSelection sends no event in wxWidgets, so the list box event is sent by hand; from it the
    // dialog refreshes the width box and the buttons.
    static void Select(DlgColumnPicker& dialog, int index)
    {
        wxCheckListBox* entries = dialog.GetColumnList();
        entries->SetSelection(index);
        wxCommandEvent event(wxEVT_LISTBOX, DlgColumnPicker::IDC_COLUMN_LIST);
        event.SetEventObject(entries);
        event.SetInt(index);
        entries->HandleWindowEvent(event);
    }

    // The dialog takes a typed width when the box loses the focus, not while the text changes.
    // ChangeValue sends no text event, and the focus loss is sent by hand so that no real focus
    // change is needed.
    static void TypeWidth(DlgColumnPicker& dialog, const wxString& text)
    {
        wxTextCtrl* box = dialog.GetWidthBox();
        box->ChangeValue(text);
        wxFocusEvent leave(wxEVT_KILL_FOCUS, box->GetId());
        leave.SetEventObject(box);
        box->HandleWindowEvent(leave);
    }

    // The id must belong to a window of the dialog, as the result of FindWindow is used without a
    // null check.
    static bool Enabled(DlgColumnPicker& dialog, int id) { return dialog.FindWindow(id)->IsEnabled(); }

    uitest::FramePtr frame;
    CListCtrlEx* list = nullptr;
    // Declared after frame and so destroyed before it, while the list the dialog was built on
    // still exists.
    std::unique_ptr<DlgColumnPicker> picker;
};

// The sign of a width carries the visibility: Thread with -80 opens unticked, yet its width box
// shows 80. Moving is limited by position, so the first entry cannot go up nor the last one down,
// and just one of Show and Hide is enabled for the selected entry.
TEST_F(ColumnPickerTest, OpensWithTheListsColumns)
{
    Run({"Time", "Type", "Thread"}, {140, 60, -80}, [](DlgColumnPicker& dialog) {
        EXPECT_EQ(dialog.GetTitle(), "Modify Columns");
        EXPECT_EQ(dialog.GetId(), DlgColumnPicker::IDD);
        auto* banner = dynamic_cast<CtrlBanner*>(dialog.FindWindow(DlgColumnPicker::IDC_BANNER));
        // On failure this leaves the lambda, not the test; Run then cancels the dialog and the
        // test body goes on.
        ASSERT_NE(banner, nullptr);
        EXPECT_EQ(banner->GetTitle(), "Choose columns for display.");
        EXPECT_EQ(banner->GetDescription(), "Set the visibility, width, and ordering of columns.");
        wxCheckListBox* entries = dialog.GetColumnList();
        ASSERT_EQ(entries->GetCount(), 3u);
        EXPECT_TRUE(entries->IsChecked(0));
        EXPECT_FALSE(entries->IsChecked(2));
        // The first entry is selected and the controls show it.
        EXPECT_EQ(entries->GetSelection(), 0);
        EXPECT_EQ(dialog.GetWidthBox()->GetValue(), "140");
        EXPECT_FALSE(Enabled(dialog, DlgColumnPicker::IDC_MOVE_UP));
        EXPECT_TRUE(Enabled(dialog, DlgColumnPicker::IDC_MOVE_DOWN));
        EXPECT_TRUE(Enabled(dialog, DlgColumnPicker::IDC_HIDE));
        EXPECT_FALSE(Enabled(dialog, DlgColumnPicker::IDC_SHOW));
        Select(dialog, 2);
        EXPECT_EQ(dialog.GetWidthBox()->GetValue(), "80");
        EXPECT_TRUE(Enabled(dialog, DlgColumnPicker::IDC_MOVE_UP));
        EXPECT_FALSE(Enabled(dialog, DlgColumnPicker::IDC_MOVE_DOWN));
        EXPECT_TRUE(Enabled(dialog, DlgColumnPicker::IDC_SHOW));
        EXPECT_FALSE(Enabled(dialog, DlgColumnPicker::IDC_HIDE));
    });
}

// Traces one session: A goes from 100 to 250 and is hidden, giving -250; C moves from index 2 to
// 1, in front of B. The text follows the new order, with widths travelling along with their names.
TEST_F(ColumnPickerTest, TypedWidthsTheCheckMarksAndTheOrderMakeTheText)
{
    const int result = Run({"A", "B", "C"}, {100, 50, -70}, [](DlgColumnPicker& dialog) {
        TypeWidth(dialog, "0"); // not a width: kept
        EXPECT_EQ(dialog.widths[0], 100);
        TypeWidth(dialog, "250");
        EXPECT_EQ(dialog.widths[0], 250);
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_HIDE);
        EXPECT_FALSE(dialog.GetColumnList()->IsChecked(0));
        Select(dialog, 2);
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_MOVE_UP);
        // The selection moves with the entry, so a second click on Move Up would move C again.
        EXPECT_EQ(dialog.GetColumnList()->GetSelection(), 1);
        EXPECT_EQ(dialog.GetColumnList()->GetString(1), "C");
        uitest::ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Unchecked widths turn negative; the hidden C stays hidden.
    EXPECT_EQ(picker->FormatColumnWidths(), "A(-250),C(-70),B(50)");
}

TEST_F(ColumnPickerTest, ShowAndHideAllNeedASelection)
{
    Run({"A", "B"}, {10, 20}, [](DlgColumnPicker& dialog) {
        // Clears the selection without an event, so the dialog is not told. The clicks below must
        // have no effect because nothing is selected, even for Hide All, which does not act on a
        // single entry.
        dialog.GetColumnList()->SetSelection(wxNOT_FOUND);
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_HIDE_ALL);
        EXPECT_TRUE(dialog.GetColumnList()->IsChecked(0));
        EXPECT_TRUE(dialog.GetColumnList()->IsChecked(1));
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_MOVE_DOWN);
        EXPECT_EQ(dialog.GetColumnList()->GetString(0), "A");
        Select(dialog, 1);
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_HIDE_ALL);
        EXPECT_FALSE(dialog.GetColumnList()->IsChecked(0));
        EXPECT_FALSE(dialog.GetColumnList()->IsChecked(1));
        // The selected entry B has just been hidden with the rest, so the buttons now offer Show
        // for it.
        EXPECT_TRUE(Enabled(dialog, DlgColumnPicker::IDC_SHOW));
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_SHOW_ALL);
        EXPECT_TRUE(dialog.GetColumnList()->IsChecked(0));
    });
}

// Ticking does not refresh Show and Hide: they keep the state from when the entry was selected.
// After the first entry is unticked, Hide therefore stays enabled and Show disabled.
TEST_F(ColumnPickerTest, TickingTheSelectedEntryLeavesTheButtons)
{
    Run({"A", "B"}, {10, 20}, [](DlgColumnPicker& dialog) {
        wxCheckListBox* entries = dialog.GetColumnList();
        entries->Check(0, false);
        // Check changes the mark without sending an event, so the tick is reported by hand.
        wxCommandEvent ticked(wxEVT_CHECKLISTBOX, DlgColumnPicker::IDC_COLUMN_LIST);
        ticked.SetEventObject(entries);
        ticked.SetInt(0);
        entries->HandleWindowEvent(ticked);
        EXPECT_TRUE(Enabled(dialog, DlgColumnPicker::IDC_HIDE));
        EXPECT_FALSE(Enabled(dialog, DlgColumnPicker::IDC_SHOW));
    });
}

// With no entries there is nothing to select; Show All and OK must still work, and the resulting
// empty text must be accepted by both setters of the list.
TEST_F(ColumnPickerTest, AListWithoutColumnsGivesAnEmptyText)
{
    const int result = Run({}, {}, [](DlgColumnPicker& dialog) {
        EXPECT_EQ(dialog.GetColumnList()->GetCount(), 0u);
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_SHOW_ALL);
        uitest::ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(picker->FormatColumnWidths(), "");
    // Applied to the list it changes nothing.
    list->SetColumnOrder("");
    list->SetColumnWidthsByName("");
    EXPECT_EQ(list->GetColumnCount(), 0);
}

// Covers the round trip from the list's order text through the picker and back. For a column
// hidden before the picker opened, the typed 300 appears in the text, but the list shows it again
// with its earlier 90. For a column hidden by the picker itself, the typed 250 is kept and returns
// on showing.
TEST_F(ColumnPickerTest, ATypedWidthOfAHiddenColumnIsNotTakenOnShowing)
{
    list->InsertColumn(0, "A", ListFormatLeft, 100);
    list->InsertColumn(1, "B", ListFormatLeft, 90);
    list->ShowColumn(1, false);
    std::vector<std::string> names;
    std::vector<int> widths;
    ParseColumnOrder(list->GetColumnOrder("").c_str(), names, widths);
    const int result = Run(names, widths, [](DlgColumnPicker& dialog) {
        Select(dialog, 1);
        TypeWidth(dialog, "300");
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_SHOW);
        uitest::ClickButton(&dialog, wxID_OK);
    });
    ASSERT_EQ(result, wxID_OK);
    const std::string text = picker->FormatColumnWidths();
    EXPECT_EQ(text, "A(100),B(300)");
    // The same text goes to both setters, order first and widths second, as the hidden case below
    // does too.
    list->SetColumnOrder(text.c_str());
    list->SetColumnWidthsByName(text.c_str());
    EXPECT_TRUE(list->IsColumnVisible(1));
    EXPECT_EQ(list->GetColumnWidth(1), 90);

    // A visible column given 250 and unchecked is hidden and comes back 250 wide.
    names.clear();
    // Parsing replaces widths but appends to names. Without clearing names first there would be
    // four names for two widths.
    ParseColumnOrder(list->GetColumnOrder("").c_str(), names, widths);
    Run(names, widths, [](DlgColumnPicker& dialog) {
        TypeWidth(dialog, "250");
        uitest::ClickButton(&dialog, DlgColumnPicker::IDC_HIDE);
        uitest::ClickButton(&dialog, wxID_OK);
    });
    const std::string hidden = picker->FormatColumnWidths();
    list->SetColumnOrder(hidden.c_str());
    list->SetColumnWidthsByName(hidden.c_str());
    EXPECT_FALSE(list->IsColumnVisible(0));
    // Showing the column is what reveals the stored width: the text held it as -250, and it
    // returns as 250.
    list->ShowColumn(0, true);
    EXPECT_EQ(list->GetColumnWidth(0), 250);
}

} // namespace
