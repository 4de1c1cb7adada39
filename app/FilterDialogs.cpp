/*
 * Builds two modal dialogs whose results the caller picks up after OK. The variables dialog fills
 * its rows from the caller's map when constructed, and its OK handler reads the controls back into
 * a new map, stores the first value in that variable's history and hands the map to TakeResult.
 * The group dialog keeps the typed text in a public member once it is not blank. Cancel writes
 * neither result.
 */
#include "app/FilterDialogs.h"

#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "view/data/RecentFindList.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cctype>

// Keeps the pointer and writes through it on OK, so the map must outlive the dialog. Rows follow
// the map's order, sorted by name.
DlgUserVariables::DlgUserVariables(wxWindow* parent, Values* values)
    : wxDialog(parent, 99, "User Variables"), m_values(values)
{
    SetBackgroundColour(*wxWHITE);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    auto* heading = new wxStaticText(this, 1017, "Set variable values");
    heading->SetFont(wxFont(wxFontInfo(12)));
    heading->SetForegroundColour(wxColour(0, 51, 153));
    sizer->Add(heading, 0, wxALL, 8);

    m_shown = static_cast<int>(std::min<std::size_t>(values->size(), Rows));
    auto it = values->begin();
    // All six rows are created even when fewer are shown, so m_first exists for the SetValue and
    // SetFocus calls below even if the map is empty.
    for (int k = 0; k < Rows; ++k) {
        const bool shown = k < m_shown;
        const std::string name = shown ? it->first : std::string();
        const std::string value = shown ? it->second : std::string();
        m_labels[k] = new wxStaticText(this, 1086 + k, ToWxString(name) + ":");
        wxFont bold = m_labels[k]->GetFont();
        bold.SetWeight(wxFONTWEIGHT_SEMIBOLD);
        m_labels[k]->SetFont(bold);
        sizer->Add(m_labels[k], 0, wxLEFT | wxRIGHT | wxTOP, 8);
        wxWindow* input;
        if (k == 0) {
            // Only the first variable offers the values used before.
            m_first = new wxComboBox(this, 1112, wxEmptyString, wxDefaultPosition, wxSize(320, -1));
            if (shown) {
                RecentFindList history(HistorySection(name));
                history.ReadList();
                for (std::size_t i = 0; i < history.GetSize(); ++i)
                    if (!history.GetDisplayName(i).empty())
                        m_first->Append(ToWxString(history.GetDisplayName(i)));
            }
            m_first->SetValue(ToWxString(value));
            input = m_first;
        } else {
            // Row 0 is the combo box, so ids[0] is a filler that is not used and m_inputs[0] stays
            // null.
            static const int ids[Rows] = {0, 1113, 1115, 1116, 1117, 1118};
            m_inputs[k] = new wxTextCtrl(this, ids[k], ToWxString(value), wxDefaultPosition, wxSize(320, -1));
            input = m_inputs[k];
        }
        sizer->Add(input, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
        if (!shown) {
            m_labels[k]->Hide();
            m_labels[k]->Disable();
            input->Hide();
        } else {
            // Advances only for shown rows, so the iterator is not dereferenced past the last
            // variable.
            ++it;
        }
    }
    sizer->Add(new wxStaticLine(this, 1120), 0, wxEXPAND | wxTOP, 8);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &DlgUserVariables::OnOk, this, wxID_OK);
    m_first->SetFocus();
}

std::string DlgUserVariables::HistorySection(const std::string& name)
{
    return "Filter User Variables Dialog\\User Var History\\" + name;
}

void DlgUserVariables::TakeResult(Values& caller, const Values& fresh)
{
    // An emptied map tells the caller that nothing changed: {a=1} against {a=1} leaves {}, while
    // {a=2} replaces it.
    if (fresh == caller)
        caller.clear();
    else
        caller = fresh;
}

void DlgUserVariables::OnOk(wxCommandEvent&)
{
    Values fresh;
    for (int k = 0; k < m_shown; ++k) {
        wxString label = m_labels[k]->GetLabel();
        // Drops the ":" the constructor appended, since the label is the only place the dialog
        // keeps the variable's name.
        label.RemoveLast();
        const std::string value = ToUtf8(k == 0 ? m_first->GetValue() : m_inputs[k]->GetValue());
        fresh[ToUtf8(label)] = value;
        if (k == 0) {
            RecentFindList history(HistorySection(ToUtf8(label)));
            history.ReadList();
            history.Add(value);
            history.WriteList();
        }
    }
    TakeResult(*m_values, fresh);
    // The handler does not skip the event, so wxDialog's own OK handling does not run and the
    // dialog has to be ended here.
    EndModal(wxID_OK);
}

DlgFilterGroupName::DlgFilterGroupName(wxWindow* parent) : wxDialog(parent, 518, "Filter Group")
{
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Name:"), 0, wxLEFT | wxRIGHT | wxTOP, 8);
    m_field = new wxTextCtrl(this, 1086, wxEmptyString, wxDefaultPosition, wxSize(300, -1));
    sizer->Add(m_field, 0, wxEXPAND | wxALL, 8);
    sizer->Add(new wxStaticLine(this, 1052), 0, wxEXPAND);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    auto* ok = new wxButton(this, wxID_OK, "OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 6);
    buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"));
    sizer->Add(buttons, 0, wxALIGN_RIGHT | wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &DlgFilterGroupName::OnOk, this, wxID_OK);
    m_field->SetFocus();
}

void DlgFilterGroupName::OnOk(wxCommandEvent&)
{
    const std::string text = ToUtf8(m_field->GetValue());
    bool blank = true;
    // Empty text leaves blank true. The bytes are unsigned because isspace is undefined for
    // negative values other than EOF.
    for (unsigned char c : text)
        blank = blank && std::isspace(c);
    // A group without a name would have no file name of its own.
    if (blank) {
        ShowMessageBox("Please enter a name for the filter group.", MB_OK | MB_ICONWARNING);
        m_field->SetFocus();
        // Returning without EndModal keeps the dialog open for another try.
        return;
    }
    // Stored as typed, including spaces around the name.
    name = text;
    EndModal(wxID_OK);
}
