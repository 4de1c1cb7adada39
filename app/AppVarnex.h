#pragma once
// AppVarnex: the program's application object. Its start-up checks the display, shows the
// splash screen, installs the fault handlers and the message boxes, registers the built-in
// plug-ins and the message formatter, clears an outdated stored layout, creates and places the
// main frame, offers the file associations on a start without arguments, sets the help file
// and opens the file named on the command line. It handles the application's commands (Open,
// Save Selection As, recent files, About, Hot Keys ...) that reach it from the frame.

#include "app/AppCommands.h"

#include <wx/app.h>

#include <memory>
#include <string>
#include <vector>

class FrameMain;

class AppVarnex : public wxApp {
public:
    bool OnInit() override;
    int OnExit() override;
    // The command line is the program's own: one optional file path.
    void OnInitCmdLine(wxCmdLineParser& parser) override;
    bool OnCmdLineParsed(wxCmdLineParser& parser) override;

    // The start-up proper, with the program's arguments (without the program's name); false
    // ends the program. OnInit runs it; a test program may run it itself.
    bool Start(const std::vector<std::string>& arguments);

    FrameMain* GetMainFrame() const { return frame_; }
    AppCommands* GetCommands() const { return commands_.get(); }

    // The running application object, or null when the running application is another one.
    static AppVarnex* Get();

private:
    void OnCommand(wxCommandEvent& event);
    void OnUpdate(wxUpdateUIEvent& event);

    FrameMain* frame_ = nullptr;
    std::unique_ptr<AppCommands> commands_;
};

wxDECLARE_APP(AppVarnex);
