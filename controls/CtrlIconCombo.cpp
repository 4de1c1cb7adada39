#include "controls/CtrlIconCombo.h"

#include <wx/button.h>
#include <wx/toplevel.h>

CtrlIconCombo::CtrlIconCombo(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxBitmapComboBox(parent, id, wxEmptyString, pos, size, 0, nullptr, wxCB_READONLY)
{
    Bind(wxEVT_KEY_DOWN, &CtrlIconCombo::OnKeyDown, this);
}

bool CtrlIconCombo::PressDefaultButton()
{
    auto* top = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(this));
    auto* button = top ? dynamic_cast<wxButton*>(top->GetDefaultItem()) : nullptr;
    if (!button || !button->IsEnabled() || !button->IsShown())
        return false;
    wxCommandEvent click(wxEVT_BUTTON, button->GetId());
    click.SetEventObject(button);
    button->GetEventHandler()->ProcessEvent(click);
    return true;
}

void CtrlIconCombo::OnKeyDown(wxKeyEvent& event)
{
    // Keys reach the box only while its list is closed (the open list holds the keyboard).
    const int key = event.GetKeyCode();
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && !event.HasModifiers() && PressDefaultButton())
        return;
    event.Skip();
}

#ifdef __WXGTK__
int CtrlIconCombo::GTKIMFilterKeypress(GdkEventKey* event) const
{
    // Without a text box of its own no input method looks at the key.
    return GetEntry() ? wxBitmapComboBox::GTKIMFilterKeypress(event) : 0;
}
#endif
