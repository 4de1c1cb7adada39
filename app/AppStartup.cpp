#include "app/AppStartup.h"

#include "app/SplashScreen.h"
#include "app/StartupRules.h"
#include "core/MessageBox.h"
#include "core/SplashResources.h"
#include "platform/DebugOut.h"
#include "platform/Profile.h"
#include "platform/Registry.h"

#include <wx/app.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/sound.h>

#include <csignal>
#include <cstring>
#include <memory>
#include <unistd.h>

namespace {

constexpr char kFramework[] = "Framework";
// The caption of every message box.
constexpr char kApplicationTitle[] = "Varnex";

// The sound must outlive its playing; it stays for the program's life once played.
std::unique_ptr<wxSound>& SplashSound()
{
    static std::unique_ptr<wxSound> sound;
    return sound;
}

extern "C" void OnFatalSignal(int signal)
{
    // Only calls that are safe in a signal handler.
    const char* name = signal == SIGABRT   ? "abort"
                       : signal == SIGSEGV ? "segmentation fault"
                       : signal == SIGBUS  ? "bus error"
                       : signal == SIGFPE  ? "arithmetic fault"
                       : signal == SIGILL  ? "illegal instruction"
                                           : "fatal signal";
    static const char prefix[] = "Varnex: fatal fault: ";
    [[maybe_unused]] ssize_t n = ::write(STDERR_FILENO, prefix, sizeof prefix - 1);
    n = ::write(STDERR_FILENO, name, std::strlen(name));
    n = ::write(STDERR_FILENO, "\n", 1);
    // The default action reports the fault to the system (a core dump where enabled).
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// wxWidgets' debug and trace messages to the debug output, the rest to the target before.
class ToolkitDiagnostics : public wxLog {
public:
    explicit ToolkitDiagnostics(wxLog* next) : next_(next) {}
    ~ToolkitDiagnostics() override { delete next_; }
    ToolkitDiagnostics(const ToolkitDiagnostics&) = delete;
    ToolkitDiagnostics& operator=(const ToolkitDiagnostics&) = delete;

    void Flush() override
    {
        wxLog::Flush();
        if (next_)
            next_->Flush();
    }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& message, const wxLogRecordInfo& info) override
    {
        if (level == wxLOG_Debug || level == wxLOG_Trace)
            platform::DebugOut("Debug: " + message.utf8_string());
        else if (next_)
            next_->LogRecord(level, message, info);
    }

private:
    wxLog* next_;
};

} // namespace

bool CheckDisplayDepth(int bitsPerPixel)
{
    if (DisplayDepthSufficient(bitsPerPixel))
        return true;
    ShowMessageBox("This application can't function properly in a display setting color depth less than high "
                   "color(16 bpp).",
                   MB_OK | MB_ICONERROR);
    return false;
}

SplashScreen* ShowStartupSplash()
{
    if (!GetProfileFlag("Settings", "Splash Screen", true))
        return nullptr;
    WriteProfileString("Settings", "Splash Screen", "Y");
    // Centred and closed by a press; fading has no use on this desktop.
    auto* splash = new SplashScreen();
    if (!splash->Create(SplashScreen::CenterOnScreen | SplashScreen::CloseOnInput)) {
        delete splash;
        return nullptr;
    }
    splash->LoadSplashBitmap();
    if (GetProfileFlag("Settings", "Splash Sound", true)) {
        PlaySplashSound();
        WriteProfileString("Settings", "Splash Sound", "Y");
    }
    splash->ShowSplash();
    return splash;
}

bool PlaySplashSound()
{
    // A missing sound device is no error worth a message box: the splash stays silent.
    wxLogNull quiet;
    if (wxSound::IsPlaying())
        return false;
    const std::vector<std::uint8_t> wave = MakeSplashSound();
    auto sound = std::make_unique<wxSound>();
    if (!sound->Create(wave.size(), wave.data()) || !sound->IsOk())
        return false;
    const bool playing = sound->Play(wxSOUND_ASYNC);
    SplashSound() = std::move(sound);
    return playing;
}

void PreLoadState()
{
    const int version = GetProfileInt(kFramework, "version", kLayoutVersionMissing);
    if (!StoredLayoutOutdated(version))
        return;
    RegistryStore::ForHive(HKEY_CURRENT_USER)->DeleteKey(GetProfileKeyPath(kFramework));
    WriteProfileInt(kFramework, "version", kLayoutVersion);
}

void InstallFaultHandlers()
{
#ifdef VARNEX_SANITIZE
    // The sanitizers' own handlers report a crash with its stack and the faulting address.
    for (int signal : {SIGABRT})
#else
    for (int signal : {SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL})
#endif
        std::signal(signal, OnFatalSignal);
}

void RouteToolkitDiagnostics()
{
    // The target the toolkit would make for itself (message boxes in the program) is made
    // now, so that what is for the user still reaches it.
    wxLog* active = wxLog::GetActiveTarget();
    if (dynamic_cast<ToolkitDiagnostics*>(active))
        return;
    wxLog::SetActiveTarget(new ToolkitDiagnostics(active));
}

void InstallUiMessageBoxes()
{
    SetMessageBoxHandler([](const std::string& text, unsigned style) {
        long flags = 0;
        switch (style & 0xF) {
        case MB_OKCANCEL:
            flags = wxOK | wxCANCEL;
            break;
        case MB_YESNOCANCEL:
            flags = wxYES_NO | wxCANCEL;
            break;
        case MB_YESNO:
            flags = wxYES_NO;
            break;
        case MB_RETRYCANCEL:
            // The toolkit's box has no Retry of its own: OK under that name.
            flags = wxOK | wxCANCEL;
            break;
        default:
            flags = wxOK;
            break;
        }
        switch (style & 0xF0) {
        case MB_ICONERROR:
            flags |= wxICON_ERROR;
            break;
        case MB_ICONQUESTION:
            flags |= wxICON_QUESTION;
            break;
        case MB_ICONWARNING:
            flags |= wxICON_WARNING;
            break;
        case MB_ICONINFORMATION:
            flags |= wxICON_INFORMATION;
            break;
        default:
            break;
        }
        wxWindow* owner = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
        const std::string& caption = MessageBoxCaption();
        wxMessageDialog dialog(owner, wxString::FromUTF8(text),
                               caption.empty() ? wxString(kApplicationTitle) : wxString::FromUTF8(caption), flags);
        const bool retry = (style & 0xF) == MB_RETRYCANCEL;
        if (retry)
            dialog.SetOKCancelLabels("&Retry", "Cancel");
        switch (dialog.ShowModal()) {
        case wxID_YES:
            return static_cast<int>(IDYES);
        case wxID_NO:
            return static_cast<int>(IDNO);
        case wxID_CANCEL:
            return static_cast<int>(IDCANCEL);
        default:
            return static_cast<int>(retry ? IDRETRY : IDOK);
        }
    });
    // Boxes from worker threads wait for the UI thread's next turn; the worker goes on.
    SetPostedMessageBoxHandler([](const std::string& text, unsigned style) {
        if (wxTheApp)
            wxTheApp->CallAfter([text, style] { ShowMessageBox(text, style); });
    });
}
