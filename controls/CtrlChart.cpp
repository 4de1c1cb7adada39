/*
 * Draws a bar or pie chart of a list of items and shows an item's tip when the mouse rests on its
 * bar. AddItem keeps a running total for the pie and a running maximum for the axis; for bars,
 * Draw and HitTest work from the same maximum and layout, so a bar is hit where it is painted.
 * Each mouse move restarts a one-shot timer, whose end leads through OnMouseHover to the tip.
 * m_hoveredIndex, -1 for none, links the mouse, focus and timer handlers.
 */
#include "controls/CtrlChart.h"

#include "controls/CtrlDataTip.h"

#include <wx/control.h>
#include <wx/dcbuffer.h>
#include <wx/graphics.h>
#include <wx/settings.h>

#include <algorithm>
#include <cmath>
#include <memory>

wxDEFINE_EVENT(wxEVT_CTRLCHART_DBLCLICK, ChartClickEvent);

namespace {

constexpr double kPi = 3.14159265358979323846;

wxColour ToColour(COLORREF c)
{
    return wxColour(GetRValue(c), GetGValue(c), GetBValue(c));
}

wxString FromUtf8(const std::string& text)
{
    return wxString::FromUTF8(text.data(), text.size());
}

// Drawing on the buffered paint DC: the DC fits texts with an ellipsis, the graphics context
// draws. Lines and outlines sit on pixel centres so that they stay one sharp pixel wide.
class ChartPainter {
public:
    // Keeps a reference to the DC, which has to outlive the painter. The font goes to both,
    // because Ellipsize measures with the DC while Measure and DrawText use the graphics context.
    ChartPainter(wxDC& dc, const wxFont& font) : m_dc(dc), m_gc(wxGraphicsContext::CreateFromUnknownDC(dc))
    {
        m_dc.SetFont(font);
        m_gc->SetFont(font, *wxBLACK);
        m_gc->SetAntialiasMode(wxANTIALIAS_NONE);
        m_gc->SetPen(*wxBLACK_PEN);
    }

    wxGraphicsContext& gc() { return *m_gc; }

    // Leaves the black pen set, so code that needs another pen has to set it after this call.
    void Line(int x0, int y0, int x1, int y1)
    {
        m_gc->SetPen(*wxBLACK_PEN);
        m_gc->StrokeLine(x0 + 0.5, y0 + 0.5, x1 + 0.5, y1 + 0.5);
    }

    wxSize Measure(const wxString& text)
    {
        wxDouble w = 0, h = 0;
        m_gc->GetTextExtent(text, &w, &h);
        return wxSize(static_cast<int>(std::ceil(w)), static_cast<int>(std::ceil(h)));
    }

    enum class Align { Left, Center, Right };
    // One line vertically centred in the rectangle, shortened with "..." when it does not fit.
    void Text(const wxString& text, const RECT& r, Align align, bool ellipsis)
    {
        // Without ellipsis the text may run over the rectangle's edges; a negative width reaches
        // Ellipsize as 0. Centred, a 40 pixel text in a rectangle from 10 to 110 starts at 40.
        const int width = r.right - r.left;
        const wxString shown = ellipsis ? wxControl::Ellipsize(text, m_dc, wxELLIPSIZE_END, std::max(width, 0)) : text;
        const wxSize size = Measure(shown);
        int x = r.left;
        if (align == Align::Center)
            x = r.left + (width - size.x) / 2;
        else if (align == Align::Right)
            x = r.right - size.x;
        m_gc->DrawText(shown, x, r.top + (r.bottom - r.top - size.y) / 2);
    }

private:
    wxDC& m_dc;
    std::unique_ptr<wxGraphicsContext> m_gc;
};

} // namespace

CtrlChart::CtrlChart()
{
    m_font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
    m_font.SetPointSize(10);
    m_font.SetWeight(wxFONTWEIGHT_NORMAL);
}

CtrlChart::~CtrlChart()
{
    m_hoverTimer.Stop();
}

bool CtrlChart::Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id)
{
    // The whole layout depends on the size, so a resize has to repaint everything and not just the
    // uncovered strip.
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), style | wxFULL_REPAINT_ON_RESIZE,
                          "CtrlChart"))
        return false;
    SetBackgroundStyle(wxBG_STYLE_PAINT); // painting covers the whole client area
    SetFont(m_font);
    // Has to come before the timer's Bind below: setting the owner gives the timer the id that
    // Bind filters by.
    m_hoverTimer.SetOwner(this);
    Bind(wxEVT_PAINT, &CtrlChart::OnPaint, this);
    Bind(wxEVT_MOTION, &CtrlChart::OnMotion, this);
    Bind(wxEVT_LEFT_DCLICK, &CtrlChart::OnDoubleClick, this);
    Bind(wxEVT_KILL_FOCUS, &CtrlChart::OnKillFocus, this);
    // Leaving the chart ends the rest over a bar (the tip hides itself then).
    Bind(wxEVT_LEAVE_WINDOW, [this](wxMouseEvent& event) {
        m_hoverTimer.Stop();
        HideTip();
        event.Skip();
    });
    Bind(wxEVT_TIMER, &CtrlChart::OnHoverTimer, this, m_hoverTimer.GetId());
    // A style set before the window existed was just stored; this call creates the tip window,
    // which needs the chart as its parent.
    if (m_style & ChartDataTips)
        SetStyle(m_style);
    return true;
}

void CtrlChart::SetStyle(int style)
{
    m_style = style;
    if (GetHandle()) {
        if ((style & ChartDataTips) && !m_tip) {
            m_tip = new CtrlDataTip;
            m_tip->CreateFor(this);
            m_tip->SetTipFont(&m_font);
            m_tip->SetFlags(TipAlways | TipMultiLine);
        } else if (!(style & ChartDataTips) && m_tip) {
            m_hoverTimer.Stop();
            m_hoveredIndex = -1;
            m_tip->Destroy();
            m_tip = nullptr;
        }
        Refresh(false);
    }
}

void CtrlChart::ClearItems()
{
    // AddItem updates the maximum and total from their last values, so they have to be reset
    // together with the items.
    m_items.clear();
    m_maxValue = 0;
    m_total = 0;
}

bool CtrlChart::AddItem(const std::string& label, double value, COLORREF color, const std::string& tip,
                        std::uint64_t userData)
{
    m_items.push_back(ChartItem{label, value, color, tip, userData});
    // Values 3 and 5 give a total of 8 and a maximum of 5. The maximum starts at 0, so negative
    // values never lower it.
    m_total += value;
    m_maxValue = std::max(m_maxValue, value);
    return true;
}

bool CtrlChart::GetItem(int index, ChartItem& out) const
{
    // The cast turns -1 into a huge number, so one comparison rejects negative and too large
    // indexes; out stays untouched then.
    if (static_cast<unsigned>(index) >= m_items.size())
        return false;
    out = m_items[static_cast<std::size_t>(index)];
    return true;
}

void CtrlChart::SetLabel(const wxString& label)
{
    m_title = label;
    Refresh(false);
}

wxSize CtrlChart::AxisLabelSize() const
{
    int w = 0, h = 0;
    // The label of the axis maximum stands for all value labels; its height also serves Draw as
    // the line height.
    GetTextExtent(wxString(GroupedInteger(ChartLabelValue(ComputeAxisMaximum()))), &w, &h, nullptr, nullptr, &m_font);
    return wxSize(w, h);
}

int CtrlChart::TitleHeight() const
{
    if (m_title.empty())
        return 0;
    int w = 0, h = 0;
    GetTextExtent(m_title, &w, &h, nullptr, nullptr, &m_font);
    return h;
}

ChartAxisLayout CtrlChart::ComputeLayout() const
{
    // Nothing is cached: the rectangles are worked out on each call, so they follow a resize, a
    // new title or new items.
    const wxSize label = AxisLabelSize();
    const wxSize client = GetClientSize();
    return ComputeAxisLayout(RECT{0, 0, client.x, client.y}, m_style, label.x, label.y, TitleHeight(),
                             !valueCaption.empty(), !categoryCaption.empty());
}

int CtrlChart::HitTest(const wxPoint& pt, RECT* itemRect) const
{
    if (m_items.empty())
        return -1;
    std::vector<double> values;
    values.reserve(m_items.size());
    for (const ChartItem& item : m_items)
        values.push_back(item.value);
    return HitTestBars(ComputeLayout().plot, values, ComputeAxisMaximum(), POINT{pt.x, pt.y}, itemRect);
}

void CtrlChart::OnPaint(wxPaintEvent&)
{
    // This DC requires the paint background style set in Create. It draws off screen and copies
    // the result, which avoids flicker.
    wxAutoBufferedPaintDC dc(this);
    Draw(dc);
}

void CtrlChart::Draw(wxDC& dc)
{
    const wxSize clientSize = GetClientSize();
    const RECT client{0, 0, clientSize.x, clientSize.y};
    dc.SetBackground(*wxWHITE_BRUSH);
    dc.Clear();
    ChartPainter p(dc, m_font);
    wxGraphicsContext& gc = p.gc();
    const wxSize label = AxisLabelSize();
    const int cy = label.y;
    const std::size_t n = m_items.size();

    const auto drawEmpty = [&] { p.Text(FromUtf8(emptyText), client, ChartPainter::Align::Center, true); };

    // Bars win when both style bits are set; with neither, just the title is drawn on white. The
    // empty case is split off first, so n is at least 1 in the bar code below.
    if ((m_style & ChartBars) && n == 0) {
        drawEmpty();
    } else if (m_style & ChartBars) {
        const ChartAxisLayout layout = ComputeLayout();
        const RECT& r = layout.plot;
        const double axisMaximum = ComputeAxisMaximum();
        const float w = CategoryWidth(r, n);
        // The axis ends where the last category does, cut to a whole pixel: left 50, width 33.3
        // and 3 items give 50 + 99 = 149.
        const int axisEnd = r.left + static_cast<int>(w * static_cast<float>(n));

        if (!valueCaption.empty()) {
            const wxString text = FromUtf8(valueCaption);
            const wxSize size = p.Measure(text);
            const POINT origin = VerticalCaptionOrigin(layout.valueCaption, size.x, size.y);
            // The angle is in radians; a quarter turn makes the caption read upwards.
            gc.DrawText(text, origin.x, origin.y, kPi / 2);
        }
        // The plot's background runs from white at the top to a light blue at the bottom.
        gc.SetPen(*wxTRANSPARENT_PEN);
        gc.SetBrush(gc.CreateLinearGradientBrush(0, r.top, 0, r.bottom, *wxWHITE, wxColour(192, 207, 226)));
        gc.DrawRectangle(r.left, r.top, r.right - r.left, r.bottom - r.top);

        for (const ChartValueTick& tick : ComputeValueTicks(r, axisMaximum)) {
            if (m_style & ChartValueLabels)
                p.Text(wxString(GroupedInteger(tick.value)), ComputeValueLabelRect(r, tick.y, cy),
                       ChartPainter::Align::Right, false);
            // With the grid a tick runs on across the plot; without it, it is a short mark across
            // the axis, from 48 to 52 for a left edge of 50.
            p.Line(r.left - 2, tick.y, (m_style & ChartValueGrid) ? axisEnd : r.left + 2, tick.y);
        }
        p.Line(r.left, r.top, r.left, r.bottom + 3);
        if (!categoryCaption.empty())
            p.Text(FromUtf8(categoryCaption), layout.categoryCaption, ChartPainter::Align::Center, false);
        p.Line(r.left - 2, r.bottom, axisEnd, r.bottom);
        for (int x : ComputeCategoryTicks(r, n))
            p.Line(x, r.bottom - 3, x, (m_style & ChartCategoryGrid) ? r.top - 1 : r.bottom + 3);

        // The first row below the axis line: labels start here, and thin bars end on the row above
        // it.
        const int base = r.bottom + 1;
        for (std::size_t i = 0; i < n; ++i) {
            const ChartItem& item = m_items[i];
            const RECT bar = ComputeBarRect(r, n, i, item.value, axisMaximum);
            const int width = bar.right - bar.left;
            const wxColour colour = ToColour(ChartItemColor(item.color, i));
            if (width >= 2) {
                // Wider bars get a black outline; neighbours share their outline's column.
                gc.SetBrush(wxBrush(colour));
                // At 2 pixels the outline fills the whole bar, so it takes the item's colour;
                // otherwise nothing but black would show.
                gc.SetPen(width == 2 ? wxPen(colour) : *wxBLACK_PEN);
                // The outline adds half a pixel on each side: a bar from 10 to 20 is drawn from
                // 10.5 to 19.5 and covers columns 10 to 19.
                gc.DrawRectangle(bar.left + 0.5, bar.top + 0.5, width - 1, bar.bottom - bar.top - 1);
            } else {
                gc.SetPen(wxPen(colour));
                gc.StrokeLine(bar.left + 0.5, bar.top + 0.5, bar.left + 0.5, base - 1 + 0.5);
            }
            // A label is left out where it has no room: with a text height of 16 the bar has to be
            // at least 18 wide. A label value of 0 or less is not written either.
            if (w > 12 && ChartLabelValue(item.value) > 0 && width >= cy + 2)
                p.Text(wxString(GroupedInteger(ChartLabelValue(item.value))), ComputeBarValueLabelRect(bar, cy),
                       ChartPainter::Align::Center, true);
            if (w > 20)
                p.Text(FromUtf8(item.label), RECT{bar.left, base, bar.right, base + cy}, ChartPainter::Align::Center,
                       true);
        }
    } else if ((m_style & ChartPie) && n == 0) {
        drawEmpty();
    } else if (m_style & ChartPie) {
        const PieGeometry pie = ComputePieGeometry(client, cy);
        std::vector<double> values;
        for (const ChartItem& item : m_items)
            values.push_back(item.value);
        const std::vector<PieSlice> slices = ComputePieSlices(pie, values, m_total);
        const double r = pie.radius;
        gc.SetAntialiasMode(wxANTIALIAS_DEFAULT);
        gc.SetPen(*wxBLACK_PEN);
        gc.SetBrush(*wxWHITE_BRUSH);
        gc.DrawEllipse(pie.centerX - r, pie.centerY - r, 2 * r, 2 * r);
        // Each slice is a path of its arc and two radii, filled in its colour (y grows downwards).
        gc.SetPen(*wxTRANSPARENT_PEN);
        for (const PieSlice& slice : slices) {
            wxGraphicsPath path = gc.CreatePath();
            path.MoveToPoint(pie.centerX, pie.centerY);
            // Slice angles count anticlockwise and the path's clockwise, hence the minus signs: a
            // start of 0 and a sweep of pi/2 go from the right up to the top.
            path.AddArc(pie.centerX, pie.centerY, r, -slice.startAngle, -(slice.startAngle + slice.sweep), false);
            path.CloseSubpath();
            gc.SetBrush(wxBrush(ToColour(ChartItemColor(m_items[slice.index].color, slice.index))));
            gc.FillPath(path);
        }
        gc.SetPen(*wxBLACK_PEN);
        gc.SetBrush(*wxTRANSPARENT_BRUSH);
        // The circle again, without a fill, because the slices have painted over the inner half of
        // the first outline.
        gc.DrawEllipse(pie.centerX - r, pie.centerY - r, 2 * r, 2 * r);
        gc.StrokeLine(pie.centerX, pie.centerY, pie.centerX + static_cast<int>(r + 0.5), pie.centerY);
        for (const PieSlice& slice : slices)
            gc.StrokeLine(pie.centerX, pie.centerY, slice.closeEnd.x, slice.closeEnd.y);
        gc.SetAntialiasMode(wxANTIALIAS_NONE);
        // Read as a COLORREF this is red 250, green 250 and blue 192, a pale yellow that sets the
        // figures off from the slice colours.
        const wxGraphicsBrush labelBack = gc.CreateBrush(wxBrush(ToColour(0xC0FAFA)));
        for (const PieSlice& slice : slices) {
            if (!slice.hasLabel)
                continue;
            const wxString text(PercentText(slice.fraction));
            const wxSize size = p.Measure(text);
            gc.DrawText(text, slice.labelPoint.x - size.x / 2, slice.labelPoint.y - size.y / 2, labelBack);
        }
    }
    // The title, centred at the top.
    if (!m_title.empty()) {
        // Drawn last, so it lies on top. A title wider than the window gets a negative x and is
        // cut about equally at both ends.
        const wxSize size = p.Measure(m_title);
        gc.DrawText(m_title, (clientSize.x - size.x) / 2, 0);
    }
}

void CtrlChart::HideTip()
{
    m_hoveredIndex = -1;
    if (m_tip)
        m_tip->Hide();
}

void CtrlChart::OnMotion(wxMouseEvent& event)
{
    if (m_tip) {
        m_lastMouse = event.GetPosition();
        // Starting a running timer begins the wait again, so the tip needs 400 ms without a move.
        // The position is saved because the timer event carries none.
        m_hoverTimer.StartOnce(HoverMilliseconds);
        // Leaving the bar hides the tip at once instead of after the wait; while no bar is hovered
        // the hit test is saved.
        if (m_hoveredIndex >= 0 && HitTest(m_lastMouse, nullptr) != m_hoveredIndex)
            HideTip();
    }
    event.Skip();
}

void CtrlChart::OnHoverTimer(wxTimerEvent&)
{
    OnMouseHover(m_lastMouse);
}

void CtrlChart::OnMouseHover(const wxPoint& point)
{
    if (!m_tip)
        return;
    RECT bar{};
    const int index = HitTest(point, &bar);
    if (index < 0) {
        if (m_hoveredIndex >= 0)
            HideTip();
        return;
    }
    // The tip shown stays; one that hid itself (a click) comes back.
    if (m_hoveredIndex >= 0 && m_tip->IsShown())
        return;
    const ChartItem& item = m_items[static_cast<std::size_t>(index)];
    if (item.tip.empty())
        return;
    m_hoveredIndex = index;
    // HitTest gives client coordinates, while ShowTip is handed a rectangle on the screen.
    const wxPoint topLeft = ClientToScreen(wxPoint(bar.left, bar.top));
    const wxPoint bottomRight = ClientToScreen(wxPoint(bar.right, bar.bottom));
    m_tip->ShowTip(item.tip.c_str(), RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y});
}

void CtrlChart::OnKillFocus(wxFocusEvent& event)
{
    // Focus moving to the tip itself does not hide it; focus going to another window, or to none,
    // does.
    if (event.GetWindow() != m_tip && m_hoveredIndex >= 0)
        HideTip();
    event.Skip();
}

void CtrlChart::OnDoubleClick(wxMouseEvent& event)
{
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // Sent for a double-click anywhere in the chart; the parent can turn info.pt into a bar with
    // HitTest. It goes straight to the parent's handlers, so one bound on the chart itself does
    // not see it.
    ChartClickEvent click(wxEVT_CTRLCHART_DBLCLICK, GetId());
    click.SetEventObject(this);
    click.info = ChartClickInfo{this, static_cast<std::uint32_t>(GetId()), POINT{event.GetX(), event.GetY()}, 1};
    parent->GetEventHandler()->ProcessEvent(click);
}
