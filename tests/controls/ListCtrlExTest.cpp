// The list control base in a real window: columns, persistence texts, header menu, sorting,
// selection, keyboard and mouse, data tips and the column picker.

#include "controls/CListCtrlEx.h"
#include "controls/DlgColumnPicker.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/dcclient.h>
#include <wx/dcgraph.h>
#include <wx/dcmemory.h>
#include <wx/headerctrl.h>
#include <wx/imaglist.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>
#include <wx/textctrl.h>

#include <functional>
#include <memory>
#include <string>

namespace {

using uitest::PumpEvents;

// A list that records what it tells its owner and answers rows of a virtual list.
class TestList : public CListCtrlEx {
public:
    using CListCtrlEx::CListCtrlEx;

    std::vector<ListItemChange> changes;
    std::vector<std::pair<long, long>> ranges;
    std::vector<std::pair<long, int>> asked; // (item, column) of text requests
    bool recordAsked = false;
    std::string iconTip;
    // The header menu: shown, and its items (id, text, checked).
    bool menuShown = false;
    bool inputWhileMenuShown = false;
    using CListCtrlEx::IsHandlingUserInput;
    using CListCtrlEx::ShowMenu;
    std::vector<std::tuple<int, wxString, bool>> menuItems;
    std::function<wxString(long, int)> text = [](long item, int column) {
        return wxString::Format("R%ldC%d", item, column);
    };

    void OnGetDispInfo(ListDispInfo& info) override
    {
        if (info.mask & ListDispInfo::Text) {
            info.text = text(info.item, info.column);
            if (recordAsked)
                asked.emplace_back(info.item, info.column);
        }
    }
    void OnItemChanged(const ListItemChange& change) override
    {
        CListCtrlEx::OnItemChanged(change);
        changes.push_back(change);
    }
    void OnStateRangeChanged(long first, long last, unsigned oldState, unsigned newState) override
    {
        CListCtrlEx::OnStateRangeChanged(first, last, oldState, newState);
        ranges.emplace_back(first, last);
    }
    std::string GetItemTipText(int) override { return iconTip; }
    // The top row after each scroll of the user's.
    std::vector<long> userScrolls;
    void OnUserScrolled() override { userScrolls.push_back(GetTopIndex()); }
    void ShowPopupMenu(wxMenu& menu, const wxPoint&) override
    {
        menuShown = true;
        inputWhileMenuShown = IsHandlingUserInput();
        menuItems.clear();
        // The items carry the column commands less the menu offset.
        for (const wxMenuItem* item : menu.GetMenuItems())
            menuItems.emplace_back(item->GetId() + ColumnMenuIdOffset, item->GetItemLabel(),
                                   item->IsCheckable() && item->IsChecked());
    }
    using CListCtrlEx::DrawTextEllipsis;
    using CListCtrlEx::OnMouseHover;
};

class ListTest : public ::testing::Test {
protected:
    void SetUp() override { frame = uitest::MakeFrame(wxSize(640, 400)); }

    TestList* MakeList(long style, const std::vector<std::pair<wxString, int>>& columns)
    {
        list = new TestList(frame.get(), 1064, wxPoint(0, 0), frame->GetClientSize(), style | wxBORDER_NONE);
        for (std::size_t i = 0; i < columns.size(); ++i)
            list->InsertColumn(static_cast<int>(i), columns[i].first, ListFormatLeft, columns[i].second);
        PumpEvents();
        return list;
    }

    // A point in the canvas at the middle of a row of the list.
    wxPoint RowPoint(long item, int x = 10) const
    {
        return wxPoint(x, static_cast<int>((item - list->GetTopIndex()) * list->GetRowHeight()) +
                              list->GetRowHeight() / 2);
    }

    std::vector<std::string> Texts(long count, int column = 0) const
    {
        std::vector<std::string> texts;
        for (long i = 0; i < count; ++i)
            texts.push_back(list->GetItemText(i, column).utf8_string());
        return texts;
    }

    void ClickHeader(int x)
    {
        wxWindow* header = list->GetHeaderCtrl();
        uitest::SendMouse(header, wxEVT_MOTION, wxPoint(x, 5));
        uitest::Click(header, wxPoint(x, 5));
        PumpEvents();
    }

    uitest::FramePtr frame;
    TestList* list = nullptr;
};

TEST_F(ListTest, ColumnOrderTextPutsHiddenColumnsLast)
{
    MakeList(0, {{"A", 100}, {"B", 80}, {"C", 60}});
    list->ShowColumn(1, false);
    EXPECT_FALSE(list->IsColumnVisible(1));
    EXPECT_EQ(list->GetColumnWidth(1), 0);
    EXPECT_EQ(list->GetColumnOrderArray(), (std::vector<int>{1, 0, 2}));
    EXPECT_EQ(list->GetColumnOrder(""), "A(100),C(60),B(-80)");
    EXPECT_EQ(list->GetColumnWidths(), "100,0,60");
    // Merged with what was stored before.
    EXPECT_EQ(list->GetColumnOrder("X(30),A(90),B(40)"), "A(100),X(30),C(60),B(-80)");
    std::vector<bool> visible;
    list->GetColumnVisibility(visible);
    EXPECT_EQ(visible, (std::vector<bool>{true, false, true}));
    // A hidden column cannot be widened, neither by code nor by the user.
    EXPECT_FALSE(list->SetColumnWidth(1, 50));
    EXPECT_EQ(list->GetColumnWidth(1), 0);
    EXPECT_TRUE(list->OnHeaderBeginTrack(1));
    EXPECT_FALSE(list->OnHeaderBeginTrack(0));
    // Shown again: its old width and place.
    list->ShowColumn(1, true);
    EXPECT_EQ(list->GetColumnWidth(1), 80);
    EXPECT_EQ(list->GetColumnOrderArray(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(list->IsColumnVisible(7)); // no record: visible
    EXPECT_FALSE(list->IsColumnVisible(-1));
}

TEST_F(ListTest, StoredOrderAndWidthsAreAppliedByName)
{
    MakeList(0, {{"Time", 50}, {"Type", 50}, {"Message", 50}, {"Thread", 50}});
    const char* stored = "Message(300),Time(140),Thread(-80)";
    list->SetColumnOrder(stored);
    list->SetColumnWidthsByName(stored);
    // Thread hidden (in the front block), Type not named: auto-sized and placed after the named.
    EXPECT_EQ(list->GetColumnOrderArray(), (std::vector<int>{3, 2, 0, 1}));
    EXPECT_EQ(list->GetColumnWidth(2), 300);
    EXPECT_EQ(list->GetColumnWidth(0), 140);
    EXPECT_FALSE(list->IsColumnVisible(3));
    EXPECT_GT(list->GetColumnWidth(1), 0);
    EXPECT_EQ(list->GetColumnOrder(""),
              "Message(300),Time(140),Type(" + std::to_string(list->GetColumnWidth(1)) + "),Thread(-80)");
    // Shown again later: 80 wide.
    list->ShowColumn(3, true);
    EXPECT_EQ(list->GetColumnWidth(3), 80);
}

TEST_F(ListTest, TextsNamingNoColumnResetOrderAndSizeToHeaders)
{
    MakeList(0, {{"First column", 10}, {"Second", 10}, {"Third", 10}});
    list->SetColumnOrderArray({2, 0, 1});
    list->SetColumnOrder("Nothing(50)");
    list->SetColumnWidthsByName("Nothing(50)");
    EXPECT_EQ(list->GetColumnOrderArray(), (std::vector<int>{0, 1, 2}));
    wxClientDC dc(list);
    dc.SetFont(list->GetFont());
    // Each sized to at least its header text.
    for (int c = 0; c < 3; ++c)
        EXPECT_GE(list->GetColumnWidth(c), dc.GetTextExtent(list->GetColumnText(c)).x) << c;
    // The last one fills the rest of the list.
    const int used = list->GetColumnWidth(0) + list->GetColumnWidth(1) + list->GetColumnWidth(2);
    EXPECT_GE(used, list->GetCanvas()->GetClientSize().x);
}

TEST_F(ListTest, SmallAndMissingWidthsByName)
{
    MakeList(0, {{"Alpha", 200}, {"Beta", 200}, {"Gamma", 200}});
    list->SetColumnWidthsByName("Alpha(5),Beta,Gamma(120)");
    // Width 5: auto-sized, visible and in place.
    EXPECT_TRUE(list->IsColumnVisible(0));
    EXPECT_LT(list->GetColumnWidth(0), 200);
    EXPECT_GT(list->GetColumnWidth(0), 5);
    EXPECT_EQ(list->GetColumnOrderArray()[1], 0);
    // No width: hidden, 100 when shown.
    EXPECT_FALSE(list->IsColumnVisible(1));
    list->ShowColumn(1, true);
    EXPECT_EQ(list->GetColumnWidth(1), 100);
    // A hidden column named with a width comes back with its saved width, not the text's.
    list->ShowColumn(2, false);
    list->SetColumnWidthsByName("Alpha(50),Beta(60),Gamma(300)");
    EXPECT_TRUE(list->IsColumnVisible(2));
    EXPECT_EQ(list->GetColumnWidth(2), 120);
    // Nothing happens for an empty text.
    list->SetColumnWidthsByName("");
    EXPECT_EQ(list->GetColumnWidth(0), 50);
}

TEST_F(ListTest, WidthsText)
{
    MakeList(0, {{"A", 10}, {"B", 10}, {"C", 10}});
    list->SetColumnWidths("120,80");
    EXPECT_EQ(list->GetColumnWidth(0), 120);
    EXPECT_EQ(list->GetColumnWidth(1), 80);
    EXPECT_GT(list->GetColumnWidth(2), 10); // left over: sized to header, filling the list
    list->SetColumnWidths("x,40,50,60,70");
    EXPECT_EQ(list->GetColumnWidth(0), 0);
    EXPECT_EQ(list->GetColumnWidths(), "0,40,50");
}

TEST_F(ListTest, HeaderDragStopsAtTheFirstVisibleColumn)
{
    MakeList(0, {{"A", 100}, {"B", 80}, {"C", 60}});
    list->SetExtendedStyle(ListExHeaderDragDrop);
    list->ShowColumn(0, false);
    wxHeaderCtrlEvent event(wxEVT_HEADER_END_REORDER, list->GetHeaderCtrl()->GetId());
    event.SetEventObject(list->GetHeaderCtrl());
    event.SetColumn(2);
    event.SetNewOrder(0);
    list->GetHeaderCtrl()->HandleWindowEvent(event);
    EXPECT_EQ(list->GetColumnOrderArray(), (std::vector<int>{0, 2, 1}));
    // A divider double click on a hidden column changes nothing.
    list->OnHeaderDividerDblClick(0);
    EXPECT_EQ(list->GetColumnWidth(0), 0);
    EXPECT_FALSE(list->IsColumnVisible(0));
}

TEST_F(ListTest, HeaderMenuListsColumnsUpTo36AndTogglesThem)
{
    std::vector<std::pair<wxString, int>> columns;
    for (int i = 0; i < 50; ++i)
        columns.emplace_back(wxString::Format("Col%d", i), 30);
    MakeList(0, columns);
    list->ShowColumn(3, false);
    const wxPoint inHeader = list->ClientToScreen(wxPoint(10, 5));
    list->OnContextMenu(inHeader);
    ASSERT_TRUE(list->menuShown);
    ASSERT_EQ(list->menuItems.size(), 2u + 37u);
    EXPECT_EQ(std::get<0>(list->menuItems[0]), ID_COLUMN_PICKER);
    EXPECT_EQ(std::get<1>(list->menuItems[0]), "&Modify Columns...");
    EXPECT_EQ(std::get<0>(list->menuItems[2]), 36100);
    EXPECT_EQ(std::get<1>(list->menuItems[2]), "Col0");
    EXPECT_TRUE(std::get<2>(list->menuItems[2]));
    EXPECT_FALSE(std::get<2>(list->menuItems[5])); // Col3 hidden
    EXPECT_EQ(std::get<0>(list->menuItems.back()), 36136);
    EXPECT_EQ(std::get<1>(list->menuItems.back()), "Col36");

    // Over the rows, and from the keyboard: no menu.
    list->menuShown = false;
    list->OnContextMenu(list->ClientToScreen(wxPoint(10, 100)));
    list->OnContextMenu(wxPoint(-1, -1));
    EXPECT_FALSE(list->menuShown);
    // The same through the context-menu event of a right click.
    wxContextMenuEvent event(wxEVT_CONTEXT_MENU, list->GetId(), inHeader);
    event.SetEventObject(list->GetHeaderCtrl());
    list->GetHeaderCtrl()->HandleWindowEvent(event);
    EXPECT_TRUE(list->menuShown);

    // The menu's items toggle columns.
    wxCommandEvent toggle(wxEVT_MENU, 36103 - ColumnMenuIdOffset);
    list->HandleWindowEvent(toggle);
    EXPECT_TRUE(list->IsColumnVisible(3));
    EXPECT_TRUE(list->OnColumnCommand(36100 + 7));
    EXPECT_FALSE(list->IsColumnVisible(7));
    EXPECT_FALSE(list->OnColumnCommand(36000));
}

class SortingListTest : public ListTest {
protected:
    void SetUp() override
    {
        ListTest::SetUp();
        MakeList(0, {{"Name", 100}, {"Size", 100}, {"Rate", 100}});
        const char* rows[][3] = {{"b", "1,200", "2.5"}, {"C", "30", "-1"}, {"a", "0x10", "1e1"}, {"B", "010", "0"}};
        for (long i = 0; i < 4; ++i) {
            list->InsertItem(i, rows[i][0]);
            list->SetItemText(i, 1, rows[i][1]);
            list->SetItemText(i, 2, rows[i][2]);
            list->SetItemData(i, static_cast<wxUIntPtr>(i));
        }
        list->SetColumnSortType(0, SortText);
        list->SetColumnSortType(1, SortNumber);
        list->SetColumnSortType(2, SortReal);
    }

    bool ArrowOf(int column, bool* ascending = nullptr) const;
};

// The sort arrows as the header shows them. The header's columns are read through a pointer to
// the protected member, which (unlike a cast of the header to this class) is valid C++.
class HeaderProbe : public wxHeaderCtrl {
public:
    static const wxHeaderColumn& Column(wxHeaderCtrl* header, unsigned index)
    {
        return (header->*(&HeaderProbe::GetColumn))(index);
    }
};

bool SortingListTest::ArrowOf(int column, bool* ascending) const
{
    const wxHeaderColumn& c = HeaderProbe::Column(list->GetHeaderCtrl(), static_cast<unsigned>(column));
    if (ascending)
        *ascending = c.IsSortOrderAscending();
    return c.IsSortKey();
}

TEST_F(SortingListTest, HeaderClicksSortWithTheColumnsComparer)
{
    list->SetItemState(2, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    ClickHeader(150); // Size, as numbers
    EXPECT_EQ(Texts(4, 1), (std::vector<std::string>{"010", "0x10", "30", "1,200"}));
    bool ascending = false;
    EXPECT_TRUE(ArrowOf(1, &ascending));
    EXPECT_TRUE(ascending);
    EXPECT_EQ(list->GetSelectedColumn(), 1);
    // Selection and focus stay with their row.
    EXPECT_EQ(list->GetNextItem(-1, ListNextSelected), 1);
    EXPECT_EQ(list->GetItemData(1), 2u);
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), 1);

    ClickHeader(150); // again: descending
    EXPECT_EQ(Texts(4, 1), (std::vector<std::string>{"1,200", "30", "0x10", "010"}));
    EXPECT_TRUE(ArrowOf(1, &ascending));
    EXPECT_FALSE(ascending);

    ClickHeader(50); // Name, as text: case-sensitive
    EXPECT_EQ(Texts(4, 0), (std::vector<std::string>{"B", "C", "a", "b"}));
    EXPECT_FALSE(ArrowOf(1));
    EXPECT_TRUE(ArrowOf(0));

    ClickHeader(250); // Rate, as reals
    EXPECT_EQ(Texts(4, 2), (std::vector<std::string>{"-1", "0", "2.5", "1e1"}));
}

// What the header draws for a column at most: measured by the toolkit's own header drawing, so
// a title that needs more than its column's width would be cut.
int HeaderDrawingWidth(wxHeaderCtrl* header, unsigned column, bool sortMark)
{
    const wxHeaderColumn& c = HeaderProbe::Column(header, column);
    wxBitmap canvas(900, 40);
    wxMemoryDC dc(canvas);
    wxHeaderButtonParams params;
    params.m_labelText = c.GetTitle();
    params.m_labelBitmap = c.GetBitmapBundle().GetBitmapFor(header);
    params.m_labelFont = header->GetFont();
    return wxRendererNative::Get().DrawHeaderButtonContents(
        header, dc, wxRect(0, 0, 900, 40), 0, sortMark ? wxHDR_SORT_ICON_UP : wxHDR_SORT_ICON_NONE, &params);
}

TEST_F(ListTest, AColumnSizedToItsHeaderFitsTheTitleImageMarginsAndSortMark)
{
    struct Case {
        const char* title;
        bool image;
        bool sortable;
    };
    const Case cases[] = {
        {"ts", false, false},
        {"ts", true, false},
        {"uid", true, false},
        {"id.orig_h", true, false},
        {"Request Id", true, true},
        {"Server Name", false, true},
        {"", true, false},
        {"Zeitstempel \u00e4\u00f6\u00fc", true, false},
        {"A header much wider than most headers of a log are", true, true},
    };
    wxImageList images(16, 16, true, 1);
    images.Add(wxBitmap(16, 16));
    MakeList(0, {});
    list->SetHeaderImageList(&images);
    const int column = static_cast<int>(std::size(cases));
    for (int i = 0; i < column; ++i)
        list->InsertColumn(i, wxString::FromUTF8(cases[i].title), ListFormatLeft, 10);
    // A last column, which fills the list, so none of the measured ones is last.
    list->InsertColumn(column, "filler", ListFormatLeft, 10);
    for (int i = 0; i < column; ++i) {
        if (cases[i].sortable)
            list->SetColumnSortType(i, SortText);
        if (cases[i].image)
            list->SetColumnImage(i, 0);
        list->SetColumnWidth(i, ListAutoSizeUseHeader);
    }
    PumpEvents();
    for (int i = 0; i < column; ++i) {
        const Case& c = cases[i];
        const int needed = HeaderDrawingWidth(list->GetHeaderCtrl(), static_cast<unsigned>(i), c.sortable);
        EXPECT_GE(list->GetColumnWidth(i), needed)
            << "\"" << c.title << "\" image " << c.image << " sortable " << c.sortable;
        // No more than the empty title's margins beside what is drawn.
        EXPECT_LE(list->GetColumnWidth(i), needed + 10) << c.title;
    }
    list->SetHeaderImageList(nullptr);
}

TEST_F(SortingListTest, AColumnWithoutComparerLeavesTheArrows)
{
    ClickHeader(150);
    list->SetColumnSortType(1, SortNone);
    const std::vector<std::string> before = Texts(4, 1);
    ClickHeader(150);
    EXPECT_EQ(Texts(4, 1), before);
    bool ascending = false;
    EXPECT_TRUE(ArrowOf(1, &ascending));
    EXPECT_TRUE(ascending);
    // Columns past the comparer table are not sortable either.
    list->InsertColumn(3, "Extra", ListFormatLeft, 60);
    ClickHeader(330);
    EXPECT_FALSE(ArrowOf(3));
}

TEST_F(SortingListTest, HeaderItemsThatAreNotButtonsDoNotSort)
{
    list->SetHeaderButtons(false);
    const std::vector<std::string> before = Texts(4, 1);
    ClickHeader(150);
    EXPECT_EQ(Texts(4, 1), before);
    EXPECT_FALSE(ArrowOf(1));
    EXPECT_EQ(list->GetSelectedColumn(), -1);
    list->SetHeaderButtons(true);
    ClickHeader(150);
    EXPECT_TRUE(ArrowOf(1));
}

// The lowest row of dark pixels under one glyph of a text drawn into a cell of 24 pixels: the
// glyph at `at` of a left-aligned text, the first one drawn of another.
int BaselineOfGlyph(TestList& list, const wxFont& font, const wxString& text, bool graphics, int width = 300,
                    int format = ListFormatLeft, std::size_t at = 0)
{
    wxBitmap canvas(300, 24, 24);
    wxMemoryDC memory(canvas);
    memory.SetBackground(*wxWHITE_BRUSH);
    memory.Clear();
    wxCoord from = 0;
    wxCoord glyphWidth = 0;
    {
        std::unique_ptr<wxGCDC> gcdc = graphics ? std::make_unique<wxGCDC>(memory) : nullptr;
        wxDC& dc = graphics ? static_cast<wxDC&>(*gcdc) : static_cast<wxDC&>(memory);
        dc.SetFont(font);
        dc.SetTextForeground(*wxBLACK);
        from = at > 0 ? dc.GetTextExtent(text.Left(at)).x : 0;
        glyphWidth = dc.GetTextExtent(text.Mid(at, 1)).x;
        list.DrawTextEllipsis(dc, text, wxRect(0, 0, width, 24), format);
    }
    memory.SelectObject(wxNullBitmap);
    return uitest::LowestInkRow(canvas.ConvertToImage(), format == ListFormatLeft ? from : -1, glyphWidth);
}

// A character from a fallback font (the replacement character of a Latin-1 log in a font
// without it) leaves the row's text on the font's own baseline.
TEST_F(ListTest, RowTextKeepsItsBaselineWhateverCharactersItHolds)
{
    TestList* list = MakeList(0, {{"A", 100}});
    for (const char* face : {"Courier", "Nimbus Mono PS", "DejaVu Sans"}) {
        const wxFont font(wxFontInfo(10).FaceName(face));
        for (const bool graphics : {false, true}) {
            SCOPED_TRACE(std::string(face) + (graphics ? ", graphics context" : ", device context"));
            const int plain = BaselineOfGlyph(*list, font, "MMM abc", graphics);
            ASSERT_GT(plain, 0);
            for (const wxString& other :
                 {wxString::FromUTF8("MMM \xEF\xBF\xBD abc"), wxString::FromUTF8("MMM \xC3\xA9t\xC3\xA9"),
                  wxString::FromUTF8("MMM \xE2\x86\x92 \xE2\x9C\x93")})
                EXPECT_EQ(BaselineOfGlyph(*list, font, other, graphics), plain) << other.utf8_string();
        }
    }
}

// A text cut before its ellipsis stays on the baseline of the whole text, whichever part of it is
// drawn and however the column aligns it: the part before a fallback character, a cut in a run
// of them, a text of nothing else.
TEST_F(ListTest, ACutRowTextKeepsItsBaseline)
{
    TestList* list = MakeList(0, {{"A", 100}});
    const wxString replacement = wxString::FromUTF8("\xEF\xBF\xBD");
    const wxString ms(wxUniChar('M'), 40);
    wxString replacements;
    for (int i = 0; i < 40; ++i)
        replacements += replacement;
    for (const char* face : {"Courier", "Nimbus Mono PS", "DejaVu Sans"}) {
        const wxFont font(wxFontInfo(10).FaceName(face));
        for (const bool graphics : {false, true}) {
            SCOPED_TRACE(std::string(face) + (graphics ? ", graphics context" : ", device context"));
            const int plain = BaselineOfGlyph(*list, font, "MMM abc", graphics);
            // The replacement character where the font's own text puts it.
            const int fallback = BaselineOfGlyph(*list, font, "M" + replacement + " abc", graphics, 300, ListFormatLeft, 1);
            ASSERT_GT(plain, 0);
            ASSERT_GT(fallback, 0);
            for (const int format : {ListFormatLeft, ListFormatRight, ListFormatCenter}) {
                SCOPED_TRACE("format " + std::to_string(format));
                EXPECT_EQ(BaselineOfGlyph(*list, font, ms + replacement, graphics, 60, format), plain);
                EXPECT_EQ(BaselineOfGlyph(*list, font, ms + replacement + "abc", graphics, 160, format), plain);
                EXPECT_EQ(BaselineOfGlyph(*list, font, "M" + replacements, graphics, 60, format), plain);
                EXPECT_EQ(BaselineOfGlyph(*list, font, replacements, graphics, 60, format), fallback);
                EXPECT_EQ(BaselineOfGlyph(*list, font, replacement + replacement, graphics, 100, format), fallback);
            }
        }
    }
}

// The list draws a row, then the same row selected: its text lies on the same pixels in every
// column and alignment, with full-row selection and without, with and without the keyboard in
// the list. Selecting changes the colours only.
TEST_F(ListTest, SelectingARowChangesOnlyTheColoursOfItsText)
{
    MakeList(wxLC_VIRTUAL, {});
    list->InsertColumn(0, "Left", ListFormatLeft, 120);
    list->InsertColumn(1, "Right", ListFormatRight, 120);
    list->InsertColumn(2, "Centre", ListFormatCenter, 120);
    list->text = [](long item, int column) { return wxString::Format("Mg row %ld, %d", item, column); };
    list->SetItemCount(20);
    wxWindow* canvas = list->GetCanvas();
    wxTextCtrl* other = new wxTextCtrl(frame.get(), wxID_ANY, "", wxPoint(0, 350));
    const auto picture = [&] {
        wxBitmap bitmap(canvas->GetClientSize(), 24);
        {
            wxMemoryDC dc(bitmap);
            list->DrawVisibleRows(dc);
        }
        return bitmap.ConvertToImage();
    };
    const unsigned both = ListStateSelected | ListStateFocused;
    const long item = 3;
    for (const bool fullRow : {true, false}) {
        list->SetExtendedStyle(fullRow ? unsigned(ListExFullRowSelect) : 0u);
        for (const bool listFocused : {true, false}) {
            wxWindow* focus = listFocused ? canvas : static_cast<wxWindow*>(other);
            focus->SetFocus();
            ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == focus; }));
            SCOPED_TRACE(std::string(fullRow ? "full row" : "first column") + (listFocused ? ", focused" : ""));
            list->SetItemState(-1, 0, both);
            const wxImage plain = picture();
            list->SetItemState(item, both, both);
            const wxImage selected = picture();
            const wxColour text = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
            const wxColour selectedText =
                wxSystemSettings::GetColour(listFocused ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
            for (int column = 0; column < 3; ++column) {
                wxRect label;
                ASSERT_TRUE(list->GetSubItemRect(item, column, ListRectLabel, label));
                // In the canvas, within the edges of the label, where a focus frame goes.
                label.Offset(0, -list->GetRowsRect().y);
                label.Deflate(1, 1);
                const auto backgroundOf = [&label](const wxImage& image) {
                    return wxColour(image.GetRed(label.x, label.y + 1), image.GetGreen(label.x, label.y + 1),
                                    image.GetBlue(label.x, label.y + 1));
                };
                const bool marked = fullRow || column == 0;
                const wxRect before = uitest::InkBounds(plain, label, text, backgroundOf(plain));
                const wxRect after =
                    uitest::InkBounds(selected, label, marked ? selectedText : text, backgroundOf(selected));
                ASSERT_FALSE(before.IsEmpty()) << column;
                EXPECT_EQ(after, before) << "column " << column;
            }
        }
    }
}

TEST_F(ListTest, SelectAllOf100MillionRowsIsOneRange)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}, {"Message", 300}});
    list->SetItemCount(100000000);
    list->SetItemState(-1, ListStateSelected, ListStateSelected);
    EXPECT_EQ(list->GetSelectedCount(), 100000000);
    EXPECT_EQ(list->GetSelection().Ranges().size(), 1u);
    EXPECT_EQ(list->GetLastSelectedItem(), 99999999);
    ASSERT_EQ(list->changes.size(), 1u);
    EXPECT_EQ(list->changes[0].item, -1);
    EXPECT_EQ(list->changes[0].newState, static_cast<unsigned>(ListStateSelected));
    list->ClearSelection();
    EXPECT_EQ(list->GetSelectedCount(), 0);
    EXPECT_EQ(list->GetLastSelectedItem(), -1);
}

TEST_F(ListTest, LastSelectedItemOfManySelections)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}});
    list->SetItemCount(1000);
    const long selected[] = {3, 10, 11, 12, 40, 41, 42, 43, 500, 777};
    for (long item : selected)
        list->SetItemState(item, ListStateSelected, ListStateSelected);
    EXPECT_EQ(list->GetSelectedCount(), 10);
    EXPECT_EQ(list->GetLastSelectedItem(), 777);
    list->SetItemState(777, 0, ListStateSelected);
    EXPECT_EQ(list->GetLastSelectedItem(), 500);
    EXPECT_EQ(list->GetNextItem(12, ListNextSelected), 40);
}

TEST_F(ListTest, KeysMoveTheSelectionOverAHugeList)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}, {"Message", 300}});
    list->SetItemCount(100000000);
    wxWindow* canvas = list->GetCanvas();
    const long page = list->GetCountPerPage();
    ASSERT_GT(page, 5);

    uitest::SendKey(canvas, WXK_DOWN);
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), 0);
    uitest::SendKey(canvas, WXK_DOWN);
    uitest::SendKey(canvas, WXK_DOWN);
    EXPECT_EQ(list->GetNextItem(-1, ListNextSelected), 2);
    EXPECT_EQ(list->GetSelectedCount(), 1);

    uitest::SendKey(canvas, WXK_PAGEDOWN); // to the bottom of the page
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), page - 1);
    EXPECT_EQ(list->GetTopIndex(), 0);
    uitest::SendKey(canvas, WXK_PAGEDOWN); // a page further
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), 2 * page - 2);
    EXPECT_EQ(list->GetTopIndex(), page - 1);

    uitest::SendKey(canvas, WXK_END);
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), 99999999);
    EXPECT_EQ(list->GetTopIndex(), 100000000 - page);

    // Shift extends from the anchor as ranges.
    list->ranges.clear();
    uitest::SendKey(canvas, WXK_UP, wxMOD_SHIFT);
    uitest::SendKey(canvas, WXK_PAGEUP, wxMOD_SHIFT);
    EXPECT_EQ(list->GetSelectedCount(), page);
    EXPECT_FALSE(list->ranges.empty());
    uitest::SendKey(canvas, WXK_HOME, wxMOD_SHIFT);
    EXPECT_EQ(list->GetSelectedCount(), 100000000);
    EXPECT_EQ(list->GetSelection().Ranges().size(), 1u);
    EXPECT_EQ(list->GetTopIndex(), 0);

    // Ctrl moves the focus alone.
    uitest::SendKey(canvas, WXK_END);
    uitest::SendKey(canvas, WXK_UP, wxMOD_CONTROL);
    EXPECT_EQ(list->GetSelectedCount(), 1);
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), 99999998);
}

TEST_F(ListTest, KeptRowsTellEachChangedItem)
{
    MakeList(0, {{"Name", 100}});
    for (int i = 0; i < 6; ++i)
        list->InsertItem(i, wxString::Format("row %d", i));
    wxWindow* canvas = list->GetCanvas();
    uitest::Click(canvas, RowPoint(1));
    list->changes.clear();
    uitest::Click(canvas, RowPoint(4), wxMOD_SHIFT);
    EXPECT_EQ(list->GetSelectedCount(), 4);
    // Rows 2 and 3 gained the selection, 1 lost the focus, 4 gained both.
    std::vector<long> told;
    for (const ListItemChange& c : list->changes)
        told.push_back(c.item);
    EXPECT_EQ(told, (std::vector<long>{2, 3, 1, 4}));
    EXPECT_EQ(list->changes.back().newState, static_cast<unsigned>(ListStateSelected | ListStateFocused));
    // Deleting a row moves the selection with the rows after it.
    list->DeleteItem(0);
    EXPECT_EQ(list->GetNextItem(-1, ListNextSelected), 0);
    EXPECT_EQ(list->GetLastSelectedItem(), 3);
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), 3);
    // Select all of kept rows tells every row.
    list->changes.clear();
    list->SetItemState(-1, ListStateSelected, ListStateSelected);
    EXPECT_EQ(list->changes.size(), 1u); // only row 4 was not selected yet
    EXPECT_EQ(list->GetSelectedCount(), 5);
}

TEST_F(ListTest, CtrlKeypadPlusSizesColumnsToTheirContents)
{
    MakeList(0, {{"Name", 300}, {"Size", 300}, {"Hidden", 300}});
    list->InsertItem(0, "ab");
    list->SetItemText(0, 1, "12");
    list->ShowColumn(2, false);
    uitest::SendKey(list->GetCanvas(), WXK_NUMPAD_ADD, wxMOD_CONTROL);
    EXPECT_LT(list->GetColumnWidth(0), 100);
    EXPECT_LT(list->GetColumnWidth(1), 100);
    EXPECT_EQ(list->GetColumnWidth(2), 0);
    EXPECT_FALSE(list->IsColumnVisible(2));
    // The same from a divider double click in the header.
    list->SetColumnWidth(1, 300);
    wxHeaderCtrlEvent event(wxEVT_HEADER_SEPARATOR_DCLICK, list->GetHeaderCtrl()->GetId());
    event.SetEventObject(list->GetHeaderCtrl());
    event.SetColumn(1);
    list->GetHeaderCtrl()->HandleWindowEvent(event);
    EXPECT_LT(list->GetColumnWidth(1), 100);
}

TEST_F(ListTest, TypedLettersSelectNothing)
{
    MakeList(0, {{"Name", 100}});
    for (const char* name : {"alpha", "bravo", "charlie"})
        list->InsertItem(list->GetItemCount(), name);
    wxWindow* canvas = list->GetCanvas();
    uitest::SendChar(canvas, 'b');
    uitest::SendChar(canvas, 'c');
    EXPECT_EQ(list->GetSelectedCount(), 0);
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), -1);
    EXPECT_TRUE(list->changes.empty());
}

TEST_F(ListTest, ClicksSelectLikeAReportList)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}, {"Message", 300}});
    list->SetExtendedStyle(ListExFullRowSelect);
    list->SetItemCount(1000);
    wxWindow* canvas = list->GetCanvas();
    std::vector<long> clicks;
    list->Bind(wxEVT_LISTEX_CLICK, [&](ListCtrlExEvent& e) { clicks.push_back(e.item); });
    std::vector<long> activated;
    list->Bind(wxEVT_LISTEX_ITEM_ACTIVATE, [&](ListCtrlExEvent& e) { activated.push_back(e.item); });

    uitest::Click(canvas, RowPoint(3, 200));
    EXPECT_EQ(list->GetNextItem(-1, ListNextSelected), 3);
    EXPECT_EQ(clicks, (std::vector<long>{3}));
    ASSERT_FALSE(list->changes.empty());
    EXPECT_EQ(list->changes.back().item, 3);
    EXPECT_EQ(list->changes.back().newState, static_cast<unsigned>(ListStateSelected | ListStateFocused));

    uitest::Click(canvas, RowPoint(6), wxMOD_SHIFT);
    EXPECT_EQ(list->GetSelectedCount(), 4);
    uitest::Click(canvas, RowPoint(9), wxMOD_CONTROL);
    EXPECT_EQ(list->GetSelectedCount(), 5);
    uitest::Click(canvas, RowPoint(4), wxMOD_CONTROL);
    EXPECT_EQ(list->GetSelectedCount(), 4);

    // A plain click selects only that row; the others are told as "all items".
    list->changes.clear();
    uitest::Click(canvas, RowPoint(5));
    EXPECT_EQ(list->GetSelectedCount(), 1);
    ASSERT_FALSE(list->changes.empty());
    EXPECT_EQ(list->changes.front().item, -1);

    uitest::DoubleClick(canvas, RowPoint(5));
    EXPECT_EQ(activated, (std::vector<long>{5}));
    uitest::SendKey(canvas, WXK_RETURN);
    EXPECT_EQ(activated, (std::vector<long>{5, 5}));

    // A click below the rows clears the selection.
    list->SetItemCount(3);
    uitest::Click(canvas, RowPoint(0));
    uitest::Click(canvas, RowPoint(10));
    EXPECT_EQ(list->GetSelectedCount(), 0);
}

TEST_F(ListTest, RightClickSelectsAndTellsTheParent)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}});
    list->SetItemCount(10);
    long rightClicked = -2;
    frame->Bind(wxEVT_LISTEX_RCLICK, [&](ListCtrlExEvent& e) { rightClicked = e.item; });
    uitest::SendMouse(list->GetCanvas(), wxEVT_RIGHT_DOWN, RowPoint(4));
    EXPECT_EQ(rightClicked, 4);
    EXPECT_EQ(list->GetNextItem(-1, ListNextSelected), 4);
}

TEST_F(ListTest, RectanglesOfRowsFarAwayLieOutsideTheCanvas)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}});
    // Rows of 30 pixels: the last of 100,000,000 rows is 3,000,000,000 pixels below the first.
    wxFont font = list->GetFont();
    font.SetPixelSize(wxSize(0, 26));
    list->SetFont(font);
    ASSERT_GE(list->GetRowHeight(), 22);
    list->SetItemCount(100000000);
    const wxRect rows = list->GetRowsRect();
    wxRect rect;
    ASSERT_TRUE(list->GetItemRect(99999999, rect, ListRectBounds));
    EXPECT_GT(rect.y, rows.GetBottom());
    EXPECT_GT(rect.GetBottom(), rect.y);
    ASSERT_TRUE(list->GetSubItemRect(99999999, 0, ListRectBounds, rect));
    EXPECT_GT(rect.y, rows.GetBottom());
    list->EnsureVisible(99999999, false);
    ASSERT_TRUE(list->GetItemRect(0, rect, ListRectLabel));
    EXPECT_LT(rect.GetBottom(), rows.y);
    EXPECT_GT(rect.GetBottom(), rect.y);
}

TEST_F(ListTest, OnlyVisibleRowsAreAskedFor)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}, {"Message", 300}});
    list->SetItemCount(100000000);
    list->EnsureVisible(50000000, false);
    list->recordAsked = true;
    list->GetCanvas()->Refresh();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !list->asked.empty(); }));
    for (const auto& [item, column] : list->asked) {
        EXPECT_GE(item, list->GetTopIndex());
        EXPECT_LE(item, list->GetTopIndex() + list->GetCountPerPage() + 1);
    }
}

TEST_F(ListTest, ItemCountChangesKeepTheTopRow)
{
    MakeList(wxLC_VIRTUAL, {{"Entry", 100}});
    list->SetItemCount(1000);
    list->EnsureVisible(500, false);
    const long top = list->GetTopIndex();
    list->SetItemCountEx(5000, ListCountNoScroll | ListCountNoInvalidateAll);
    EXPECT_EQ(list->GetTopIndex(), top);
    list->SetItemState(700, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    list->SetItemCount(600); // the selection beyond the end goes
    EXPECT_EQ(list->GetSelectedCount(), 0);
    EXPECT_EQ(list->GetNextItem(-1, ListNextFocused), -1);
    EXPECT_LE(list->GetTopIndex(), 600 - list->GetCountPerPage());
}

TEST_F(ListTest, CheckBoxesToggleByClickAndSpace)
{
    MakeList(0, {{"Name", 150}});
    list->SetExtendedStyle(ListExCheckBoxes | ListExFullRowSelect);
    list->InsertItem(0, "one");
    list->InsertItem(1, "two");
    list->SetCheck(0, false);
    list->SetCheck(1, false);
    list->changes.clear();
    // A click on the box ticks it without selecting the row.
    uitest::Click(list->GetCanvas(), RowPoint(1, 3));
    EXPECT_TRUE(list->GetCheck(1));
    EXPECT_EQ(list->GetSelectedCount(), 0);
    ASSERT_FALSE(list->changes.empty());
    EXPECT_EQ(list->changes.back().oldState & ListStateImageMask, ListStateImage(1));
    EXPECT_EQ(list->changes.back().newState & ListStateImageMask, ListStateImage(2));
    list->SetItemState(0, ListStateFocused, ListStateFocused);
    uitest::SendKey(list->GetCanvas(), WXK_SPACE);
    EXPECT_TRUE(list->GetCheck(0));
}

TEST_F(ListTest, DataTipShowsTheFullTextOfANarrowCell)
{
    MakeList(0, {{"Name", 60}, {"Text", 300}});
    list->InsertItem(0, "a very long name that does not fit");
    list->SetItemText(0, 1, "short");
    list->InsertItem(1, "b");
    list->SetItemText(1, 1, "line one\nline two\nline three");
    list->SetDataTipMode(DataTipSingleLine);
    CtrlDataTip& tip = list->GetDataTip();
    ASSERT_TRUE(tip.IsCreated());
    const int header = list->GetHeaderCtrl()->GetSize().y;

    // A cell whose text fits: no tip.
    list->OnMouseHover(wxPoint(80, header + RowPoint(0).y));
    EXPECT_FALSE(tip.IsShown());
    // A narrow one: one line as tall as the row, one pixel lower than the cell.
    list->OnMouseHover(wxPoint(20, header + RowPoint(0).y));
    ASSERT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.GetTipText(), "a very long name that does not fit");
    EXPECT_EQ(list->GetHoverItem(), 0);
    EXPECT_EQ(list->GetHoverColumn(), 0);
    wxRect cell;
    list->GetSubItemRect(0, 0, ListRectLabel, cell);
    const wxRect screen = tip.GetScreenRect();
    EXPECT_EQ(screen.height, list->GetRowHeight());
    EXPECT_EQ(screen.y, list->ClientToScreen(cell.GetTopLeft()).y + 1);
    EXPECT_EQ(screen.x, list->ClientToScreen(cell.GetTopLeft()).x + 2 - 1);

    // Moving to another cell hides it; so does a key.
    uitest::SendMouse(list->GetCanvas(), wxEVT_MOTION, RowPoint(1, 80));
    EXPECT_FALSE(tip.IsShown());
    EXPECT_EQ(list->GetHoverItem(), -1);
    list->OnMouseHover(wxPoint(20, header + RowPoint(0).y));
    ASSERT_TRUE(tip.IsShown());
    uitest::SendKey(list->GetCanvas(), WXK_DOWN);
    EXPECT_FALSE(tip.IsShown());

    // Multi-line mode: three lines even in a one-line row.
    list->SetDataTipMode(DataTipMultiLine);
    list->OnMouseHover(wxPoint(80, header + RowPoint(1).y));
    ASSERT_TRUE(tip.IsShown());
    EXPECT_GT(tip.GetScreenRect().height, 2 * list->GetRowHeight());
    list->SetItemState(1, ListStateSelected, ListStateSelected); // an item change hides it
    EXPECT_FALSE(tip.IsShown());
    // Away from the items.
    list->OnMouseHover(wxPoint(20, header + RowPoint(1).y));
    list->OnMouseHover(wxPoint(20, header + RowPoint(8).y));
    EXPECT_FALSE(tip.IsShown());
}

TEST_F(ListTest, DataTipOfAnIconIsTheOwnersCaption)
{
    MakeList(0, {{"Name", 200}});
    wxImageList images(16, 16);
    images.Add(wxBitmap(16, 16));
    list->SetImageList(&images, ListImageSmall);
    list->InsertItem(0, "x", 0);
    list->SetDataTipMode(DataTipMultiLine);
    wxRect icon;
    list->GetItemRect(0, icon, ListRectIcon);
    list->iconTip = "Bookmark: checked";
    list->OnMouseHover(icon.GetTopLeft() + wxPoint(2, 2));
    ASSERT_TRUE(list->GetDataTip().IsShown());
    EXPECT_EQ(list->GetDataTip().GetTipText(), "Bookmark: checked");
    list->GetDataTip().Hide();
    // No caption: no tip.
    list->iconTip.clear();
    list->OnMouseHover(icon.GetTopLeft() + wxPoint(2, 2));
    EXPECT_FALSE(list->GetDataTip().IsShown());
    list->SetImageList(nullptr, ListImageSmall);
}

TEST_F(ListTest, AClickOnTheTipReachesTheRowUnderIt)
{
    MakeList(wxLC_VIRTUAL, {{"Name", 40}, {"Text", 300}});
    list->SetExtendedStyle(ListExFullRowSelect);
    list->SetItemCount(20);
    list->text = [](long item, int) { return wxString::Format("a long text of row %ld", item); };
    list->SetDataTipMode(DataTipSingleLine);
    const int header = list->GetHeaderCtrl()->GetSize().y;
    list->OnMouseHover(wxPoint(10, header + RowPoint(2).y));
    CtrlDataTip& tip = list->GetDataTip();
    ASSERT_TRUE(tip.IsShown());
    uitest::SendMouse(&tip, wxEVT_LEFT_DOWN, wxPoint(5, 3));
    EXPECT_FALSE(tip.IsShown());
    PumpEvents();
    EXPECT_EQ(list->GetNextItem(-1, ListNextSelected), 2);
}

TEST_F(ListTest, TheWheelOverTheTipScrollsTheList)
{
    MakeList(wxLC_VIRTUAL, {{"Name", 40}, {"Text", 300}});
    list->SetItemCount(1000);
    list->text = [](long item, int) { return wxString::Format("a long text of row %ld", item); };
    list->SetDataTipMode(DataTipSingleLine);
    const int header = list->GetHeaderCtrl()->GetSize().y;
    list->OnMouseHover(wxPoint(10, header + RowPoint(2).y));
    CtrlDataTip& tip = list->GetDataTip();
    ASSERT_TRUE(tip.IsShown());
    uitest::SendWheel(&tip, -120);
    PumpEvents();
    EXPECT_FALSE(tip.IsShown());
    EXPECT_EQ(list->GetTopIndex(), 3);
}

// The owner hears of the scrolls the user makes, and only of those that moved the rows: not of
// the list's own scrolling to an item, nor of a horizontal scroll.
TEST_F(ListTest, TheOwnerIsToldOfTheUsersVerticalScrollsOnly)
{
    MakeList(wxLC_VIRTUAL, {{"Name", 40}, {"Text", 3000}});
    list->SetItemCount(1000);
    wxWindow* canvas = list->GetCanvas();
    list->EnsureVisible(500, false);
    list->SetItemState(3, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    uitest::SendKey(canvas, WXK_DOWN);
    list->EnsureVisible(0, false);
    uitest::SendWheel(canvas, 120); // already at the top
    uitest::SendWheel(canvas, -120, wxMOUSE_WHEEL_HORIZONTAL);
    uitest::SendScroll(canvas, wxEVT_SCROLLWIN_LINEDOWN, 0, wxHORIZONTAL);
    EXPECT_TRUE(list->userScrolls.empty());

    uitest::SendWheel(canvas, -120);
    uitest::SendScroll(canvas, wxEVT_SCROLLWIN_THUMBTRACK, 200);
    uitest::SendScroll(canvas, wxEVT_SCROLLWIN_LINEUP, 0);
    uitest::SendScroll(canvas, wxEVT_SCROLLWIN_TOP, 0);
    uitest::SendScroll(canvas, wxEVT_SCROLLWIN_PAGEUP, 0); // already at the top
    EXPECT_EQ(list->userScrolls, (std::vector<long>{3, 200, 199, 0}));
    EXPECT_EQ(list->GetNextItem(-1, ListNextSelected), 4) << "a scroll selects nothing";
}

TEST_F(ListTest, AModeSetBeforeCreationTakesEffectWithTheWindow)
{
    auto* late = new TestList;
    late->SetDataTipMode(DataTipMultiLine);
    EXPECT_FALSE(late->GetDataTip().IsCreated());
    late->Create(frame.get(), wxID_ANY);
    EXPECT_TRUE(late->GetDataTip().IsCreated());
    EXPECT_EQ(late->GetDataTip().GetFlags(), TipMultiLine);
    // A list whose mode was never set shows no tips.
    MakeList(0, {{"A", 10}});
    EXPECT_FALSE(list->GetDataTip().IsCreated());
}

// Runs f inside the modal loop of the column picker that the list opens.
void WhilePickerOpen(std::function<void(DlgColumnPicker&)> f)
{
    wxTheApp->CallAfter([f] {
        auto* listBox = wxWindow::FindWindowById(DlgColumnPicker::IDC_COLUMN_LIST);
        ASSERT_NE(listBox, nullptr);
        auto* picker = dynamic_cast<DlgColumnPicker*>(listBox->GetParent());
        ASSERT_NE(picker, nullptr);
        f(*picker);
    });
}

TEST_F(ListTest, PickerShowsAHiddenColumnAgainWithItsSavedWidth)
{
    MakeList(0, {{"A", 100}, {"B", 80}, {"C", 60}});
    list->ShowColumn(1, false);
    WhilePickerOpen([](DlgColumnPicker& picker) {
        wxCheckListBox* entries = picker.GetColumnList();
        ASSERT_EQ(entries->GetCount(), 3u);
        // Visible columns first, the hidden one last and unchecked.
        EXPECT_EQ(entries->GetString(2), "B");
        EXPECT_FALSE(entries->IsChecked(2));
        entries->SetSelection(2);
        wxCommandEvent select(wxEVT_LISTBOX, DlgColumnPicker::IDC_COLUMN_LIST);
        select.SetInt(2);
        entries->HandleWindowEvent(select);
        EXPECT_EQ(picker.GetWidthBox()->GetValue(), "80");
        EXPECT_TRUE(picker.FindWindow(DlgColumnPicker::IDC_SHOW)->IsEnabled());
        EXPECT_FALSE(picker.FindWindow(DlgColumnPicker::IDC_HIDE)->IsEnabled());
        uitest::ClickButton(&picker, DlgColumnPicker::IDC_MOVE_UP); // B before C
        uitest::ClickButton(&picker, DlgColumnPicker::IDC_SHOW);
        uitest::ClickButton(&picker, wxID_OK);
    });
    list->OnColumnCommand(ID_COLUMN_PICKER);
    EXPECT_TRUE(list->IsColumnVisible(1));
    EXPECT_EQ(list->GetColumnWidth(1), 80);
    EXPECT_EQ(list->GetColumnOrder(""), "A(100),B(80),C(60)");
}

TEST_F(ListTest, PickerCancelChangesNothing)
{
    MakeList(0, {{"A", 100}, {"B", 80}});
    WhilePickerOpen([](DlgColumnPicker& picker) {
        uitest::ClickButton(&picker, DlgColumnPicker::IDC_HIDE_ALL);
        picker.EndModal(wxID_CANCEL);
    });
    list->OnColumnCommand(ID_COLUMN_PICKER);
    EXPECT_EQ(list->GetColumnOrder(""), "A(100),B(80)");
}

} // namespace

// A menu shown from a right click on a row: the command chosen from it is no click of the list's,
// so what it selects or moves is not taken for the user's own move.
TEST_F(ListTest, AMenuFromARightClickIsNoInputOfTheList)
{
    MakeList(0, {{"Name", 100}});
    for (int i = 0; i < 6; ++i)
        list->InsertItem(i, wxString::Format("row %d", i));
    bool inputAtClick = false;
    list->Bind(wxEVT_LISTEX_RCLICK, [&](ListCtrlExEvent&) {
        inputAtClick = list->IsHandlingUserInput();
        wxMenu menu;
        menu.Append(wxID_COPY, "&Copy");
        list->ShowMenu(menu, wxPoint(10, 10));
    });
    uitest::SendMouse(list->GetCanvas(), wxEVT_RIGHT_DOWN, RowPoint(2));
    ASSERT_TRUE(list->menuShown);
    EXPECT_TRUE(inputAtClick);
    EXPECT_FALSE(list->inputWhileMenuShown);
    EXPECT_FALSE(list->IsHandlingUserInput());
}
