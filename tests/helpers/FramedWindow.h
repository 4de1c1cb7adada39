#pragma once
// Where a window manager shows a top-level window: the rectangle of its frame as the X server
// has it. wx reports the place and size it asked for until it learns the frame, so tests of
// placement under a window manager read the screen instead.

#include <wx/toplevel.h>

#include <dlfcn.h>

namespace testhelpers {

// The frame's rectangle on the screen; empty while the window is not on the screen or the
// window manager has not framed it yet (until then the frame reads as the window itself).
inline wxRect FramedRect(const wxTopLevelWindow* window)
{
    struct Rectangle {
        int x, y, width, height;
    };
    using GetWindow = void* (*)(void*);
    using GetFrame = void (*)(void*, Rectangle*);
    using GetOrigin = int (*)(void*, int*, int*);
    static const auto getWindow = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    static const auto getFrame = reinterpret_cast<GetFrame>(dlsym(RTLD_DEFAULT, "gdk_window_get_frame_extents"));
    static const auto getOrigin = reinterpret_cast<GetOrigin>(dlsym(RTLD_DEFAULT, "gdk_window_get_origin"));
    if (!window || !getWindow || !getFrame || !getOrigin || !window->IsShownOnScreen())
        return wxRect();
    void* native = getWindow(window->GetHandle());
    if (!native)
        return wxRect();
    Rectangle frame{};
    getFrame(native, &frame);
    int x = 0;
    int y = 0;
    getOrigin(native, &x, &y);
    if (frame.x == x && frame.y == y)
        return wxRect();
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}

} // namespace testhelpers
