// The small dialogs, the source properties dialog and the external tools editor, each shown
// modally under Xvfb and driven while it runs.

#include "AppTestSupport.h"
#include "ModalTestSupport.h"

#include "app/DialogFilters.h"
#include "app/DlgExternalTools.h"
#include "app/DlgSourceProperties.h"
#include "app/FrameIds.h"
#include "app/SaveTypeFollower.h"
#include "app/SmallDialogs.h"
#include "app/VersionInfo.h"
#include "controls/CListCtrlEx.h"
#include "controls/CListCtrlExDetail.h"
#include "controls/UiText.h"
#include "helpers/StubLogSource.h"
#include "ui/ListTipTestSupport.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include <wx/checklst.h>
#include <wx/filedlg.h>
#include <wx/listbox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/uiaction.h>

#include <functional>

using apptest::RunModal;

namespace {

// An id with no window yields "<missing>" instead of a null dereference, so a lost control fails
// the comparison with a readable text and the test goes on.
std::string LabelOf(wxWindow* parent, int id)
{
    wxWindow* window = parent->FindWindow(id);
    return window ? ToUtf8(window->GetLabel()) : "<missing>";
}

} // namespace

TEST(Dialogs, AboutShowsTheVersionValuesAndIsDraggedByItsPicture)
{
    EXPECT_EQ(DlgAbout::VersionLine("1, 2, 3, 4", ""), "Version 1.2.3.4 ");
    EXPECT_EQ(DlgAbout::VersionLine("1.2.3.4", "private"), "Version 1.2.3.4 private");

    uitest::FramePtr owner = uitest::MakeFrame();
    DlgAbout about(owner.get());
    RunModal(about, [&] {
        EXPECT_FALSE(about.HasFlag(wxCAPTION));
        EXPECT_EQ(LabelOf(&about, DlgAbout::IDC_VERSION),
                  DlgAbout::VersionLine(ReadVersionString("ProductVersion"), ReadVersionString("SpecialBuild")));
        // Texts wider than the room left of OK wrap there.
        const auto unwrapped = [&](int id) {
            std::string text = LabelOf(&about, id);
            // Wrapping replaces a blank of the label with a line break, so turning each break back
            // into a blank gives the one-line text that the version value holds.
            std::replace(text.begin(), text.end(), '\n', ' ');
            return text;
        };
        EXPECT_EQ(unwrapped(DlgAbout::IDC_COPYRIGHT), ReadVersionString("LegalCopyright"));
        EXPECT_EQ(unwrapped(DlgAbout::IDC_COMMENTS), ReadVersionString("Comments"));
        EXPECT_EQ(about.GetClientSize(), DlgAbout::MakePicture().GetSize());
        // The OK button keeps 11 pixels from the right and bottom edges.
        const wxRect ok = about.FindWindow(wxID_OK)->GetRect();
        // wxRect::GetRight and GetBottom name the last pixel inside the rectangle, hence the extra
        // 1. In a client area 400 wide, a button whose last column is 388 leaves columns 389 to
        // 399 free: 400 - 388 - 1 = 11.
        EXPECT_EQ(about.GetClientSize().x - ok.GetRight() - 1, DlgAbout::Margin);
        EXPECT_EQ(about.GetClientSize().y - ok.GetBottom() - 1, DlgAbout::Margin);
        // Every text lies inside the picture, left of OK.
        for (int id : {DlgAbout::IDC_VERSION, DlgAbout::IDC_COPYRIGHT, DlgAbout::IDC_COMMENTS}) {
            const wxRect text = about.FindWindow(id)->GetRect();
            EXPECT_LT(text.GetRight(), ok.x) << id;
            EXPECT_TRUE(wxRect(about.GetClientSize()).Contains(text)) << id;
        }

        // The position is read before the press because the drag is judged by the distance
        // covered: from (10, 10) to (60, 40) the box has to move by (50, 30), wherever the window
        // manager placed it.
        const wxPoint before = about.GetPosition();
        uitest::SendMouse(&about, wxEVT_LEFT_DOWN, wxPoint(10, 10));
        EXPECT_TRUE(about.IsDragging());
        uitest::SendMouse(&about, wxEVT_MOTION, wxPoint(60, 40));
        // The box moved under the pointer: the release comes where the press was.
        uitest::SendMouse(&about, wxEVT_LEFT_UP, wxPoint(10, 10));
        EXPECT_FALSE(about.IsDragging());
        EXPECT_EQ(about.GetPosition(), before + wxPoint(50, 30));
    });
}

TEST(Dialogs, ChangeLogShowsItsPage)
{
    uitest::FramePtr owner = uitest::MakeFrame();
    DlgChangeLog log(owner.get());
    RunModal(log, [&] {
        EXPECT_EQ(ToUtf8(log.GetTitle()), "Change Log");
        EXPECT_TRUE(log.HasFlag(wxRESIZE_BORDER));
    });
    // PageText is static, so the page is checked without a dialog; the title inside the page has
    // to agree with the window title compared above.
    EXPECT_NE(std::string(DlgChangeLog::PageText()).find("<title>Change Log</title>"), std::string::npos);
}

TEST(Dialogs, FileAssociationsKeepAssociatedTypesTickedAndSelectAllPassesEveryType)
{
    FileAssociationMap map;
    // Just "log" starts out associated, which makes row 1 the one whose tick may not be removed,
    // with unticked rows on both sides of it.
    map["csv"] = {"csv", "Comma Separated Values File", false};
    map["log"] = {"log", "Text Log", true};
    map["tsv"] = {"tsv", "Tab Separated Values File", false};
    uitest::FramePtr owner = uitest::MakeFrame();
    DlgFileExtAssoc dialog(owner.get(), map);
    const int result = RunModal(
        dialog,
        [&] {
            wxCheckListBox* list = dialog.GetList();
            ASSERT_EQ(list->GetCount(), 3u);
            EXPECT_EQ(ToUtf8(list->GetString(0)), "Comma Separated Values File(.csv)");
            EXPECT_EQ(ToUtf8(list->GetString(1)), "Text Log(.log)");
            EXPECT_TRUE(list->IsChecked(1));
            EXPECT_FALSE(list->IsChecked(0));
            // Un-ticking an associated type is refused.
            list->Check(1, false);
            // wxCheckListBox::Check changes the tick without sending an event, so the event of a
            // user's click is built by hand, with the row as its integer. HandleWindowEvent runs
            // the handlers before it returns, so the tick can be checked right after it.
            wxCommandEvent uncheck(wxEVT_CHECKLISTBOX, DlgFileExtAssoc::IDC_LIST);
            uncheck.SetInt(1);
            uncheck.SetEventObject(list);
            list->HandleWindowEvent(uncheck);
            EXPECT_TRUE(list->IsChecked(1));
            uitest::ClickButton(&dialog, DlgFileExtAssoc::IDC_SELECT_ALL);
            uitest::ClickButton(&dialog, wxID_OK);
        },
        wxID_CANCEL);
    EXPECT_EQ(result, wxID_OK);
    // The assertion stops the test before the elements below are read from a vector that is too
    // short. Three entries mean that Select All passes on "log" too, though it was associated
    // already.
    ASSERT_EQ(dialog.chosen.size(), 3u);
    EXPECT_EQ(dialog.chosen[0].extension, "csv");
    EXPECT_EQ(dialog.chosen[1].extension, "log");
    EXPECT_TRUE(dialog.chosen[1].associated);
}

TEST(Dialogs, AmbiguousSourcesListsTheUnrefusedAndADoubleClickChooses)
{
    uitest::FramePtr owner = uitest::MakeFrame();
    {
        DlgAmbiguousSources dialog(owner.get());
        // The number beside each name is what the dialog hands back in chosen, and -1 marks a
        // refused type, which gets no row. Rows and candidates therefore differ: row 1 is the
        // third candidate here, and choosing it gives 5, not 1.
        dialog.candidates = {{"Comma Separated Values File", -1}, {"Text File", 2}, {"W3C Extended Log", 5}};
        RunModal(dialog, [&] {
            wxListBox* list = dialog.GetList();
            ASSERT_EQ(list->GetCount(), 2u);
            EXPECT_EQ(ToUtf8(list->GetString(0)), "Text File");
            EXPECT_EQ(list->GetSelection(), wxNOT_FOUND) << "the map's first type was refused";
            list->SetSelection(1);
            uitest::ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(dialog.chosen, 5);
    }
    {
        DlgAmbiguousSources dialog(owner.get());
        dialog.candidates = {{"Text File", 7}};
        RunModal(dialog, [&] {
            wxListBox* list = dialog.GetList();
            EXPECT_EQ(list->GetSelection(), 0) << "a single candidate is preselected";
            // The double click is sent as an event, and OK is not pressed in this block, so the 7
            // expected in chosen has to come from the handling of the double click.
            wxCommandEvent dclick(wxEVT_LISTBOX_DCLICK, DlgAmbiguousSources::IDC_LIST);
            dclick.SetEventObject(list);
            dclick.SetInt(0);
            list->HandleWindowEvent(dclick);
        });
        EXPECT_EQ(dialog.chosen, 7);
    }
    {
        DlgAmbiguousSources dialog(owner.get());
        dialog.candidates = {{"A", 1}, {"B", 2}};
        RunModal(dialog, [&] {
            // The selection has to be cleared by hand, because the first type is preselected when
            // it was not refused; with "A" still selected, OK would choose 1 instead of leaving
            // -1.
            dialog.GetList()->SetSelection(wxNOT_FOUND);
            uitest::ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(dialog.chosen, -1) << "OK without a selection";
    }
    {
        // The keyboard works before the list is clicked: Down moves from the preselected type,
        // Return chooses.
        DlgAmbiguousSources dialog(owner.get());
        dialog.candidates = {{"A", 1}, {"B", 2}, {"C", 3}};
        RunModal(dialog, [&] {
            wxListBox* list = dialog.GetList();
            // Simulated keys go to whichever window has the focus, so nothing is typed until the
            // list has it.
            EXPECT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == list; }));
            wxUIActionSimulator keys;
            keys.Char(WXK_DOWN);
            // Return is held back until Down has taken effect. Sent too early, it could choose the
            // preselected "A" with 1; after the move, row 1 is "B" and gives 2.
            EXPECT_TRUE(uitest::PumpUntil([&] { return list->GetSelection() == 1; }));
            keys.Char(WXK_RETURN);
            uitest::PumpUntil([&] { return !dialog.IsModal(); });
        });
        EXPECT_EQ(dialog.chosen, 2);
    }
}

namespace {

// A source with fixed answers, two properties among them. The names and values are string
// literals, so the returned pointers stay valid for as long as the program runs. The count of 1234
// is large enough to show the thousands separator.
class PropertySource : public StubLogSource {
public:
    const char* GetPath() override { return "/logs/app.log"; }
    const char* GetTypeName() override { return "Text File"; }
    unsigned GetEntryCount() override { return 1234; }
    int GetPropertyCount() override { return 2; }
    const char* GetPropertyName(int i) override { return i == 0 ? "Encoding" : "Line End"; }
    const char* GetPropertyValue(int i) override { return i == 0 ? "UTF-8" : "LF"; }
};

} // namespace

TEST(Dialogs, SourcePropertiesRowsTitleAndStoredColumnWidths)
{
    // Column widths stored by an earlier run would replace the default widths measured below, so
    // the section is removed first.
    apptest::ClearSection(DlgSourceProperties::Section);
    PropertySource source;
    EXPECT_EQ(DlgSourceProperties::MakeTitle("/logs/app.log", true), "/logs/app.log Properties(still indexing)");
    const auto rows = DlgSourceProperties::MakeRows(&source, 0);
    // Four rows describe the source itself and the properties follow in index order, which makes 4
    // + 2 = 6 rows. A filter size of 0 is written in bytes, without a fraction.
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"Log Source Name", "/logs/app.log"},
        {"Log Source Type", "Text File"},
        {"Current Filter Size", "0 bytes"},
        {"Number of Log Entries", "1,234"},
        {"Encoding", "UTF-8"},
        {"Line End", "LF"},
    };
    EXPECT_EQ(rows, expected);
    // Larger sizes are given in KB with two decimals. The result fits four bytes for each of the
    // 300: 1200 / 1024 = 1.17.
    EXPECT_EQ(DlgSourceProperties::MakeRows(&source, 300)[2].second, "1.17 KB");

    uitest::FramePtr owner = uitest::MakeFrame();
    {
        // The inner block ends the life of the first dialog before the stored widths are read and
        // the second dialog is built from them.
        DlgSourceProperties dialog(owner.get(), &source, true);
        RunModal(dialog, [&] {
            EXPECT_EQ(ToUtf8(dialog.GetTitle()), "/logs/app.log Properties(still indexing)");
            CListCtrlEx* list = dialog.GetList();
            ASSERT_EQ(list->GetItemCount(), 6);
            EXPECT_EQ(ToUtf8(list->GetItemText(3, 1)), "1,234");
            // 200 and 300 pixels of "MS Shell Dlg 2" at 10 points, at this desktop's font; a W3C
            // log's "Software" directive reads whole in the values, which the dialog shows whole.
            const double scale = list->FontWidthScale(10);
            // Column widths are whole pixels, so the scaled defaults are rounded to the nearest
            // one: at a scale of 1.25 they would be 250 and 375.
            EXPECT_EQ(list->GetColumnWidth(0), std::lround(200 * scale));
            EXPECT_EQ(list->GetColumnWidth(1), std::lround(300 * scale));
            // The text needs its own width plus the margin on both sides; without the margins, a
            // value that just fits would still be drawn cut.
            EXPECT_LE(list->GetTextExtent(" Microsoft Internet Information Services 10.0").x +
                          2 * listctrlex_detail::SubItemTextMargin,
                      list->GetColumnWidth(1));
            EXPECT_GE(list->GetClientSize().x, list->ColumnsWidth());
            // This is the change that has to outlive the dialog: the reopened one must show 150 in
            // place of the scaled default.
            list->SetColumnWidth(0, 150);
        });
    }
    EXPECT_FALSE(GetProfileString(DlgSourceProperties::Section, "Column Widths").empty());
    DlgSourceProperties again(owner.get(), &source);
    RunModal(again, [&] {
        EXPECT_EQ(ToUtf8(again.GetTitle()), "/logs/app.log Properties");
        EXPECT_EQ(again.GetList()->GetColumnWidth(0), 150) << "widths survive reopening";
    });
}

namespace {

// Path, type and entry count come from PropertySource, but there is a single property, so the list
// has 4 + 1 = 5 rows and the long value sits at row 4, column 1.
class SoftwareSource : public PropertySource {
public:
    int GetPropertyCount() override { return 1; }
    const char* GetPropertyName(int) override { return "Software"; }
    const char* GetPropertyValue(int) override
    {
        return " Microsoft Internet Information Services 10.0 with a description far longer than its column";
    }
};

} // namespace

// The tip of a property's value under the real pointer: it goes when the pointer leaves the
// value, and a click on a row or on OK reaches the dialog after it showed.
TEST(Dialogs, SourcePropertiesTipNeverKeepsAClickFromTheDialog)
{
    apptest::ClearSection(DlgSourceProperties::Section);
    SoftwareSource source;
    uitest::FramePtr owner = uitest::MakeFrame();
    DlgSourceProperties dialog(owner.get(), &source);
    // A failed ASSERT inside the lambda leaves just the lambda, not the test. The flag is set on
    // its last line, so it also shows a run that ended early or never began.
    bool checked = false;
    RunModal(dialog, [&] {
        CListCtrlEx& list = *dialog.GetList();
        ASSERT_EQ(list.GetItemCount(), 5);
        list.SetColumnWidth(1, 90); // the value cut
        uitest::PumpEvents();
        ASSERT_TRUE(uitest::RestOnCell(list, 4, 1)) << "a cut value shows its tip";
        EXPECT_TRUE(uitest::LeaveForTheHeader(list)) << "the tip goes when the pointer leaves the value";
        // The tip is brought up again before each click, because the click has to get through
        // while a tip has just been shown; the step before had made it go.
        ASSERT_TRUE(uitest::RestOnCell(list, 4, 1));
        EXPECT_TRUE(uitest::ClickRow(list, 1, 0)) << "a click on a row selects it";
        ASSERT_TRUE(uitest::RestOnCell(list, 4, 1));
        wxWindow* ok = dialog.FindWindow(wxID_OK);
        ASSERT_NE(ok, nullptr);
        wxUIActionSimulator pointer;
        // The simulator takes screen coordinates, so the middle of OK is its screen position plus
        // half its size: a button of 80 by 30 at (500, 400) is hit at (540, 415).
        pointer.MouseMove(ok->GetScreenRect().GetPosition() + ok->GetSize() / 2);
        // The move is handled before the click follows, so that the tip and the button have
        // already seen the pointer arrive.
        uitest::PumpEvents();
        pointer.MouseClick();
        EXPECT_TRUE(uitest::PumpUntil([&] { return !dialog.IsModal(); })) << "OK ends the dialog";
        checked = true;
    });
    uitest::ParkPointer();
    EXPECT_TRUE(checked);
}

TEST(Dialogs, ExternalToolsEditorInsertsMacrosAndKeepsTwelveTools)
{
    uitest::FramePtr owner = uitest::MakeFrame();
    DlgExternalTools dialog(owner.get(), {ExternalTool("Folder", "%(Path)", "", "%(Path)")});
    const int result = RunModal(dialog, [&] {
        auto* arguments = static_cast<wxTextCtrl*>(dialog.FindWindow(DlgExternalTools::IDC_ARGUMENTS));
        auto* command = static_cast<wxTextCtrl*>(dialog.FindWindow(DlgExternalTools::IDC_COMMAND));
        EXPECT_EQ(ToUtf8(command->GetValue()), "%(Path)");
        uitest::ClickButton(&dialog, DlgExternalTools::IDC_NEW);
        // ChangeValue sends no text event, so the editor has to read the command from the field
        // itself when another tool is added or OK is pressed. The edits belong to the tool just
        // added, which is the second in the list.
        command->ChangeValue("/usr/bin/less");
        arguments->ChangeValue("--file ");
        // Macros go in at the insertion point, so it is moved behind "--file " first. The two
        // macros then follow each other with no blank between them, as the arguments checked below
        // show.
        arguments->SetInsertionPointEnd();
        dialog.InsertMacro(ID_ARG_FILE);
        dialog.InsertMacro(ID_ARG_FIRST_ENTRY);
        // With two tools present, ten more clicks fill the list of twelve; the other ten must add
        // nothing and leave the earlier entries as they are.
        for (int i = 0; i < 20; ++i)
            uitest::ClickButton(&dialog, DlgExternalTools::IDC_NEW);
        uitest::ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    const std::vector<ExternalTool>& tools = dialog.GetTools();
    ASSERT_EQ(tools.size(), static_cast<std::size_t>(ExternalTool::MaxTools));
    EXPECT_EQ(tools[0].label, "Folder");
    EXPECT_EQ(tools[1].command, "/usr/bin/less");
    EXPECT_EQ(tools[1].arguments, "--file %(File)%(FirstEntryNbr)");
    EXPECT_STREQ(DlgExternalTools::MacroOfCommand(ID_ARG_LAST_TIME), "%(LastTimeStamp)");
}

TEST(Dialogs, PickingAFileTypeGivesTheSaveDialogsNameItsExtension)
{
    uitest::FramePtr owner = uitest::MakeFrame();
    // Each format belongs to the file type at the same position in the dialog's filter: entry 1,
    // the web page, is format 3. The lambda below holds this vector by reference, so it is
    // declared before the follower and destroyed after it.
    const std::vector<int> formats = {1, 3, 5};
    wxFileDialog dialog(owner.get(), "Save As", wxEmptyString, "big",
                        "Comma Separated Values(*.csv)|*.csv|Web Page(*.html)|*.html|Simple Text(*.txt)|*.txt",
                        wxFD_SAVE);
    SaveTypeFollower follower(dialog, [&formats](const std::string& name, int entry) {
        return NameForSaveFormat(name, formats[static_cast<std::size_t>(entry)]);
    });
    RunModal(dialog, [&] {
        dialog.SetFilterIndex(1);
        EXPECT_EQ(ToUtf8(dialog.GetFilename()), "big.html");
        // The second pick starts from "big.html", so it shows that the old extension is replaced
        // and not followed by another one, as in "big.html.txt".
        dialog.SetFilterIndex(2);
        EXPECT_EQ(ToUtf8(dialog.GetFilename()), "big.txt");
    });
}
