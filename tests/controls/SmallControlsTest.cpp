// The range control, the banner and the data tip window.

#include "controls/CtrlBanner.h"
#include "controls/CtrlDataTip.h"
#include "controls/CtrlRange.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/panel.h>
#include <wx/uiaction.h>

namespace {

using uitest::PumpEvents;

class SmallControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame();
        panel = new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(600, 300));
    }
    uitest::FramePtr frame;
    wxPanel* panel = nullptr;
};

TEST_F(SmallControlsTest, RangeDragTellsTheParentEveryChange)
{
    std::vector<RangeNotification> records;
    panel->Bind(wxEVT_CTRLRANGE_NOTIFY, [&](RangeNotifyEvent& e) {
        EXPECT_EQ(e.GetId(), 1201);
        records.push_back(e.record);
    });
    auto* range = new CtrlRange;
    ASSERT_TRUE(range->Create(0, wxRect(30, 40, 220, 24), panel, 1201));
    ASSERT_EQ(range->GetClientSize(), wxSize(220, 24));
    records.clear();
    range->SetValues(-10, 500); // clamped to 0..100
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].start, 0);
    EXPECT_EQ(records[0].end, 100);
    // Handle corners in the panel's coordinates.
    EXPECT_EQ(records[0].startLeft, 30 + 1);
    EXPECT_EQ(records[0].startTop, 40 + 1);
    EXPECT_EQ(records[0].endRight, 30 + 200 + 19);
    EXPECT_EQ(records[0].endBottom, 40 + 23);

    // Dragging the start handle 50 of 200 pixels raises the start by 25.
    records.clear();
    uitest::SendMouse(range, wxEVT_LEFT_DOWN, wxPoint(5, 10));
    EXPECT_EQ(range->GetDragState(), RangeDrag::Start);
    uitest::SendMouse(range, wxEVT_MOTION, wxPoint(55, 10));
    uitest::SendMouse(range, wxEVT_LEFT_UP, wxPoint(55, 10));
    EXPECT_EQ(range->GetDragState(), RangeDrag::None);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].start, 25);
    EXPECT_EQ(records[0].end, 100);

    // The bar against the left end keeps its width.
    range->SetValues(40, 70);
    const RECT bar = range->GetLayout().bar;
    uitest::SendMouse(range, wxEVT_LEFT_DOWN, wxPoint(bar.left + 5, 10));
    EXPECT_EQ(range->GetDragState(), RangeDrag::Bar);
    uitest::SendMouse(range, wxEVT_MOTION, wxPoint(bar.left + 5 - 150, 10));
    uitest::SendMouse(range, wxEVT_LEFT_UP, wxPoint(0, 10));
    EXPECT_EQ(range->GetValues().start, 0);
    EXPECT_EQ(range->GetValues().end, 30);

    // A negative limit.
    range->SetRange(-10);
    EXPECT_EQ(range->GetValues().minimum, -10);
    EXPECT_EQ(range->GetValues().maximum, 0);
    // The control goes before the records it reports into.
    range->Destroy();
}

// A dialog lays its range out before it shows: the corners come from the control's place in
// its parent, and nothing asks the window system where a window not yet shown is.
TEST_F(SmallControlsTest, RangeTellsItsCornersBeforeItsWindowShows)
{
    wxFrame* hidden = new wxFrame(nullptr, wxID_ANY, "Hidden");
    std::vector<RangeNotification> records;
    hidden->Bind(wxEVT_CTRLRANGE_NOTIFY, [&](RangeNotifyEvent& e) { records.push_back(e.record); });
    uitest::ToolkitDebugMessages debug;
    auto* range = new CtrlRange;
    ASSERT_TRUE(range->Create(0, wxRect(30, 40, 220, 24), hidden, 1201));
    records.clear();
    range->SetValues(0, 100);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].startLeft, 30 + 1);
    EXPECT_EQ(records[0].startTop, 40 + 1);
    EXPECT_EQ(records[0].endRight, 30 + 200 + 19);
    EXPECT_EQ(records[0].endBottom, 40 + 23);
    range->SetSize(50, 60, 220, 24);
    range->SetValues(0, 100);
    EXPECT_EQ(records.back().startLeft, 50 + 1);
    EXPECT_EQ(records.back().startTop, 60 + 1);
    for (const std::string& line : debug.Lines())
        ADD_FAILURE() << "wxWidgets: " << line;
    hidden->Destroy();
    PumpEvents();
}

TEST_F(SmallControlsTest, BannerTitleAndWrappedDescription)
{
    auto* banner = new CtrlBanner;
    ASSERT_TRUE(banner->Create(0, wxRect(0, 0, 400, 60), panel, 1080));
    banner->SetLabel("Only a title");
    EXPECT_EQ(banner->GetTitle(), "Only a title");
    EXPECT_EQ(banner->GetDescription(), "");
    EXPECT_TRUE(banner->GetDescriptionLines().empty());
    EXPECT_TRUE(banner->GetTitleFont().GetWeight() == wxFONTWEIGHT_BOLD);

    wxString words;
    for (int i = 0; i < 80; ++i)
        words += "description ";
    banner->SetLabel("Choose columns\n" + words);
    EXPECT_EQ(banner->GetTitle(), "Choose columns");
    const std::vector<wxString> lines = banner->GetDescriptionLines();
    ASSERT_GE(lines.size(), 1u);
    EXPECT_TRUE(lines.back().EndsWith("...")) << lines.back();
    banner->Refresh();
    PumpEvents();
}

// A sizer that lays the banner out at a pixel or two (a window the toolkit shows before it has
// its size) gets the height of the description wrapped at the title's width, not a word a line:
// the window would keep that height.
TEST_F(SmallControlsTest, BannerWrapsNoNarrowerThanItsTitle)
{
    auto* banner = new CtrlBanner;
    ASSERT_TRUE(banner->Create(0, wxRect(), panel, 1080));
    banner->SetLabel("Define numeric matches to sample using a regular expression\nEnter the expression that each "
                     "log entry should be evaulated against.  The first matching group($1) designates the "
                     "numerical value to be sampled.");
    banner->InformFirstDirection(wxHORIZONTAL, banner->TitleWidth(), -1);
    const int atTitle = banner->GetBestSize().y;
    for (const int width : {1, 2, 40}) {
        banner->InformFirstDirection(wxHORIZONTAL, width, -1);
        EXPECT_EQ(banner->GetBestSize().y, atTitle) << width;
    }
    // Wider than the title, the description takes fewer lines.
    banner->InformFirstDirection(wxHORIZONTAL, 4 * banner->TitleWidth(), -1);
    EXPECT_LT(banner->GetBestSize().y, atTitle);
}

struct TipCase {
    RECT cell;
    int textWidth;
    int textHeight;
    int flags;
    bool shown;
    RECT tip;
};

TEST(DataTipRect, PlacesTheTipNextToTheCell)
{
    const TipCase cases[] = {
        // Fits: no tip (narrower and not taller).
        {{100, 200, 160, 220}, 40, 14, 0, false, {}},
        // Exactly as wide does not fit.
        {{100, 200, 160, 220}, 60, 14, 0, true, {99, 201, 161, 221}},
        // Wider: one line as tall as the cell, one pixel lower.
        {{100, 200, 160, 220}, 150, 14, 0, true, {99, 201, 251, 221}},
        // Multi-line: as tall as the text, two pixels lower, one more above and below.
        {{100, 200, 160, 220}, 150, 45, TipMultiLine, true, {99, 201, 251, 248}},
        // Taller text in a narrow enough cell still needs the tip.
        {{100, 200, 160, 220}, 40, 45, TipMultiLine, true, {99, 201, 141, 248}},
        // TipAlways: shown anyway.
        {{100, 200, 160, 220}, 20, 14, TipAlways, true, {99, 201, 121, 221}},
        {{100, 200, 160, 220}, 20, 14, TipAlways | TipMultiLine, true, {99, 201, 121, 217}},
    };
    for (const TipCase& c : cases) {
        RECT tip{};
        EXPECT_EQ(ComputeDataTipRect(c.cell, c.textWidth, c.textHeight, c.flags, tip), c.shown);
        if (c.shown) {
            EXPECT_EQ(tip.left, c.tip.left);
            EXPECT_EQ(tip.top, c.tip.top);
            EXPECT_EQ(tip.right, c.tip.right);
            EXPECT_EQ(tip.bottom, c.tip.bottom);
        }
    }
}

// A tip shown under the pointer never takes the mouse (in a modal dialog the toolkit then kept
// every click and key from the dialog): the pointer passes through it, and the owner's input
// hides it.
TEST_F(SmallControlsTest, ATipUnderThePointerNeverTakesTheMouseAndGoesWithTheOwnersInput)
{
    CtrlDataTip tip;
    ASSERT_TRUE(tip.CreateFor(panel));
    EXPECT_TRUE(tip.PassesPointerThrough());
    const wxPoint inside = panel->ClientToScreen(wxPoint(120, 110));
    wxUIActionSimulator pointer;
    pointer.MouseMove(inside);
    ASSERT_TRUE(uitest::PumpUntil([&] { return wxGetMousePosition() == inside; }));
    const RECT cell{inside.x - 20, inside.y - 10, inside.x + 20, inside.y + 10};
    tip.SetFlags(TipAlways);
    const auto show = [&] {
        tip.ShowTip("a text under the pointer", cell);
        PumpEvents();
        return tip.IsShown();
    };
    ASSERT_TRUE(show());
    EXPECT_EQ(wxWindow::GetCapture(), nullptr);
    // The owner's input: the pointer leaving it, a click, a key, the focus going.
    for (const wxEventType type : {wxEVT_LEAVE_WINDOW, wxEVT_LEFT_DOWN, wxEVT_RIGHT_DOWN}) {
        ASSERT_TRUE(show());
        uitest::SendMouse(panel, type, wxPoint(120, 110));
        EXPECT_FALSE(tip.IsShown()) << type;
    }
    ASSERT_TRUE(show());
    uitest::SendKey(panel, WXK_DOWN);
    EXPECT_FALSE(tip.IsShown());
    ASSERT_TRUE(show());
    wxFocusEvent lost(wxEVT_KILL_FOCUS, panel->GetId());
    lost.SetEventObject(panel);
    panel->HandleWindowEvent(lost);
    EXPECT_FALSE(tip.IsShown());
    pointer.MouseMove(wxGetDisplaySize().x - 1, wxGetDisplaySize().y - 1);
    PumpEvents();
}

TEST_F(SmallControlsTest, TipShowsHidesAndPassesInputOn)
{
    CtrlDataTip tip;
    ASSERT_TRUE(tip.CreateFor(panel));
    EXPECT_FALSE(tip.IsShown());
    EXPECT_EQ(tip.GetOwner(), panel);
    tip.SetFlags(TipAlways | TipMultiLine);
    tip.ShowTip("Bar 3: 1,234 entries", RECT{100, 100, 140, 120});
    ASSERT_TRUE(tip.IsShown());
    EXPECT_EQ(tip.GetTipText(), "Bar 3: 1,234 entries");
    EXPECT_EQ(tip.GetScreenRect().x, 99);
    EXPECT_EQ(tip.GetScreenRect().y, 101);
    // Three lines make a tip three lines tall.
    const wxSize one = tip.MeasureText("x");
    tip.ShowTip("one\ntwo\nthree", RECT{100, 100, 140, 120});
    EXPECT_EQ(tip.GetScreenRect().height, 3 * one.y + 2);
    tip.Refresh();
    PumpEvents();
    // Keys and presses of the owner hide it.
    wxKeyEvent key(wxEVT_KEY_DOWN);
    tip.RelayEvent(key);
    EXPECT_FALSE(tip.IsShown());
    tip.ShowTip("again", RECT{100, 100, 140, 120});
    wxMouseEvent move(wxEVT_MOTION);
    tip.RelayEvent(move);
    EXPECT_TRUE(tip.IsShown());
    wxMouseEvent press(wxEVT_RIGHT_DOWN);
    tip.RelayEvent(press);
    EXPECT_FALSE(tip.IsShown());

    // A click on the tip reaches the owner at the same screen point.
    wxPoint clicked(-1, -1);
    panel->Bind(wxEVT_LEFT_DOWN, [&](wxMouseEvent& e) { clicked = e.GetPosition(); });
    tip.ShowTip("click me", RECT{100, 100, 140, 120});
    uitest::SendMouse(&tip, wxEVT_LEFT_DOWN, wxPoint(4, 5));
    EXPECT_FALSE(tip.IsShown());
    PumpEvents();
    EXPECT_EQ(clicked, panel->ScreenToClient(wxPoint(99 + 4, 101 + 5)));

    // A text wider than the screen (a long log line) makes a tip that ends at its edge.
    tip.ShowTip(std::string(20000, 'x').c_str(), RECT{100, 100, 140, 120});
    EXPECT_TRUE(tip.IsShown());
    const wxRect screen = wxDisplay(0u).GetGeometry();
    EXPECT_EQ(tip.GetScreenRect().GetRight(), screen.GetRight());
    tip.Hide();

    // Without TipAlways a text that fits hides it.
    tip.SetFlags(0);
    tip.ShowTip("long text", RECT{100, 100, 140, 120});
    tip.ShowTip("", RECT{100, 100, 140, 120});
    EXPECT_FALSE(tip.IsShown());
}

} // namespace
