#pragma once
// Splitter bars: a bar in a dialog that the user drags to share the room between the windows
// linked on its two sides. CtrlXSplitter is vertical and dragged sideways (left and right
// windows); CtrlYSplitter is horizontal and dragged up and down (windows above and below).
// After a drag the bar moves the linked windows and sends its parent a
// wxEVT_SPLITTER_BAR_MOVED command event whose int is the displacement in pixels and whose id
// is the bar's.

#include <wx/window.h>

#include <vector>

wxDECLARE_EVENT(wxEVT_SPLITTER_BAR_MOVED, wxCommandEvent);

// The dialog item that stands for the bar.
constexpr int ID_SPLITTER_BAR = 1061;

class CtrlSplitterBar : public wxWindow {
public:
    // vertical: a vertical bar moved sideways (CtrlXSplitter).
    CtrlSplitterBar(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, bool vertical);

    // Left (or upper) windows: their right (bottom) edge follows the bar.
    void AddLeftWindow(wxWindow* window) { before_.push_back(window); }
    // Right (or lower) windows: their left (top) edge follows the bar.
    void AddRightWindow(wxWindow* window) { after_.push_back(window); }
    // Brings the linked windows to the bar's position.
    void MoveLinkedWindows();
    bool IsVertical() const { return vertical_; }
    bool IsDragging() const { return dragging_; }

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    // Pixels along the bar's axis of movement.
    int Along(const wxPoint& point) const { return vertical_ ? point.x : point.y; }
    void EndDrag();
    void ClampDisplacement();

    const bool vertical_;
    std::vector<wxWindow*> before_;
    std::vector<wxWindow*> after_;
    bool dragging_ = false;
    int clickAlong_ = 0;   // screen position of the click
    int startAlong_ = 0;   // the bar's position before the drag
    int displacement_ = 0; // of the drag so far
    int minDisplacement_ = 0;
    int maxDisplacement_ = 0;
};

class CtrlXSplitter : public CtrlSplitterBar {
public:
    CtrlXSplitter(wxWindow* parent, wxWindowID id = ID_SPLITTER_BAR, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(5, 100))
        : CtrlSplitterBar(parent, id, pos, size, true)
    {
    }
};

class CtrlYSplitter : public CtrlSplitterBar {
public:
    CtrlYSplitter(wxWindow* parent, wxWindowID id = ID_SPLITTER_BAR, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxSize(100, 5))
        : CtrlSplitterBar(parent, id, pos, size, false)
    {
    }
};
