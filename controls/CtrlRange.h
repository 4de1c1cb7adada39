#pragma once
// CtrlRange: a horizontal range selector with two handles (start and end) and a bar between
// them. The user drags a handle to move one end or the bar to move both; after every change
// the control tells its parent the values and where the handles are (RangeNotifyEvent, sent
// synchronously to the parent with the control's id).

#include "controls/RangeLayout.h"

#include <wx/event.h>
#include <wx/window.h>

// What the range control tells its parent: the values and the handles' outer corners, in the
// parent's client coordinates.
struct RangeNotification {
    int start = 0;
    int end = 0;
    int startLeft = 0;
    int startTop = 0;
    int endRight = 0;
    int endBottom = 0;
};

class RangeNotifyEvent : public wxCommandEvent {
public:
    RangeNotifyEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new RangeNotifyEvent(*this); }
    RangeNotification record;
};

// The range control's notification to its parent, handled before the control goes on.
wxDECLARE_EVENT(wxEVT_CTRLRANGE_NOTIFY, RangeNotifyEvent);

class CtrlRange : public wxWindow {
public:
    CtrlRange();
    // Creates the control window without text.
    bool Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id);

    // limit to 0 when limit is negative, else 0 to limit.
    void SetRange(int limit);
    // start no lower than the minimum, end no higher than the maximum; then the parent is told.
    void SetValues(int start, int end);
    void NotifyParent();
    void RecalcLayout();

    const RangeValues& GetValues() const { return m_values; }
    const RangeLayout& GetLayout() const { return m_layout; }
    RangeDrag GetDragState() const { return m_drag; }

protected:
    wxSize DoGetBestClientSize() const override { return wxSize(200, 20); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnMoveOrSize(wxEvent& event);

    RangeValues m_values;
    RangeLayout m_layout{};
    RangeDrag m_drag = RangeDrag::None;
    int m_lastX = 0;
};
