#pragma once
// CtrlIconCombo: a drop-down list of texts with icons that takes no typing (the dialogs' column
// choosers). Return with the list closed presses the dialog's default button; with the list
// open the toolkit's list takes it and picks the item. The toolkit's combo box without a text
// box of its own gets no key passed to a text box's input method (wx 3.2 passes it one that
// does not exist, which costs lines on the console and reopens the list).

#include <wx/bmpcbox.h>

class CtrlIconCombo : public wxBitmapComboBox {
public:
    CtrlIconCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    // What Return does with the list closed: presses the default button of the dialog (or
    // window) when it has one that is enabled; true when one was pressed.
    bool PressDefaultButton();

protected:
#ifdef __WXGTK__
    int GTKIMFilterKeypress(GdkEventKey* event) const override;
#endif

private:
    void OnKeyDown(wxKeyEvent& event);
};
