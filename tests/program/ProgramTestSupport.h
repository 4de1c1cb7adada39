#pragma once
// The program's tests start the program's own application object in the test process (one
// start per test, each test its own process) and drive its frame as a user would.

#include "app/AppVarnex.h"
#include "app/FrameMain.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "platform/Profile.h"
#include "view/ViewLogFile.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/timer.h>

#include <string>
#include <vector>

namespace programtest {

inline std::string CurrentPath()
{
    const char* path = PluginMgr::Instance().GetCurrentSource()->GetPath();
    return path ? path : "";
}

// Ends every modal dialog that opens (with Cancel) and remembers its title, so a question the
// test did not expect fails the test instead of waiting for a user.
class ModalDialogs : public wxTimer {
public:
    ModalDialogs() { Start(50); }
    void Notify() override
    {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (dialog && dialog->IsModal()) {
                titles.push_back(dialog->GetTitle().utf8_string());
                dialog->EndModal(wxID_CANCEL);
            }
        }
    }
    std::vector<std::string> titles;
};

class ProgramFixture : public ::testing::Test {
protected:
    testhelpers::TempFolder folder;
    std::vector<std::string> boxes;
    FrameMain* frame = nullptr;
    ModalDialogs dialogs;

    void SetUp() override
    {
        // No splash: it would stay on the shared test display for two seconds, above other
        // tests' windows (the splash has tests of its own).
        WriteProfileString("Settings", "Splash Screen", "N");
        WriteProfileString("Settings", "Confirm Exit", "N");
    }

    std::string Log(const std::string& name, std::size_t lines)
    {
        testhelpers::LogFileWriter writer(folder / name);
        writer.AppendLines(lines, name + " line ");
        return writer.Path();
    }

    void Start(const std::vector<std::string>& arguments)
    {
        AppVarnex* app = AppVarnex::Get();
        ASSERT_NE(app, nullptr);
        ASSERT_TRUE(app->Start(arguments));
        frame = app->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        // Away from the top left, where the other UI tests on the shared display put their
        // windows and the pointer.
        frame->Move(600, 500);
        // After the start, which installs the program's own message boxes.
        SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return static_cast<int>(IDOK);
        });
        uitest::PumpEvents();
    }

    // Waits until the view's index thread has ended and the view shows its count.
    bool WaitForIndex()
    {
        return uitest::PumpUntil([this] {
            ThreadBuildIndex* thread = frame->GetView()->GetIndexThread();
            return thread && !thread->IsRunning() &&
                   frame->GetView()->GetItemCount() ==
                       static_cast<int>(PluginMgr::Instance().GetCurrentSource()->GetEntryCount());
        });
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        uitest::PumpEvents();
    }
};

} // namespace programtest
