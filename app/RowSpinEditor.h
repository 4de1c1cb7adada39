#pragma once
// The property grids' editor of a number with up and down buttons, sized to the grid's row:
// the toolkit's own spin buttons ask for more height than a row has and complain on the
// console whenever they are given the row. The number box and the steps are the grid's own
// spin editor's (arrow keys and page keys step as well).

#include <wx/propgrid/advprops.h>
#include <wx/timer.h>

// The up and down buttons, one above the other, drawn within the size they are given; each
// press (and each repeat while held) sends the spin events of a spin button.
class RowSpinButtons : public wxWindow {
public:
    RowSpinButtons(wxWindow* parent, const wxRect& rect);
    bool AcceptsFocus() const override { return false; }
    bool AcceptsFocusFromKeyboard() const override { return false; }

    // What a press of the upper (+1) or lower (-1) button sends.
    void Step(int direction);

private:
    void OnPaint(wxPaintEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void Release();

    int pressed_ = 0;
    wxTimer repeat_;
};

class RowSpinEditor : public wxPGSpinCtrlEditor {
public:
    wxString GetName() const override { return "RowSpin"; }
    wxPGWindowList CreateControls(wxPropertyGrid* grid, wxPGProperty* property, const wxPoint& pos,
                                  const wxSize& size) const override;

    // The editor, registered with the grids on first use.
    static wxPGEditor* Get();

private:
    mutable wxString typed_;
};
