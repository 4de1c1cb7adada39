// Bookmarks in the view under Xvfb: toggling, going to them, the log's stream, merging into
// filter results, the source's own bookmarks, and the bookmarks, range and colour dialogs.

#include "NavTestSupport.h"

#include "controls/CListCtrlEx.h"
#include "controls/CListCtrlExDetail.h"
#include "controls/UiText.h"
#include "platform/Profile.h"
#include "view/DlgBookmarks.h"
#include "view/DlgColorByRegEx.h"
#include "view/DlgViewRange.h"
#include "view/data/BookmarkFile.h"
#include "view/data/RecentFindList.h"

#include "ui/ListTipTestSupport.h"

#include "helpers/GeneratedLogSource.h"
#include "helpers/TempFolder.h"

#include <wx/bmpcbox.h>
#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cmath>
#include <fstream>

namespace {

using namespace navtest;

class BookmarkTest : public NavTest {
protected:
    NavSource* OpenLog()
    {
        logPath = folder.Path() + "/app.log";
        std::ofstream(logPath) << "a log\n";
        auto source = std::make_unique<NavSource>();
        source->path = logPath;
        return OpenAndIndex(std::move(source));
    }
    void Select(std::initializer_list<unsigned> entries)
    {
        View().ClearSelection();
        for (unsigned e : entries)
            View().SetItemState(View().EntryToItem(e, false), ListStateSelected, ListStateSelected);
    }
    std::vector<std::pair<int, std::string>> Marks() const
    {
        std::vector<std::pair<int, std::string>> out;
        for (const Bookmark& b : frame->view->GetBookmarks())
            out.emplace_back(b.entryNumber, b.description);
        return out;
    }
    std::vector<Bookmark> Stream()
    {
        std::vector<Bookmark> read;
        EXPECT_TRUE(ReadBookmarkFile(BookmarkLocation::LogStream(logPath), read));
        return read;
    }

    testhelpers::TempFolder folder;
    std::string logPath;
};

TEST_F(BookmarkTest, ToggleAddsToAMixedSelectionAndRemovingTheLastWritesTheEmptyStream)
{
    OpenLog();
    Select({3, 4});
    View().ToggleBookmark();
    EXPECT_EQ(Marks(), (std::vector<std::pair<int, std::string>>{{3, "[No Annotation]"}, {4, "[No Annotation]"}}));
    EXPECT_EQ(View().GetItemTipText(3), "[No Annotation]");
    // One marked, one not: the selection only gains.
    Select({3, 5});
    View().ToggleBookmark();
    EXPECT_EQ(Marks().size(), 3u);
    // Both marked: both lose theirs and the stream is written.
    Select({3, 4});
    View().ToggleBookmark();
    EXPECT_EQ(Marks(), (std::vector<std::pair<int, std::string>>{{5, "[No Annotation]"}}));
    ASSERT_EQ(Stream().size(), 1u);
    // Removing the last one writes the empty document, so it does not come back on reopen.
    Select({5});
    View().ToggleBookmark();
    EXPECT_TRUE(Marks().empty());
    EXPECT_TRUE(Stream().empty());
    View().LoadBookmarks();
    EXPECT_TRUE(Marks().empty());
}

TEST_F(BookmarkTest, ClearAllKeepsTheStreamAndNextAndPreviousWrapOrSayWhy)
{
    OpenLog();
    View().GetBookmarks().insert(Bookmark{"ten", 10});
    View().GetBookmarks().insert(Bookmark{"twenty", 20});
    View().SaveBookmarks();
    boxAnswer = IDYES;
    View().ClearAllBookmarks();
    EXPECT_TRUE(Marks().empty());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Are you sure you want to clear all bookmarks?");
    View().LoadBookmarks();
    EXPECT_EQ(Marks().size(), 2u);

    View().GoToEntry(20, true);
    View().SetWrapBookmarkSearch(false);
    View().GoToNextBookmark();
    EXPECT_EQ(SelectedEntry(), 20u);
    EXPECT_EQ(frame->statusText, "No further bookmarks.");
    View().SetWrapBookmarkSearch(true);
    View().GoToNextBookmark();
    EXPECT_EQ(SelectedEntry(), 10u);
    // Nothing selected: from item 0's entry.
    View().ClearSelection();
    View().SetWrapBookmarkSearch(false);
    View().GoToPreviousBookmark();
    EXPECT_EQ(frame->statusText, "No previous bookmarks.");
    View().GoToNextBookmark();
    EXPECT_EQ(SelectedEntry(), 10u);

    // A bookmark outside the range cannot be reached.
    View().SetRange(15, 49);
    View().GoToEntry(20, true);
    View().GoToPreviousBookmark();
    EXPECT_EQ(frame->statusText, "Book marked entry 10 is not visible due to the current filter expression or "
                                 "visible range.");
    EXPECT_EQ(SelectedEntry(), 20u);
}

TEST_F(BookmarkTest, IncludedBookmarksJoinAFilterResultAndLeaveItAgain)
{
    NavSource* source = OpenLog();
    View().SetIncludeBookmarks(true);
    View().GetBookmarks().insert(Bookmark{"even one", 4});
    View().GetBookmarks().insert(Bookmark{"odd one", 5});
    RunFilter(source, "odd", "$Level == \"odd\"\n");
    EXPECT_EQ(View().GetItemCount(), 26);
    EXPECT_EQ(View().ItemToEntry(2), 4u);
    EXPECT_EQ(View().ItemToEntry(3), 5u);
    View().SetIncludeBookmarks(false);
    EXPECT_EQ(View().GetItemCount(), 25);
    EXPECT_EQ(View().EntryToItem(4, true), -1);
    EXPECT_EQ(View().EntryToItem(5, true), 2);
    View().ResetFilterState();
}

TEST_F(BookmarkTest, ABookmarkedEntryThatLeavesAFilterResultTakesOnlyItsOwnSelection)
{
    NavSource* source = OpenLog();
    View().SetIncludeBookmarks(true);
    View().GetBookmarks().insert(Bookmark{"four", 4});
    View().GetBookmarks().insert(Bookmark{"six", 6});
    RunFilter(source, "odd", "$Level == \"odd\"\n");
    const auto selected = [this] {
        std::vector<unsigned> entries;
        for (long item = View().GetNextItem(-1, ListNextSelected); item >= 0;
             item = View().GetNextItem(item, ListNextSelected))
            entries.push_back(View().ItemToEntry(static_cast<int>(item)));
        return entries;
    };
    // Include Bookmarks turned off: the rows of 4 and 6 go, 9 stays selected where it now is.
    Select({4, 6, 9});
    ASSERT_EQ(selected(), (std::vector<unsigned>{4, 6, 9}));
    View().SetIncludeBookmarks(false);
    EXPECT_EQ(selected(), (std::vector<unsigned>{9}));
    EXPECT_EQ(View().GetItemCount(), 25);

    // Toggle on the two bookmarked rows: they leave the result, and nothing else is selected.
    View().SetIncludeBookmarks(true);
    ASSERT_EQ(View().GetItemCount(), 27);
    Select({4, 6});
    View().SetItemState(View().EntryToItem(6, true), ListStateFocused, ListStateFocused);
    View().ToggleBookmark();
    EXPECT_TRUE(View().GetBookmarks().empty());
    EXPECT_EQ(View().GetItemCount(), 25);
    EXPECT_EQ(selected(), std::vector<unsigned>{});
    EXPECT_EQ(View().GetNextItem(-1, ListNextFocused), -1);
    View().ResetFilterState();
}

TEST_F(BookmarkTest, TheSourcesOwnBookmarksComeByNumberOrByTimeIntoAnEmptySet)
{
    auto source = std::make_unique<NavSource>();
    source->sourceBookmarks = {{"by number", 3, 0, 0},
                               {"by time", -1, source->rows[7].time - 1, 0},
                               {"by time and sequence", -1, source->rows[9].time, 1},
                               {"after the end", -1, ~0ull, 0}};
    source->rows[9].sequence = 0;
    source->rows[10].time = source->rows[9].time;
    source->rows[10].sequence = 2;
    OpenAndIndex(std::move(source));
    EXPECT_EQ(Marks(), (std::vector<std::pair<int, std::string>>{
                           {3, "by number"}, {7, "by time"}, {10, "by time and sequence"}}));
}

TEST_F(BookmarkTest, TheDialogDeletesEveryRowOfAnEntryAnnotatesAndGoesTo)
{
    NavSource* source = OpenLog();
    DlgBookmarks dialog(&View(), source);
    BookmarkSet set;
    set.insert(Bookmark{"a", 3});
    set.insert(Bookmark{"b", 3});
    set.insert(Bookmark{"c", 7});
    dialog.SetBookmarks(set);
    dialog.GetEntries().push_back(7);
    std::vector<unsigned> goneTo;
    dialog.CallAfter([&] {
        CListCtrlEx& list = *dialog.GetList();
        EXPECT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(0, 1), "message 3");
        EXPECT_EQ(list.GetItemText(2, 2), "7");
        EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{0, 2, 3, 1}));
        EXPECT_EQ(list.GetNextItem(-1, ListNextSelected), 2);
        // Both rows of entry 3 go with its bookmarks.
        list.ClearSelection();
        list.SetItemState(1, ListStateSelected, ListStateSelected);
        dialog.DeleteSelected();
        EXPECT_EQ(list.GetItemCount(), 1);
        EXPECT_EQ(dialog.GetBookmarks().size(), 1u);
        dialog.StartLabelEdit(0);
        ASSERT_NE(dialog.GetLabelEditor(), nullptr);
        dialog.GetLabelEditor()->SetValue("checked");
        dialog.EndLabelEdit(false);
        EXPECT_EQ(list.GetItemText(0, 0), "checked");
        // Nothing selected: the box.
        list.ClearSelection();
        dialog.GoTo();
        EXPECT_EQ(boxes, (std::vector<std::string>{"First select a bookmark item."}));
        list.SetItemState(0, ListStateSelected, ListStateSelected);
        dialog.GoTo();
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_EQ(dialog.GetEntries(), (std::vector<unsigned>{7}));
    ASSERT_EQ(dialog.GetBookmarks().size(), 1u);
    EXPECT_EQ(dialog.GetBookmarks().begin()->description, "checked");
}

// Under the real pointer and keyboard: a double click on a row opens the annotation editor, and
// no tip covers the list while it is open; after Enter a tip that shows never keeps a key from
// the dialog.
TEST_F(BookmarkTest, NoTipCoversTheAnnotationEditorNorKeepsAKeyFromTheDialog)
{
    NavSource* source = OpenLog();
    for (NavRow& row : source->rows)
        row.message = "a message far longer than its column " + std::string(40, 'x');
    int rests = 0;
    DlgBookmarks dialog(&View(), source);
    BookmarkSet set;
    set.insert(Bookmark{"a", 3});
    set.insert(Bookmark{"b", 7});
    dialog.SetBookmarks(set);
    bool checked = false;
    dialog.CallAfter([&] {
        CListCtrlEx& list = *dialog.GetList();
        ASSERT_EQ(list.GetItemCount(), 2);
        list.SetColumnWidth(1, 80); // the messages cut
        uitest::PumpEvents();
        // Each rest of the pointer on the list (the list's one timer).
        list.Bind(wxEVT_TIMER, [&](wxTimerEvent& e) {
            ++rests;
            e.Skip();
        });
        wxUIActionSimulator input;
        const wxPoint message = uitest::CellOnScreen(list, 0, 1);
        input.MouseMove(message);
        uitest::PumpEvents();
        input.MouseDblClick();
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return dialog.GetLabelEditor() && wxWindow::FindFocus() == dialog.GetLabelEditor();
        })) << "a double click on the message opens the annotation's editor";
        input.Text("checked");
        // The pointer rests on the cut message while the editor is open.
        const int before = rests;
        input.MouseMove(message + wxPoint(3, 0));
        ASSERT_TRUE(uitest::PumpUntil([&] { return rests > before; }));
        EXPECT_FALSE(list.GetDataTip().IsShown()) << "no tip over an open editor";
        input.Char(WXK_RETURN);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !dialog.GetLabelEditor(); }));
        EXPECT_EQ(list.GetItemText(0, 0), "checked");
        ASSERT_TRUE(uitest::RestOnCell(list, 0, 1)) << "with the editor closed the tip shows";
        input.Char(WXK_ESCAPE);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !dialog.IsModal(); })) << "Escape ends the dialog";
        checked = true;
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    uitest::ParkPointer();
    EXPECT_TRUE(checked);
}

// The columns keep their designed widths (pixels of "MS Shell Dlg 2" at 9 points) at this
// desktop's font, so that an entry number of millions reads whole; the dialog shows them all.
TEST_F(BookmarkTest, TheDialogsColumnsKeepTheirWidthsAtThisDesktopsFont)
{
    NavSource* source = OpenLog();
    WriteProfileString("Bookmarks Dialog", "Column Widths", "");
    DlgBookmarks dialog(&View(), source);
    dialog.CallAfter([&] {
        CListCtrlEx& list = *dialog.GetList();
        const double scale = list.FontWidthScale(9);
        const int designed[] = {156, 195, 70, 90};
        ASSERT_EQ(list.GetColumnCount(), 4);
        for (int column = 0; column < 4; ++column)
            EXPECT_EQ(list.GetColumnWidth(column),
                      std::max<int>(std::lround(designed[column] * scale), list.MeasureHeaderText(column)))
                << list.GetColumnText(column).utf8_string();
        EXPECT_LE(list.GetTextExtent("7,654,321").x + 2 * listctrlex_detail::SubItemTextMargin, list.GetColumnWidth(2));
        EXPECT_GE(list.GetClientSize().x, list.ColumnsWidth());
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
}

// A source whose time column shows clock times, or that has no time column.
class ClockEntry : public NavEntry {
public:
    const char* GetColumnText(int i) override { return row && i == 1 ? "10:09:41.911" : NavEntry::GetColumnText(i); }
};
class ClockSource : public NavSource {
public:
    explicit ClockSource(bool withTime) : withTime_(withTime) {}
    int GetTimeColumn() override { return withTime_ ? 1 : -1; }
    LogEntry* CreateEntry() override { return new ClockEntry; }

private:
    bool withTime_;
};

// Used once on a log without a time column (its layout of three columns stored, the dialog
// narrowed), the dialog then opens for a log with one in its own order, its values whole and
// wide enough to show every column: a stored layout of other columns is not applied.
TEST_F(BookmarkTest, ALayoutStoredForOtherColumnsIsNotApplied)
{
    OpenLog();
    BookmarkSet set;
    set.insert(Bookmark{"first", 3});
    set.insert(Bookmark{"second", 12345});
    {
        ClockSource plain(false);
        DlgBookmarks dialog(&View(), &plain);
        dialog.SetBookmarks(set);
        dialog.CallAfter([&] {
            CListCtrlEx& list = *dialog.GetList();
            ASSERT_EQ(list.GetColumnCount(), 3);
            list.SetColumnOrderArray({2, 0, 1});
            list.SetColumnWidth(1, 60);
            dialog.SetSize(500, 300);
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
    }
    ASSERT_NE(GetProfileString("Bookmarks Dialog", "Column Order", ""), "");
    ClockSource timed(true);
    DlgBookmarks dialog(&View(), &timed);
    dialog.SetBookmarks(set);
    dialog.CallAfter([&] {
        CListCtrlEx& list = *dialog.GetList();
        ASSERT_EQ(list.GetColumnCount(), 4);
        EXPECT_EQ(list.GetColumnOrderArray(), (std::vector<int>{0, 2, 3, 1}));
        for (int column = 0; column < 4; ++column) {
            int widest = list.MeasureHeaderText(column);
            for (long item = 0; item < list.GetItemCount(); ++item)
                if (column >= 2)
                    widest = std::max(widest, list.GetTextExtent(list.GetItemText(item, column)).x +
                                                  2 * listctrlex_detail::SubItemTextMargin);
            EXPECT_GE(list.GetColumnWidth(column), widest) << list.GetColumnText(column).utf8_string();
        }
        // The restored placement comes once the window is on the screen.
        EXPECT_TRUE(uitest::PumpUntil([&] { return list.GetClientSize().x >= list.ColumnsWidth(); }))
            << list.GetClientSize().x << " < " << list.ColumnsWidth();
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
}

TEST_F(BookmarkTest, TheDialogImportsBesideTheBookmarksThereAndSkipsThoseBeyondTheEnd)
{
    NavSource* source = OpenLog();
    const std::string file = folder.Path() + "/in.Bkm.xml";
    std::ofstream(file) << "<BookmarkDoc><Bookmark entry='7' desc='again'/><Bookmark entry='1234567'/>"
                           "</BookmarkDoc>";
    DlgBookmarks dialog(&View(), source);
    BookmarkSet set;
    set.insert(Bookmark{"first", 7});
    dialog.SetBookmarks(set);
    boxAnswer = IDNO;
    dialog.CallAfter([&] {
        EXPECT_TRUE(dialog.ImportFrom(file));
        EXPECT_EQ(dialog.GetList()->GetItemCount(), 2);
        EXPECT_FALSE(dialog.ImportFrom(folder.Path() + "/missing.Bkm.xml"));
        EXPECT_TRUE(dialog.ExportTo(folder.Path() + "/out.Bkm.xml"));
        dialog.EndModal(wxID_CANCEL);
    });
    dialog.ShowModal();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[0], "Delete current bookmarks?");
    EXPECT_EQ(boxes[1], "Ignoring book mark past end of file.  Entry number 1,234,567");
    EXPECT_EQ(boxes[2].rfind("Error opening book mark file: " + folder.Path() + "/missing.Bkm.xml\n 0x2, ", 0), 0u)
        << boxes[2];
    std::vector<Bookmark> written;
    ASSERT_TRUE(ReadBookmarkFile(BookmarkLocation::File(folder.Path() + "/out.Bkm.xml"), written));
    EXPECT_EQ(written.size(), 2u);
}

TEST_F(BookmarkTest, TheRangeDialogShowsTheWholeSourceAndClampsTheGivenRange)
{
    EXPECT_EQ(FormatRangeTime(((13 * 60 + 5) * 60 + 7) * 10000000ull + 45 * 10000ull), "13:05:07.045");
    GeneratedLogSource source(17000000);
    DlgViewRange dialog(&source, &View());
    dialog.begin = 5;
    dialog.end = 4000000000u;
    dialog.CallAfter([&] {
        EXPECT_EQ(dialog.GetLabel(1045)->GetLabel(), "16,999,999");
        EXPECT_EQ(dialog.GetLabel(1047)->GetLabel(), "5");
        EXPECT_EQ(dialog.GetLabel(1046)->GetLabel(), "16,999,999");
        EXPECT_FALSE(dialog.GetLabel(1048)->GetLabel().empty());
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
    EXPECT_EQ(dialog.begin, 5u);
}

// The range dialog lays its labels out at the slider's handles before it shows, from the
// slider's place in the dialog: wxWidgets is never asked where a window not yet shown is (it
// says so in a debug message each time), and the labels stand at the handles.
TEST_F(BookmarkTest, TheRangeDialogPlacesItsLabelsAtTheHandlesBeforeItShows)
{
    GeneratedLogSource source(5000);
    DlgViewRange dialog(&source, &View());
    dialog.begin = 1000;
    dialog.end = 3000;
    uitest::ToolkitDebugMessages debug;
    dialog.CallAfter([&] {
        for (const std::string& line : debug.Lines())
            ADD_FAILURE() << "wxWidgets: " << line;
        wxWindow* slider = dialog.FindWindow(1042);
        ASSERT_NE(slider, nullptr);
        // The begin number ends at the begin handle's left edge, the end number starts at the
        // end handle's right edge, both below the slider.
        const wxRect begin = dialog.GetLabel(1047)->GetRect();
        const wxRect end = dialog.GetLabel(1046)->GetRect();
        const wxRect bar = slider->GetRect();
        EXPECT_GT(begin.x, bar.x);
        EXPECT_LT(end.GetRight(), bar.GetRight() + 90);
        EXPECT_LT(begin.GetRight(), end.x);
        EXPECT_GT(begin.y, bar.GetBottom());
        EXPECT_EQ(begin.y, end.y);
        dialog.EndModal(wxID_CANCEL);
    });
    EXPECT_EQ(dialog.ShowModal(), wxID_CANCEL);
}

TEST_F(BookmarkTest, TheColourDialogFindsItsColumnAndKeepsOnlyExpressionsThatCompile)
{
    NavSource* source = OpenLog();
    WriteProfileString("Color RegEx Dialog", "Column Name", "No Such Column");
    WriteProfileInt("Color RegEx Dialog", "Column", -1);
    RecentFindList before("Recent Color RegEx List");
    before.ReadList();
    const std::size_t kept = before.GetSize();
    DlgColorByRegEx dialog(&View(), source);
    EXPECT_EQ(dialog.GetColumnBox()->GetSelection(), 0);
    dialog.GetColumnBox()->SetSelection(2);
    dialog.GetExpressionBox()->SetValue("(ab");
    EXPECT_FALSE(dialog.TransferDataFromWindow());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("Error=5"), std::string::npos);
    dialog.GetExpressionBox()->SetValue("");
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    EXPECT_EQ(GetProfileString("Color RegEx Dialog", "Column Name", ""), "Level");
    RecentFindList after("Recent Color RegEx List");
    after.ReadList();
    EXPECT_EQ(after.GetSize(), kept);
    EXPECT_TRUE(after[0].empty());
    dialog.GetExpressionBox()->SetValue("(o)d");
    EXPECT_TRUE(dialog.TransferDataFromWindow());
    after.ReadList();
    EXPECT_EQ(after[0], "(o)d");
    // The syntax menu puts its token at the caret.
    dialog.GetExpressionBox()->SetValue("a");
    dialog.GetExpressionBox()->SetInsertionPointEnd();
    dialog.InsertSyntax(165);
    EXPECT_EQ(dialog.GetExpressionBox()->GetValue(), "a*");
}

// Leaving the expression field for another control checks the expression there (an error box
// with Retry, which returns to the field, and Cancel, which leaves the focus where it went). A
// press on OK takes the focus from the field too, before OK checks the expression (a box with
// OK alone), and the toolkit tells of that focus change late: while OK's box is up, or once the
// field has the focus back after it. Either way the expression is reported once.
TEST_F(BookmarkTest, AnExpressionThatDoesNotCompileIsReportedOnceWhereverTheFocusGoes)
{
    NavSource* source = OpenLog();
    enum class Leave { ToLookInRetry, ToLookInCancel, ToOkToldWhileItsBoxIsUp, ToOkToldAfterItsBox };
    for (const Leave leave :
         {Leave::ToLookInRetry, Leave::ToLookInCancel, Leave::ToOkToldWhileItsBoxIsUp, Leave::ToOkToldAfterItsBox}) {
        const bool toLookIn = leave == Leave::ToLookInRetry || leave == Leave::ToLookInCancel;
        const char* name = leave == Leave::ToLookInRetry             ? "to Look in, Retry"
                           : leave == Leave::ToLookInCancel          ? "to Look in, Cancel"
                           : leave == Leave::ToOkToldWhileItsBoxIsUp ? "to OK, told while its box is up"
                                                                     : "to OK, told after its box";
        boxes.clear();
        std::vector<unsigned> styles;
        captions.clear();
        SetMessageBoxHandler([&](const std::string& text, unsigned style) {
            boxes.push_back(text);
            styles.push_back(style);
            captions.push_back(MessageBoxCaption());
            if (leave == Leave::ToOkToldWhileItsBoxIsUp)
                PumpEvents();
            if (leave == Leave::ToLookInRetry)
                return static_cast<int>(IDRETRY);
            if (leave == Leave::ToLookInCancel)
                return static_cast<int>(IDCANCEL);
            return static_cast<int>(IDOK);
        });
        DlgColorByRegEx dialog(&View(), source);
        dialog.CallAfter([&] {
            wxComboBox* field = dialog.GetExpressionBox();
            field->SetFocus();
            EXPECT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == field; })) << name;
            field->SetValue("(ab");
            if (toLookIn) {
                dialog.GetColumnBox()->SetFocus();
                EXPECT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == dialog.GetColumnBox(); })) << name;
            }
            // The field's focus change as the toolkit tells it.
            wxFocusEvent lost(wxEVT_KILL_FOCUS, field->GetId());
            lost.SetEventObject(field);
            field->ProcessWindowEvent(lost);
            if (leave == Leave::ToLookInRetry) {
                EXPECT_TRUE(uitest::PumpUntil([&] { return !boxes.empty(); })) << name;
                EXPECT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == field; })) << name;
            } else if (leave == Leave::ToLookInCancel) {
                EXPECT_TRUE(uitest::PumpUntil([&] { return !boxes.empty(); })) << name;
                PumpEvents();
                EXPECT_EQ(wxWindow::FindFocus(), dialog.GetColumnBox()) << name;
                EXPECT_EQ(ToUtf8(field->GetValue()), "(ab") << name;
            } else {
                EXPECT_FALSE(dialog.TransferDataFromWindow()) << name;
                EXPECT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == field; })) << name;
            }
            PumpEvents();
            EXPECT_TRUE(dialog.IsModal()) << name;
            dialog.EndModal(wxID_CANCEL);
        });
        dialog.ShowModal();
        const unsigned expected = toLookIn ? MB_RETRYCANCEL | MB_ICONERROR : MB_OK;
        EXPECT_EQ(styles, std::vector<unsigned>{expected}) << name;
        EXPECT_EQ(captions, std::vector<std::string>{"Regular expression parsing error"}) << name;
    }
}

} // namespace
