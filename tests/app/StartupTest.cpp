#include "app/AppStartup.h"
#include "app/SplashScreen.h"
#include "app/StartupRules.h"
#include "core/MessageBox.h"
#include "core/SplashResources.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/display.h>
#include <wx/log.h>
#include <wx/weakref.h>

#include <csignal>
#include <cstring>
#include <map>

namespace {

struct Boxes {
    std::vector<std::pair<std::string, unsigned>> shown;
    MessageBoxHandler previous;
    Boxes()
        : previous(SetMessageBoxHandler([this](const std::string& text, unsigned style) {
              shown.emplace_back(text, style);
              return static_cast<int>(IDOK);
          }))
    {
    }
    ~Boxes() { SetMessageBoxHandler(previous); }
};

// A log target that keeps every message it is given.
class RecordingLog : public wxLog {
public:
    std::vector<std::string> lines;

protected:
    void DoLogRecord(wxLogLevel, const wxString& message, const wxLogRecordInfo&) override
    {
        lines.push_back(message.utf8_string());
    }
};

} // namespace

// wxWidgets says in a debug message when it cannot serve a call yet (a window's place on the
// screen asked before it shows); such messages go to the program's debug output, never to the
// log target that reaches the user's console or boxes, which still gets what is for the user.
TEST(Startup, ToolkitDebugMessagesNeverReachTheUsersLogTarget)
{
    auto* user = new RecordingLog;
    wxLog* before = wxLog::SetActiveTarget(user);
    RouteToolkitDiagnostics();
    wxLog* routing = wxLog::GetActiveTarget();
    RouteToolkitDiagnostics();
    EXPECT_EQ(wxLog::GetActiveTarget(), routing);
    wxLogGeneric(wxLOG_Debug, "ClientToScreen cannot work when toplevel window is not shown");
    wxLogGeneric(wxLOG_Trace, "a trace of the toolkit");
    wxLogWarning("A message for the user");
    wxLog::FlushActive();
    EXPECT_EQ(user->lines, std::vector<std::string>{"A message for the user"});
    // The routing target owns the one it passes to.
    delete wxLog::SetActiveTarget(before);
}

TEST(Startup, ADisplayBelowHighColourRefusesToStart)
{
    Boxes boxes;
    EXPECT_FALSE(CheckDisplayDepth(15));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].first, "This application can't function properly in a display setting color depth less "
                                    "than high color(16 bpp).");
    EXPECT_EQ(boxes.shown[0].second, MB_OK | MB_ICONERROR);
    EXPECT_TRUE(CheckDisplayDepth(16));
    EXPECT_TRUE(CheckDisplayDepth(wxDisplayDepth()));
    EXPECT_EQ(boxes.shown.size(), 1u);
}

TEST(Startup, TheSplashIsCentredShapedAndClosedByAPress)
{
    auto* splash = new SplashScreen();
    ASSERT_TRUE(splash->Create(SplashScreen::CenterOnScreen | SplashScreen::CloseOnInput));
    ASSERT_TRUE(splash->LoadSplashBitmap());
    splash->ShowSplash();
    wxWeakRef<SplashScreen> alive(splash);
    uitest::PumpEvents();
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->GetSize(), wxSize(kSplashWidth, kSplashHeight));
    const wxRect area = wxDisplay(0u).GetClientArea();
    EXPECT_EQ(splash->GetPosition().x, area.x + (area.width - kSplashWidth) / 2);
    uitest::Click(splash, wxPoint(kSplashWidth / 2, kSplashHeight / 2));
    EXPECT_TRUE(splash->IsDismissed());
    EXPECT_TRUE(uitest::PumpUntil([&] { return !alive; })) << "the window frees itself";

    // A key press closes it as well; without the close-on-input flag a press does nothing.
    auto* keyed = new SplashScreen();
    ASSERT_TRUE(keyed->Create(SplashScreen::CloseOnInput));
    keyed->LoadSplashBitmap();
    keyed->ShowSplash();
    uitest::SendKey(keyed, WXK_ESCAPE);
    EXPECT_TRUE(keyed->IsDismissed());

    auto* deaf = new SplashScreen();
    ASSERT_TRUE(deaf->Create(SplashScreen::CenterOnScreen));
    deaf->LoadSplashBitmap();
    deaf->ShowSplash();
    uitest::Click(deaf, wxPoint(10, kSplashHeight / 2));
    EXPECT_FALSE(deaf->IsDismissed()) << "stays for its two seconds";
    deaf->Dismiss();
    uitest::PumpEvents();
}

TEST(Startup, TheSplashSettingDecidesSplashAndSound)
{
    WriteProfileString("Settings", "Splash Screen", "N");
    WriteProfileString("Settings", "Splash Sound", "Y");
    EXPECT_EQ(ShowStartupSplash(), nullptr) << "no splash, and so no sound";

    WriteProfileString("Settings", "Splash Screen", "yes");
    WriteProfileString("Settings", "Splash Sound", "N");
    SplashScreen* splash = ShowStartupSplash();
    ASSERT_NE(splash, nullptr) << "the first character decides, whatever its case";
    EXPECT_TRUE(splash->IsShown());
    EXPECT_EQ(splash->GetFlags(), 0x28u);
    EXPECT_EQ(GetProfileString("Settings", "Splash Screen"), "Y") << "written back";
    EXPECT_EQ(GetProfileString("Settings", "Splash Sound"), "N");
    splash->Dismiss();
    uitest::PumpEvents();

    // Without a sound device the sound is silence, never an error box.
    Boxes boxes;
    PlaySplashSound();
    EXPECT_TRUE(boxes.shown.empty());
}

TEST(Startup, AnOlderStoredLayoutIsClearedOnce)
{
    auto store = RegistryStore::ForHive(HKEY_CURRENT_USER);
    store->DeleteKey(GetProfileKeyPath("Framework"));
    WriteProfileString("Framework\\Panes", "Layout", "old");
    PreLoadState();
    EXPECT_FALSE(store->KeyExists(GetProfileKeyPath("Framework\\Panes"))) << "a first start clears";
    EXPECT_EQ(GetProfileInt("Framework", "version", 0), kLayoutVersion);

    WriteProfileString("Framework\\Panes", "Layout", "new");
    PreLoadState();
    EXPECT_EQ(GetProfileString("Framework\\Panes", "Layout"), "new") << "a later start keeps it";

    WriteProfileInt("Framework", "version", 0x20120611);
    PreLoadState();
    EXPECT_EQ(GetProfileString("Framework\\Panes", "Layout"), "");
    EXPECT_EQ(GetProfileInt("Framework", "version", 0), kLayoutVersion);
}

// A crash reports itself in one line; in a sanitizer build the sanitizers' handlers, which were
// there first, report it with its stack instead. Abort reports itself in both.
TEST(Startup, FaultHandlersLeaveCrashesToTheSanitizersInTheirBuild)
{
    const int signals[] = {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL};
    std::map<int, struct sigaction> before;
    for (int signal : signals)
        ASSERT_EQ(sigaction(signal, nullptr, &before[signal]), 0);
    InstallFaultHandlers();
    for (int signal : signals) {
        struct sigaction now {};
        ASSERT_EQ(sigaction(signal, nullptr, &now), 0);
        const bool kept = now.sa_flags == before[signal].sa_flags &&
                          (now.sa_flags & SA_SIGINFO ? now.sa_sigaction == before[signal].sa_sigaction
                                                     : now.sa_handler == before[signal].sa_handler);
#ifdef VARNEX_SANITIZE
        EXPECT_EQ(kept, signal != SIGABRT) << strsignal(signal);
#else
        EXPECT_FALSE(kept) << strsignal(signal);
#endif
        sigaction(signal, &before[signal], nullptr);
    }
}
