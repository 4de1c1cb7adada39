#pragma once
// CtrlComboList: a report list whose cells in one column (the edit column) the user edits in
// place. Activating a row (double click, Enter or Space) asks the parent for the column's
// choices (ComboListChoicesEvent): with choices a drop-down opens over the cell, else a
// borderless text box. Enter and Escape are taken by the editor before a dialog sees them;
// Escape keeps the starting text; losing the focus ends the edit and writes the cell. Each
// list has its own editors, which go with it.

#include "controls/CListCtrlEx.h"

#include <string>
#include <vector>

class wxChoice;
class wxTextCtrl;

// Sent to the list's parent before an edit: fill choices for a drop-down, leave it empty for a
// text box. The row is the list's selected item.
class ComboListChoicesEvent : public wxCommandEvent {
public:
    ComboListChoicesEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new ComboListChoicesEvent(*this); }
    int column = 0;
    std::vector<std::string>* choices = nullptr;
};
wxDECLARE_EVENT(wxEVT_COMBOLIST_GETCHOICES, ComboListChoicesEvent);

class CtrlComboList : public CListCtrlEx {
public:
    CtrlComboList() = default;
    ~CtrlComboList() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxLC_REPORT);

    void SetEditColumn(int column) { m_editColumn = column; }
    int GetEditColumn() const { return m_editColumn; }
    // Without it (the default) activation opens nothing.
    void SetEditable(bool on) { m_editable = on; }
    bool IsEditable() const { return m_editable; }

    // Opens the editor as an activation of the item does; false when none opens.
    bool EditItem(long item);
    bool IsEditing() const { return m_editItem >= 0; }
    // The open editor's window (a text box or a drop-down), null when none.
    wxWindow* GetEditorWindow() const;

protected:
    // After an edited cell took its text back (also when the edit was cancelled).
    virtual void OnValueChanged(int item) {}

private:
    friend class ComboListEditorEvents;
    void OnActivate(ListCtrlExEvent& event);
    void OnListKey(ListCtrlExEvent& event);
    void OnScrollWin(wxScrollWinEvent& event);
    wxRect PlaceEditor(long item);
    void EndEdit(bool cancelled);
    void OnEditorKey(wxKeyEvent& event);
    void OnEditorFocusLost(wxFocusEvent& event);
    void OnChoiceChosen(wxCommandEvent& event);
    void DropEditors();

    int m_editColumn = 0;
    bool m_editable = false;
    wxTextCtrl* m_textEditor = nullptr;
    wxChoice* m_choiceEditor = nullptr;
    long m_editItem = -1;
    int m_editColumnNow = 0;
    wxString m_startText;
    bool m_cancelled = false;
    bool m_ending = false;
};
