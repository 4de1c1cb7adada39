/*
 * Puts up a small modeless window and keeps its owner disabled until the command is done. Create
 * disables the owner, builds the controls and registers with ProgressPump; PumpMessages then lets
 * events through, and the button or a close event sets the cancelled flag. Destroy and the
 * destructor both finish through EndOwnership.
 */
#include "controls/DlgWait.h"

#include "controls/UiText.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

DlgWait::DlgWait() = default;

DlgWait::~DlgWait()
{
    EndOwnership();
}

bool DlgWait::Create(wxWindow* owner, const std::string& text)
{
    m_owner.Disable(ProgressPump::OwnerOf(owner));
    if (!wxDialog::Create(owner, IDD, "Waiting...", wxDefaultPosition, wxDefaultSize, wxCAPTION)) {
        m_owner.Restore();
        return false;
    }
    m_created = true;
    auto* line = new wxStaticText(this, IDC_TEXT, "Waiting for previous command to complete.", wxDefaultPosition,
                                  wxDefaultSize, wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
    auto* please = new wxStaticText(this, wxID_ANY, "Please Wait...");
    auto* cancel = new wxButton(this, wxID_CANCEL, "Cancel");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(line, 0, wxEXPAND | wxALL, 8);
    sizer->Add(please, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT, 8);
    sizer->Add(cancel, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 8);
    SetSizer(sizer);
    SetMinClientSize(ConvertDialogToPixels(wxSize(186, 66)));
    Fit();
    ProgressPump::CentreOnOwner(this);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { m_cancelled = true; }, wxID_CANCEL);
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        // A close counts as Cancel; where it can be vetoed, the window stays up until the command
        // ends it.
        m_cancelled = true;
        if (event.CanVeto())
            event.Veto();
        else
            event.Skip();
    });
    line->SetLabel(ToWxString(text));
    ProgressPump::Register(this);
    Show();
    return true;
}

// Runs twice when Destroy is followed by the destructor: clearing m_created keeps Unregister to
// one call for each Create.
void DlgWait::EndOwnership()
{
    if (m_created)
        ProgressPump::Unregister(this);
    m_created = false;
    m_owner.Restore();
}

bool DlgWait::Destroy()
{
    EndOwnership();
    return wxDialog::Destroy();
}

void DlgWait::PumpMessages()
{
    if (m_created)
        ProgressPump::Pump(this);
}
