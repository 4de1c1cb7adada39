#pragma once
// CtrlDataTip: a small owner-drawn tip window that shows a text next to a rectangle of its
// owner: the full text of a list cell that is too narrow, or a chart caption. It is sized to
// the text and drawn in the tooltip colours. The pointer passes through it to what lies below,
// so the user clicks (and scrolls) through it; it never holds the mouse, which in a modal
// dialog would keep every click and key from the dialog. It hides when the pointer leaves its
// owner and on the owner's clicks, keys and loss of focus.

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

    // Creates the (hidden) window for an owner, which receives the clicks made on the tip (where
    // the window system cannot let them pass through).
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
    // Whether the pointer passes through the tip to the windows below.
    bool PassesPointerThrough() const { return m_passThrough; }
    // The text shown.
    const wxString& GetTipText() const { return m_text; }
    wxWindow* GetOwner() const { return m_owner; }

    // Called by the owner for its input: keys and button presses hide the tip.
    void RelayEvent(const wxEvent& event);

    // Size of a text in the tip's font (line breaks make lines, tabs are expanded).
    wxSize MeasureText(const wxString& text);

private:
    void OnPaint(wxPaintEvent& event);
    void OnMouseButton(wxMouseEvent& event);
    void OnLeave(wxMouseEvent& event);
    void OnOwnerInput(wxEvent& event);
    void OnOwnerFocusLost(wxFocusEvent& event);

    int m_flags = 0;
    wxFont m_font;
    bool m_passThrough = false;
    bool m_created = false;
    wxWindow* m_owner = nullptr;
    wxString m_text;
};
