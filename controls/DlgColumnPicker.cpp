/*
 * Edits a set of columns in a check list whose row i stands for names[i] and widths[i]; a move
 * swaps row, name and width together, so the index stays common to all three. TransferDataToWindow
 * fills the rows, and UpdateControls fits the buttons and the width box to the selected one. While
 * the dialog is open the check marks hold the visibility, and the sign of a width may disagree
 * with its mark until OnOk brings them into line. FormatColumnWidths therefore gives the user's
 * choice only after OK.
 */
#include "controls/DlgColumnPicker.h"

#include "controls/CListCtrlEx.h"
#include "controls/ColumnOrder.h"
#include "controls/ControlImages.h"
#include "controls/CtrlBanner.h"
#include "controls/UiText.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

#include <cstdlib>
#include <utility>

DlgColumnPicker::DlgColumnPicker(CListCtrlEx* list)
    : wxDialog(list, IDD, "Modify Columns", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    SetIcon(AboutIcon());
    // Controls in the tab order of the dialog.
    m_banner = new CtrlBanner;
    m_banner->Create(0, wxRect(), this, IDC_BANNER);
    m_banner->SetLabel("Choose columns for display.\nSet the visibility, width, and ordering of columns.");
    m_list = new wxCheckListBox(this, IDC_COLUMN_LIST, wxDefaultPosition, wxDefaultSize, 0, nullptr,
                                wxLB_SINGLE | wxLB_ALWAYS_SB);
    auto* moveUp = new wxButton(this, IDC_MOVE_UP, "Move &Up");
    auto* moveDown = new wxButton(this, IDC_MOVE_DOWN, "Move &Down");
    auto* show = new wxButton(this, IDC_SHOW, "&Show");
    auto* hide = new wxButton(this, IDC_HIDE, "&Hide");
    auto* showAll = new wxButton(this, IDC_SHOW_ALL, "Show &All");
    auto* hideAll = new wxButton(this, IDC_HIDE_ALL, "Hide A&ll");
    auto* label = new wxStaticText(this, wxID_ANY, "&Width of selected column(pixels):");
    // The filter lets only digits in, so no minus sign can be typed; the sign is left to the check
    // mark.
    m_width = new wxTextCtrl(this, IDC_WIDTH, wxEmptyString, wxDefaultPosition, wxDefaultSize, wxTE_RIGHT,
                             wxTextValidator(wxFILTER_DIGITS));
    auto* line = new wxStaticLine(this, wxID_ANY);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    ok->SetDefault();

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    for (wxButton* button : {moveUp, moveDown, show, hide, showAll, hideAll})
        buttons->Add(button, 0, wxEXPAND | wxBOTTOM, 4);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(m_list, 1, wxEXPAND | wxRIGHT, 8);
    middle->Add(buttons, 0);
    auto* width = new wxBoxSizer(wxHORIZONTAL);
    width->Add(label, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, 6);
    width->Add(m_width, 1, wxALIGN_CENTER_VERTICAL);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->AddStretchSpacer();
    bottom->Add(ok, 0, wxRIGHT, 6);
    bottom->Add(cancel, 0);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(m_banner, 0, wxEXPAND | wxALL, 8);
    top->Add(middle, 1, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(width, 0, wxEXPAND | wxALL, 8);
    top->Add(line, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    top->Add(bottom, 0, wxEXPAND | wxALL, 8);
    SetSizer(top);
    SetMinClientSize(ConvertDialogToPixels(wxSize(216, 257)));
    Fit();
    CentreOnParent();

    m_list->Bind(wxEVT_LISTBOX, &DlgColumnPicker::OnSelectionChanged, this);
    // The buttons work in pairs on one handler, which tells them apart by the event's id.
    Bind(wxEVT_BUTTON, &DlgColumnPicker::OnShowHide, this, IDC_SHOW);
    Bind(wxEVT_BUTTON, &DlgColumnPicker::OnShowHide, this, IDC_HIDE);
    Bind(wxEVT_BUTTON, &DlgColumnPicker::OnShowHideAll, this, IDC_SHOW_ALL);
    Bind(wxEVT_BUTTON, &DlgColumnPicker::OnShowHideAll, this, IDC_HIDE_ALL);
    Bind(wxEVT_BUTTON, &DlgColumnPicker::OnMove, this, IDC_MOVE_UP);
    Bind(wxEVT_BUTTON, &DlgColumnPicker::OnMove, this, IDC_MOVE_DOWN);
    Bind(wxEVT_BUTTON, &DlgColumnPicker::OnOk, this, wxID_OK);
    // Focus events do not travel up to the parent, so this is bound on the box itself.
    m_width->Bind(wxEVT_KILL_FOCUS, &DlgColumnPicker::OnWidthKillFocus, this);
}

bool DlgColumnPicker::TransferDataToWindow()
{
    if (!wxDialog::TransferDataToWindow())
        return false;
    // Emptied first, so that filling a second time does not double the rows.
    m_list->Clear();
    for (std::size_t i = 0; i < names.size(); ++i) {
        const int index = m_list->Append(ToWxString(names[i]));
        // A width of 80 or 0 is checked and one of -80 is not; a name without a width is unchecked
        // as well.
        m_list->Check(static_cast<unsigned>(index), i < widths.size() && widths[i] >= 0);
    }
    if (!m_list->IsEmpty()) {
        m_list->SetSelection(0);
        // Selecting from code sends no wxEVT_LISTBOX, so the buttons and the width box are set
        // here.
        UpdateControls(0);
    }
    return true;
}

void DlgColumnPicker::UpdateControls(int index)
{
    // Also turns away wxNOT_FOUND, which is -1.
    if (index < 0 || static_cast<std::size_t>(index) >= widths.size())
        return;
    const bool checked = m_list->IsChecked(static_cast<unsigned>(index));
    FindWindow(IDC_HIDE)->Enable(checked);
    FindWindow(IDC_SHOW)->Enable(!checked);
    FindWindow(IDC_MOVE_UP)->Enable(index > 0);
    FindWindow(IDC_MOVE_DOWN)->Enable(index + 1 < static_cast<int>(m_list->GetCount()));
    const int width = widths[static_cast<std::size_t>(index)];
    // Shows 80 for a width of 80 or -80, and 100 for 0. Only the display changes here; that 100
    // enters widths when the box loses the focus. ChangeValue sends no text event.
    m_width->ChangeValue(wxString::Format("%d", width == 0 ? 100 : std::abs(width)));
}

void DlgColumnPicker::OnSelectionChanged(wxCommandEvent& event)
{
    UpdateControls(m_list->GetSelection());
    event.Skip();
}

void DlgColumnPicker::OnShowHide(wxCommandEvent& event)
{
    const int selection = m_list->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const bool show = event.GetId() == IDC_SHOW;
    // Only the mark changes; the width keeps its value, so a column hidden and shown again has its
    // old size.
    if (m_list->IsChecked(static_cast<unsigned>(selection)) != show)
        m_list->Check(static_cast<unsigned>(selection), show);
    UpdateControls(selection);
}

void DlgColumnPicker::OnShowHideAll(wxCommandEvent& event)
{
    const int selection = m_list->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const bool show = event.GetId() == IDC_SHOW_ALL;
    for (unsigned i = 0; i < m_list->GetCount(); ++i)
        m_list->Check(i, show);
    // The marks were set without events, and the buttons reflect the selected row alone, so one
    // update after the loop is enough.
    UpdateControls(selection);
}

void DlgColumnPicker::OnMove(wxCommandEvent& event)
{
    const int selection = m_list->GetSelection();
    if (selection == wxNOT_FOUND)
        return;
    const int other = event.GetId() == IDC_MOVE_UP ? selection - 1 : selection + 1;
    // Nothing lies beyond the first and the last row, so a move from there does nothing.
    if (other < 0 || other >= static_cast<int>(m_list->GetCount()))
        return;
    SwapEntries(selection, other);
    // SwapEntries deletes and inserts both rows, so the selection is set again. It follows the
    // moved column, and repeated presses carry the same one along.
    m_list->SetSelection(other);
    UpdateControls(other);
}

void DlgColumnPicker::SwapEntries(int a, int b)
{
    if (a == b)
        return;
    const auto ua = static_cast<unsigned>(a);
    const auto ub = static_cast<unsigned>(b);
    // Both rows are read before either is replaced, since the first ReplaceEntry discards row a's
    // text, mark and data.
    const wxString textA = m_list->GetString(ua);
    const wxString textB = m_list->GetString(ub);
    const bool checkA = m_list->IsChecked(ua);
    const bool checkB = m_list->IsChecked(ub);
    void* dataA = m_list->HasClientUntypedData() ? m_list->GetClientData(ua) : nullptr;
    void* dataB = m_list->HasClientUntypedData() ? m_list->GetClientData(ub) : nullptr;
    ReplaceEntry(a, textB, checkB, dataB);
    ReplaceEntry(b, textA, checkA, dataA);
    // The vectors follow the rows, so a and b have to be valid indexes in both.
    std::swap(names[static_cast<std::size_t>(a)], names[static_cast<std::size_t>(b)]);
    std::swap(widths[static_cast<std::size_t>(a)], widths[static_cast<std::size_t>(b)]);
}

void DlgColumnPicker::ReplaceEntry(int index, const wxString& text, bool checked, void* data)
{
    const auto i = static_cast<unsigned>(index);
    m_list->Freeze();
    m_list->Delete(i);
    // With the old row gone, i is again the place to insert; for the last row it equals the count,
    // which appends. The new row starts unchecked and without data, so both are set afterwards.
    // Freezing hides the gap in between.
    m_list->Insert(text, i);
    m_list->Check(i, checked);
    if (data)
        m_list->SetClientData(i, data);
    m_list->Thaw();
}

void DlgColumnPicker::OnWidthKillFocus(wxFocusEvent& event)
{
    const int selection = m_list->GetSelection();
    if (selection != wxNOT_FOUND && static_cast<std::size_t>(selection) < widths.size()) {
        // The value goes to the row selected at this moment, so the focus has to leave the box
        // before another row is selected. Zero is not stored, and the box keeps showing it until
        // the next update. A hidden column at -80 given 120 holds 120 for now, and OnOk makes it
        // -120.
        const int value = ReadDecimal(ToUtf8(m_width->GetValue()));
        if (value > 0)
            widths[static_cast<std::size_t>(selection)] = value;
    }
    event.Skip();
}

void DlgColumnPicker::OnOk(wxCommandEvent&)
{
    // If either step fails, the dialog stays open and widths keep their signs.
    if (!Validate() || !TransferDataFromWindow())
        return;
    // Each width takes the sign of its check mark.
    for (std::size_t i = 0; i < widths.size() && i < m_list->GetCount(); ++i) {
        const bool checked = m_list->IsChecked(static_cast<unsigned>(i));
        // A checked -80 becomes 80 and an unchecked 80 becomes -80. A width of 0 has no sign and
        // stays 0 either way.
        if ((checked && widths[i] < 0) || (!checked && widths[i] > 0))
            widths[i] = -widths[i];
    }
    EndModal(wxID_OK);
}

std::string DlgColumnPicker::FormatColumnWidths() const
{
    std::vector<std::string> entries;
    for (std::size_t i = 0; i < names.size(); ++i)
        entries.push_back(FormatColumnOrderEntry(names[i], i < widths.size() ? widths[i] : 0));
    return JoinColumnOrder(entries);
}
