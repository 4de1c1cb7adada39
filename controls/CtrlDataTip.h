#pragma once
// CtrlDataTip: a small owner-drawn tip window that shows a text next to a rectangle of its
// owner: the full text of a list cell that is too narrow, or a chart caption. It is sized to
// the text, drawn in the tooltip colours, and passes clicks and the mouse wheel on to its owner
// so that the user can click (and scroll) through it.

#include "platform/WinTypes.h"

#include <wx/font.h>
#include <wx/popupwin.h>

#include <string>

// Flags of the tip.
enum DataTipFlags : int {
    TipAlways = 1,    // show even when the text fits the rectangle
    TipMultiLine = 2, // as tall as the text (otherwise as tall as the rectangle)
};

// Where the tip goes for a text of the measured size next to a rectangle (screen coordinates);
// false when the text fits the rectangle and no tip is needed.
bool ComputeDataTipRect(const RECT& rect, int textWidth, int textHeight, int flags, RECT& tip);

class CtrlDataTip : public wxPopupWindow {
public:
    CtrlDataTip();
    ~CtrlDataTip() override;

    // Creates the (hidden) window for an owner, which receives the clicks made on the tip.
    bool CreateFor(wxWindow* owner);
    bool IsCreated() const { return m_created; }

    // Sizes, places and shows the tip next to a rectangle in screen coordinates, or hides it
    // when the text fits.
    void ShowTip(const char* utf8Text, const RECT& screenRect);
    void Hide();
    // The tip takes its own copy of the font.
    void SetTipFont(const wxFont* font);
    const wxFont& GetTipFont() const { return m_font; }
    void SetFlags(int flags);
    int GetFlags() const { return m_flags; }
    bool IsCapturing() const { return m_captured; }
    // The text shown.
    const wxString& GetTipText() const { return m_text; }
    wxWindow* GetOwner() const { return m_owner; }

    // Called by the owner for its input: keys and button presses hide the tip.
    void RelayEvent(const wxEvent& event);

    // Size of a text in the tip's font (line breaks make lines, tabs are expanded).
    wxSize MeasureText(const wxString& text);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseMove(wxMouseEvent& event);
    void OnMouseButton(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void ReleaseCapture();

    int m_flags = 0;
    wxFont m_font;
    bool m_captured = false;
    bool m_created = false;
    wxWindow* m_owner = nullptr;
    wxString m_text;
};
