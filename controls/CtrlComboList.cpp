/*
 * Runs one in-place edit at a time over a list cell. Activation or Space leads to EditItem, which
 * asks the parent for choices, places a text box or drop-down on the canvas and records the row,
 * column and starting text. Key, choice and focus handlers all finish in EndEdit, which writes the
 * cell and then calls OnValueChanged. m_editItem is the mark of an open edit, and m_ending keeps
 * the focus events raised while closing from ending the same edit twice.
 */
#include "controls/CtrlComboList.h"

#include "controls/UiText.h"

#include <wx/choice.h>
#include <wx/textctrl.h>

wxDEFINE_EVENT(wxEVT_COMBOLIST_GETCHOICES, ComboListChoicesEvent);

CtrlComboList::~CtrlComboList()
{
    // The editors are children of the list and go with it; no edit outlives the list.
    m_editItem = -1;
}

bool CtrlComboList::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!CListCtrlEx::Create(parent, id, pos, size, style))
        return false;
    Bind(wxEVT_LISTEX_ITEM_ACTIVATE, &CtrlComboList::OnActivate, this);
    Bind(wxEVT_LISTEX_KEYDOWN, &CtrlComboList::OnListKey, this);
    GetCanvas()->Bind(wxEVT_SCROLLWIN_THUMBTRACK, &CtrlComboList::OnScrollWin, this);
    GetCanvas()->Bind(wxEVT_SCROLLWIN_LINEUP, &CtrlComboList::OnScrollWin, this);
    GetCanvas()->Bind(wxEVT_SCROLLWIN_LINEDOWN, &CtrlComboList::OnScrollWin, this);
    GetCanvas()->Bind(wxEVT_SCROLLWIN_PAGEUP, &CtrlComboList::OnScrollWin, this);
    GetCanvas()->Bind(wxEVT_SCROLLWIN_PAGEDOWN, &CtrlComboList::OnScrollWin, this);
    return true;
}

// At most one of the two editor pointers is set: EditItem creates one kind, and DropEditors clears
// both.
wxWindow* CtrlComboList::GetEditorWindow() const
{
    if (m_textEditor)
        return m_textEditor;
    return m_choiceEditor;
}

void CtrlComboList::OnActivate(ListCtrlExEvent& event)
{
    if (event.item >= 0)
        EditItem(event.item);
}

void CtrlComboList::OnListKey(ListCtrlExEvent& event)
{
    if (event.keyCode == WXK_SPACE) {
        const long item = GetNextItem(-1, ListNextSelected);
        if (item >= 0)
            EditItem(item);
        return;
    }
    event.Skip();
}

// Giving the list the focus takes it from the editor, so OnEditorFocusLost ends the edit and
// writes the cell before the rows move. The event is then skipped so that the scroll still
// happens.
void CtrlComboList::OnScrollWin(wxScrollWinEvent& event)
{
    // Scrolling ends an open edit first.
    if (IsEditing())
        SetFocus();
    event.Skip();
}

// Gives the edit cell's rectangle in canvas coordinates, scrolling sideways first if the column is
// cut off.
wxRect CtrlComboList::PlaceEditor(long item)
{
    wxRect cell;
    GetItemRect(item, cell, ListRectBounds);
    const wxRect rows = GetRowsRect();
    if (cell.GetRight() > rows.GetRight())
        cell.SetRight(rows.GetRight());
    // Bring the edit column into view.
    int x = cell.x;
    for (int c = 0; c < m_editColumn; ++c)
        x += GetColumnWidth(c);
    const int w = GetColumnWidth(m_editColumn);
    int scroll = 0;
    // GetRight is the last pixel inside, hence the + 1. With rows from 0 to 199 and an 80 wide
    // column at x 150, the scroll is 150 + 80 - 200 = 30 and the editor goes to x 120.
    if (x < rows.x || x > rows.GetRight())
        scroll = x - rows.x;
    else if (x + w > rows.GetRight() + 1)
        scroll = x + w - (rows.GetRight() + 1);
    if (scroll != 0)
        Scroll(scroll, 0);
    wxRect rect(x - scroll, cell.y, w, cell.height);
    // Into the canvas's coordinates.
    rect.Offset(-GetCanvas()->GetPosition());
    return rect;
}

bool CtrlComboList::EditItem(long item)
{
    if (item < 0 || item >= GetItemCount() || !m_editable)
        return false;
    std::vector<std::string> choices;
    // ProcessEvent runs the parent's handler before it returns, so the event can point at the
    // local vector. A handler must not keep that pointer.
    ComboListChoicesEvent ask(wxEVT_COMBOLIST_GETCHOICES, GetId());
    ask.SetEventObject(this);
    ask.column = m_editColumn;
    ask.choices = &choices;
    if (GetParent())
        GetParent()->GetEventHandler()->ProcessEvent(ask);
    const wxString text = GetItemText(item, m_editColumn);
    if (!choices.empty() && !EnsureVisible(item, true))
        return false;
    // An editor still open takes the new cell; no tip stays over the editor.
    HideDataTip();
    // The earlier editor is closed without EndEdit, so neither SetItemText nor OnValueChanged runs
    // for it.
    if (IsEditing() && !m_ending)
        DropEditors();
    wxRect rect = PlaceEditor(item);
    m_editItem = item;
    // The column is kept for this edit: a SetEditColumn call while the editor is open does not
    // change where EndEdit writes.
    m_editColumnNow = m_editColumn;
    m_startText = text;
    m_cancelled = false;
    m_ending = false;
    wxWindow* canvas = GetCanvas();
    if (choices.empty()) {
        m_textEditor = new wxTextCtrl(canvas, wxID_ANY, text, rect.GetPosition(), wxSize(rect.width, -1),
                                      wxBORDER_NONE | wxTE_PROCESS_ENTER);
        m_textEditor->SetFont(GetFont());
        const int height = m_textEditor->GetSize().y;
        // The editor keeps its natural height and is centred on the row. A 26 pixel editor on a 20
        // pixel row moves up by 3.
        m_textEditor->Move(rect.x, rect.y + (rect.height - height) / 2);
        m_textEditor->SelectAll();
        m_textEditor->Bind(wxEVT_CHAR_HOOK, &CtrlComboList::OnEditorKey, this);
        m_textEditor->Bind(wxEVT_KILL_FOCUS, &CtrlComboList::OnEditorFocusLost, this);
        m_textEditor->SetFocus();
    } else {
        wxArrayString items;
        for (const std::string& choice : choices)
            items.Add(ToWxString(choice));
        m_choiceEditor = new wxChoice(canvas, wxID_ANY, rect.GetPosition(), wxSize(rect.width, -1), items);
        m_choiceEditor->SetFont(GetFont());
        const int height = m_choiceEditor->GetSize().y;
        m_choiceEditor->Move(rect.x, rect.y + (rect.height - height) / 2);
        // The first choice that begins with the cell's text, ignoring case.
        m_choiceEditor->SetSelection(wxNOT_FOUND);
        // With choices Low and Medium, a cell holding "me" selects index 1. An empty cell text is
        // a prefix of every choice, so it selects the first.
        for (unsigned i = 0; i < items.size(); ++i) {
            if (items[i].Lower().StartsWith(text.Lower())) {
                m_choiceEditor->SetSelection(static_cast<int>(i));
                break;
            }
        }
        m_choiceEditor->Bind(wxEVT_CHAR_HOOK, &CtrlComboList::OnEditorKey, this);
        m_choiceEditor->Bind(wxEVT_KILL_FOCUS, &CtrlComboList::OnEditorFocusLost, this);
        m_choiceEditor->Bind(wxEVT_CHOICE, &CtrlComboList::OnChoiceChosen, this);
        m_choiceEditor->SetFocus();
    }
    return true;
}

void CtrlComboList::OnEditorKey(wxKeyEvent& event)
{
    // Enter and Escape end the edit here, so a dialog's default and cancel buttons never see them.
    switch (event.GetKeyCode()) {
    case WXK_ESCAPE:
        m_cancelled = true;
        EndEdit(true);
        SetFocus();
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        EndEdit(false);
        SetFocus();
        return;
    default:
        event.Skip();
    }
}

void CtrlComboList::OnChoiceChosen(wxCommandEvent&)
{
    EndEdit(false);
    SetFocus();
}

// After Enter, Escape or a choice the edit is already over, and EndEdit returns at once.
void CtrlComboList::OnEditorFocusLost(wxFocusEvent& event)
{
    event.Skip();
    EndEdit(m_cancelled);
}

// Closes the edit and writes the cell. A cancelled edit writes the starting text back and still
// reports through OnValueChanged.
void CtrlComboList::EndEdit(bool cancelled)
{
    if (m_editItem < 0 || m_ending)
        return;
    m_ending = true;
    wxString text = m_startText;
    if (!cancelled) {
        if (m_textEditor)
            text = m_textEditor->GetValue();
        else if (m_choiceEditor && m_choiceEditor->GetSelection() != wxNOT_FOUND)
            text = m_choiceEditor->GetString(static_cast<unsigned>(m_choiceEditor->GetSelection()));
        // A drop-down left without a choice keeps the cell's text.
    }
    const long item = m_editItem;
    // The edit's state is cleared before the cell is written, so an OnValueChanged override sees
    // no open edit and may start another.
    m_editItem = -1;
    DropEditors();
    m_ending = false;
    // Rows can be removed while the editor is open; a row past the end is not written.
    if (item < GetItemCount()) {
        SetItemText(item, m_editColumnNow, text);
        OnValueChanged(static_cast<int>(item));
    }
}

void CtrlComboList::DropEditors()
{
    // The window goes later, never from inside its own handlers.
    for (wxWindow* editor : {static_cast<wxWindow*>(m_textEditor), static_cast<wxWindow*>(m_choiceEditor)}) {
        if (!editor)
            continue;
        // Hiding a focused window can take its focus away, so the handler is unbound first.
        editor->Unbind(wxEVT_KILL_FOCUS, &CtrlComboList::OnEditorFocusLost, this);
        editor->Hide();
        wxWindow* w = editor;
        CallAfter([w, this]() {
            // The list may have destroyed its children already when it went first.
            if (GetCanvas() && GetCanvas()->GetChildren().Find(w))
                w->Destroy();
        });
    }
    m_textEditor = nullptr;
    m_choiceEditor = nullptr;
}
