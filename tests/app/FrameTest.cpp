// The main frame under Xvfb: its menus, toolbars, panes and title, command routing with the
// enable rules (F10 included), worker notifications, the status line, exit and close.

#include "AppTestSupport.h"

#include "app/ExternalTool.h"
#include "app/FrameMain.h"
#include "app/RecentFileList.h"
#include "app/VersionInfo.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "filters/FilterMgr.h"
#include "formats/BuiltinPlugins.h"
#include "helpers/ScopedEnv.h"
#include "helpers/StubLogSource.h"
#include "helpers/TempFolder.h"
#include "platform/Broadcast.h"
#include "ui/UiTest.h"
#include "view/PaneAttributes.h"
#include "view/ViewLogFile.h"

#include <gtest/gtest.h>

#include <wx/aui/auibar.h>
#include <wx/menu.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <thread>

using testhelpers::TempFolder;

namespace {

// The answer to one update event. The two set flags tell whether a handler gave a verdict at all;
// without them a value nobody touched looks the same as a deliberate "disabled".
struct UiState {
    bool enabled;
    bool setEnabled;
    bool checked;
    bool setChecked;
};

// Asks as the toolkit would before showing a menu item. The event is processed before
// ProcessWindowEvent returns, so the handlers' answers can be read straight from it.
UiState QueryUi(wxWindow* frame, int id)
{
    wxUpdateUIEvent event(id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
    return {event.GetEnabled(), event.GetSetEnabled(), event.GetChecked(), event.GetSetChecked()};
}

// Delivers a command as if its menu item had been chosen, but without looking at the item's
// enabled state. The handler has run on return; whatever it queued still needs PumpEvents.
void SendCommand(wxWindow* frame, int id)
{
    wxCommandEvent event(wxEVT_MENU, id);
    event.SetEventObject(frame);
    frame->ProcessWindowEvent(event);
}

// Gives each test a shown main frame, a private runtime folder and cleared profile sections. The
// folder is declared before the environment variable that points to it, so it exists first and is
// removed last. The frame is held by a weak reference, which turns null when the frame is deleted;
// tests use that to see whether the program has closed.
class FrameFixture : public ::testing::Test {
protected:
    TempFolder runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path()};
    wxWeakRef<FrameMain> frame;

    void SetUp() override
    {
        // The sections are cleared before the frame is made because it takes its layout, tools and
        // settings from them. An empty "User Tools" section is also what makes the first start
        // seed the Tools menu.
        apptest::ClearSection("Framework");
        apptest::ClearSection("User Tools");
        apptest::ClearSection("Settings");
        MakeFrame();
    }
    // Also called by tests that destroy the frame and want a second one. It does not clear the
    // profile, so the new frame sees what the old one stored.
    void MakeFrame()
    {
        // A plain pointer is right here: a top-level window is deleted through Destroy, not by an
        // owner.
        auto* made = new FrameMain;
        ASSERT_TRUE(made->Create());
        made->SetPosition(wxPoint(0, 0));
        made->Show();
        frame = made;
        uitest::PumpEvents();
    }
    void TearDown() override
    {
        if (frame)
            frame->Destroy();
        // Destroy only schedules the deletion of a top-level window. Pumping carries it out now,
        // so no frame is left over for the next test.
        uitest::PumpEvents();
    }
};

} // namespace

TEST_F(FrameFixture, MenusToolbarsPanesStatusBarAndTitle)
{
    EXPECT_EQ(ToUtf8(frame->GetTitle()), MakeIdleTitle());
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    const std::vector<std::string> menus = {"&File", "&Edit", "&View", "&Color", "F&ilter", "&Tools", "&Help"};
    ASSERT_EQ(bar->GetMenuCount(), menus.size());
    // The titles are compared with their & marks, which pins the Alt letters as well as the
    // wording.
    for (std::size_t i = 0; i < menus.size(); ++i)
        EXPECT_EQ(ToUtf8(bar->GetMenuLabel(i)), menus[i]);
    struct Item {
        int id;
        const char* label;
    };
    const Item items[] = {
        {ID_APP_EXIT, "E&xit\tAlt+F4"},
        {ID_CONTEXT_NEXT_SIBLING, "N&ext Sibling\tF10"},
        {ID_CONTEXT_PREV_SIBLING, "P&revious Sibling\tShift+F10"},
        {ID_FILTER_TOGGLE, "Toggle &Filter\tF4"},
        {ID_VIEW_OPTIONS, "&Options..."},
        {ID_TOOLS_CUSTOMIZE, "&Customize..."},
        {ID_FILE_PROPERTIES, "&Properties..."},
    };
    for (const Item& item : items) {
        wxMenuItem* found = bar->FindItem(item.id);
        ASSERT_NE(found, nullptr) << item.label;
        EXPECT_EQ(ToUtf8(found->GetItemLabel()), item.label);
    }
    // The first start seeded the tools into the Tools menu.
    ASSERT_NE(bar->FindItem(ExternalTool::FirstCommand), nullptr);
    EXPECT_EQ(ToUtf8(bar->FindItem(ExternalTool::FirstCommand)->GetItemLabel()), "&Open Log Folder");

    const char* toolbarNames[] = {"Standard", "Filter", "Find Types", "Navigation"};
    for (int i = 0; i < FrameMain::ToolbarCount; ++i) {
        wxAuiToolBar* toolbar = frame->GetToolbar(static_cast<FrameMain::Toolbar>(i));
        ASSERT_NE(toolbar, nullptr);
        EXPECT_EQ(ToUtf8(toolbar->GetName()), toolbarNames[i]);
        const wxAuiPaneInfo& pane = frame->GetAuiManager().GetPane(toolbar);
        EXPECT_TRUE(pane.IsToolbar());
        EXPECT_EQ(pane.dock_row, 0);
        if (i > 0) {
            // Only the order along the row is fixed. The positions themselves may be any rising
            // numbers, so each bar is compared with the one before it.
            wxAuiToolBar* before = frame->GetToolbar(static_cast<FrameMain::Toolbar>(i - 1));
            EXPECT_GT(pane.dock_pos, frame->GetAuiManager().GetPane(before).dock_pos)
                << "one row: Standard, Filter, Find Types, Navigation";
        }
    }
    EXPECT_EQ(frame->GetToolbar(FrameMain::ToolbarStandard)->GetToolCount(), 6 + 3);
    EXPECT_NE(frame->GetToolbar(FrameMain::ToolbarFindTypes)->FindTool(ID_TYPE_DROPDOWN), nullptr);
    EXPECT_TRUE(frame->GetToolbar(FrameMain::ToolbarNavigation)->GetToolDropDown(ID_GOTO_BACKWARD));

    for (const char* name : {"Message", "Attributes", "Filter Settings"}) {
        const wxAuiPaneInfo& pane = frame->GetAuiManager().GetPane(name);
        ASSERT_TRUE(pane.IsOk()) << name;
        EXPECT_TRUE(pane.IsShown()) << name;
        EXPECT_EQ(ToUtf8(pane.caption), name);
    }
    EXPECT_EQ(frame->GetAuiManager().GetPane("Message").dock_direction, wxAUI_DOCK_BOTTOM);
    EXPECT_EQ(frame->GetAuiManager().GetPane("Attributes").dock_pos, 1);
    EXPECT_EQ(frame->GetAuiManager().GetPane("Filter Settings").dock_direction, wxAUI_DOCK_LEFT);

    ASSERT_NE(frame->GetStatusBarEx(), nullptr);
    EXPECT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneMessage), FrameMain::IdlePrompt);
    // No source: the Find Types button shows the one "no source" image.
    EXPECT_EQ(frame->GetUserImages().GetImageCount(), 1);
}

TEST_F(FrameFixture, EnableRulesAndThePaneCommand)
{
    EXPECT_FALSE(QueryUi(frame, ID_FILE_PROPERTIES).enabled) << "no source is open";
    EXPECT_FALSE(QueryUi(frame, ID_VIEW_REFRESH).enabled);
    EXPECT_TRUE(QueryUi(frame, ID_VIEW_OPTIONS).enabled) << "also without a source";
    EXPECT_TRUE(QueryUi(frame, ID_FILTER_TOGGLE).enabled) << "the pane made its first group";
    EXPECT_FALSE(QueryUi(frame, ID_EDIT_FIND).enabled) << "empty list";
    // The view decides its own commands: nothing is selected.
    const UiState details = QueryUi(frame, ID_ENTRY_DETAILS);
    // Checking setEnabled proves that a handler really ruled on the command, since an unanswered
    // event could look disabled too.
    EXPECT_TRUE(details.setEnabled && !details.enabled);

    UiState pane = QueryUi(frame, ID_FILTER_SETTINGS);
    EXPECT_TRUE(pane.enabled);
    EXPECT_TRUE(pane.setChecked && pane.checked);
    // The command is a toggle: the first call hides the pane and clears the tick, the second
    // brings the pane back.
    SendCommand(frame, ID_FILTER_SETTINGS);
    EXPECT_FALSE(frame->GetAuiManager().GetPane("Filter Settings").IsShown());
    EXPECT_FALSE(QueryUi(frame, ID_FILTER_SETTINGS).checked);
    SendCommand(frame, ID_FILTER_SETTINGS);
    EXPECT_TRUE(frame->GetAuiManager().GetPane("Filter Settings").IsShown());

    // The Tool Bars && Panes items show and hide the bars.
    SendCommand(frame, ID_VIEW_BAR_FIRST + FrameMain::ToolbarNavigation);
    EXPECT_FALSE(frame->GetAuiManager().GetPane("Navigation").IsShown());
    EXPECT_FALSE(QueryUi(frame, ID_VIEW_BAR_FIRST + FrameMain::ToolbarNavigation).checked);

    apptest::MessageBoxes boxes;
    // The item is disabled without a source, but a command sent directly still arrives. The
    // handler has to refuse by itself, which it does with a message box; the recorder keeps the
    // box's text and style for the checks.
    SendCommand(frame, ID_FILE_PROPERTIES);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "No log source is open.");

    // Help: the file beside the program, named after it.
    const std::string help = frame->GetHelpFilePath();
    // The test program is called test_app, so the default help file takes that name. Cutting at
    // the last slash leaves the folder out of the comparison.
    EXPECT_EQ(help.substr(help.rfind('/')), "/test_app.chm");
    frame->SetHelpFilePath("/nonexistent/Varnex.chm");
    SendCommand(frame, ID_HELP);
    ASSERT_EQ(boxes.boxes.size(), 2u);
    EXPECT_EQ(boxes.boxes[1].text, "Failed to find help file: /nonexistent/Varnex.chm");
    EXPECT_EQ(boxes.boxes[1].style, static_cast<unsigned>(MB_OK));
}

TEST_F(FrameFixture, CommandsGoToTheFocusedWindowThenTheViewThenTheFrame)
{
    std::vector<std::string> reached;
    ViewLogFile* view = frame->GetView();
    PaneAttributes* pane = frame->GetAttributesPane();
    // Binds a recorder that does not call Skip, so the search for a handler ends there. If a
    // command reached two windows, two names would be recorded.
    const auto recordIn = [&reached](wxEvtHandler* handler, const char* name, int id) {
        handler->Bind(
            wxEVT_MENU, [&reached, name](wxCommandEvent&) { reached.push_back(name); }, id);
    };
    recordIn(view, "view", ID_EDIT_COPY);
    recordIn(pane, "pane", ID_EDIT_COPY);
    recordIn(view, "view", ID_CONTEXT_NEXT_SIBLING);

    pane->SetFocus();
    uitest::PumpUntil([&] { return wxWindow::FindFocus() == pane; });
    // The display may refuse to give the pane the focus. The first half is then left out, while
    // the view and frame checks below still run.
    if (wxWindow::FindFocus() == pane) {
        SendCommand(frame, ID_EDIT_COPY);
        EXPECT_EQ(reached, std::vector<std::string>{"pane"});
        reached.clear();
    }
    view->SetFocus();
    uitest::PumpEvents();
    SendCommand(frame, ID_EDIT_COPY);
    SendCommand(frame, ID_CONTEXT_NEXT_SIBLING);
    // Both commands were sent to the frame, yet each was recorded exactly once and in the view, so
    // the frame passes commands on before handling them itself.
    EXPECT_EQ(reached, (std::vector<std::string>{"view", "view"}));

    // A command only the frame handles reaches the frame.
    apptest::MessageBoxes boxes;
    SendCommand(frame, ID_FILE_PROPERTIES);
    EXPECT_EQ(boxes.boxes.size(), 1u);
}

TEST_F(FrameFixture, FunctionKeyTenIsTheProgramsNotTheMenuBars)
{
    std::vector<int> reached;
    ViewLogFile* view = frame->GetView();
    // This list runs in step with keys below: the first key, F10, must give the first id, and the
    // last, Ctrl+Shift+F10, the last id. A new shortcut has to go into both lists at the same
    // place.
    const std::vector<int> expected = {ID_CONTEXT_NEXT_SIBLING,
                                       ID_CONTEXT_PREV_SIBLING,
                                       ID_CONTEXT_NEXT_SIBLING_KEEP,
                                       ID_CONTEXT_CHILD,
                                       ID_GOTO_ENTRY,
                                       ID_TYPE_PREVIOUS,
                                       ID_TYPE_FIRST,
                                       ID_TYPE_NEXT,
                                       ID_TYPE_LAST,
                                       ID_CONTEXT_PARENT,
                                       ID_CONTEXT_CHILD_KEEP,
                                       ID_CONTEXT_PARENT_KEEP,
                                       ID_CONTEXT_NEXT_PARENT,
                                       ID_CONTEXT_PREV_PARENT,
                                       ID_CONTEXT_NEXT_PARENT_KEEP,
                                       ID_CONTEXT_PREV_PARENT_KEEP,
                                       ID_CONTEXT_PREV_SIBLING_KEEP};
    for (int id : expected)
        view->Bind(
            wxEVT_MENU, [&reached](wxCommandEvent& e) { reached.push_back(e.GetId()); }, id);
    // The simulator produces real key events, so the accelerators and the menu bar's own key
    // handling take part. Sending the commands directly would bypass both.
    wxUIActionSimulator sim;
    const auto focused = [view] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == view || view->IsDescendant(focus));
    };
    // Other test programs may share the display and take the keyboard focus meanwhile: a key
    // that went elsewhere makes the test inconclusive, not failed.
    const auto press = [&](int key, int modifiers) {
        frame->Raise();
        view->SetFocus();
        sim.MouseMove(view->GetScreenRect().GetPosition() + wxPoint(40, 40));
        if (!uitest::PumpUntil(focused))
            return false;
        // The count is taken before the key is sent, so the wait ends on a new command and not on
        // an earlier one.
        const std::size_t before = reached.size();
        sim.Char(key, modifiers);
        return uitest::PumpUntil([&] { return reached.size() > before; }) || focused();
    };
    const std::pair<int, int> keys[] = {{WXK_F10, wxMOD_NONE},
                                        {WXK_F10, wxMOD_SHIFT},
                                        {WXK_F10, wxMOD_CONTROL},
                                        {WXK_F11, wxMOD_NONE},
                                        {'G', wxMOD_CONTROL},
                                        {WXK_F7, wxMOD_NONE},
                                        {WXK_F7, wxMOD_SHIFT},
                                        {WXK_F8, wxMOD_NONE},
                                        {WXK_F8, wxMOD_SHIFT},
                                        {WXK_F11, wxMOD_SHIFT},
                                        {WXK_F11, wxMOD_CONTROL},
                                        {WXK_F11, wxMOD_CONTROL | wxMOD_SHIFT},
                                        {WXK_F12, wxMOD_NONE},
                                        {WXK_F12, wxMOD_SHIFT},
                                        {WXK_F12, wxMOD_CONTROL},
                                        {WXK_F12, wxMOD_CONTROL | wxMOD_SHIFT},
                                        {WXK_F10, wxMOD_CONTROL | wxMOD_SHIFT}};
    // The skip is issued from the test body and not from the lambda, because GTEST_SKIP returns
    // only from the function it stands in.
    for (const auto& [key, modifiers] : keys) {
        if (!press(key, modifiers))
            GTEST_SKIP() << "the display gave the keyboard focus to another window";
    }
    // F10 never opens the menu bar, and F7 to F12 with Shift and Ctrl reach the view.
    EXPECT_EQ(reached, expected);
}

// Alt and a menu title's underlined letter open that menu while the list has the keyboard;
// Alt+C stays the copy as simple text, and F10 still opens nothing.
TEST_F(FrameFixture, AltAndAMenuLetterOpenThatMenuFromTheList)
{
    ViewLogFile* view = frame->GetView();
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    std::vector<wxMenu*> opened;
    int open = 0;
    // Counts the menus opened from the bar and leaves context menus out. Skip lets the frame's own
    // open handler run as well, which these menus need in order to be filled.
    frame->Bind(wxEVT_MENU_OPEN, [&](wxMenuEvent& e) {
        if (e.GetMenu() && !e.IsPopup()) {
            opened.push_back(e.GetMenu());
            ++open;
        }
        e.Skip();
    });
    // The counterpart of the handler above. When open is back at 0 the menu has really closed, and
    // the next key goes to the list again.
    frame->Bind(wxEVT_MENU_CLOSE, [&](wxMenuEvent& e) {
        if (e.GetMenu() && !e.IsPopup())
            --open;
        e.Skip();
    });
    std::vector<int> commands;
    view->Bind(
        wxEVT_MENU, [&commands](wxCommandEvent& e) { commands.push_back(e.GetId()); }, ID_COPY_AS_TEXT);
    wxUIActionSimulator sim;
    const auto focused = [view] {
        wxWindow* focus = wxWindow::FindFocus();
        return focus && (focus == view || view->IsDescendant(focus));
    };
    const auto focusList = [&] {
        frame->Raise();
        view->SetFocus();
        sim.MouseMove(view->GetScreenRect().GetPosition() + wxPoint(40, 40));
        return uitest::PumpUntil(focused);
    };
    const struct {
        char letter;
        std::size_t menu;
    } letters[] = {{'F', 0}, {'E', 1}, {'V', 2}, {'I', 4}, {'T', 5}, {'H', 6}};
    for (const auto& [letter, menu] : letters) {
        SCOPED_TRACE(std::string("Alt+") + letter);
        // Other test programs may share the display and take the keyboard focus meanwhile.
        if (!focusList())
            GTEST_SKIP() << "the display gave the keyboard focus to another window";
        const std::size_t before = opened.size();
        sim.Char(letter, wxMOD_ALT);
        ASSERT_TRUE(uitest::PumpUntil([&] { return opened.size() > before; }, 10000))
            << "no menu opened; the focus is " << (focused() ? "on the list" : "elsewhere");
        EXPECT_EQ(opened.back(), bar->GetMenu(menu)) << ToUtf8(opened.back()->GetTitle());
        // The menu must be closed before the next round, or the next letter would go to the open
        // menu instead of the list.
        sim.Char(WXK_ESCAPE);
        ASSERT_TRUE(uitest::PumpUntil([&] { return open == 0; }));
    }

    // Alt+C copies; it opens no menu.
    ASSERT_TRUE(focusList());
    // Taken before Alt+C and not again before F10, so the one count covers both keys.
    const std::size_t menusBefore = opened.size();
    sim.Char('C', wxMOD_ALT);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !commands.empty(); }));
    EXPECT_EQ(commands, std::vector<int>{ID_COPY_AS_TEXT});
    // F10 opens nothing either: the next Alt+F is the first menu seen after them.
    ASSERT_TRUE(focusList());
    sim.Char(WXK_F10);
    ASSERT_TRUE(focusList());
    sim.Char('F', wxMOD_ALT);
    ASSERT_TRUE(uitest::PumpUntil([&] { return opened.size() > menusBefore; }, 10000));
    // One more than before Alt+C. Had Alt+C or F10 opened a menu as well, the difference would be
    // at least two.
    EXPECT_EQ(opened.size(), menusBefore + 1);
    EXPECT_EQ(opened.back(), bar->GetMenu(0));
    sim.Char(WXK_ESCAPE);
    EXPECT_TRUE(uitest::PumpUntil([&] { return open == 0; }));
}

TEST_F(FrameFixture, EveryWorkerNotificationCode)
{
    StatusBar* status = frame->GetStatusBarEx();
    frame->PostNotify(IndexStarted, 0);
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneMessage), FrameMain::IdlePrompt) << "posted, not handled at once";
    uitest::PumpEvents();
    EXPECT_EQ(frame->GetStatusText(), "Indexing");
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneMessage), "Indexing");
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneProgress), "Indexing");
    EXPECT_TRUE(status->IsPaneProgressEnabled(StatusBar::PaneProgress));
    EXPECT_EQ(status->GetPaneProgress(StatusBar::PaneProgress), 0);

    // A burst of posts from a worker is handled in order.
    std::thread worker([&] {
        frame->PostNotify(IndexProgress, 40);
        frame->PostNotify(IndexCount, 1000);
        frame->PostNotify(IndexProgress, -1);
        frame->PostNotify(IndexProgress, 0);
        // The 99 carried by codes 6 and 9 must not reach the progress bar, which still stands at
        // 40 after the whole burst.
        frame->PostNotify(static_cast<WorkerNotifyCode>(6), 99);
        frame->PostNotify(static_cast<WorkerNotifyCode>(9), 99);
    });
    // The thread is joined before any event is handled. That works because posting only queues; a
    // post that waited for the frame would block the worker, and this join with it.
    worker.join();
    uitest::PumpEvents();
    EXPECT_EQ(status->GetPaneProgress(StatusBar::PaneProgress), 40) << "-1 and 0 leave the bar where it was";
    frame->PostNotify(IndexDone, 0);
    uitest::PumpEvents();
    EXPECT_FALSE(status->IsPaneProgressEnabled(StatusBar::PaneProgress));

    // Filter runs: only the current run's reports count, and the start and progress of a run
    // only while its filter is on (see FrameWithSources).
    const unsigned run = FilterMgr::Instance().GetRunId();
    // Kept for comparison: reports that are dropped must leave this text unchanged.
    const std::string afterIndexing = frame->GetStatusText();
    frame->PostFilterNotify(run + 1, FilterStarted, 0);
    uitest::PumpEvents();
    EXPECT_EQ(frame->GetStatusText(), afterIndexing) << "a report of another run is dropped";
    frame->PostFilterNotify(run, FilterStarted, 0);
    frame->PostFilterNotify(run, FilterProgress, 55);
    uitest::PumpEvents();
    EXPECT_EQ(frame->GetStatusText(), afterIndexing) << "no filter is on";
    EXPECT_FALSE(frame->GetView()->IsFilterBusy());
    // Unlike the start and progress, an error of the current run is shown even with no filter on.
    // The FilterDone posted after it ends the progress but leaves the error text standing.
    frame->PostFilterError(run, "Error: unknown column \"Bogus\"");
    frame->PostFilterNotify(run, FilterDone, 0);
    uitest::PumpEvents();
    EXPECT_FALSE(status->IsPaneProgressEnabled(StatusBar::PaneProgress));
    EXPECT_EQ(frame->GetStatusText(), "Error: unknown column \"Bogus\"");
    EXPECT_EQ(status->GetPaneBackgroundColor(StatusBar::PaneMessage), wxColour(0xFF, 0xE1, 0xE1));

    // The corrupt entry is sent: the worker waits until the box is closed.
    apptest::MessageBoxes boxes;
    std::atomic<bool> returned{false};
    // SendNotify returns only after the frame has handled the message, so it needs a thread of its
    // own. The flag is atomic because the sender writes it while the main thread polls it.
    std::thread sender([&] {
        frame->SendNotify(IndexCorrupt, 0);
        returned = true;
    });
    // Events have to be pumped before the join. Joining first would deadlock: the sender would
    // wait for the frame, and the frame's thread for the sender.
    EXPECT_TRUE(uitest::PumpUntil([&] { return returned.load(); }));
    sender.join();
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Corrupt entry found in log file.  Indexing stopped.");
    // The mask 0xF0 keeps the icon part of the style, so the choice of buttons does not affect the
    // comparison.
    EXPECT_EQ(boxes.boxes[0].style & 0xF0, static_cast<unsigned>(MB_ICONERROR));
}

namespace {

// A source whose index build stops at a corrupt entry at once.
class CorruptSource : public StubLogSource {
public:
    // Makes a single progress call and then returns false for a failed build, without reading
    // anything. The context must be handed back unchanged, since the callback gets no other link
    // to its caller.
    bool BuildIndex(bool, IndexProgressFn progress, void* context) override
    {
        progress(-1, 3, context);
        return false;
    }
};

} // namespace

TEST_F(FrameFixture, StoppingAnIndexThreadBlockedInASendServesTheSend)
{
    CorruptSource source;
    ThreadBuildIndex thread(&source);
    thread.SetEntryReports(true);
    // The sink is set before Start, so the thread's first report already has somewhere to go.
    thread.SetNotifySink(frame.get());
    apptest::MessageBoxes boxes;
    ASSERT_TRUE(thread.Start());
    // No events are handled here: the thread stays blocked in its send.
    SendQueue* queue = frame->GetSendQueue();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uitest::HangGuardMilliseconds);
    // Polls with short sleeps instead of pumping, because handling events would serve the send and
    // release the thread too early. The deadline turns a send that never comes into a failure
    // instead of an endless loop.
    while (queue->PendingCount() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(queue->PendingCount(), 1u);
    // Stop gets the queue so that it can serve the pending send while it waits. With a bare join
    // the thread would wait for its send to be handled and this thread for the other to end. The
    // single box below shows that the send was handled, not discarded.
    EXPECT_TRUE(thread.Stop(queue));
    EXPECT_FALSE(thread.IsRunning());
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Corrupt entry found in log file.  Indexing stopped.");
    // The posts the thread made before its send are still handled by the frame.
    uitest::PumpEvents();
}

TEST_F(FrameFixture, StatusColoursAndTheIdlePrompt)
{
    StatusBar* status = frame->GetStatusBarEx();
    frame->SetStatusText("Bookmark set", false, MB_ICONERROR);
    EXPECT_EQ(status->GetPaneBackgroundColor(StatusBar::PaneMessage), wxColour(0xFF, 0xE1, 0xE1));
    frame->SetStatusText("Question", false, MB_ICONQUESTION);
    // An invalid colour means that the pane has no background of its own, so the question has
    // removed the red left by the error before it.
    EXPECT_FALSE(status->GetPaneBackgroundColor(StatusBar::PaneMessage).IsOk());
    // The second argument chooses the pane: true writes to the progress pane and leaves the
    // message pane alone.
    frame->SetStatusText("42%", true, 0);
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneProgress), "42%");
    EXPECT_EQ(frame->GetStatusText(), "Question") << "the progress pane's text is not the status text";

    frame->PostNotify(IndexStarted, 0);
    uitest::PumpEvents();
    wxFrame* base = frame.get();
    // DoGiveHelp is virtual, so calling it through the base class still runs the frame's override.
    // True shows the help of a menu item, false ends it and has to bring back the status text.
    base->DoGiveHelp("Opens a log file.", true);
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneMessage), "Opens a log file.");
    base->DoGiveHelp("", false);
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneMessage), "Indexing") << "the status stays after a menu closes";
    // Closing the source drops the "Indexing" status, so the same call now falls back to the idle
    // prompt.
    frame->CloseSource();
    base->DoGiveHelp("", false);
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneMessage), FrameMain::IdlePrompt);
}

TEST_F(FrameFixture, ExitAsksThenTakesTheClosePath)
{
    // The recorder gives this answer to every box until SetAnswer changes it below.
    apptest::MessageBoxes boxes(IDCANCEL);
    int asked = 0;
    bool answer = false;
    bool tick = false;
    // The lambda reads answer and tick by reference, so changing them later in the test changes
    // the next reply without installing a new question.
    frame->SetExitQuestion([&](bool& dontAskAgain) {
        ++asked;
        dontAskAgain = tick;
        return answer;
    });
    SendCommand(frame, ID_APP_EXIT);
    // Closing may delete the frame only when events are handled. Pumping first makes the weak
    // reference below a reliable sign of whether the frame survived.
    uitest::PumpEvents();
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(frame) << "No keeps the program running";

    // A modified filter group: the close path asks about it; Cancel keeps everything.
    FilterMgr& filters = FilterMgr::Instance();
    const int group = filters.AddGroup("Unsaved");
    filters.MarkGroupModified(group);
    answer = true;
    tick = true;
    SendCommand(frame, ID_APP_EXIT);
    uitest::PumpEvents();
    // Two questions come in turn: first whether to exit, now answered yes, and then whether to
    // save the groups, answered with Cancel.
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(boxes.boxes.size(), 1u);
    EXPECT_EQ(boxes.boxes[0].text, "Save changes to filter groups?");
    ASSERT_TRUE(frame) << "Cancel keeps the program and the source";
    // The tick is stored although the exit itself was cancelled, so it takes effect from the next
    // exit on.
    EXPECT_EQ(GetProfileString("Settings", "Confirm Exit"), "No");
    EXPECT_FALSE(frame->GetConfirmExit());

    // No longer asked; No to saving closes the frame.
    boxes.SetAnswer(IDNO);
    SendCommand(frame, ID_APP_EXIT);
    uitest::PumpEvents();
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(boxes.boxes.size(), 2u);
    EXPECT_FALSE(frame) << "the frame is gone";
    // The filter manager is a singleton that outlives the frame. Clearing the flags and deleting
    // the group keeps both out of the tests that follow.
    for (auto& g : filters.GetGroups())
        g.modified = false;
    filters.DeleteGroup(group);
}

TEST_F(FrameFixture, LayoutOfToolbarsAndPanesIsKept)
{
    frame->GetAuiManager().GetPane("Attributes").Hide();
    frame->GetAuiManager().Update();
    // Stored by hand before the frame is destroyed. MakeFrame below does not clear the profile, so
    // the second frame starts from this layout with "Attributes" hidden.
    frame->SaveLayout();
    frame->Destroy();
    uitest::PumpEvents();
    MakeFrame();
    EXPECT_FALSE(frame->GetAuiManager().GetPane("Attributes").IsShown());
    EXPECT_TRUE(frame->GetAuiManager().GetPane("Message").IsShown());

    // A stored layout that does not parse is ignored.
    for (const char* stored : {"layout2|name=Message;caption=|||", "garbage", "layout2|dock_size(5,0,0)=abc|"}) {
        frame->Destroy();
        uitest::PumpEvents();
        // Written once the old frame is gone, so it cannot store its own layout over this one, and
        // before the new frame reads the value.
        WriteProfileString(FrameMain::LayoutSection, FrameMain::LayoutValue, stored);
        MakeFrame();
        ASSERT_TRUE(frame) << stored;
        EXPECT_TRUE(frame->GetAuiManager().GetPane("Message").IsShown()) << stored;
        // The view is checked as well as a pane, because a half-applied layout could leave the
        // centre of the frame empty.
        EXPECT_TRUE(frame->GetView()->IsShown()) << stored;
    }
}

TEST_F(FrameFixture, MenusThatFillThemselvesStartFromTheirPlaceholder)
{
    // Each menu resource is paired with an item that it must contain when freshly made, before a
    // filler has replaced any placeholder.
    const std::pair<int, int> dropDowns[] = {
        {IDR_MENU_RECENT, ID_PLACEHOLDER_RECENT_FILES},
        {IDR_MENU_NAMED_SOURCES, ID_PLACEHOLDER_NAMED_SOURCES},
        {IDR_MENU_HISTORY_BACK, ID_PLACEHOLDER_HISTORY_BACK},
        {IDR_MENU_HISTORY_FORWARD, ID_PLACEHOLDER_HISTORY_FORWARD},
        {IDR_MENU_BOOKMARKS, ID_PLACEHOLDER_BOOKMARKS},
        {IDR_MENU_FILTER_SETS, ID_PLACEHOLDER_FILTER_SETS},
        {IDR_MENU_FIND_TYPES, ID_TYPE_DROPDOWN},
        {IDR_MENU_COPY_AS, ID_COPY_AS_XML},
    };
    for (const auto& [resource, item] : dropDowns) {
        // The caller owns the menu it gets back, hence the unique_ptr.
        std::unique_ptr<wxMenu> menu(frame->MakeDropDownMenu(resource));
        ASSERT_NE(menu, nullptr) << resource;
        EXPECT_NE(menu->FindItem(item), nullptr) << resource;
    }
    // A submenu filled last time is made afresh from its placeholder when the menu holding it
    // opens (GTK shows the submenu itself before its own open event arrives).
    wxMenuItem* recent = frame->GetMenuBar()->FindItem(ID_PLACEHOLDER_RECENT_FILES);
    ASSERT_NE(recent, nullptr);
    wxMenu* submenu = recent->GetMenu();
    // Puts the submenu into the state an earlier opening would leave: the placeholder is gone and
    // an outdated file stands in its place.
    submenu->Destroy(ID_PLACEHOLDER_RECENT_FILES);
    submenu->Append(ID_FILE_MRU_FIRST, "&1  /old/file.log");
    wxMenu* file = frame->GetMenuBar()->GetMenu(0);
    // The event names the File menu and not the submenu, since the holder's opening is what
    // triggers the refill.
    wxMenuEvent open(wxEVT_MENU_OPEN, 0, file);
    frame->ProcessWindowEvent(open);
    EXPECT_EQ(submenu->FindItem(ID_FILE_MRU_FIRST), nullptr);
    // The filler took the placeholder and put one item per recent file in its place.
    EXPECT_EQ(submenu->FindItem(ID_PLACEHOLDER_RECENT_FILES), nullptr);
    // The recent file list may be empty, in which case the submenu has no items at all.
    EXPECT_EQ(submenu->GetMenuItemCount(), static_cast<std::size_t>(RecentFileList::Instance().Size()));
    // The Open Source submenu beside it is made too; opening a submenu itself changes nothing
    // while it shows.
    wxMenu* named = frame->GetMenuBar()->FindItem(ID_NAMED_SOURCE_FIRST)->GetMenu();
    // No plugins are registered in this fixture, so the one item is the "None" entry that stands
    // for an empty list.
    EXPECT_EQ(named->GetMenuItemCount(), 1u);
    const std::size_t shown = submenu->GetMenuItemCount();
    submenu->Append(ID_FILE_MRU_LAST, "&16  /kept/while/shown.log");
    wxMenuEvent openSubmenu(wxEVT_MENU_OPEN, 0, submenu);
    frame->ProcessWindowEvent(openSubmenu);
    // The extra item survives, so the submenu's own open event did not rebuild it. A rebuild here
    // would change a menu that is already on the screen.
    EXPECT_EQ(submenu->GetMenuItemCount(), shown + 1);
}

TEST_F(FrameFixture, AnExternalToolRunsWithTheMacrosOfTheFrame)
{
    TempFolder root;
    const std::string record = root / "record.txt";
    // The recorder program finds its output path in this variable. It has to be set before the
    // command runs, because a child process gets a copy of the environment as it starts.
    ScopedEnv recordEnv("VARNEX_ARGV_RECORD", record);
    WriteProfileString("Settings", "Recent Directory", root.Path());
    // The arguments use both macro spellings, with and without parentheses. The last word joins
    // two macros with a dash and must come out as the single argument "0-0".
    frame->GetExternalTools().SetTools(
        {ExternalTool("&Record", VARNEX_ARGV_RECORDER, "%(File) \"%(Path)\" %FirstEntryNbr-%(LastEntryNbr)", "")});
    // Deals the tool commands out afresh. With one tool in the list just FirstCommand is in use,
    // and the id after it has no menu item.
    frame->RebuildToolsMenu();
    wxMenuItem* item = frame->GetMenuBar()->FindItem(ExternalTool::FirstCommand);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(ToUtf8(item->GetItemLabel()), "&Record");
    EXPECT_EQ(frame->GetMenuBar()->FindItem(ExternalTool::FirstCommand + 1), nullptr);

    apptest::MessageBoxes boxes;
    SendCommand(frame, ExternalTool::FirstCommand);
    // The recorder's file appears whole.
    EXPECT_TRUE(uitest::PumpUntil([&] { return std::filesystem::exists(record); }));
    // Only two arguments remain of the three words: %(File) vanishes, "%(Path)" becomes the recent
    // folder and the numbers become "0-0".
    std::vector<std::string> lines;
    std::ifstream in(record);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    // No source: the file macros are empty (an unquoted empty word is no argument) and the
    // folder is the recent one.
    EXPECT_EQ(lines, (std::vector<std::string>{root.Path(), VARNEX_ARGV_RECORDER, root.Path(), "0-0"}));
    // A tool that could not be started would be expected to report it in a box.
    EXPECT_TRUE(boxes.boxes.empty());
}

TEST_F(FrameFixture, TheSelectedTimeGoesToTheOtherInstances)
{
    ASSERT_NE(frame->GetViewSyncBroadcast(), nullptr);
    ASSERT_TRUE(frame->GetViewSyncBroadcast()->IsListening()) << "the runtime folder is private";
    // Declared before the Broadcast object, and so destroyed after it: the callback cannot touch a
    // mutex or vector that is already gone.
    std::mutex mutex;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> received;
    platform::Broadcast other(ViewSyncMessageName, [&](std::uint32_t high, std::uint32_t low) {
        std::lock_guard lock(mutex);
        received.emplace_back(high, low);
    });
    ASSERT_TRUE(other.IsListening());
    // The low part's top bit set: the halves travel unsigned.
    frame->BroadcastTime(0x01D2A3B480000001ull);
    // The lock is held only for the moment of each look. Keeping it during the wait would stop the
    // callback from adding the message waited for.
    EXPECT_TRUE(uitest::PumpUntil([&] {
        std::lock_guard lock(mutex);
        return !received.empty();
    }));
    std::lock_guard lock(mutex);
    ASSERT_EQ(received.size(), 1u);
    // 0x01D2A3B480000001 splits into 0x01D2A3B4 and 0x80000001. If the low half were taken as
    // signed, widening it to 64 bits would fill the upper half with ones and spoil the time.
    EXPECT_EQ(received[0], std::make_pair(0x01D2A3B4u, 0x80000001u));
}

// Adds the built-in plugins to the frame fixture, for tests that open a real log file. They are
// registered before the frame is created and removed after it has been destroyed, so the frame
// does not outlive the plugin manager it works with.
class FrameWithSources : public FrameFixture {
protected:
    void SetUp() override
    {
        // Drops a manager that an earlier test may have left, so that the next one is made with
        // the built-in plugins.
        PluginMgr::DeleteInstance();
        RegisterBuiltinPlugins();
        FrameFixture::SetUp();
    }
    void TearDown() override
    {
        FrameFixture::TearDown();
        PluginMgr::DeleteInstance();
        // Empties the list again, so tests that expect no sources do not inherit these plugins.
        PluginMgr::SetBuiltinPlugins({});
    }
};

TEST_F(FrameWithSources, TitleAndImagesFollowTheSourceAndTheFilter)
{
    TempFolder root;
    const std::string path = root / "app.txt";
    TempFolder::Write(path, "one\ntwo\n");
    PluginMgr& registry = PluginMgr::Instance();
    ASSERT_EQ(registry.SelectSourceForFile(path, -1), 1);
    LogSource* source = registry.GetCurrentSource();
    const char* error = source->Open(path.c_str());
    // Open reports success by a null pointer or an empty string, and any other text is the error.
    ASSERT_TRUE(!error || !*error) << error;
    const std::string description = source->GetDescription();

    frame->UpdateTitle(true);
    EXPECT_EQ(ToUtf8(frame->GetTitle()), "Varnex - " + description) << "no filter key: no filter part";
    StatusBar* status = frame->GetStatusBarEx();
    EXPECT_EQ(status->GetFilterIcon(), 1);

    apptest::MessageBoxes boxes;
    FilterMgr& filters = FilterMgr::Instance();
    const std::string column = source->GetColumnName(source->GetMessageColumn());
    // The column name is taken from the source, so the filter text stays valid whatever the
    // message column is called. Of the two lines in the file, only "one" matches.
    filters.ApplyFilter("Errors", column + " contains \"one\"", source, frame.get(), frame->GetView(), 0, 0);
    EXPECT_TRUE(boxes.boxes.empty()) << boxes.boxes[0].text;
    // The real run is allowed to finish, and its remaining reports are handled before the test
    // posts its own. Otherwise a late FilterDone could end the busy state checked below.
    uitest::PumpUntil([&] { return !filters.IsPipelineRunning(); });
    filters.StopPipeline();
    uitest::PumpEvents();
    // With the filter on, its run's start and progress show.
    const unsigned run = filters.GetRunId();
    // A current result set is what makes the filter count as on. Without it the start and progress
    // posted next would be dropped, as in EveryWorkerNotificationCode.
    ASSERT_TRUE(filters.GetCurrentResultSet());
    // The run is already over, but its id is still the current one, so posts made by hand are
    // accepted and the busy state can be checked without a race.
    frame->PostFilterNotify(run, FilterStarted, 0);
    uitest::PumpEvents();
    EXPECT_EQ(frame->GetStatusText(), "Filtering");
    EXPECT_TRUE(frame->GetView()->IsFilterBusy());
    frame->PostFilterNotify(run, FilterProgress, 55);
    uitest::PumpEvents();
    EXPECT_EQ(status->GetPaneProgress(StatusBar::PaneProgress), 55);
    frame->PostFilterNotify(run, FilterDone, 0);
    uitest::PumpEvents();
    EXPECT_FALSE(status->IsPaneProgressEnabled(StatusBar::PaneProgress));
    EXPECT_FALSE(frame->GetView()->IsFilterBusy());
    frame->UpdateTitle(true);
    EXPECT_EQ(ToUtf8(frame->GetTitle()), "Varnex - " + description + " - Filter [Errors]");
    EXPECT_EQ(status->GetTipText(StatusBar::PaneFilter), "Errors");
    // The filter is still set here; false alone takes its name out of the title and changes the
    // icon from 1 to 0.
    frame->UpdateTitle(false);
    EXPECT_EQ(ToUtf8(frame->GetTitle()), "Varnex - " + description);
    EXPECT_EQ(status->GetFilterIcon(), 0);
    EXPECT_EQ(status->GetTipText(StatusBar::PaneFilter), "Not Filtered");
    // The manager outlives this test, so the current filter and its results are cleared by hand.
    filters.SetCurrentFilter("");
    filters.ResetResultSets();

    frame->UpdateSourceImages();
    // With a source open there is one image for each entry type and one for each column, instead
    // of the single image shown without a source.
    EXPECT_EQ(frame->GetUserImages().GetImageCount(), source->GetEntryTypeCount() + source->GetColumnCount());
    EXPECT_TRUE(QueryUi(frame, ID_FILE_PROPERTIES).enabled);
}
