#pragma once
// Running a dialog modally in a test: the check runs while the dialog is up.

#include "ui/UiTest.h"

#include <wx/dialog.h>

#include <functional>

namespace apptest {

// Shows the dialog modally, runs check while it is up, then ends it with the given code
// (unless check ended it) and answers what ShowModal returned.
inline int RunModal(wxDialog& dialog, const std::function<void()>& check, int endCode = wxID_CANCEL)
{
    dialog.CallAfter([&dialog, check, endCode] {
        uitest::PumpEvents();
        check();
        if (dialog.IsModal())
            dialog.EndModal(endCode);
    });
    return dialog.ShowModal();
}

} // namespace apptest
