/*
 * A bar that the user drags to resize the windows on either side of it. The press records the
 * start position and the limits, motion moves only the bar, and EndDrag then fits the linked
 * windows to it and sends the parent one event. Button release, right click, Escape and lost
 * capture all end in EndDrag, where dragging_ ensures that a drag is finished only once. Positions
 * are measured along one axis, x for a vertical bar and y otherwise.
 */
#include "controls/CtrlSplitter.h"

#include <wx/dcclient.h>
#include <wx/renderer.h>

#include <algorithm>

wxDEFINE_EVENT(wxEVT_SPLITTER_BAR_MOVED, wxCommandEvent);

CtrlSplitterBar::CtrlSplitterBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, bool vertical)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE | wxWANTS_CHARS), vertical_(vertical)
{
    SetCursor(wxCursor(vertical ? wxCURSOR_SIZEWE : wxCURSOR_SIZENS));
    Bind(wxEVT_PAINT, &CtrlSplitterBar::OnPaint, this);
    Bind(wxEVT_LEFT_DOWN, &CtrlSplitterBar::OnLeftDown, this);
    Bind(wxEVT_MOTION, &CtrlSplitterBar::OnMotion, this);
    Bind(wxEVT_LEFT_UP, &CtrlSplitterBar::OnLeftUp, this);
    Bind(wxEVT_RIGHT_DOWN, [this](wxMouseEvent&) { EndDrag(); });
    Bind(wxEVT_KEY_DOWN, &CtrlSplitterBar::OnKeyDown, this);
    Bind(wxEVT_MOUSE_CAPTURE_LOST, &CtrlSplitterBar::OnCaptureLost, this);
}

void CtrlSplitterBar::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    wxRendererNative::Get().DrawPushButton(this, dc, GetClientRect(), 0);
}

// Works from the bar's current rectangle, so the bar must already be in its final place. Windows
// before it keep their left or top edge, windows after it their right or bottom edge.
void CtrlSplitterBar::MoveLinkedWindows()
{
    const wxRect bar = GetRect();
    for (wxWindow* window : before_) {
        wxRect r = window->GetRect();
        if (vertical_)
            r.width = std::max(0, bar.x - r.x);
        else
            r.height = std::max(0, bar.y - r.y);
        window->SetSize(r);
    }
    for (wxWindow* window : after_) {
        wxRect r = window->GetRect();
        if (vertical_) {
            // GetRight is the last pixel inside, hence the + 1. A window at x 100 with width 50
            // has its edge at 150; with the bar's last pixel at 114 it gets x 115 and width 35.
            const int right = r.GetRight() + 1;
            r.x = bar.GetRight() + 1;
            r.width = std::max(0, right - r.x);
        } else {
            const int bottom = r.GetBottom() + 1;
            r.y = bar.GetBottom() + 1;
            r.height = std::max(0, bottom - r.y);
        }
        window->SetSize(r);
    }
    GetParent()->Refresh();
}

void CtrlSplitterBar::OnLeftDown(wxMouseEvent& event)
{
    if (dragging_ || GetCapture())
        return;
    // The bar's leading edge travels from the outer edge of the last window before it to the
    // outer edge of the last window after it, less its own width.
    const wxRect bar = GetRect();
    const wxSize parent = GetParent()->GetClientSize();
    const int start = vertical_ ? bar.x : bar.y;
    const int extent = vertical_ ? bar.width : bar.height;
    const int low = before_.empty() ? 0 : (vertical_ ? before_.back()->GetRect().x : before_.back()->GetRect().y);
    const int high = after_.empty() ? (vertical_ ? parent.x : parent.y)
                                    : (vertical_ ? after_.back()->GetRect().GetRight() + 1
                                                 : after_.back()->GetRect().GetBottom() + 1);
    // Both limits include 0, so the clamp range is never inverted. A bar at 100, 5 wide, with low
    // 20 and high 300 may travel from -80 to 195.
    minDisplacement_ = std::min(0, low - start);
    maxDisplacement_ = std::max(0, high - extent - start);
    // Screen coordinates are used because the bar moves under the pointer, which would shift
    // positions relative to the bar itself.
    clickAlong_ = Along(ClientToScreen(event.GetPosition()));
    startAlong_ = start;
    displacement_ = 0;
    dragging_ = true;
    CaptureMouse();
    // Escape reaches OnKeyDown only while the bar has the focus.
    SetFocus();
}

void CtrlSplitterBar::OnMotion(wxMouseEvent& event)
{
    if (!dragging_)
        return;
    // This is the whole distance from the press, not a step, so a pointer that overshoots a limit
    // must come back to it before the bar moves again.
    displacement_ = Along(ClientToScreen(event.GetPosition())) - clickAlong_;
    ClampDisplacement();
    // The bar follows the pointer; the linked windows follow when the drag ends.
    if (vertical_)
        Move(startAlong_ + displacement_, GetPosition().y);
    else
        Move(GetPosition().x, startAlong_ + displacement_);
}

void CtrlSplitterBar::ClampDisplacement()
{
    displacement_ = std::clamp(displacement_, minDisplacement_, maxDisplacement_);
}

void CtrlSplitterBar::OnLeftUp(wxMouseEvent&)
{
    EndDrag();
}

void CtrlSplitterBar::OnKeyDown(wxKeyEvent& event)
{
    // Escape ends the drag like releasing the button; other keys do nothing meanwhile.
    if (dragging_) {
        if (event.GetKeyCode() == WXK_ESCAPE)
            EndDrag();
        return;
    }
    event.Skip();
}

void CtrlSplitterBar::OnCaptureLost(wxMouseCaptureLostEvent&)
{
    EndDrag();
}

void CtrlSplitterBar::EndDrag()
{
    if (!dragging_)
        return;
    // Cleared before the capture is released, so a nested call returns at once.
    dragging_ = false;
    if (HasCapture())
        ReleaseMouse();
    // Without net movement the windows stay as they are and the parent gets no event.
    if (displacement_ == 0)
        return;
    MoveLinkedWindows();
    Refresh();
    wxCommandEvent moved(wxEVT_SPLITTER_BAR_MOVED, GetId());
    moved.SetEventObject(this);
    // The parent receives the signed distance in pixels, negative for left or up, after the linked
    // windows have their new sizes.
    moved.SetInt(displacement_);
    GetParent()->GetEventHandler()->ProcessEvent(moved);
}
