#include "app/DlgCsvOptions.h"

#include "app/CommandImages.h"
#include "app/FrameIds.h"
#include "controls/CtrlBanner.h"

#include <wx/button.h>
#include <wx/radiobut.h>
#include <wx/sizer.h>
#include <wx/statbox.h>

DlgCsvOptions::DlgCsvOptions(wxWindow* parent) : wxDialog(parent, IDD, "CSV Options")
{
    const wxBitmap image = CommandImage(ID_APP_ABOUT);
    if (image.IsOk()) {
        wxIcon icon;
        icon.CopyFromBitmap(image);
        SetIcon(icon);
    }
    auto* banner = new CtrlBanner;
    banner->Create(0, wxRect(0, 0, 460, 60), this, IDC_BANNER);
    banner->SetLabel("Choose the escape method that best fits your needs\nCSV files normally allow embedded new "
                     "lines but many text analyzers require entries to fit on a single line.");
    auto* group = new wxStaticBoxSizer(wxVERTICAL, this, "Escape Method");
    m_normal = new wxRadioButton(group->GetStaticBox(), IDC_NORMAL,
                                 "Normal Convention.  Embedded new lines are allowed and double quotes are escaped "
                                 "with two double quotes.",
                                 wxDefaultPosition, wxDefaultSize, wxRB_GROUP);
    auto* cStyle = new wxRadioButton(group->GetStaticBox(), IDC_C_STYLE,
                                     "Standard C Style.  Double quotes, back slashes, carriage returns, and line "
                                     "feeds are escaped as \\\", \\\\, \\r, and \\n respectfully.");
    m_normal->SetValue(true);
    group->Add(m_normal, 0, wxALL, 6);
    group->Add(cStyle, 0, wxALL, 6);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(banner, 0, wxEXPAND | wxALL, 8);
    sizer->Add(group, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    auto* buttons = new wxStdDialogButtonSizer;
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    buttons->AddButton(ok);
    buttons->AddButton(new wxButton(this, wxID_CANCEL, "&Cancel"));
    buttons->Realize();
    sizer->Add(buttons, 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(sizer);
    Bind(wxEVT_BUTTON, &DlgCsvOptions::OnOk, this, wxID_OK);
}

void DlgCsvOptions::OnOk(wxCommandEvent&)
{
    normalConvention = m_normal->GetValue();
    EndModal(wxID_OK);
}
