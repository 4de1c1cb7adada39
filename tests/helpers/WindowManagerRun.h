#pragma once
// Runs openbox on the test program's own display for a test's time, so that a window manager
// decorates and places the windows as on a desktop; restored windows wait for it as long as the
// test would (PatientPlacement). Running() is false when no window manager came up (openbox
// missing, or the display is shared with other test programs, where one would disturb their
// windows).

#include "helpers/PatientPlacement.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace testhelpers {

class WindowManagerRun {
public:
    WindowManagerRun()
    {
        if (std::getenv("VARNEX_TEST_SHARED_DISPLAY") || ManagerPresent())
            return;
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
            execlp("openbox", "openbox", "--sm-disable", static_cast<char*>(nullptr));
            _exit(127);
        }
        // A minute only guards against a manager that never comes; a busy machine starts it late.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        while (pid_ > 0 && !ManagerPresent() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        running_ = pid_ > 0 && ManagerPresent();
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
        }
    }
    WindowManagerRun(const WindowManagerRun&) = delete;
    WindowManagerRun& operator=(const WindowManagerRun&) = delete;

    bool Running() const { return running_; }

private:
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

    PatientPlacement patient_;
    pid_t pid_ = -1;
    bool running_ = false;
};

} // namespace testhelpers
