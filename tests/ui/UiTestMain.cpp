// Main of the UI test executables: wxWidgets is initialised once for the process (no main
// loop runs; tests pump events themselves), then GoogleTest runs the tests.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <string>
#include <system_error>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

class UiTestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// An assertion of wxWidgets fails the running test instead of showing a message box.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond, const wxString& msg)
{
    ADD_FAILURE() << "wxWidgets assertion \"" << cond.utf8_string() << "\" failed in " << func.utf8_string() << " ("
                  << file.utf8_string() << ":" << line << "): " << msg.utf8_string();
}

// Initialises the toolkit's display connection, trying again for about two seconds: with many
// test programs starting at once on one virtual display an attempt can fail for a moment, and
// a failed initialisation of wxWidgets cannot be repeated. wxWidgets then finds it done.
void OpenDisplay(int* argc, char*** argv)
{
    using InitCheck = int (*)(int*, char***);
    auto initCheck = reinterpret_cast<InitCheck>(dlsym(RTLD_DEFAULT, "gtk_init_check"));
    for (int attempt = 0; initCheck && attempt < 40; ++attempt) {
        if (initCheck(argc, argv))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
}

// Each test program gets a virtual display of its own, so that programs running side by side
// never take each other's keyboard focus, pointer or clipboard. Without Xvfb, or with
// VARNEX_TEST_SHARED_DISPLAY set, the program uses DISPLAY as it is. Answers the server's
// process id, or 0.
pid_t StartPrivateDisplay()
{
    if (std::getenv("VARNEX_TEST_SHARED_DISPLAY"))
        return 0;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0)
        return 0;
    const pid_t pid = fork();
    if (pid == 0) {
        // The server ends with the test program, even when the program crashes.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int fd = dup(fds[1]); // without close-on-exec: the server writes its display here
        const int null = open("/dev/null", O_WRONLY);
        if (fd < 0 || null < 0)
            _exit(127);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        const std::string fdText = std::to_string(fd);
        execlp("Xvfb", "Xvfb", "-displayfd", fdText.c_str(), "-screen", "0", "1600x1200x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return 0;
    }
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    char c = 0;
    while (poll(&wait, 1, 60000) == 1 && read(fds[0], &c, 1) == 1 && c != '\n')
        number += c;
    close(fds[0]);
    if (c != '\n' || number.empty()) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        return 0;
    }
    setenv("DISPLAY", (":" + number).c_str(), 1);
    return pid;
}

// Starts the window manager on the private display and waits until it manages windows (it
// then runs its start-up command, which makes a file). Answers its process id, or 0.
pid_t StartWindowManager()
{
    char folder[] = "/tmp/varnex-wm-XXXXXX";
    if (!mkdtemp(folder))
        return 0;
    const std::string ready = std::string(folder) + "/ready";
    const std::string startup = "touch " + ready;
    const pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_WRONLY);
        if (null < 0)
            _exit(127);
        dup2(null, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execlp("openbox", "openbox", "--sm-disable", "--startup", startup.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // A minute only guards against a manager that never comes; a busy machine starts it late.
    bool up = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    while (pid > 0 && !up && std::chrono::steady_clock::now() < deadline) {
        up = access(ready.c_str(), F_OK) == 0;
        if (!up)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    unlink(ready.c_str());
    rmdir(folder);
    if (pid > 0 && !up) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
        std::fprintf(stderr, "the window manager (openbox) did not start\n");
        return 0;
    }
    return pid > 0 ? pid : 0;
}

// Each test program gets a runtime folder of its own too (mode 0700, as a runtime folder is),
// so that the frames of programs running side by side, or a Varnex the user runs, never meet
// through the broadcast that synchronises their views. Removed when the program ends.
class PrivateRuntimeFolder {
public:
    PrivateRuntimeFolder()
    {
        const char* temp = std::getenv("TMPDIR");
        std::string pattern = std::string(temp && temp[0] == '/' ? temp : "/tmp") + "/varnex-run-XXXXXX";
        if (mkdtemp(pattern.data())) {
            path_ = pattern;
            setenv("XDG_RUNTIME_DIR", path_.c_str(), 1);
        }
    }
    ~PrivateRuntimeFolder()
    {
        std::error_code ignored;
        if (!path_.empty())
            std::filesystem::remove_all(path_, ignored);
    }
    PrivateRuntimeFolder(const PrivateRuntimeFolder&) = delete;
    PrivateRuntimeFolder& operator=(const PrivateRuntimeFolder&) = delete;

private:
    std::string path_;
};

void StopChild(pid_t pid)
{
    if (pid > 0) {
        kill(pid, SIGTERM);
        waitpid(pid, nullptr, 0);
    }
}

bool ListingOnly()
{
#ifdef GTEST_FLAG_GET
    return GTEST_FLAG_GET(list_tests);
#else
    return ::testing::GTEST_FLAG(list_tests);
#endif
}

} // namespace

// Whether the test program wants a window manager on its private display: a test program
// that looks at the program as a desktop shows it defines this function to answer true.
__attribute__((weak)) bool UiTestNeedsWindowManager()
{
    return false;
}

// The application object of the test program: a test program that needs its own (the program's
// application object, say) defines this function; its OnInit runs once, before the tests.
__attribute__((weak)) wxApp* CreateUiTestApp()
{
    return new UiTestApp;
}

int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    // Listing the tests needs no display.
    if (ListingOnly())
        return RUN_ALL_TESTS();

    const PrivateRuntimeFolder runtimeFolder;
    const pid_t display = StartPrivateDisplay();
    // Only on a display of the program's own: a manager on a shared one would move the windows
    // of every other test.
    const pid_t windowManager = display > 0 && UiTestNeedsWindowManager() ? StartWindowManager() : 0;
    // A display of the program's own is ready when its server names it; wxWidgets then starts
    // the toolkit as in the program (starting it earlier costs a warning on the console).
    if (display == 0)
        OpenDisplay(&argc, &argv);
    // Log messages go to standard error, never into a message box.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(CreateUiTestApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "UI tests need a display (run them under xvfb-run)\n");
        StopChild(windowManager);
        StopChild(display);
        return 1;
    }
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        wxSetAssertHandler(FailOnAssert);
        wxEventLoop loop;
        wxEventLoopActivator activator(&loop);
        result = RUN_ALL_TESTS();
        wxTheApp->OnExit();
    }
    // As the program does at its exit: the toolkit's clipboard frees the data of the primary
    // selection (text selected in a page or an editor) only when told.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
    wxEntryCleanup();
    StopChild(windowManager);
    StopChild(display);
    return result;
}
