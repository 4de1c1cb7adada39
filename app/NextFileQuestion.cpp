/*
 * Keeps the installed question in one static slot, where empty stands for the built-in dialog.
 * GetNextFileQuestion chooses between the two at each call.
 */
#include "app/NextFileQuestion.h"

#include "controls/UiText.h"

#include <wx/app.h>
#include <wx/richmsgdlg.h>

namespace {

bool AskWithDialog(const std::string& nextFile, bool& dontAskAgain)
{
    wxRichMessageDialog dialog(wxTheApp ? wxTheApp->GetTopWindow() : nullptr,
                               ToWxString("Open next file in series: " + nextFile + "?"), "Confirm Open",
                               wxYES_NO | wxICON_INFORMATION);
    dialog.ShowCheckBox("Do not show this dialog again");
    const bool yes = dialog.ShowModal() == wxID_YES;
    // Read after either answer, so a ticked box counts with No as well.
    dontAskAgain = dialog.IsCheckBoxChecked();
    return yes;
}

NextFileQuestion& Installed()
{
    static NextFileQuestion question;
    return question;
}

} // namespace

const NextFileQuestion& GetNextFileQuestion()
{
    static const NextFileQuestion dialog = AskWithDialog;
    return Installed() ? Installed() : dialog;
}

// The answer is empty when the dialog was in force; passing it back later restores that state.
NextFileQuestion SetNextFileQuestion(NextFileQuestion question)
{
    NextFileQuestion previous = std::move(Installed());
    Installed() = std::move(question);
    return previous;
}
