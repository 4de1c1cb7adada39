// Main of the UI test executables: wxWidgets is initialised once for the process (no main
// loop runs; tests pump events themselves), then GoogleTest runs the tests.

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/log.h>

#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <thread>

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

bool ListingOnly()
{
#ifdef GTEST_FLAG_GET
    return GTEST_FLAG_GET(list_tests);
#else
    return ::testing::GTEST_FLAG(list_tests);
#endif
}

} // namespace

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

    OpenDisplay(&argc, &argv);
    // Log messages go to standard error, never into a message box.
    delete wxLog::SetActiveTarget(new wxLogStderr);
    wxApp::SetInstance(CreateUiTestApp());
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "UI tests need a display (run them under xvfb-run)\n");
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
    wxEntryCleanup();
    return result;
}
