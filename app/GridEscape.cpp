/*
 * Decides what a plain Escape does in a window that holds property grids. TakeEscapeInGrids looks
 * for an open drop-down list first and for a cell editor with the keyboard second, so one press
 * undoes one step. Both searches walk the window tree depth first. KeepKeyboardAfterDropDowns
 * prepares for the next press: the second search finds nothing unless some window has the focus.
 */
#include "app/GridEscape.h"

#include <wx/combo.h>
#include <wx/propgrid/propgrid.h>
#include <wx/weakref.h>

namespace {

// The drop-down control among window and its children whose list is open, or null.
wxComboCtrl* OpenDropDown(wxWindow* window)
{
    if (auto* combo = dynamic_cast<wxComboCtrl*>(window); combo && combo->IsPopupShown())
        return combo;
    for (wxWindow* child : window->GetChildren()) {
        // A dialog or frame opened from here is a child too, but its keys are its own.
        if (child->IsTopLevel())
            continue;
        if (wxComboCtrl* found = OpenDropDown(child))
            return found;
    }
    return nullptr;
}

// The grid among window's children whose cell editor has the keyboard (and exists), or null.
wxPropertyGrid* EditingGrid(wxWindow* window)
{
    wxWindow* focus = wxWindow::FindFocus();
    if (!focus)
        return nullptr;
    if (auto* grid = dynamic_cast<wxPropertyGrid*>(window)) {
        if (!grid->GetEditorControl())
            return nullptr;
        // The focus may sit on a part inside the editor, so descendants count; the secondary
        // control may be null.
        for (wxWindow* editor : {grid->GetEditorControl(), grid->GetEditorControlSecondary()}) {
            if (editor && (editor == focus || editor->IsDescendant(focus)))
                return grid;
        }
        return nullptr;
    }
    for (wxWindow* child : window->GetChildren()) {
        if (child->IsTopLevel())
            continue;
        if (wxPropertyGrid* found = EditingGrid(child))
            return found;
    }
    return nullptr;
}

} // namespace

bool TakeEscapeInGrids(wxWindow* window, const wxKeyEvent& event)
{
    if (!window || event.GetKeyCode() != WXK_ESCAPE || event.GetModifiers() != wxMOD_NONE)
        return false;
    if (wxComboCtrl* open = OpenDropDown(window)) {
        open->Dismiss();
        // The box keeps the keyboard, so a further Escape finds its cell.
        open->SetFocus();
        return true;
    }
    if (wxPropertyGrid* grid = EditingGrid(window)) {
        wxWindow* editor = grid->GetEditorControl();
        // The copy keeps the key but becomes a key press of the editor, the form in which the grid
        // handles it.
        wxKeyEvent key(wxEVT_KEY_DOWN, event);
        key.SetEventObject(editor);
        key.SetId(editor->GetId());
        editor->GetEventHandler()->ProcessEvent(key);
        // Taken whatever the handlers answered, so this press doesn't go on to the dialog.
        return true;
    }
    return false;
}

void KeepKeyboardAfterDropDowns(wxWindow* dialog)
{
    dialog->Bind(wxEVT_COMBOBOX_CLOSEUP, [dialog](wxCommandEvent& event) {
        event.Skip();
        auto* combo = dynamic_cast<wxComboCtrl*>(event.GetEventObject());
        if (!combo)
            return;
        wxWeakRef<wxComboCtrl> box(combo);
        // Deferred until the closing is over. By then the grid may have destroyed the box, hence
        // the weak reference, or another window may have the focus, which then stays there.
        dialog->CallAfter([box] {
            if (box && box->IsShown() && !wxWindow::FindFocus())
                box->SetFocus();
        });
    });
}
