#pragma once
// What the modeless progress dialogs share: disabling their owner while they run, and letting
// the program handle waiting events while an operation runs on the UI thread.
//
// While a progress dialog lets events through, nothing but that dialog gets keys, clicks or
// commands: its owner is disabled, and input to any other window (floating panes, other
// dialogs, menus and accelerators) is dropped, so that no conflicting command can start in the
// middle of the running one. A pump inside a pump does nothing.

#include <wx/toplevel.h>

class ProgressPump {
public:
    // The top-level window that owns a progress dialog of the given window (the main window
    // when there is none).
    static wxWindow* OwnerOf(wxWindow* window);
    // Centres a progress dialog over the top-level window that owns it (the main window for a
    // dialog made over the list), kept on that window's screen.
    static void CentreOnOwner(wxTopLevelWindow* dialog);

    // Handles the events that are waiting, for the dialog; nothing when called from inside a
    // pump.
    static void Pump(wxTopLevelWindow* dialog);

    // True while a progress dialog is handling waiting events: commands that would conflict
    // with the running operation must not start.
    static bool IsPumping();

    // A progress dialog registers itself for its lifetime.
    static void Register(wxTopLevelWindow* dialog);
    static void Unregister(wxTopLevelWindow* dialog);
};

// Disables a dialog's owner while it runs, when the owner was enabled; enables it again at the
// end. An owner that was already disabled (by another such dialog) stays disabled. The toolkit
// drops the owner's keyboard focus when it disables it; the focus goes back where it was, so
// that keys such as Escape reach the owner again.
class OwnerDisabler {
public:
    OwnerDisabler() = default;
    ~OwnerDisabler();
    OwnerDisabler(const OwnerDisabler&) = delete;
    OwnerDisabler& operator=(const OwnerDisabler&) = delete;

    void Disable(wxWindow* owner);
    void Restore();
    wxWindow* Owner() const { return m_owner; }
    bool DisabledIt() const { return m_disabled; }

private:
    void ForgetFocus();

    wxWindow* m_owner = nullptr;
    bool m_disabled = false;
    // The toolkit's focus widget of the owner when it was disabled (a reference is held).
    void* m_focus = nullptr;
};
