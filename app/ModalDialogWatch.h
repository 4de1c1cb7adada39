#pragma once
// The modal dialogs and message boxes that are open. Each runs an event loop of its own, in
// which timers fire while the command that opened it waits for the answer.

#include <wx/defs.h>
#include <wx/modalhook.h>

#include <algorithm>
#include <vector>

class ModalDialogWatch : public wxModalDialogHook {
public:
    ModalDialogWatch() { Register(); }
    bool AnyOpen() const { return !open_.empty(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        open_.push_back(dialog);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        const auto found = std::find(open_.rbegin(), open_.rend(), dialog);
        if (found != open_.rend())
            open_.erase(std::next(found).base());
    }

private:
    std::vector<wxDialog*> open_;
};
