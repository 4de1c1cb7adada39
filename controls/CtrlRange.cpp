/*
 * Mouse drags and calls from the program change m_values, and the parent is told about it through
 * a synchronous event. m_layout is derived from the values and the client size, and both hit
 * testing and painting read it, so it must be recomputed whenever either changes. A press picks
 * the dragged part, motion applies pixel steps to it, and release or loss of the mouse capture
 * ends the drag. The constructor makes no window, so Create comes first.
 */
#include "controls/CtrlRange.h"

#include <wx/dcbuffer.h>
#include <wx/renderer.h>
#include <wx/settings.h>

wxDEFINE_EVENT(wxEVT_CTRLRANGE_NOTIFY, RangeNotifyEvent);

namespace {

// Right and bottom count as exclusive edges, so plain differences give the size: left 10 and right
// 18 make a width of 8.
wxRect ToRect(const RECT& r)
{
    return wxRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
}

} // namespace

CtrlRange::CtrlRange() = default;

bool CtrlRange::Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id)
{
    if (!wxWindow::Create(parent, id, rect.GetPosition(), rect.GetSize(), style | wxFULL_REPAINT_ON_RESIZE,
                          "CtrlRange"))
        return false;
    // wxAutoBufferedPaintDC requires this style, and OnPaint covers the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &CtrlRange::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CtrlRange::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CtrlRange::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CtrlRange::OnLeftUp, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CtrlRange::OnCaptureLost, this);
    Bind(wxEVT_SIZE, &CtrlRange::OnMoveOrSize, this);
    Bind(wxEVT_MOVE, &CtrlRange::OnMoveOrSize, this);
    RecalcLayout();
    return true;
}

// Unlike SetValues, this leaves the parent untold.
void CtrlRange::SetRange(int limit)
{
    SetRangeLimit(m_values, limit);
    RecalcLayout();
    Refresh(false);
}

void CtrlRange::SetValues(int start, int end)
{
    // No separate RecalcLayout is needed here, because NotifyParent starts with one.
    SetRangeValues(m_values, start, end);
    NotifyParent();
    Refresh(false);
}

void CtrlRange::RecalcLayout()
{
    const wxSize size = GetClientSize();
    m_layout = ComputeRangeLayout(m_values, size.x, size.y);
}

void CtrlRange::NotifyParent()
{
    RecalcLayout();
    wxWindow* parent = GetParent();
    if (!parent)
        return;
    // Handle corners in the parent's client coordinates, from the control's place there (inside
    // its border): the screen's are not known before the dialog shows.
    const wxSize border = GetSize() - GetClientSize();
    // Half the difference between outer and client size is the border on one side: 204 against 200
    // pixels gives 2.
    const wxPoint origin = GetPosition() + wxPoint(border.x / 2, border.y / 2);
    const wxPoint startCorner = origin + wxPoint(m_layout.startHandle.left, m_layout.startHandle.top);
    const wxPoint endCorner = origin + wxPoint(m_layout.endHandle.right, m_layout.endHandle.bottom);
    RangeNotifyEvent event(wxEVT_CTRLRANGE_NOTIFY, GetId());
    event.SetEventObject(this);
    event.record =
        RangeNotification{m_values.start, m_values.end, startCorner.x, startCorner.y, endCorner.x, endCorner.y};
    parent->GetEventHandler()->ProcessEvent(event);
}

// A move alone also changes the reported corners, since they are in the parent's coordinates.
void CtrlRange::OnMoveOrSize(wxEvent& event)
{
    NotifyParent();
    Refresh(false);
    event.Skip();
}

void CtrlRange::OnLeftDown(wxMouseEvent& event)
{
    if (m_drag == RangeDrag::None) {
        m_drag = HitTestRange(m_layout, POINT{event.GetX(), event.GetY()});
        if (m_drag != RangeDrag::None) {
            m_lastX = event.GetX();
            if (!HasCapture())
                CaptureMouse();
            Refresh(false);
        }
    }
    event.Skip();
}

void CtrlRange::OnMotion(wxMouseEvent& event)
{
    if (m_drag != RangeDrag::None) {
        // The step counts from the previous motion event, not from the press: a press at 50
        // followed by motion to 53 and 58 passes 3, then 5.
        DragRange(m_values, m_drag, event.GetX() - m_lastX, RangeTrackWidth(GetClientSize().x));
        m_lastX = event.GetX();
        NotifyParent();
        Refresh(false);
    }
    event.Skip();
}

void CtrlRange::OnLeftUp(wxMouseEvent& event)
{
    if (m_drag != RangeDrag::None) {
        m_drag = RangeDrag::None;
        if (HasCapture())
            ReleaseMouse();
        Refresh(false);
    }
    event.Skip();
}

void CtrlRange::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    // The capture is already gone here, so ReleaseMouse must not be called; the values reached so
    // far stay.
    m_drag = RangeDrag::None;
    Refresh(false);
}

void CtrlRange::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    wxRendererNative& renderer = wxRendererNative::Get();
    const wxRect client = GetClientRect();
    renderer.DrawPushButton(this, dc, client, wxCONTROL_PRESSED);
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(wxSystemSettings::GetColour(wxSYS_COLOUR_SCROLLBAR)));
    dc.DrawRectangle(wxRect(client).Deflate(2));
    const auto draw = [&](const RECT& r, RangeDrag part) {
        const wxRect rect = ToRect(r);
        // Parts with no area are skipped.
        if (rect.width > 0 && rect.height > 0)
            renderer.DrawPushButton(this, dc, rect, m_drag == part ? static_cast<int>(wxCONTROL_PRESSED) : 0);
    };
    draw(m_layout.startHandle, RangeDrag::Start);
    draw(m_layout.bar, RangeDrag::Bar);
    draw(m_layout.endHandle, RangeDrag::End);
}
