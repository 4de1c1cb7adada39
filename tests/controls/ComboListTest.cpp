// The option list's in-place editors inside a dialog: Enter, Escape, focus loss, horizontal
// scrolling, drop-downs, and a second list destroyed while the first one edits.

#include "controls/CtrlComboList.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/dialog.h>
#include <wx/textctrl.h>

namespace {

using uitest::PumpEvents;

// Opens the option list's in-place editors inside a real dialog and checks what ends up in the
// cell. RecordingList notes each item OnValueChanged is called for. The fixture builds a dialog
// with a default button and a three-row list whose second column is editable. Tests call EditItem,
// change the editor's content, then send a key or focus loss to the editor itself; events are
// pumped before the cell is read.
class RecordingList : public CtrlComboList {
public:
    std::vector<int> changed;

protected:
    void OnValueChanged(int item) override { changed.push_back(item); }
};

// A char hook event that nobody handles travels up to the parents, so an Escape the editor did not
// take would reach the dialog.
void SendHookKey(wxWindow* window, int key)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.SetEventObject(window);
    event.m_keyCode = key;
    window->HandleWindowEvent(event);
}

// Sent by hand, so the test does not depend on the display moving the real focus.
void LoseFocus(wxWindow* window)
{
    wxFocusEvent event(wxEVT_KILL_FOCUS, window->GetId());
    event.SetEventObject(window);
    window->HandleWindowEvent(event);
}

class ComboListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame();
        dialog = new wxDialog(frame.get(), wxID_ANY, "Options", wxPoint(20, 20), wxSize(420, 300));
        auto* ok = new wxButton(dialog, wxID_OK, "OK", wxPoint(300, 250));
        // An Enter that slips past the editor would press this button and close the dialog, which
        // the IsShown checks would notice.
        ok->SetDefault();
        list = MakeList(wxPoint(0, 0), wxSize(400, 200));
        dialog->Show();
        PumpEvents();
    }
    void TearDown() override
    {
        // A top-level window is destroyed later, from the event loop, so events are pumped to have
        // the dialog and its lists gone before the frame.
        dialog->Destroy();
        PumpEvents();
    }
    RecordingList* MakeList(const wxPoint& at, const wxSize& size)
    {
        auto* made = new RecordingList;
        made->Create(dialog, wxID_ANY, at, size, wxLC_REPORT | wxLC_SINGLE_SEL);
        made->InsertColumn(0, "Name", ListFormatLeft, 100);
        made->InsertColumn(1, "Value", ListFormatLeft, 120);
        for (int i = 0; i < 3; ++i) {
            const long item = made->InsertItem(i, wxString::Format("name%d", i));
            made->SetItemText(item, 1, wxString::Format("value%d", i));
        }
        made->SetEditColumn(1);
        made->SetEditable(true);
        return made;
    }
    // Null when no editor is open, and also when the open editor is a drop-down.
    wxTextCtrl* TextEditor(CtrlComboList* of) { return dynamic_cast<wxTextCtrl*>(of->GetEditorWindow()); }

    uitest::FramePtr frame;
    wxDialog* dialog = nullptr;
    RecordingList* list = nullptr;
};

} // namespace

// Both keys end the edit without closing the dialog. Enter stores the typed text; Escape puts
// "value2" back but still reports item 2.
TEST_F(ComboListTest, EnterCommitsEscapeRestoresAndTheDialogKeepsBoth)
{
    ASSERT_TRUE(list->EditItem(1));
    wxTextCtrl* editor = TextEditor(list);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->GetValue(), "value1");
    editor->SetValue("typed");
    SendHookKey(editor, WXK_RETURN);
    PumpEvents();
    EXPECT_TRUE(dialog->IsShown()) << "the default button never saw Enter";
    EXPECT_EQ(list->GetItemText(1, 1), "typed");
    EXPECT_EQ(list->changed, std::vector<int>{1});
    EXPECT_FALSE(list->IsEditing());

    ASSERT_TRUE(list->EditItem(2));
    TextEditor(list)->SetValue("discarded");
    SendHookKey(TextEditor(list), WXK_ESCAPE);
    PumpEvents();
    EXPECT_TRUE(dialog->IsShown());
    EXPECT_EQ(list->GetItemText(2, 1), "value2");
    EXPECT_EQ(list->changed, (std::vector<int>{1, 2})) << "also told after a cancel";
}

TEST_F(ComboListTest, FocusLossCommitsAndAListWithoutEditingOpensNothing)
{
    ASSERT_TRUE(list->EditItem(0));
    TextEditor(list)->SetValue("left");
    LoseFocus(TextEditor(list));
    PumpEvents();
    EXPECT_EQ(list->GetItemText(0, 1), "left");
    EXPECT_EQ(list->GetEditorWindow(), nullptr);

    list->SetEditable(false);
    EXPECT_FALSE(list->EditItem(0));
}

// The columns take 100 + 120 + 100 = 320 pixels in a list 150 wide, and the edited one starts at
// 220, out of view. EditItem has to scroll sideways before placing the editor, or it would open
// outside the canvas.
TEST_F(ComboListTest, TheEditColumnIsScrolledIntoView)
{
    list->SetSize(150, 200);
    list->InsertColumn(2, "Far", ListFormatLeft, 100);
    list->SetEditColumn(2);
    PumpEvents();
    ASSERT_TRUE(list->EditItem(0));
    EXPECT_GT(list->GetScrollX(), 0);
    const wxRect editor = list->GetEditorWindow()->GetRect();
    const wxSize canvas = list->GetCanvas()->GetClientSize();
    EXPECT_GE(editor.x, 0);
    EXPECT_LE(editor.GetRight(), canvas.x + 1);
    SendHookKey(list->GetEditorWindow(), WXK_RETURN);
}

TEST_F(ComboListTest, ASecondListDestroyedDuringAnEditLeavesTheEditWhole)
{
    RecordingList* second = MakeList(wxPoint(0, 210), wxSize(400, 40));
    ASSERT_TRUE(second->EditItem(0));
    ASSERT_TRUE(list->EditItem(1));
    TextEditor(list)->SetValue("kept");
    // A child window is deleted at once, so second must not be used after this line. Its own edit
    // was opened first and never ended by a key; the newer edit in list has to survive with its
    // text.
    second->Destroy();
    PumpEvents();
    SendHookKey(TextEditor(list), WXK_RETURN);
    PumpEvents();
    EXPECT_EQ(list->GetItemText(1, 1), "kept");
}

TEST_F(ComboListTest, DropDownsSelectTheFirstMatchAndKeepTheTextWithoutAChoice)
{
    // The request for choices travels from the list up to the dialog. Filling in choices makes
    // EditItem open a drop-down instead of a text box.
    dialog->Bind(wxEVT_COMBOLIST_GETCHOICES, [](ComboListChoicesEvent& event) {
        EXPECT_EQ(event.column, 1);
        *event.choices = {"alpha", "Value1 long", "beta"};
    });
    ASSERT_TRUE(list->EditItem(1));
    auto* choice = dynamic_cast<wxChoice*>(list->GetEditorWindow());
    ASSERT_NE(choice, nullptr);
    // The cell holds "value1", which is the start of "Value1 long" at index 1; committing then
    // writes the whole choice into the cell.
    EXPECT_EQ(choice->GetSelection(), 1) << "begins with the cell's text, ignoring case";
    SendHookKey(choice, WXK_RETURN);
    PumpEvents();
    EXPECT_EQ(list->GetItemText(1, 1), "Value1 long");

    // None of the choices begins with "zz", so the drop-down opens with nothing selected, and the
    // focus loss must not blank the cell.
    list->SetItemText(2, 1, "zz");
    ASSERT_TRUE(list->EditItem(2));
    choice = dynamic_cast<wxChoice*>(list->GetEditorWindow());
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->GetSelection(), wxNOT_FOUND);
    LoseFocus(choice);
    PumpEvents();
    EXPECT_EQ(list->GetItemText(2, 1), "zz") << "no choice made: the cell keeps its text";
}
