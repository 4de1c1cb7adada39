#include "app/AppVarnex.h"

#include "app/AppStartup.h"
#include "app/FrameMain.h"
#include "app/SplashScreen.h"
#include "app/StartupRules.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "formats/BuiltinPlugins.h"
#include "textlogs/VarnexPluginTextLog.h"
#include "platform/DebugOut.h"
#include "platform/ProgramPath.h"
#include "view/ViewLogFile.h"

#include <wx/clipbrd.h>
#include <wx/cmdline.h>
#include <wx/filename.h>
#include <wx/gdicmn.h>
#include <wx/weakref.h>

namespace {

// A failed check inside wxWidgets is a diagnostic, never a box in the user's face.
void AssertToDebugOutput(const wxString& file, int line, const wxString& function, const wxString& condition,
                         const wxString& message)
{
    platform::DebugOut("wxWidgets check \"" + condition.utf8_string() + "\" failed in " + function.utf8_string() +
                       " (" + file.utf8_string() + ":" + std::to_string(line) + "): " + message.utf8_string() + "\n");
}

std::vector<std::string>& CommandLineArguments()
{
    static std::vector<std::string> arguments;
    return arguments;
}

} // namespace

AppVarnex* AppVarnex::Get()
{
    return dynamic_cast<AppVarnex*>(wxTheApp);
}

void AppVarnex::OnInitCmdLine(wxCmdLineParser& parser)
{
    parser.AddParam("file", wxCMD_LINE_VAL_STRING, wxCMD_LINE_PARAM_OPTIONAL);
    parser.SetSwitchChars("");
}

bool AppVarnex::OnCmdLineParsed(wxCmdLineParser& parser)
{
    CommandLineArguments().clear();
    for (std::size_t i = 0; i < parser.GetParamCount(); ++i)
        CommandLineArguments().push_back(ToUtf8(parser.GetParam(i)));
    return true;
}

bool AppVarnex::OnInit()
{
    if (!wxApp::OnInit())
        return false;
    return Start(CommandLineArguments());
}

bool AppVarnex::Start(const std::vector<std::string>& arguments)
{
    SetAppName("Varnex");
    SetAppDisplayName("Varnex");
    wxSetAssertHandler(AssertToDebugOutput);
    RouteToolkitDiagnostics();
    InstallUiMessageBoxes();

    // A display below high colour is refused before any window shows.
    if (!CheckDisplayDepth(wxDisplayDepth()))
        return false;
    SplashScreen* splash = ShowStartupSplash();
    wxWeakRef<SplashScreen> splashAlive(splash);
    InstallFaultHandlers();

    // The built-in plug-ins and the entry pages' formatter before the registry's first use.
    RegisterTextLogPlugins();
    RegisterBuiltinPlugins();
    InstallMsgHtmlFormatter();

    PreLoadState();
    // Dialogs that have no place of their own yet open centred over the window that owns them.
    WindowPlacement::CentreDialogsOverOwners();
    auto* frame = new FrameMain();
    if (!frame->Create()) {
        frame->Destroy();
        ShowMessageBox("Error loading main frame window.", MB_OK | MB_ICONERROR);
        return false;
    }
    frame_ = frame;
    SetTopWindow(frame);
    commands_ = std::make_unique<AppCommands>(frame);
    Bind(wxEVT_MENU, &AppVarnex::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &AppVarnex::OnUpdate, this);

    WindowPlacement(frame, "Frame Window").Restore();
    frame->Show();
    frame->Update();
    // On the screen before the dialogs of the start open over it, so they are placed on it.
    WindowPlacement::WaitUntilOnScreen(frame, 1000);

    if (OfferFileAssociations(static_cast<int>(arguments.size()), PluginMgr::Instance().HasNewFileTypes()))
        commands_->OnFileAssociations();

    frame->SetHelpFilePath(HelpFilePath(GetProgramPath()));

    if (const std::string named = FileArgument(arguments); !named.empty()) {
        // A relative path names a file in the folder the program was started from.
        wxFileName file(ToWxString(named));
        file.MakeAbsolute();
        frame->OpenFile(ToUtf8(file.GetFullPath()), -1, {});
    }
    // The splash stays above the starting frame until its time is up, also where no window
    // manager keeps it on top: raised once the frame's window is on the screen.
    CallAfter([splashAlive] {
        if (splashAlive)
            splashAlive->Raise();
    });
    return true;
}

int AppVarnex::OnExit()
{
    commands_.reset();
    // The toolkit's clipboard frees at its end only the data of the regular clipboard: the text
    // last offered to a middle-button paste is given back here.
    wxTheClipboard->UsePrimarySelection(true);
    wxTheClipboard->Clear();
    wxTheClipboard->UsePrimarySelection(false);
    return wxApp::OnExit();
}

void AppVarnex::OnCommand(wxCommandEvent& event)
{
    if (!commands_ || !commands_->HandleCommand(event.GetId()))
        event.Skip();
}

void AppVarnex::OnUpdate(wxUpdateUIEvent& event)
{
    if (!commands_ || !commands_->HandleUpdate(event))
        event.Skip();
}
