#pragma once
// WindowPlacement: saves and restores a window's normal rectangle ("Position", 16 bytes: left,
// top, right, bottom as signed 32-bit little-endian integers) and its maximised state ("Max",
// "Y" or "N") in a settings section. The rectangle is relative to the parent's client area
// when the window has a parent, else in screen coordinates; its corner is the corner of the
// window manager's frame, read from the window system where the window is on the screen
// (X11), since wx reports the client's corner or the position last asked for until it knows
// the frame, and its size is the client's with that frame round it. A window manager that put
// a restored window elsewhere or at another size (one that shows it before its position is
// set, or wx sizing it before it knows the frame) is asked once more when the window
// appears. Under Wayland a window cannot read or set its position: the size and the maximised
// state are kept, and the stored position stays as it was.

#include "platform/WinTypes.h"

#include <wx/gdicmn.h>

#include <cstdint>
#include <string>
#include <vector>

class wxTopLevelWindow;

// The 16 bytes of a rectangle, and back (false unless exactly 16 bytes).
std::vector<std::uint8_t> PackPlacementRect(const RECT& rect);
bool UnpackPlacementRect(const std::vector<std::uint8_t>& data, RECT& rect);

class WindowPlacement {
public:
    WindowPlacement(wxTopLevelWindow* window, std::string section);

    // Puts the window where the section says; without a stored "Position" nothing changes
    // ("Max" is then not read either). Also starts following the window's normal rectangle.
    void Restore();
    // Stores the normal rectangle and whether the window is maximised.
    void Save();

    // Follows the window's normal rectangle (the one it has when neither maximised nor
    // minimised), so that Save can store it while the window is maximised. Restore does it.
    static void TrackNormalRect(wxTopLevelWindow* window);

    // Whether a restore is still placing the shown window: waiting for the window manager to
    // frame, move or maximise it. Meanwhile a save stores the restored rectangle and state.
    static bool IsPlacing(const wxTopLevelWindow* window);

    // Lets the window system's events through (not the user's input) until the shown window
    // is on the screen with its size, and a restored one where the restore put it, or the time
    // has passed (for a restored window, no less than its placement waits); true when it is on
    // the screen. Under X11 a window shown before any other has
    // its frame places itself only once it is on the screen, and so do the dialogs shown over
    // it before then.
    static bool WaitUntilOnScreen(wxTopLevelWindow* window, int milliseconds);

    // Puts the window centred over the top-level window that owns it, frames included (its
    // own estimated as the owner's when it has a title bar), within the screen.
    static void CentreOverOwner(wxTopLevelWindow* window);
    // From now on a dialog that shows with no stored place stands centred over its owner, once
    // (the toolkit's own dialogs, which have no controls of ours, excepted).
    static void CentreDialogsOverOwners();

    // How long a restored window on the screen waits for the window manager to frame and size
    // it before it is placed and maximised all the same (three seconds); a test on a busy
    // machine, where the window manager is slow but not absent, gives it longer. Answers the
    // time it replaces.
    static int SetPlacementWait(int milliseconds);

private:
    wxTopLevelWindow* m_window;
    std::string m_section;
};
