#pragma once
// DlgWait: the modeless "Waiting..." dialog shown while a command waits for a previous command
// (a running filter) to finish. It disables its owner while it runs and offers Cancel, which
// only sets the cancelled flag. Keep it on the stack of the command (its window goes with it;
// never Destroy it there: wx would delete it at idle time), or make it with new and end it
// with Destroy.

#include "controls/ProgressPump.h"

#include <wx/dialog.h>

#include <string>

class DlgWait : public wxDialog {
public:
    enum {
        IDD = 144,
        IDC_TEXT = 1017,
    };

    DlgWait();
    ~DlgWait() override;

    // Shows the dialog with text in its first line.
    bool Create(wxWindow* owner, const std::string& text);
    bool Destroy() override;

    bool IsCancelled() const { return m_cancelled; }
    void PumpMessages();

private:
    void EndOwnership();

    OwnerDisabler m_owner;
    bool m_created = false;
    bool m_cancelled = false;
};
