#pragma once
// DlgCsvOptions: "CSV Options", asked before a selection is saved as CSV: the normal
// convention (line ends kept, quotes doubled) or the C style (both escaped with backslashes).

#include <wx/dialog.h>

class wxRadioButton;

class DlgCsvOptions : public wxDialog {
public:
    enum { IDD = 237, IDC_BANNER = 1080, IDC_NORMAL = 1081, IDC_C_STYLE = 1082 };

    explicit DlgCsvOptions(wxWindow* parent);

    // After OK: true for the normal convention.
    bool normalConvention = false;

private:
    void OnOk(wxCommandEvent& event);

    wxRadioButton* m_normal = nullptr;
};
