// The program under a window manager, as on a desktop: the window manager places and maximises
// the frame in its own time after the program showed it, and places the windows the program
// shows over it. A single column fills the list once the list has its real size; the progress
// window and the question of the start-up centre over their owners.

#include "ProgramTestSupport.h"

#include "app/SmallDialogs.h"
#include "controls/DlgStatus.h"
#include "controls/WindowPlacement.h"
#include "platform/Profile.h"

#include "helpers/FramedWindow.h"
#include "helpers/WindowManagerRun.h"

#include <wx/headerctrl.h>

#include <cstdlib>
#include <fstream>

namespace {

using testhelpers::FramedRect;

// Whether the rectangle's centre lies within a few pixels (the title bar's share) of the
// other's.
bool CentredOver(const wxRect& inner, const wxRect& outer)
{
    const wxPoint a(inner.x + inner.width / 2, inner.y + inner.height / 2);
    const wxPoint b(outer.x + outer.width / 2, outer.y + outer.height / 2);
    return std::abs(a.x - b.x) <= 40 && std::abs(a.y - b.y) <= 40;
}

std::string Describe(const wxRect& r)
{
    return std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

class DesktopTest : public ::testing::Test {
protected:
    testhelpers::PatientPlacement patient;
    programtest::FreshUser user;
    testhelpers::TempFolder folder;
    std::vector<std::string> boxes;
    FrameMain* frame = nullptr;
    wxWeakRef<FrameMain> frameAlive;

    void SetUp() override
    {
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
        writer.AppendLines(lines, "line ");
        return writer.Path();
    }

    // Starts the program as its command line would, where the window manager puts it.
    void Start(const std::vector<std::string>& arguments)
    {
        ASSERT_TRUE(AppVarnex::Get()->Start(arguments));
        frame = AppVarnex::Get()->GetMainFrame();
        ASSERT_NE(frame, nullptr);
        frameAlive = frame;
        SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            return static_cast<int>(IDOK);
        });
    }
};

} // namespace

// The frame comes back maximised: the window manager maximises it after the log opened, and
// the text log's one column fills the list then, follows the list's later sizes, and keeps
// the width the user gives it by hand.
TEST_F(DesktopTest, ASingleColumnFillsTheListAfterTheWindowManagerMaximisedTheFrameUntilSizedByHand)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    WriteProfileBinary("Frame Window", "Position", PackPlacementRect(RECT{200, 150, 900, 650}));
    WriteProfileString("Frame Window", "Max", "Y");
    Start({Log("single.txt", 40)});
    ViewLogFile* view = frame->GetView();
    ASSERT_EQ(view->GetColumnCount(), 1);
    const auto fills = [view] { return view->GetColumnWidth(0) == view->GetCanvas()->GetClientSize().x; };
    const auto report = [view] {
        return "column " + std::to_string(view->GetColumnWidth(0)) + ", list " +
               std::to_string(view->GetCanvas()->GetClientSize().x);
    };
    // The saved rectangle is 700 pixels wide; maximised on the 1600-pixel screen the list is wider.
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return frame->IsMaximized() && view->GetCanvas()->GetClientSize().x > 800 && fills(); }))
        << report();

    frame->Maximize(false);
    EXPECT_TRUE(uitest::PumpUntil(
        [&] { return !frame->IsMaximized() && view->GetCanvas()->GetClientSize().x < 800 && fills(); }))
        << report();

    // The user drags the divider: from then on the column keeps the user's width.
    wxHeaderCtrl* header = view->GetHeaderCtrl();
    wxHeaderCtrlEvent begin(wxEVT_HEADER_BEGIN_RESIZE, header->GetId());
    begin.SetEventObject(header);
    begin.SetColumn(0);
    header->ProcessWindowEvent(begin);
    wxHeaderCtrlEvent end(wxEVT_HEADER_END_RESIZE, header->GetId());
    end.SetEventObject(header);
    end.SetColumn(0);
    end.SetWidth(300);
    header->ProcessWindowEvent(end);
    EXPECT_EQ(view->GetColumnWidth(0), 300);
    frame->Maximize(true);
    EXPECT_TRUE(uitest::PumpUntil([&] { return frame->IsMaximized() && view->GetCanvas()->GetClientSize().x > 800; }));
    EXPECT_EQ(view->GetColumnWidth(0), 300);
}

// The progress window of a long operation over the list centres over the main window that
// owns it.
TEST_F(DesktopTest, TheProgressWindowCentresOverTheMainWindow)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    WriteProfileBinary("Frame Window", "Position", PackPlacementRect(RECT{500, 400, 1400, 1000}));
    WriteProfileString("Frame Window", "Max", "N");
    Start({Log("progress.txt", 10)});
    // The frame where the restore put it, and wx knowing it.
    ASSERT_TRUE(uitest::PumpUntil(
        [&] {
            const wxRect framed = FramedRect(frame);
            return framed == wxRect(500, 400, 900, 600) && CentredOver(frame->GetScreenRect(), framed);
        }))
        << Describe(FramedRect(frame)) << ", " << Describe(frame->GetScreenRect());
    DlgStatus status;
    ASSERT_TRUE(status.Create(frame->GetView(), "Accumulating statistics"));
    wxRect placed;
    EXPECT_TRUE(uitest::PumpUntil(
        [&] {
            placed = FramedRect(&status);
            return !placed.IsEmpty() && CentredOver(placed, FramedRect(frame));
        }))
        << Describe(placed) << " over " << Describe(FramedRect(frame));
}

// A file that more than one type may read asks at start-up, over the main window.
TEST_F(DesktopTest, TheSourceTypeQuestionOfTheStartCentresOverTheMainWindow)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    WriteProfileBinary("Frame Window", "Position", PackPlacementRect(RECT{500, 400, 1400, 1000}));
    WriteProfileString("Frame Window", "Max", "N");
    const std::string path = folder / "notes.dat";
    std::ofstream(path) << "first line\nsecond line\n";
    // Looks at the question once the window manager shows it, then cancels it.
    bool asked = false;
    wxRect placed;
    wxRect owner;
    wxTimer look;
    look.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<DlgAmbiguousSources*>(window);
            if (!dialog || !dialog->IsModal())
                continue;
            auto* main = dynamic_cast<wxTopLevelWindow*>(dialog->GetParent());
            placed = FramedRect(dialog);
            owner = main ? FramedRect(main) : wxRect();
            if (!asked && !placed.IsEmpty() && !owner.IsEmpty() && CentredOver(placed, owner)) {
                asked = true;
                dialog->EndModal(wxID_CANCEL);
            }
        }
    });
    look.Start(20);
    // Given up on after a while, so a question at the corner fails the test instead of waiting.
    wxTimer giveUp;
    giveUp.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* window : wxTopLevelWindows) {
            if (auto* dialog = dynamic_cast<DlgAmbiguousSources*>(window); dialog && dialog->IsModal())
                dialog->EndModal(wxID_CANCEL);
        }
    });
    giveUp.StartOnce(uitest::HangGuardMilliseconds);
    Start({path});
    look.Stop();
    giveUp.Stop();
    EXPECT_TRUE(asked) << Describe(placed) << " over " << Describe(owner);
}
