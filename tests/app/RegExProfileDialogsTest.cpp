// The regular-expression profile list and its entry editor, run modally under Xvfb.

#include "AppTestSupport.h"
#include "ModalTestSupport.h"

#include "app/DlgRegExProfile.h"
#include "controls/CListCtrlEx.h"
#include "controls/UiText.h"
#include "helpers/TempFolder.h"
#include "platform/AtomicFile.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <filesystem>
#include <functional>

using testhelpers::TempFolder;

using apptest::RunModal;

namespace {

// The entry editor that the list dialog opens, once it is up.
DlgRegExEditProfile* OpenEditor()
{
    // An editor that exists but is not running its modal loop is passed over; null means that none
    // is up.
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* editor = dynamic_cast<DlgRegExEditProfile*>(window); editor && editor->IsModal())
            return editor;
    return nullptr;
}

// Fills the editor that the next button press opens and presses its OK.
void AnswerEditor(const std::string& name, const std::string& regEx,
                  std::function<void(DlgRegExEditProfile&)> seen = {})
{
    // The button press does not return until the modal editor closes, so the answer has to be
    // queued before the press; the editor's own event loop then runs it. The strings and the
    // callback are captured by value because the caller's temporaries are gone by that time.
    wxTheApp->CallAfter([name, regEx, seen] {
        uitest::PumpEvents();
        DlgRegExEditProfile* editor = OpenEditor();
        ASSERT_NE(editor, nullptr);
        // The callback runs before the fields are overwritten, so it sees what the list dialog put
        // into the editor, and a colour it sets is still there when OK is pressed.
        if (seen)
            seen(*editor);
        // ChangeValue sets the text without sending a text event, unlike SetValue.
        static_cast<wxTextCtrl*>(editor->FindWindow(DlgRegExEditProfile::IDC_NAME))->ChangeValue(ToWxString(name));
        static_cast<wxTextCtrl*>(editor->FindWindow(DlgRegExEditProfile::IDC_REGEX))->ChangeValue(ToWxString(regEx));
        uitest::ClickButton(editor, wxID_OK);
        // If OK was refused the editor would stay open and the caller's button press would never
        // return, so it is cancelled here and the test fails on its later checks instead of
        // hanging.
        if (editor->IsModal())
            editor->EndModal(wxID_CANCEL);
    });
}

// One row as UTF-8 strings in column order: name, colour as "#rrggbb", expression.
std::vector<std::string> Row(CListCtrlEx* list, long row)
{
    return {ToUtf8(list->GetItemText(row, 0)), ToUtf8(list->GetItemText(row, 1)), ToUtf8(list->GetItemText(row, 2))};
}

// Item -1 addresses all rows, so the old selection is cleared first. A negative row therefore
// leaves nothing selected, which the tests use to reach the dialog's no-selection paths.
void Select(CListCtrlEx* list, long row)
{
    list->SetItemState(-1, 0, ListStateSelected);
    if (row >= 0)
        list->SetItemState(row, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
}

// Removes the file and its backups; the folder stays (the writer does not make it).
void RemoveFile()
{
    // The error-code overloads keep a missing or unreadable folder from throwing. The rfind call
    // with position 0 is a prefix test, so "RegExProfiles.xml.bak" and "RegExProfiles.xml.bak2"
    // are removed along with the file itself.
    std::error_code error;
    std::filesystem::create_directories(std::filesystem::path(RegExProfilesPath()).parent_path(), error);
    for (const auto& entry :
         std::filesystem::directory_iterator(std::filesystem::path(RegExProfilesPath()).parent_path(), error))
        if (entry.path().filename().string().rfind("RegExProfiles.xml", 0) == 0)
            std::filesystem::remove(entry.path(), error);
}

} // namespace

TEST(RegExProfileDialogs, AddModifyDeleteAndOkWriteTheRowsInListOrder)
{
    // With neither a profile file nor saved dialog settings the list starts empty, which the row
    // numbers below depend on.
    RemoveFile();
    apptest::ClearSection("RegEx Profile Dialog");
    apptest::MessageBoxes boxes;
    DlgRegExProfile dialog(nullptr);
    // The lambda runs while the dialog is modal, and the OK press at its end closes the dialog and
    // becomes the result.
    const int result = RunModal(dialog, [&] {
        CListCtrlEx* list = dialog.List();
        EXPECT_EQ(list->GetItemCount(), 0);
        // The callback checks a new entry's defaults: white and an empty name.
        AnswerEditor("First", "a(b)", [](DlgRegExEditProfile& editor) {
            EXPECT_EQ(ToUtf8(editor.FindWindow(DlgRegExEditProfile::IDC_COLOR)->GetLabel()), "#ffffff");
            EXPECT_EQ(ToUtf8(static_cast<wxTextCtrl*>(editor.FindWindow(DlgRegExEditProfile::IDC_NAME))->GetValue()),
                      "");
        });
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_ADD);
        // Nothing selected: the new row goes first.
        Select(list, -1);
        AnswerEditor("Second", "c(d)");
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_ADD);
        EXPECT_EQ(Row(list, 0), (std::vector<std::string>{"Second", "#ffffff", "c(d)"}));
        // With the second row selected the new row becomes the second.
        Select(list, 1);
        // The rows were Second, First; inserting at index 1 pushes First down, giving Second,
        // Middle, First.
        AnswerEditor("Middle", "m");
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_ADD);
        ASSERT_EQ(list->GetItemCount(), 3);
        EXPECT_EQ(Row(list, 1)[0], "Middle");
        EXPECT_EQ(Row(list, 2)[0], "First");

        // Modify and Delete need a selection.
        Select(list, -1);
        // No answer is queued for these two presses: without a selection each shows one warning
        // box and opens no editor.
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_MODIFY);
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_DELETE);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        for (const auto& box : boxes.boxes) {
            EXPECT_EQ(box.text, "Please select an item first.");
            // The mask 0xF0 keeps the icon bits of the style, so the buttons chosen for the box do
            // not matter.
            EXPECT_EQ(box.style & 0xF0, unsigned(MB_ICONWARNING));
        }
        Select(list, 2);
        // The apostrophe and the ampersand are special in XML, so the reload further down also
        // shows that the name survives being escaped and read back.
        AnswerEditor("First'&", "x\\d+", [](DlgRegExEditProfile& editor) {
            EXPECT_EQ(ToUtf8(static_cast<wxTextCtrl*>(editor.FindWindow(DlgRegExEditProfile::IDC_NAME))->GetValue()),
                      "First");
            // The colour is set through the editor object because AnswerEditor fills in just the
            // two text fields.
            editor.SetColor(RGB(255, 0, 0));
        });
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_MODIFY);
        EXPECT_EQ(Row(list, 2), (std::vector<std::string>{"First'&", "#ff0000", "x\\d+"}));
        // Row 1 is Middle, so Second and the renamed First remain, in that order, for OK to write.
        Select(list, 1);
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_DELETE);
        EXPECT_EQ(list->GetItemCount(), 2);
        uitest::ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Reading the file through the loader, not the dialog, shows what OK really stored.
    std::vector<XmlRegExProfile> stored;
    std::string error;
    ASSERT_TRUE(LoadRegExProfiles(stored, error)) << error;
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].label, "Second");
    EXPECT_EQ(stored[0].color, RGB(255, 255, 255));
    EXPECT_EQ(stored[1].label, "First'&");
    EXPECT_EQ(stored[1].color, RGB(255, 0, 0));
    EXPECT_EQ(stored[1].regEx, "x\\d+");
    RemoveFile();
}

TEST(RegExProfileDialogs, AnEmptyListOrCancelLeavesTheFileAsItWas)
{
    RemoveFile();
    XmlRegExProfile kept;
    kept.label = "Kept";
    kept.color = RGB(255, 0, 0);
    kept.regEx = "k";
    ASSERT_TRUE(SaveRegExProfiles({kept}));
    std::string before;
    ASSERT_TRUE(ReadWholeFile(RegExProfilesPath(), before));
    // Both endings must leave the file alone: Cancel drops the deletion, and OK does not write a
    // list that has become empty. The second pass relies on the first, since it finds its one row
    // only if the file is still intact.
    for (const int end : {wxID_OK, wxID_CANCEL}) {
        DlgRegExProfile dialog(nullptr);
        RunModal(dialog, [&] {
            ASSERT_EQ(dialog.List()->GetItemCount(), 1);
            EXPECT_EQ(Row(dialog.List(), 0), (std::vector<std::string>{"Kept", "#ff0000", "k"}));
            Select(dialog.List(), 0);
            uitest::ClickButton(&dialog, DlgRegExProfile::IDC_DELETE);
            uitest::ClickButton(&dialog, end);
        });
        std::string after;
        ASSERT_TRUE(ReadWholeFile(RegExProfilesPath(), after));
        // Comparing raw bytes also catches a rewrite that keeps the same profile but lays it out
        // differently.
        EXPECT_EQ(after, before);
    }
    RemoveFile();
}

TEST(RegExProfileDialogs, AnUnreadableFileIsKeptAsABackupBeforeOkReplacesIt)
{
    RemoveFile();
    const std::string path = RegExProfilesPath();
    // The text is well-formed XML with an element the loader refuses. Since ".bak" is already
    // taken by the next line, the backup has to move on to ".bak2".
    WriteFileAtomic(path, "<RegExProfilesDoc><Unknown/></RegExProfilesDoc>");
    WriteFileAtomic(path + ".bak", "older backup");
    apptest::MessageBoxes boxes;
    DlgRegExProfile dialog(nullptr);
    // The box appears while the dialog is being constructed, before it is run, so the recorder
    // must exist first.
    ASSERT_EQ(boxes.boxes.size(), 1u); // the parser's message
    EXPECT_EQ(boxes.boxes[0].style & 0xF0, unsigned(MB_ICONERROR));
    RunModal(dialog, [&] {
        EXPECT_EQ(dialog.List()->GetItemCount(), 0);
        AnswerEditor("New", "n");
        uitest::ClickButton(&dialog, DlgRegExProfile::IDC_ADD);
        uitest::ClickButton(&dialog, wxID_OK);
    });
    // The second box tells the user the backup's name; both the refused text and the older backup
    // must still be readable after OK has put the new file in place.
    EXPECT_EQ(dialog.Backup(), path + ".bak2");
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_NE(boxes.boxes[1].text.find(path + ".bak2"), std::string::npos);
    std::string bytes;
    ASSERT_TRUE(ReadWholeFile(path + ".bak2", bytes));
    EXPECT_EQ(bytes, "<RegExProfilesDoc><Unknown/></RegExProfilesDoc>");
    ASSERT_TRUE(ReadWholeFile(path + ".bak", bytes));
    EXPECT_EQ(bytes, "older backup");
    std::vector<XmlRegExProfile> stored;
    std::string error;
    ASSERT_TRUE(LoadRegExProfiles(stored, error)) << error;
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].label, "New");
    RemoveFile();
}

TEST(RegExProfileDialogs, EditorRefusesAnEmptyNameThenAnEmptyExpression)
{
    apptest::MessageBoxes boxes;
    DlgRegExEditProfile editor(nullptr);
    editor.name = "";
    editor.regEx = "";
    const int result = RunModal(editor, [&] {
        auto* name = static_cast<wxTextCtrl*>(editor.FindWindow(DlgRegExEditProfile::IDC_NAME));
        auto* regEx = static_cast<wxTextCtrl*>(editor.FindWindow(DlgRegExEditProfile::IDC_REGEX));
        uitest::ClickButton(&editor, wxID_OK);
        // The name is checked before the expression. With the name empty the first press stops
        // there; a single blank is enough to get past it, so the second press reaches the
        // expression's message.
        name->ChangeValue(" ");
        uitest::ClickButton(&editor, wxID_OK);
        ASSERT_EQ(boxes.boxes.size(), 2u);
        EXPECT_EQ(boxes.boxes[0].text, "Name cannot be empty");
        EXPECT_EQ(boxes.boxes[1].text, "Regular expression cannot be empty");
        EXPECT_EQ(boxes.boxes[1].style & 0xF0, unsigned(MB_ICONERROR));
        // A refused OK shows its box and leaves the editor open, so the user can correct the field
        // and press again.
        EXPECT_TRUE(editor.IsModal());
        regEx->ChangeValue("(x)");
        uitest::ClickButton(&editor, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(editor.name, " "); // blanks pass
    EXPECT_EQ(editor.regEx, "(x)");
}

TEST(RegExProfileDialogs, PlacementsAreRestored)
{
    // Without stored placements the first pair of windows opens at its defaults, and the sizes
    // compared below can come from this test alone.
    apptest::ClearSection("RegEx Profile Dialog");
    apptest::ClearSection("RegEx Edit Profile Dialog");
    wxRect placedList;
    wxRect placedEditor;
    {
        // The inner block destroys both windows before the next pair is built, so the new ones can
        // learn the sizes only from what the first pair stored.
        DlgRegExProfile dialog(nullptr);
        dialog.SetSize(wxRect(40, 50, 900, 420));
        // The rectangle is read back instead of reusing the requested numbers, because the window
        // may not get exactly the size it asked for. Only sizes are compared at the end, not
        // positions.
        placedList = dialog.GetRect();
        DlgRegExEditProfile editor(nullptr);
        editor.SetSize(wxRect(60, 70, 640, 380));
        placedEditor = editor.GetRect();
    }
    DlgRegExProfile dialog(nullptr);
    EXPECT_EQ(dialog.GetSize(), placedList.GetSize());
    DlgRegExEditProfile editor(nullptr);
    EXPECT_EQ(editor.GetSize(), placedEditor.GetSize());
}
