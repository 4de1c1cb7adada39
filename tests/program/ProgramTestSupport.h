#pragma once
// The program's tests start the program's own application object in the test process and drive
// its frame as a user would. CTest runs each test in a process of its own; run as one program,
// the tests follow each other as separate runs of the program would: each closes its frame and
// starts with its own settings, documents and data folders and with the process-wide managers
// (settings store, filter groups, recent files) read afresh.

#include "app/AppVarnex.h"
#include "app/FrameMain.h"
#include "app/RecentFileList.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "filters/FilterMgr.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "view/ViewLogFile.h"

#include "helpers/LogFileWriter.h"
#include "helpers/ScopedEnv.h"
#include "helpers/TempFolder.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/dialog.h>
#include <wx/textctrl.h>
#include <wx/timer.h>
#include <wx/weakref.h>

#include <condition_variable>
#include <mutex>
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

// A window the user works in beside the program's, such as another instance's: made active,
// with the keyboard focus in its text box.
struct WindowElsewhere {
    uitest::FramePtr frame = uitest::MakeFrame(wxSize(300, 100));
    wxTextCtrl* text = new wxTextCtrl(frame.get(), wxID_ANY);

    WindowElsewhere()
    {
        frame->Raise();
        text->SetFocus();
        // Active for the window system too, not only for the toolkit's own record.
        EXPECT_TRUE(uitest::PumpUntil([this] { return frame->IsActive() && HasFocus(); }));
    }
    bool HasFocus() const { return wxWindow::FindFocus() == text; }
};

// The folders a fresh user of the program has, for one test.
struct FreshUser {
    testhelpers::TempFolder root;
    ScopedEnv home{"HOME", root / "home"};
    ScopedEnv config{"XDG_CONFIG_HOME", root / "config"};
    ScopedEnv data{"XDG_DATA_HOME", root / "data"};
    FreshUser() { ForgetProcessState(); }
    ~FreshUser() { ForgetProcessState(); }
    // What the program reads once per process and keeps.
    static void ForgetProcessState()
    {
        ResetRegistryStores();
        RecentFileList::Instance().Load();
        FilterMgr& filters = FilterMgr::Instance();
        filters.StopPipeline();
        filters.SetCurrentFilter(std::string());
        filters.ResetResultSets();
        filters.ClearGroups();
    }
};

class ProgramFixture : public ::testing::Test {
protected:
    FreshUser user;
    testhelpers::TempFolder folder;
    std::vector<std::string> boxes;
    FrameMain* frame = nullptr;
    // The frame while it exists: a test may close it itself.
    wxWeakRef<FrameMain> frameAlive;
    ModalDialogs dialogs;

    void SetUp() override
    {
        // No splash: it would stay on the shared test display for two seconds, above other
        // tests' windows (the splash has tests of its own).
        WriteProfileString("Settings", "Splash Screen", "N");
        WriteProfileString("Settings", "Confirm Exit", "N");
    }

    void TearDown() override
    {
        if (frameAlive)
            frameAlive->Close(true);
        uitest::PumpUntil([&] { return !frameAlive; });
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
        frameAlive = frame;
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

    // Waits until the filter and the index thread have ended with the filter's rows shown.
    bool WaitForFilteredRows(std::size_t rows)
    {
        return uitest::PumpUntil([&] {
            FilterMgr& filters = FilterMgr::Instance();
            const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet();
            ThreadBuildIndex* thread = frame->GetView()->GetIndexThread();
            return set && !filters.IsPipelineRunning() && thread && !thread->IsRunning() && set->Size() == rows &&
                   frame->GetView()->GetItemCount() == static_cast<int>(rows);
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

// Holds the index thread in its next report once armed, until let go.
class BuildGate {
public:
    void Arm()
    {
        std::lock_guard lock(mutex_);
        armed_ = true;
        held_ = false;
    }
    // The index thread's report.
    void Report()
    {
        std::unique_lock lock(mutex_);
        if (!armed_)
            return;
        armed_ = false;
        held_ = true;
        changed_.wait(lock, [this] { return !held_; });
    }
    bool Holding()
    {
        std::lock_guard lock(mutex_);
        return held_;
    }
    void Release()
    {
        {
            std::lock_guard lock(mutex_);
            armed_ = false;
            held_ = false;
        }
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool held_ = false;
};

} // namespace programtest
