// The modeless progress dialogs: owner disabled while they run, progress text, cancelling,
// waiting, and no conflicting input while they let events through.

#include "controls/DlgStatus.h"
#include "controls/DlgWait.h"

#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/gauge.h>
#include <wx/stattext.h>

#include <chrono>
#include <dlfcn.h>
#include <functional>
#include <thread>

namespace {

using uitest::PumpEvents;

// Counts how often the percentage line is written.
class CountingStatus : public DlgStatus {
public:
    int writes = 0;

protected:
    void WriteProgressText(const wxString& text) override
    {
        ++writes;
        DlgStatus::WriteProgressText(text);
    }
};

// The toolkit's own focus widget of a top-level window: it keeps it while the window is not the
// active one, which wx does not report.
void* ToolkitFocus(wxWindow* topLevel)
{
    using GetFocus = void* (*)(void*);
    static const auto getFocus = reinterpret_cast<GetFocus>(dlsym(RTLD_DEFAULT, "gtk_window_get_focus"));
    return getFocus ? getFocus(topLevel->GetHandle()) : nullptr;
}

wxString Label(wxWindow* dialog, int id)
{
    auto* text = dynamic_cast<wxStaticText*>(dialog->FindWindow(id));
    return text ? text->GetLabel() : wxString("<none>");
}

class ProgressDialogTest : public ::testing::Test {
protected:
    void SetUp() override { frame = uitest::MakeFrame(); }
    uitest::FramePtr frame;
};

TEST_F(ProgressDialogTest, StatusDisablesItsOwnerWhileItRuns)
{
    {
        DlgStatus status;
        ASSERT_TRUE(status.Create(frame.get(), "Exporting entries"));
        EXPECT_TRUE(status.IsShown());
        EXPECT_EQ(status.GetTitle(), "Varnex - Status");
        EXPECT_FALSE(frame->IsEnabled());
        EXPECT_EQ(Label(&status, DlgStatus::IDC_TEXT), "Exporting entries");
        // The line is written when the position or the range changes.
        EXPECT_EQ(Label(&status, DlgStatus::IDC_PERCENT), "0 % of 0 entries processed.");
        status.SetProgress(50);
        EXPECT_EQ(Label(&status, DlgStatus::IDC_PERCENT), "50 % of 100 entries processed.");
        EXPECT_NE(status.FindWindow(DlgStatus::IDC_CANCEL), nullptr);
        status.SetText("Second step");
        EXPECT_EQ(Label(&status, DlgStatus::IDC_TEXT), "Second step");
    }
    EXPECT_TRUE(frame->IsEnabled());

    // Made with new and ended with Destroy.
    auto* status = new DlgStatus;
    ASSERT_TRUE(status->Create(frame.get(), "x"));
    EXPECT_FALSE(frame->IsEnabled());
    status->Destroy();
    EXPECT_TRUE(frame->IsEnabled());
    PumpEvents();
}

TEST_F(ProgressDialogTest, AnOwnerAlreadyDisabledStaysDisabled)
{
    DlgStatus first;
    ASSERT_TRUE(first.Create(frame.get(), "first"));
    {
        DlgWait second;
        ASSERT_TRUE(second.Create(frame.get(), "second"));
        EXPECT_FALSE(frame->IsEnabled());
    }
    EXPECT_FALSE(frame->IsEnabled());
}

TEST_F(ProgressDialogTest, PercentageOfEntries)
{
    CountingStatus status;
    ASSERT_TRUE(status.Create(frame.get(), "Counting"));
    status.SetRange(30000000);
    EXPECT_EQ(status.SetProgress(25000000), 0);
    EXPECT_EQ(status.GetPercentText(), "83 % of 30,000,000 entries processed.");
    auto* gauge = dynamic_cast<wxGauge*>(status.FindWindow(DlgStatus::IDC_PROGRESS));
    ASSERT_NE(gauge, nullptr);
    EXPECT_EQ(gauge->GetValue(), 25000000);
    // The same position again does not rewrite the line.
    const int writes = status.writes;
    EXPECT_EQ(status.SetProgress(25000000), 25000000);
    EXPECT_EQ(status.writes, writes);

    status.SetRange(200);
    status.SetStep(10);
    status.SetProgress(50);
    EXPECT_EQ(status.StepIt(), 50);
    EXPECT_EQ(status.GetPercentText(), "30 % of 200 entries processed.");
    EXPECT_EQ(status.OffsetPos(40), 60);
    EXPECT_EQ(status.GetPercentText(), "50 % of 200 entries processed.");
    // An empty range shows 0 percent.
    status.SetRange(0);
    EXPECT_EQ(status.GetPercentText(), "0 % of 0 entries processed.");
}

TEST_F(ProgressDialogTest, CancelOnlySetsTheFlagUntilTheRangeIsSetAgain)
{
    DlgStatus status;
    ASSERT_TRUE(status.Create(frame.get(), "Working"));
    EXPECT_FALSE(status.IsCancelled());
    uitest::ClickButton(&status, DlgStatus::IDC_CANCEL);
    EXPECT_TRUE(status.IsCancelled());
    EXPECT_TRUE(status.IsShown());
    status.SetProgress(3);
    EXPECT_TRUE(status.IsCancelled());
    status.SetRange(10);
    EXPECT_FALSE(status.IsCancelled());
    // Closing the window cancels too, and the dialog stays.
    status.Close();
    EXPECT_TRUE(status.IsCancelled());
    EXPECT_TRUE(status.IsShown());
}

TEST_F(ProgressDialogTest, WithoutAWindowEveryOperationStillWorks)
{
    DlgStatus status;
    status.SetRange(50);
    EXPECT_EQ(status.SetProgress(10), 0);
    EXPECT_EQ(status.GetProgressPosition(), 10);
    EXPECT_EQ(status.StepIt(), 0);
    EXPECT_EQ(status.OffsetPos(5), 0);
    status.PumpMessages();
    EXPECT_FALSE(status.IsCancelled());
    EXPECT_TRUE(frame->IsEnabled());
}

TEST_F(ProgressDialogTest, WaitForHandleReturnsWithinAbout90Milliseconds)
{
    DlgStatus status;
    ASSERT_TRUE(status.Create(frame.get(), "Waiting"));
    Event done(true);
    // The waits it asks for add up to 90 ms at most; a busy machine may make it take longer.
    unsigned asked = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(status.WaitForHandle([&](unsigned timeoutMs) {
        asked += timeoutMs;
        return done.Wait(timeoutMs);
    }),
              -1);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
    EXPECT_LE(asked, 90u);
    EXPECT_EQ(status.WaitForHandle(done), -1);

    std::thread worker([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        done.Set();
    });
    int result = -1;
    while ((result = status.WaitForHandle(done)) == -1 && !status.IsCancelled()) {
    }
    worker.join();
    EXPECT_EQ(result, 0);
}

TEST_F(ProgressDialogTest, NoConflictingCommandStartsWhileTheDialogPumps)
{
    int frameCommands = 0;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent&) { ++frameCommands; });
    DlgStatus status;
    ASSERT_TRUE(status.Create(frame.get(), "Working"));
    bool pumpingSeen = false;
    // A menu command for the frame and a click on Cancel arrive while the operation runs.
    auto* command = new wxCommandEvent(wxEVT_MENU, 32771);
    command->SetEventObject(frame.get());
    frame->GetEventHandler()->QueueEvent(command);
    wxWindow* cancel = status.FindWindow(DlgStatus::IDC_CANCEL);
    auto* click = new wxCommandEvent(wxEVT_BUTTON, DlgStatus::IDC_CANCEL);
    click->SetEventObject(cancel);
    cancel->GetEventHandler()->QueueEvent(click);
    wxTheApp->CallAfter([&] { pumpingSeen = ProgressPump::IsPumping(); });
    status.PumpMessages();
    EXPECT_EQ(frameCommands, 0);
    EXPECT_TRUE(status.IsCancelled());
    EXPECT_TRUE(pumpingSeen);
    EXPECT_FALSE(ProgressPump::IsPumping());

    // Outside the pump commands go through again.
    wxCommandEvent later(wxEVT_MENU, 32771);
    later.SetEventObject(frame.get());
    frame->HandleWindowEvent(later);
    EXPECT_EQ(frameCommands, 1);
}

// Disabling the owner makes the toolkit drop its focus; the focus comes back with the owner's
// input, so that its keys (Escape in a dialog) work again.
TEST_F(ProgressDialogTest, TheOwnersFocusComesBackWhenTheDialogEnds)
{
    auto* first = new wxButton(frame.get(), wxID_ANY, "First", wxPoint(10, 10));
    auto* second = new wxButton(frame.get(), wxID_ANY, "Second", wxPoint(10, 60));
    PumpEvents();
    const std::function<void(const std::function<void()>&)> runs[] = {
        [&](const std::function<void()>& during) {
            DlgStatus status;
            ASSERT_TRUE(status.Create(frame.get(), "Exporting entries"));
            during();
        },
        [&](const std::function<void()>& during) {
            auto* status = new DlgStatus;
            ASSERT_TRUE(status->Create(frame.get(), "Exporting entries"));
            during();
            status->Destroy();
        },
        [&](const std::function<void()>& during) {
            DlgWait wait;
            ASSERT_TRUE(wait.Create(frame.get(), "Waiting for the filter to finish."));
            during();
        },
    };
    for (std::size_t run = 0; run < std::size(runs); ++run) {
        SCOPED_TRACE("run " + std::to_string(run));
        second->SetFocus();
        ASSERT_EQ(ToolkitFocus(frame.get()), second->GetHandle());
        bool dropped = false;
        runs[run]([&] {
            PumpEvents();
            dropped = ToolkitFocus(frame.get()) != second->GetHandle();
        });
        EXPECT_TRUE(frame->IsEnabled());
        EXPECT_EQ(ToolkitFocus(frame.get()), second->GetHandle()) << (dropped ? "dropped" : "kept") << " while shown";
    }

    // A focused window that went while the dialog ran is not given the focus back.
    {
        DlgStatus status;
        ASSERT_TRUE(status.Create(frame.get(), "Exporting entries"));
        delete second;
        PumpEvents();
    }
    EXPECT_TRUE(frame->IsEnabled());
    first->SetFocus();
    EXPECT_EQ(ToolkitFocus(frame.get()), first->GetHandle());
}

TEST_F(ProgressDialogTest, WaitDialog)
{
    {
        DlgWait wait;
        ASSERT_TRUE(wait.Create(frame.get(), "Waiting for the filter to finish."));
        EXPECT_TRUE(wait.IsShown());
        EXPECT_EQ(wait.GetTitle(), "Waiting...");
        EXPECT_EQ(Label(&wait, DlgWait::IDC_TEXT), "Waiting for the filter to finish.");
        EXPECT_FALSE(frame->IsEnabled());
        EXPECT_FALSE(wait.IsCancelled());
        uitest::ClickButton(&wait, wxID_CANCEL);
        EXPECT_TRUE(wait.IsCancelled());
        EXPECT_TRUE(wait.IsShown());
        wait.PumpMessages();
    }
    EXPECT_TRUE(frame->IsEnabled());
}

} // namespace
