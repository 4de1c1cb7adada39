// The chart window: bars and their hit test, the hover tip, double-clicks told to the parent,
// the colours actually painted.

#include "controls/CtrlChart.h"
#include "controls/CtrlDataTip.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/panel.h>

#include <cstdlib>

namespace {

using uitest::PumpEvents;

// Gives a test a chart with the values 5, 10 and 2 on a panel that hears its clicks. One tip is
// empty and one has two lines; one colour is given and two are left at 0 for the palette. The
// panel belongs to the frame and the chart to the panel through the window tree, so the raw
// pointers are not deleted here.
class ChartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame();
        panel = new wxPanel(frame.get(), wxID_ANY, wxPoint(0, 0), wxSize(640, 400));
        chart = new CtrlChart;
        ASSERT_TRUE(chart->Create(0, wxRect(10, 10, 500, 300), panel, 1301));
        // This style includes the tips bit, which the hover test needs: without it GetTipWindow
        // gives null.
        chart->SetStyle(0x151);
        chart->SetLabel("Entries per value");
        chart->valueCaption = "Count";
        chart->categoryCaption = "Value";
        chart->AddItem("alpha", 5, 0, "alpha: 5 entries", 100);
        chart->AddItem("beta", 10, 0, "", 200);
        chart->AddItem("gamma", 2, RGB(1, 2, 3), "gamma:\n2 entries", 300);
        chart->Refresh();
        PumpEvents();
    }

    wxPoint Centre(const RECT& r) { return wxPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); }

    // The chart as it paints itself.
    wxImage Render()
    {
        const wxSize size = chart->GetClientSize();
        wxBitmap bitmap(size.x, size.y, 24);
        {
            // The inner scope ends the memory DC before the bitmap is read, since a bitmap should
            // not be converted while it is still selected into a DC.
            wxMemoryDC memory(bitmap);
            chart->Draw(memory);
        }
        return bitmap.ConvertToImage();
    }

    static wxColour PixelAt(const wxImage& image, const wxPoint& point)
    {
        return wxColour(image.GetRed(point.x, point.y), image.GetGreen(point.x, point.y),
                        image.GetBlue(point.x, point.y));
    }

    uitest::FramePtr frame;
    wxPanel* panel = nullptr;
    CtrlChart* chart = nullptr;
};

TEST_F(ChartTest, ItemsTotalsAndBarsMatchTheLayout)
{
    EXPECT_EQ(chart->GetItemCount(), 3);
    EXPECT_DOUBLE_EQ(chart->GetMaxValue(), 10);
    EXPECT_DOUBLE_EQ(chart->GetTotal(), 17);
    EXPECT_DOUBLE_EQ(chart->ComputeAxisMaximum(), 10);
    ChartItem item;
    EXPECT_FALSE(chart->GetItem(-1, item));
    EXPECT_FALSE(chart->GetItem(3, item));
    ASSERT_TRUE(chart->GetItem(2, item));
    EXPECT_EQ(item.label, "gamma");
    EXPECT_EQ(item.userData, 300u);

    const ChartAxisLayout layout = chart->ComputeLayout();
    for (int i = 0; i < 3; ++i) {
        const RECT expected = ComputeBarRect(layout.plot, 3, static_cast<std::size_t>(i),
                                             i == 0   ? 5
                                             : i == 1 ? 10
                                                      : 2,
                                             10);
        RECT found{};
        EXPECT_EQ(chart->HitTest(Centre(expected), &found), i);
        EXPECT_EQ(found.left, expected.left);
        EXPECT_EQ(found.top, expected.top);
    }
    // Five pixels into alpha's column but near the plot's top: alpha reaches only 5 of 10, so the
    // point is above the bar and hits nothing.
    EXPECT_EQ(chart->HitTest(wxPoint(layout.plot.left + 5, layout.plot.top + 2), nullptr), -1);

    chart->ClearItems();
    EXPECT_EQ(chart->GetItemCount(), 0);
    EXPECT_DOUBLE_EQ(chart->GetMaxValue(), 0);
    EXPECT_DOUBLE_EQ(chart->GetTotal(), 0);
    EXPECT_EQ(chart->HitTest(wxPoint(100, 200), nullptr), -1);
}

TEST_F(ChartTest, DoubleClicksOnAndBesideABarReachTheParent)
{
    std::vector<ChartClickInfo> clicks;
    // Bound to the panel, not the chart, so a click counts only if its event gets to the parent.
    // The infos are copied out for the checks below.
    panel->Bind(wxEVT_CTRLCHART_DBLCLICK, [&](ChartClickEvent& e) { clicks.push_back(e.info); });
    const RECT second = ComputeBarRect(chart->ComputeLayout().plot, 3, 1, 10, 10);
    uitest::DoubleClick(chart, Centre(second));
    uitest::DoubleClick(chart, wxPoint(3, 4));
    ASSERT_EQ(clicks.size(), 2u);
    EXPECT_EQ(clicks[0].from, chart);
    EXPECT_EQ(clicks[0].idFrom, 1301u);
    EXPECT_EQ(clicks[0].code, 1);
    EXPECT_EQ(clicks[0].pt.x, Centre(second).x);
    // The point is in the chart's own coordinates, so a receiver can hand it back to HitTest to
    // learn which bar was meant; -1 tells it the click fell beside the bars.
    EXPECT_EQ(chart->HitTest(wxPoint(clicks[0].pt.x, clicks[0].pt.y), nullptr), 1);
    EXPECT_EQ(clicks[1].pt.x, 3);
    EXPECT_EQ(clicks[1].pt.y, 4);
    EXPECT_EQ(chart->HitTest(wxPoint(3, 4), nullptr), -1);
}

TEST_F(ChartTest, RestingOnABarShowsItsTip)
{
    CtrlDataTip* tip = chart->GetTipWindow();
    ASSERT_NE(tip, nullptr);
    const RECT plot = chart->ComputeLayout().plot;
    const RECT first = ComputeBarRect(plot, 3, 0, 5, 10);
    const RECT second = ComputeBarRect(plot, 3, 1, 10, 10);
    const RECT third = ComputeBarRect(plot, 3, 2, 2, 10);

    uitest::SendMouse(chart, wxEVT_MOTION, Centre(first));
    // The tip comes only after the pointer has rested, so the test runs the event loop until it
    // shows. Later steps call OnMouseHover directly and need no wait.
    ASSERT_TRUE(uitest::PumpUntil([&] { return tip->IsShown(); }));
    EXPECT_EQ(chart->GetHoveredIndex(), 0);
    EXPECT_EQ(tip->GetTipText(), "alpha: 5 entries");

    // Moving onto another bar hides the tip; an item without a tip shows none.
    uitest::SendMouse(chart, wxEVT_MOTION, Centre(second));
    EXPECT_FALSE(tip->IsShown());
    // Moving onto a bar does not make it the hovered one; until the pointer rests there the index
    // is -1.
    EXPECT_EQ(chart->GetHoveredIndex(), -1);
    chart->OnMouseHover(Centre(second));
    EXPECT_FALSE(tip->IsShown());

    chart->OnMouseHover(Centre(third));
    EXPECT_TRUE(tip->IsShown());
    EXPECT_EQ(tip->GetTipText(), "gamma:\n2 entries");
    // Resting beside the bars hides it.
    chart->OnMouseHover(wxPoint(2, 2));
    EXPECT_FALSE(tip->IsShown());

    // Without the tips bit the tip window goes, and resting shows nothing.
    chart->SetStyle(ChartBars);
    // From here on the pointer in tip must not be used, since the chart has let that window go.
    EXPECT_EQ(chart->GetTipWindow(), nullptr);
    chart->OnMouseHover(Centre(third));
    EXPECT_EQ(chart->GetHoveredIndex(), -1);
}

// A count axis below 10 has labels narrower than a line is high: the plot still starts below the
// title, so its top grid line and top label do not run through the title.
TEST_F(ChartTest, TheTitleIsDrawnAboveAShortAxis)
{
    chart->ClearItems();
    chart->AddItem("a", 5, 0, "", 0);
    chart->AddItem("b", 3, 0, "", 0);
    // The largest bar is 5 and the axis goes to the next whole tenth of 10, which is 6, so the
    // labels are single digits, the case this test needs.
    ASSERT_DOUBLE_EQ(chart->ComputeAxisMaximum(), 6);
    int titleHeight = 0;
    chart->GetTextExtent(chart->GetLabel(), nullptr, &titleHeight);
    const RECT plot = chart->ComputeLayout().plot;
    const wxImage image = Render();
    // Right of the centred title, the grid line across the top of the plot.
    const int x = plot.right - 5;
    // Bar b reaches only half the axis, so going down this column the grid line is the first black
    // met, and the search stops there. With no black pixel the index stays -1 and both checks
    // fail.
    int firstBlack = -1;
    for (int y = 0; y < plot.bottom && firstBlack < 0; ++y)
        if (PixelAt(image, wxPoint(x, y)) == *wxBLACK)
            firstBlack = y;
    EXPECT_EQ(firstBlack, plot.top);
    // Half the title's height is added as room for the top tick's label, which rises above the
    // grid line: a title 16 high needs the line at y 24 or more.
    EXPECT_GE(firstBlack, titleHeight + titleHeight / 2);
    // The title's own ink lies above it.
    bool inked = false;
    for (int y = 0; y < titleHeight; ++y)
        for (int dx = -30; dx <= 30; ++dx)
            inked = inked || PixelAt(image, wxPoint(image.GetWidth() / 2 + dx, y)) != *wxWHITE;
    EXPECT_TRUE(inked);
}

TEST_F(ChartTest, BarsAndSlicesArePaintedInTheirColours)
{
    const RECT plot = chart->ComputeLayout().plot;
    const RECT first = ComputeBarRect(plot, 3, 0, 5, 10);
    const RECT third = ComputeBarRect(plot, 3, 2, 2, 10);
    const wxImage bars = Render();
    // The palette's first colour is 0xAA0000 with blue in the high byte, as in a COLORREF, so it
    // paints as red 0, green 0, blue 0xAA.
    EXPECT_EQ(PixelAt(bars, Centre(first)), wxColour(0, 0, 0xAA)); // palette 0: dark blue
    EXPECT_EQ(PixelAt(bars, Centre(third)), wxColour(1, 2, 3));
    EXPECT_EQ(PixelAt(bars, wxPoint(first.left, Centre(first).y)), *wxBLACK); // the outline
    EXPECT_EQ(PixelAt(bars, wxPoint(plot.left + 3, plot.top + 1)), *wxWHITE); // the gradient's top

    chart->SetStyle(ChartPie);
    const wxSize size = chart->GetClientSize();
    int height = 0;
    chart->GetTextExtent("1,000", nullptr, &height);
    // Halfway out along each slice's middle; the pie sits below a title of the label's height.
    const auto slices = ComputePieSlices(ComputePieGeometry(RECT{0, 0, size.x, size.y}, height), {5, 10, 2}, 17);
    // No value is zero, so no slice is left out and position 2 is still gamma. The total of 17 is
    // 5 + 10 + 2.
    ASSERT_EQ(slices.size(), 3u);
    const wxImage pie = Render();
    EXPECT_EQ(PixelAt(pie, wxPoint(slices[0].fillPoint.x, slices[0].fillPoint.y)), wxColour(0, 0, 0xAA));
    EXPECT_EQ(PixelAt(pie, wxPoint(slices[2].fillPoint.x, slices[2].fillPoint.y)), wxColour(1, 2, 3));

    chart->ClearItems();
    const wxImage empty = Render();
    // This point, 20 below the middle, lies inside the pie when there are items, so white shows
    // that no slice was drawn.
    EXPECT_EQ(PixelAt(empty, wxPoint(size.x / 2, size.y / 2 + 20)), *wxWHITE);

    // Pictures to look at, when asked for.
    if (const char* dir = std::getenv("VARNEX_CHART_SHOTS")) {
        // Saving needs a PNG handler. wxImage takes over the one given to it and deletes it
        // itself; the check avoids adding a second.
        if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
            wxImage::AddHandler(new wxPNGHandler);
        pie.SaveFile(wxString(dir) + "/pie.png", wxBITMAP_TYPE_PNG);
        bars.SaveFile(wxString(dir) + "/bars.png", wxBITMAP_TYPE_PNG);
        empty.SaveFile(wxString(dir) + "/empty.png", wxBITMAP_TYPE_PNG);
    }
}

} // namespace
