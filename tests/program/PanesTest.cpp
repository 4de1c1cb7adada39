// The Attributes pane and the status bar around the list: the pane's own keys and context menu
// act on the pane while it has the keyboard, closing a log leaves no text of it on the bar, and
// a list left without rows leaves no entry in the panes.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "controls/CtrlHtml.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "view/PaneAttributes.h"
#include "view/PanePreview.h"

#include "ui/ClipboardLock.h"

#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

using programtest::ProgramFixture;

class PanesTest : public ProgramFixture {
protected:
    // A network monitor's connection log of eight lines, its first row selected.
    void OpenConnections()
    {
        const std::string path = folder / "conn.tsv";
        std::ofstream out(path);
        out << "ts\tuid\tid.orig_h\tid.orig_p\tid.resp_h\tid.resp_p\tproto\tservice\n";
        for (int i = 1; i <= 7; ++i)
            out << "1600000000." << i << "\tCx" << i << "abcdef\t10.0.0." << i << "\t4000" << i << "\t192.168.1." << i
                << "\t443\ttcp\tssl\n";
        out.close();
        Start({path});
        // All of it on the screen, where the pointer reaches its panes.
        frame->SetSize(200, 100, 1000, 700);
        ASSERT_TRUE(WaitForIndex());
        frame->GetView()->GoToEntry(0, true);
        uitest::PumpEvents();
    }

    long AttributeRow(const std::string& name)
    {
        CListCtrlEx* list = frame->GetAttributesPane()->GetList();
        for (long row = 0; row < list->GetItemCount(); ++row) {
            if (ToUtf8(list->GetItemText(row, 0)) == name)
                return row;
        }
        return -1;
    }
};

} // namespace

// As a user does it: a click on an attribute row gives the pane the keyboard, Down moves its
// selection, Ctrl+C copies that attribute's value and Ctrl+A selects the pane's rows; the
// list's selection stays. The keys come from the keyboard, where the frame's accelerators for
// them would take them first.
TEST_F(PanesTest, CtrlCAndCtrlAActOnTheAttributesPaneWhileItHasTheKeyboard)
{
    OpenConnections();
    ViewLogFile* view = frame->GetView();
    CListCtrlEx* list = frame->GetAttributesPane()->GetList();
    const long row = AttributeRow("id.orig_h");
    ASSERT_GE(row, 0);
    ASSERT_EQ(ToUtf8(list->GetItemText(row + 1, 1)), "40001");
    wxUIActionSimulator sim;
    frame->Raise();
    wxRect rect;
    list->GetItemRect(row, rect, ListRectBounds);
    sim.MouseMove(list->ClientToScreen(rect.GetPosition() + wxPoint(30, rect.height / 2)));
    uitest::PumpEvents();
    sim.MouseClick();
    const auto focused = [list] { return wxWindow::FindFocus() == list->GetCanvas(); };
    if (!uitest::PumpUntil([&] { return focused() && list->GetNextItem(-1, ListNextSelected) == row; }))
        GTEST_SKIP() << "the display gave the keyboard focus to another window";
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return list->GetNextItem(-1, ListNextSelected) == row + 1; }));

    uitest::ClipboardLock lock;
    uitest::SetClipboardText("before");
    sim.Char('c', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::PumpUntil([] { return uitest::ClipboardText() == "40001"; })) << uitest::ClipboardText();

    sim.Char('a', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::PumpUntil([list] { return list->GetSelectedCount() == list->GetItemCount(); }))
        << list->GetSelectedCount() << " of " << list->GetItemCount();
    EXPECT_EQ(view->GetSelectedCount(), 1) << "the list's selection stays";
    EXPECT_TRUE(focused());
}

// The context menu's Select All selects every row of the pane and draws them as selected:
// the pane keeps the keyboard through its menu, so its rows show in the selection's colour.
TEST_F(PanesTest, TheAttributesMenusSelectAllDrawsTheRowsSelected)
{
    OpenConnections();
    CListCtrlEx* list = frame->GetAttributesPane()->GetList();
    wxUIActionSimulator sim;
    frame->Raise();
    // A click on the first row gives the pane the keyboard; a right click on it opens the menu.
    wxRect first;
    list->GetItemRect(0, first, ListRectBounds);
    sim.MouseMove(list->ClientToScreen(first.GetPosition() + wxPoint(30, first.height / 2)));
    uitest::PumpEvents();
    sim.MouseClick();
    if (!uitest::PumpUntil([list] { return wxWindow::FindFocus() == list->GetCanvas(); }))
        GTEST_SKIP() << "the display gave the keyboard focus to another window";
    // Once the menu is on the screen its Select All is chosen, and the menu closes.
    PaneAttributes* pane = frame->GetAttributesPane();
    int shownTicks = 0;
    bool open = false;
    pane->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        open = true;
        e.Skip();
    });
    wxTimer choose;
    choose.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        if (!open || ++shownTicks != 3)
            return;
        wxCommandEvent all(wxEVT_MENU, wxID_SELECTALL);
        all.SetEventObject(pane);
        pane->ProcessWindowEvent(all);
        sim.Char(WXK_ESCAPE);
    });
    choose.Start(50);
    sim.MouseClick(wxMOUSE_BTN_RIGHT);
    ASSERT_TRUE(uitest::PumpUntil([list] { return list->GetSelectedCount() == list->GetItemCount(); }))
        << list->GetSelectedCount() << " of " << list->GetItemCount();
    // Every row is drawn in the colour of a selection that has the keyboard.
    const wxColour highlight = wxSystemSettings::GetColour(wxSYS_COLOUR_HIGHLIGHT);
    const auto drawnSelected = [&] {
        const wxSize size = list->GetCanvas()->GetClientSize();
        wxBitmap picture(size);
        {
            wxMemoryDC dc(picture);
            list->DrawVisibleRows(dc);
        }
        const wxImage image = picture.ConvertToImage();
        for (long row = 0; row < list->GetItemCount(); ++row) {
            wxRect rect;
            list->GetItemRect(row, rect, ListRectBounds);
            const int y = rect.y - list->GetCanvas()->GetPosition().y + rect.height / 2;
            const int x = size.x - 4;
            if (y >= image.GetHeight())
                break;
            if (wxColour(image.GetRed(x, y), image.GetGreen(x, y), image.GetBlue(x, y)) != highlight)
                return false;
        }
        return true;
    };
    EXPECT_TRUE(uitest::PumpUntil(drawnSelected));
    EXPECT_EQ(wxWindow::FindFocus(), list->GetCanvas());
}

// After File > Close no text of the closed log stays on the status bar: the entry pane shows
// no number and the progress pane no count.
TEST_F(PanesTest, ClosingTheLogEmptiesTheEntryAndProgressPanes)
{
    OpenConnections();
    StatusBar* bar = frame->GetStatusBarEx();
    frame->GetView()->GoToEntry(3, true);
    uitest::PumpEvents();
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneEntry), "Entry 3");
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneProgress), "7 entries indexed.");
    Command(ID_FILE_CLOSE);
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneEntry), "Entry ");
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneProgress), "");
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneMessage), "For Help, press F1.");
}

// The panes show the focused row's entry: whichever way the list is left without rows, neither
// pane nor the status bar shows the entry that was focused before.
enum class NoRowWay {
    FilterWithoutMatches,
    RangeWithoutMatches,
    LogEmptiedAndRefreshed,
    // The only match, the log's last row, no longer matches once its end is written.
    LastMatchEndedOtherwise,
};

struct NoRowCase {
    const char* name;
    NoRowWay way;
};

void PrintTo(const NoRowCase& c, std::ostream* out)
{
    *out << c.name;
}

class NoRowLeft : public PanesTest, public ::testing::WithParamInterface<NoRowCase> {
protected:
    std::string MessageText() { return frame->GetPreviewPane()->GetHtmlView()->GetText(false); }

    std::vector<std::string> AttributeValues()
    {
        std::vector<std::string> values;
        CListCtrlEx* list = frame->GetAttributesPane()->GetList();
        for (long row = 0; row < list->GetItemCount(); ++row)
            values.push_back(ToUtf8(list->GetItemText(row, 1)));
        return values;
    }

    // The filter has ended with the rows given and its end is handled.
    bool WaitForFilterEnd(std::size_t rows)
    {
        return WaitForFilteredRows(rows) && uitest::PumpUntil([&] { return !frame->GetView()->IsFilterBusy(); });
    }
};

TEST_P(NoRowLeft, ThePanesShowNoEntry)
{
    const NoRowWay way = GetParam().way;
    testhelpers::LogFileWriter log(folder / "norow.csv");
    // Twenty rows, entries 5, 10 and 15 errors; or, as the only error, a last row without its
    // line end.
    const bool lastOnly = way == NoRowWay::LastMatchEndedOtherwise;
    std::string lines = "Text,Level\n";
    for (int n = 0; n < 20; ++n)
        lines += "request " + std::to_string(n) + (n % 5 == 0 && n > 0 && !lastOnly ? ",ERROR\n" : ",info\n");
    if (lastOnly)
        lines += "request 20,ERROR";
    log.Append(lines);
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, ""));
    ASSERT_TRUE(WaitForIndex());
    ViewLogFile* view = frame->GetView();
    unsigned shown = 7;
    if (way == NoRowWay::RangeWithoutMatches) {
        frame->GetFiltersPane()->ApplyQuickFilter(L"$Level == \"ERROR\"");
        ASSERT_TRUE(WaitForFilterEnd(3));
        shown = 10;
    } else if (way == NoRowWay::LastMatchEndedOtherwise) {
        frame->GetFiltersPane()->ApplyQuickFilter(L"$Level == \"ERROR\"");
        ASSERT_TRUE(WaitForFilterEnd(1));
        shown = 20;
    }
    view->GoToEntry(shown, true);
    uitest::PumpEvents();
    ASSERT_NE(MessageText().find("request " + std::to_string(shown)), std::string::npos) << MessageText();
    const std::vector<std::string> before = AttributeValues();
    ASSERT_NE(std::count(before.begin(), before.end(), std::string()), static_cast<long>(before.size()));
    ASSERT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneEntry), "Entry " + std::to_string(shown));

    switch (way) {
    case NoRowWay::FilterWithoutMatches:
        frame->GetFiltersPane()->ApplyQuickFilter(L"$Level == \"nowhere\"");
        ASSERT_TRUE(WaitForFilterEnd(0));
        break;
    case NoRowWay::RangeWithoutMatches:
        view->ApplyRangeChoice(11, 14);
        ASSERT_TRUE(WaitForFilterEnd(0));
        break;
    case NoRowWay::LogEmptiedAndRefreshed:
        log.Rewrite("Text,Level\n");
        Command(ID_VIEW_REFRESH);
        ASSERT_TRUE(WaitForIndex());
        break;
    case NoRowWay::LastMatchEndedOtherwise:
        log.Append("S\n");
        Command(ID_VIEW_REFRESH);
        ASSERT_TRUE(WaitForFilterEnd(0));
        break;
    }
    uitest::PumpEvents();
    EXPECT_EQ(view->GetItemCount(), 0);
    EXPECT_EQ(MessageText(), "");
    EXPECT_EQ(AttributeValues(), std::vector<std::string>(before.size())) << "rows: " << AttributeValues().size();
    EXPECT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneEntry), "Entry ");
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(Panes, NoRowLeft,
                         ::testing::Values(NoRowCase{"FilterWithoutMatches", NoRowWay::FilterWithoutMatches},
                                           NoRowCase{"RangeWithoutMatches", NoRowWay::RangeWithoutMatches},
                                           NoRowCase{"LogEmptiedAndRefreshed", NoRowWay::LogEmptiedAndRefreshed},
                                           NoRowCase{"LastMatchEndedOtherwise", NoRowWay::LastMatchEndedOtherwise}),
                         [](const ::testing::TestParamInfo<NoRowCase>& info) { return info.param.name; });
