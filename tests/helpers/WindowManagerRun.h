#pragma once
// Runs openbox on the test program's own display for a test's time, so that a window manager
// decorates and places the windows as on a desktop; restored windows wait for it as long as the
// test would (PatientPlacement). Running() is false when no window manager came up (openbox
// missing, or the display is shared with other test programs, where one would disturb their
// windows). The tests after it in the same program meet the display as it was before: no
// manager, and windows that wx knows to have no frame.

#include "helpers/PatientPlacement.h"
#include "ui/UiTest.h"

#include <wx/frame.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

namespace testhelpers {

class WindowManagerRun {
public:
    WindowManagerRun()
    {
        if (std::getenv("VARNEX_TEST_SHARED_DISPLAY") || ManagerPresent())
            return;
        char folder[] = "/tmp/varnex-wm-XXXXXX";
        if (!mkdtemp(folder))
            return;
        folder_ = folder;
        const std::string startup = "touch " + Ready();
        pid_ = fork();
        if (pid_ == 0) {
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) {
                dup2(null, STDOUT_FILENO);
                dup2(null, STDERR_FILENO);
            }
            // Its settings and themes are the system's (the tests' folders hide them; without a
            // theme it ends at once).
            setenv("XDG_CONFIG_DIRS", "/etc/xdg", 1);
            setenv("XDG_DATA_DIRS", "/usr/local/share:/usr/share", 1);
            execlp("openbox", "openbox", "--sm-disable", "--startup", startup.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        // openbox owns the manager's selection before it has set itself up (its theme, the
        // screen's properties, the windows already there); its start-up command runs once it
        // manages windows. A minute only guards against a manager that never comes; a busy
        // machine starts it late.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (pid_ > 0 && !Up() && std::chrono::steady_clock::now() < deadline) {
            if (waitpid(pid_, nullptr, WNOHANG) == pid_)
                pid_ = -1;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        running_ = pid_ > 0 && Up();
    }
    ~WindowManagerRun()
    {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            // The display lets the selection go in its own time; the next run must not take it
            // for its own window manager.
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (ManagerPresent() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            ForgetFrameExtents();
        }
        if (!folder_.empty()) {
            unlink(Ready().c_str());
            rmdir(folder_.c_str());
        }
    }
    WindowManagerRun(const WindowManagerRun&) = delete;
    WindowManagerRun& operator=(const WindowManagerRun&) = delete;

    bool Running() const { return running_; }

private:
    std::string Ready() const { return folder_ + "/ready"; }
    bool Up() const { return access(Ready().c_str(), F_OK) == 0 && ManagerPresent(); }

    // A window manager owns the screen's "WM_S0" selection; asked of the X server each time
    // (the toolkit's own answer is kept for a while).
    static bool ManagerPresent()
    {
        using GetDisplay = void* (*)();
        using Intern = unsigned long (*)(void*, const char*, int);
        using Owner = unsigned long (*)(void*, unsigned long);
        auto display = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
        auto intern = reinterpret_cast<Intern>(dlsym(RTLD_DEFAULT, "XInternAtom"));
        auto owner = reinterpret_cast<Owner>(dlsym(RTLD_DEFAULT, "XGetSelectionOwner"));
        void* x = display && intern && owner ? display() : nullptr;
        return x && owner(x, intern(x, "WM_S0", 0)) != 0;
    }

    // wx keeps the frame extents the manager gave its windows for every window of that kind made
    // later (it takes such a window's place as the one it is told less the extents), so that
    // without the manager a frame made by the next test strayed by the frame it no longer has.
    // A window of each kind is told it has no frame, as a manager tells it.
    static void ForgetFrameExtents()
    {
        using GetDisplay = void* (*)();
        using Realize = void (*)(void*);
        using GetWindow = void* (*)(void*);
        using GetXid = unsigned long (*)(void*);
        using Intern = unsigned long (*)(void*, const char*, int);
        using Change = int (*)(void*, unsigned long, unsigned long, unsigned long, int, int, const unsigned char*, int);
        using Flush = int (*)(void*);
        const auto display = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
        const auto realize = reinterpret_cast<Realize>(dlsym(RTLD_DEFAULT, "gtk_widget_realize"));
        const auto window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
        const auto xid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
        const auto intern = reinterpret_cast<Intern>(dlsym(RTLD_DEFAULT, "XInternAtom"));
        const auto change = reinterpret_cast<Change>(dlsym(RTLD_DEFAULT, "XChangeProperty"));
        const auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
        if (!(display && realize && window && xid && intern && change && flush && display()))
            return;
        constexpr unsigned long Cardinal = 6; // XA_CARDINAL
        constexpr int Replace = 0;            // PropModeReplace
        const long none[4] = {0, 0, 0, 0};
        // The kinds wx tells apart: with a title or without, a tool window or not.
        for (const long style :
             {long(wxDEFAULT_FRAME_STYLE), long(wxRESIZE_BORDER), long(wxDEFAULT_FRAME_STYLE | wxFRAME_TOOL_WINDOW),
              long(wxRESIZE_BORDER | wxFRAME_TOOL_WINDOW)}) {
            auto* frame = new wxFrame(nullptr, wxID_ANY, wxString(), wxDefaultPosition, wxSize(240, 160), style);
            realize(frame->GetHandle());
            change(display(), xid(window(frame->GetHandle())), intern(display(), "_NET_FRAME_EXTENTS", 0), Cardinal, 32,
                   Replace, reinterpret_cast<const unsigned char*>(none), 4);
            flush(display());
            if (!uitest::PumpUntil([&] { return frame->GetSize() == frame->GetClientSize(); }))
                ADD_FAILURE() << "wx kept the frame extents of the window manager that ended";
            frame->Destroy();
        }
        uitest::PumpEvents();
    }

    PatientPlacement patient_;
    std::string folder_;
    pid_t pid_ = -1;
    bool running_ = false;
};

} // namespace testhelpers
