#pragma once
// The two small dialogs of the Filter Settings pane: "User Variables" asks for the values of
// the user variables an expression uses; "Filter Group" asks for a group's name.

#include <wx/dialog.h>

#include <map>
#include <string>
#include <vector>

class wxComboBox;
class wxStaticText;
class wxTextCtrl;

class DlgUserVariables : public wxDialog {
public:
    static constexpr int Rows = 6;
    using Values = std::map<std::string, std::string>;

    // values: read now; on OK it holds the new values, or nothing when none changed.
    DlgUserVariables(wxWindow* parent, Values* values);

    static std::string HistorySection(const std::string& name);
    // On OK: the caller's map takes the dialog's values, or is emptied when they are equal.
    static void TakeResult(Values& caller, const Values& fresh);

    wxComboBox* GetFirstInput() const { return m_first; }
    wxTextCtrl* GetInput(int row) const { return m_inputs[row]; }
    wxStaticText* GetLabel(int row) const { return m_labels[row]; }
    int GetShownRows() const { return m_shown; }

private:
    void OnOk(wxCommandEvent& event);

    Values* m_values;
    int m_shown = 0;
    wxComboBox* m_first = nullptr;
    wxStaticText* m_labels[Rows] = {};
    wxTextCtrl* m_inputs[Rows] = {};
};

class DlgFilterGroupName : public wxDialog {
public:
    explicit DlgFilterGroupName(wxWindow* parent);
    // Read after OK.
    std::string name;
    wxTextCtrl* GetNameField() const { return m_field; }

private:
    void OnOk(wxCommandEvent& event);
    wxTextCtrl* m_field = nullptr;
};
