// View > Synchronize in the running program: every row the user's selection lands on sends
// that entry's time to the other instances, also when a range command moves the selection and
// the list paints (reading other rows) before the time is sent. A time received moves the view
// without taking the keyboard focus, and not while a command of the window waits for the user.
// A burst of times moves it once, to the newest, and paints nothing while it moves. A runtime
// folder that is not private is told to the user when Synchronize is switched on.

#include "ProgramTestSupport.h"
#include "SaveDialogUser.h"

#include "app/AppCommands.h"
#include "app/AppStartup.h"
#include "app/FrameIds.h"
#include "controls/ProgressPump.h"
#include "controls/StatusBar.h"
#include "core/LogEntryPtr.h"
#include "platform/Broadcast.h"
#include "ui/ClipboardLock.h"

#include <wx/filedlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>

#include <dlfcn.h>
#include <linux/sockios.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using programtest::ProgramFixture;

constexpr unsigned EntryCount = 3000;

// Another instance, listening as one.
struct Listener {
    std::mutex mutex;
    std::vector<EntryTime> times;
    platform::Broadcast socket{ViewSyncMessageName, [this](std::uint32_t high, std::uint32_t low) {
                                   std::lock_guard lock(mutex);
                                   times.push_back(static_cast<EntryTime>(high) << 32 | low);
                               }};

    // Waits for the count'th time and answers it.
    EntryTime Wait(std::size_t count)
    {
        EntryTime time = 0;
        const bool arrived = uitest::PumpUntil([&] {
            std::lock_guard lock(mutex);
            if (times.size() < count)
                return false;
            time = times[count - 1];
            return true;
        });
        EXPECT_TRUE(arrived) << "time " << count << " was not sent";
        return time;
    }
    std::size_t Count()
    {
        std::lock_guard lock(mutex);
        return times.size();
    }
};

class SynchronizeTest : public ProgramFixture {
protected:
    testhelpers::TempFolder runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path()};

    // A W3C log whose entries are a second apart, so every entry has a time of its own.
    void OpenTimedLog()
    {
        const std::string path = folder / "timed.log";
        std::ofstream out(path);
        out << "#Software: test\n#Version: 1.0\n#Fields: date time cs-uri-stem\n";
        for (unsigned i = 0; i < EntryCount; ++i)
            out << "2024-05-01 " << Clock(i) << " /page" << i << '\n';
        out.close();
        Start({});
        frame->SetSize(200, 100, 1000, 700);
        ASSERT_TRUE(frame->OpenFile(path, -1, "Extended Log Format File"));
        ASSERT_TRUE(WaitForIndex());
        ASSERT_EQ(frame->GetView()->GetItemCount(), static_cast<int>(EntryCount));
        uitest::PumpEvents();
    }

    static std::string Clock(unsigned second)
    {
        char text[16];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u", 10 + second / 3600, second / 60 % 60, second % 60);
        return text;
    }

    // The entry's time as the source reads it into an entry of the test's own.
    static EntryTime TimeOf(unsigned entry)
    {
        LogSource* source = PluginMgr::Instance().GetCurrentSource();
        LogEntryPtr read(source);
        EXPECT_TRUE(source->ReadEntry(entry, read.get(), -1));
        return read->GetTime();
    }

    void ClickRow(long item)
    {
        ViewLogFile* view = frame->GetView();
        view->EnsureVisible(item, false);
        uitest::PumpEvents();
        wxRect row;
        ASSERT_TRUE(view->GetItemRect(item, row, ListRectBounds));
        uitest::Click(view->GetCanvas(), wxPoint(40, row.y + row.height / 2 - view->GetCanvas()->GetPosition().y));
        ASSERT_TRUE(uitest::PumpUntil(
            [&] { return view->GetSelectedCount() == 1 && view->GetNextItem(-1, ListNextSelected) == item; }));
    }

    // Synchronize on, with entry 1 selected: its time goes out at once.
    void SynchronizeOn(Listener& other)
    {
        ClickRow(1);
        Command(ID_VIEW_SYNCHRONIZE);
        ASSERT_TRUE(frame->GetView()->GetSynchronize());
        EXPECT_EQ(other.Wait(1), TimeOf(1));
    }

    unsigned SelectedEntry()
    {
        ViewLogFile* view = frame->GetView();
        return view->ItemToEntry(static_cast<int>(view->GetNextItem(-1, ListNextSelected)));
    }
};


// Another instance that sends faster than the frame's window handles what it receives: from a
// socket of its own, waiting while the frame's socket is full, as a busy instance's would.
class Sender {
public:
    Sender() : fd_(::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0)) { EXPECT_GE(fd_, 0); }
    ~Sender() { ::close(fd_); }
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    void Send(const std::string& socketPath, EntryTime time)
    {
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        ASSERT_LT(socketPath.size(), sizeof address.sun_path);
        std::memcpy(address.sun_path, socketPath.data(), socketPath.size());
        const std::string datagram = platform::Broadcast::Encode(
            ViewSyncMessageName, static_cast<std::uint32_t>(time >> 32), static_cast<std::uint32_t>(time));
        ASSERT_EQ(::sendto(fd_, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
                           sizeof address),
                  static_cast<ssize_t>(datagram.size()));
    }

    // Waits, without handling the window's events, until the receiver has read every datagram
    // sent (the kernel counts a datagram against its sender until it is read).
    bool WaitUntilAllRead() const
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(uitest::HangGuardMilliseconds);
        for (;;) {
            int unread = 0;
            if (::ioctl(fd_, SIOCOUTQ, &unread) != 0)
                return false;
            if (unread == 0)
                return true;
            if (std::chrono::steady_clock::now() > end)
                return false;
            std::this_thread::yield();
        }
    }

private:
    int fd_;
};

// Hands the time to the frame as its receiver of the other instances' messages does.
void HandOver(FrameMain* frame, EntryTime time)
{
    frame->OnViewSync(static_cast<std::uint32_t>(time >> 32), static_cast<std::uint32_t>(time));
}

// Hands the frame another instance's time the moment a dialog of the program opens, as a click
// in another window would while the user reads it, and answers the dialog only once the frame
// has handled that time: the toolkit's own message boxes with Yes, the program's dialogs with
// the button given. The file chooser is left to its own user.
class TimeWhileAsked : public wxTimer, public wxModalDialogHook {
public:
    TimeWhileAsked(FrameMain* frame, EntryTime time, int button) : frame_(frame), time_(time), button_(button)
    {
        Register();
        Start(20);
    }
    ~TimeWhileAsked() override { Unregister(); }

    // Dialogs opened, and times the frame handled while one was open.
    int opened = 0;
    int handledWhileOpen = 0;
    bool Handled() const { return handled_; }

protected:
    // A file dialog passes here twice, from its own ShowModal and from the dialog's.
    int Enter(wxDialog* dialog) override
    {
        if (depth_++ > 0)
            return wxID_NONE;
        dialog_ = dialog;
        handled_ = false;
        answered_ = false;
        ++opened;
        frame_->CallAfter([this] { HandOver(frame_, time_); });
        frame_->CallAfter([this] {
            handled_ = true;
            if (depth_ > 0)
                ++handledWhileOpen;
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override
    {
        if (depth_ > 0 && --depth_ == 0)
            dialog_ = nullptr;
    }
    void Notify() override
    {
        if (!dialog_ || !handled_ || answered_ || dynamic_cast<wxFileDialog*>(dialog_))
            return;
        if (dynamic_cast<wxMessageDialog*>(dialog_)) {
            // The toolkit's own box, run by the toolkit: answered through it once it exists.
            using Respond = void (*)(void*, int);
            const auto respond = reinterpret_cast<Respond>(dlsym(RTLD_DEFAULT, "gtk_dialog_response"));
            ASSERT_NE(respond, nullptr);
            if (!dialog_->GetHandle())
                return;
            answered_ = true;
            constexpr int yes = -8; // GTK_RESPONSE_YES
            respond(dialog_->GetHandle(), yes);
            return;
        }
        if (!dialog_->IsModal())
            return;
        answered_ = true;
        uitest::ClickButton(dialog_, button_);
    }

private:
    FrameMain* frame_;
    EntryTime time_;
    int button_;
    wxDialog* dialog_ = nullptr;
    int depth_ = 0;
    bool handled_ = false;
    bool answered_ = false;
};

} // namespace

// Click a row, turn Synchronize on, click another row, then set and clear the range's begin and
// clear the whole range: each step sends the time of the entry it selects. Setting the range
// empties the list's rows, so the status bar's update paints them again through the view's
// small entry cache before the time is read.
TEST_F(SynchronizeTest, RangeCommandsSendTheSelectedEntrysTime)
{
    OpenTimedLog();
    Listener other;
    ASSERT_TRUE(other.socket.IsListening()) << "the runtime folder is private";
    ViewLogFile* view = frame->GetView();

    ASSERT_NO_FATAL_FAILURE(SynchronizeOn(other));
    ClickRow(11);
    ASSERT_EQ(SelectedEntry(), 11u);
    EXPECT_EQ(other.Wait(2), TimeOf(11));

    struct Step {
        const char* name;
        int command;
    };
    const Step steps[] = {
        {"Set Begin", ID_RANGE_SET_BEGIN},
        {"Clear Begin", ID_RANGE_CLEAR_BEGIN},
        {"Set Begin again", ID_RANGE_SET_BEGIN},
        {"Range > Clear All", ID_RANGE_CLEAR_ALL},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        const std::size_t before = other.Count();
        Command(step.command);
        ASSERT_EQ(SelectedEntry(), 11u);
        EXPECT_EQ(other.Wait(before + 1), TimeOf(11));
    }
    EXPECT_EQ(view->GetItemCount(), static_cast<int>(EntryCount));

    // The view still reads its rows: the cache gave nothing away that it still hands out.
    const std::size_t before = other.Count();
    ClickRow(20);
    EXPECT_EQ(other.Wait(before + 1), TimeOf(20));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The user clicks a row in another window: this one follows to that time but leaves the
// keyboard focus where the user works, so its window does not become the active one and the
// user's next keys (Ctrl+B, say) act there. The user's own Go To still takes the focus.
TEST_F(SynchronizeTest, AReceivedTimeMovesTheViewButLeavesTheFocusWhereTheUserWorks)
{
    OpenTimedLog();
    Listener other;
    ViewLogFile* view = frame->GetView();
    ASSERT_NO_FATAL_FAILURE(SynchronizeOn(other));

    const programtest::WindowElsewhere elsewhere;
    ASSERT_TRUE(elsewhere.HasFocus());

    for (const unsigned entry : {2500u, 40u}) {
        const EntryTime time = TimeOf(entry);
        EXPECT_EQ(other.socket.Send(static_cast<std::uint32_t>(time >> 32), static_cast<std::uint32_t>(time)), 1);
        ASSERT_TRUE(uitest::PumpUntil([&] { return SelectedEntry() == entry; })) << entry;
        uitest::PumpEvents();
        EXPECT_TRUE(elsewhere.HasFocus()) << entry;
        EXPECT_FALSE(view->ListHasFocus()) << entry;
        EXPECT_FALSE(frame->IsActive()) << entry;
    }
    // The move was not sent back; the user's own next move is.
    EXPECT_EQ(other.Count(), 1u);
    view->GoToEntry(7, true);
    EXPECT_EQ(other.Wait(2), TimeOf(7));
    // The user's own Go To takes the focus as it always did.
    EXPECT_TRUE(uitest::PumpUntil([&] { return view->ListHasFocus(); }));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A time that comes while a command of this window waits for the user (the Save dialog, the CSV
// options, the question before a copy of more than 1,000 rows, the Go To dialog) or runs its
// progress window leaves the selection alone: the command writes the selection the user chose
// it on, and the user's next move is sent as usual.
TEST_F(SynchronizeTest, ATimeReceivedWhileACommandWaitsLeavesTheSelectionItWrites)
{
    uitest::ClipboardLock clipboard;
    OpenTimedLog();
    Listener other;
    ViewLogFile* view = frame->GetView();
    ASSERT_NO_FATAL_FAILURE(SynchronizeOn(other));
    // The dialogs are answered here; the fixture would cancel them. The question before the
    // copy is the toolkit's own message box, as in the program.
    dialogs.Stop();
    const MessageBoxHandler fixtureBoxes = SetMessageBoxHandler({});
    InstallUiMessageBoxes();

    // Ctrl+A before each command.
    const auto selectAll = [view] {
        view->SelectAllItems();
        uitest::PumpEvents();
        ASSERT_EQ(view->GetSelectedCount(), static_cast<int>(EntryCount));
    };
    selectAll();
    const auto selectionAs = [](auto write) {
        std::ostringstream out;
        write(out);
        return out.str();
    };
    const std::string allCsv = selectionAs([view](std::ostream& out) { view->WriteSelectionCsv(out, true, -1, "\r\n"); });
    const std::string allText = selectionAs([view](std::ostream& out) { view->WriteSelectionText(out, -1, "\r\n"); });
    const std::string firstThousand =
        selectionAs([view](std::ostream& out) { view->WriteSelectionText(out, 1000, "\r\n"); });
    const EntryTime elsewhere = TimeOf(2000);
    // Each dialog had the time come while it was open, and the selection stayed.
    const auto leftAlone = [view](const TimeWhileAsked& asked, int dialogs) {
        EXPECT_EQ(asked.opened, dialogs);
        EXPECT_EQ(asked.handledWhileOpen, dialogs);
        EXPECT_EQ(view->GetSelectedCount(), static_cast<int>(EntryCount));
    };

    {
        SCOPED_TRACE("Save Selection As, CSV");
        TimeWhileAsked asked(frame, elsewhere, wxID_OK);
        constexpr int csv = 0; // "Comma Separated Values(*.csv)"
        programtest::SaveDialogUser user(csv, "saved.csv", [&] { return asked.Handled(); });
        AppVarnex::Get()->GetCommands()->OnSaveSelectionAs();
        EXPECT_EQ(user.dialogs, 1);
        // The chooser and the CSV options.
        leftAlone(asked, 2);
        EXPECT_EQ(testhelpers::TempFolder::Read(folder / "saved.csv"), allCsv);
    }
    {
        SCOPED_TRACE("Copy, after its question");
        selectAll();
        TimeWhileAsked asked(frame, elsewhere, wxID_OK);
        Command(ID_EDIT_COPY);
        leftAlone(asked, 1);
        EXPECT_EQ(uitest::ClipboardText(), firstThousand);
    }
    {
        SCOPED_TRACE("Go To Entry, cancelled");
        selectAll();
        TimeWhileAsked asked(frame, elsewhere, wxID_CANCEL);
        Command(ID_GOTO_ENTRY);
        leftAlone(asked, 1);
    }
    {
        SCOPED_TRACE("an export's progress window");
        selectAll();
        bool handled = false;
        bool whilePumping = false;
        frame->CallAfter([&] {
            HandOver(frame, elsewhere);
            handled = true;
            whilePumping = ProgressPump::IsPumping();
        });
        const std::string path = folder / "saved.txt";
        frame->SaveSelectionAs(path, 5);
        EXPECT_TRUE(handled && whilePumping) << "the time came " << (handled ? "before the export" : "after it");
        EXPECT_EQ(testhelpers::TempFolder::Read(path), allText);
        EXPECT_EQ(view->GetSelectedCount(), static_cast<int>(EntryCount));
    }
    SetMessageBoxHandler(fixtureBoxes);

    // Nothing was sent meanwhile, and the user's own next move is.
    EXPECT_EQ(other.Count(), 1u);
    ClickRow(5);
    EXPECT_EQ(other.Wait(2), TimeOf(5));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Another instance sends a burst of times (the user holds Down there) while this window is busy:
// the window goes once to the newest time instead of handling every time in turn, which kept it
// from answering the user for seconds. The last time comes twice, so the burst's final time is
// waiting however the receiving thread and the window meet.
TEST_F(SynchronizeTest, ABurstOfTimesMovesTheViewOnceToTheNewest)
{
    OpenTimedLog();
    Listener other;
    ViewLogFile* view = frame->GetView();
    ASSERT_NO_FATAL_FAILURE(SynchronizeOn(other));
    ASSERT_TRUE(frame->GetViewSyncBroadcast()->IsListening());
    const std::string receiver = frame->GetViewSyncBroadcast()->GetSocketPath();

    constexpr unsigned first = 100;
    constexpr unsigned last = 199;
    std::vector<EntryTime> times;
    for (unsigned entry = first; entry <= last; ++entry)
        times.push_back(TimeOf(entry));
    times.push_back(TimeOf(last));
    Sender sender;
    for (const EntryTime time : times)
        ASSERT_NO_FATAL_FAILURE(sender.Send(receiver, time));
    ASSERT_TRUE(sender.WaitUntilAllRead());

    ASSERT_TRUE(uitest::PumpUntil([&] { return SelectedEntry() == last; })) << SelectedEntry();
    uitest::PumpEvents();
    EXPECT_EQ(SelectedEntry(), last);
    // The entries the view went through: where the user had it, then the newest time's alone.
    std::vector<unsigned> back;
    view->GetBackHistory(back);
    EXPECT_EQ(back, std::vector<unsigned>{1}) << back.size() << " entries passed through";
    // None of it went back to the sender.
    EXPECT_EQ(other.Count(), 1u);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A received time moves the list and the panes, and their windows paint when the window system
// next asks; nothing in the move makes the status bar paint at once (a paint waits for the
// display server, and a window that follows a stream of times would wait for it each time). The
// user's own move still shows its entry number at once.
TEST_F(SynchronizeTest, AReceivedTimeMovesTheViewWithoutPaintingAtOnce)
{
    OpenTimedLog();
    Listener other;
    ASSERT_NO_FATAL_FAILURE(SynchronizeOn(other));
    StatusBar* status = frame->GetStatusBarEx();
    ASSERT_TRUE(status && status->IsShownOnScreen());
    int paints = 0;
    const auto counted = [&paints](wxPaintEvent& event) {
        ++paints;
        event.Skip();
    };
    status->Bind(wxEVT_PAINT, counted);
    uitest::PumpEvents();

    paints = 0;
    HandOver(frame, TimeOf(500));
    EXPECT_EQ(SelectedEntry(), 500u);
    EXPECT_EQ(paints, 0) << "the status bar painted while the view moved";
    EXPECT_EQ(status->GetPaneText(StatusBar::PaneEntry), "Entry 500");
    EXPECT_TRUE(uitest::PumpUntil([&] { return paints > 0; })) << "the status bar never painted its new number";

    paints = 0;
    frame->GetView()->GoToEntry(600, true);
    EXPECT_GT(paints, 0) << "the user's own move paints its entry number at once";
    EXPECT_EQ(other.Wait(2), TimeOf(600));
    status->Unbind(wxEVT_PAINT, counted);
}

// Without a runtime folder of the session the instances meet in a folder of the user's in the
// temporary folder. When that folder is not private (someone else's, or open to others) it is
// rightly not used, and switching Synchronize on says so once, naming the folder, instead of
// ticking a command that reaches no one.
TEST_F(SynchronizeTest, AFolderThatIsNotPrivateIsToldOnceWhenSynchronizeIsSwitchedOn)
{
    testhelpers::TempFolder temp;
    const std::string shared = temp / ("Varnex-" + std::to_string(::geteuid()));
    ASSERT_EQ(::mkdir(shared.c_str(), 0700), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 0777), 0);
    const ScopedEnv noRuntime("XDG_RUNTIME_DIR", nullptr);
    const ScopedEnv tempEnv("TMPDIR", temp.Path());
    OpenTimedLog();
    ASSERT_FALSE(frame->GetViewSyncBroadcast()->IsListening());

    ClickRow(1);
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Command(ID_VIEW_SYNCHRONIZE);
        EXPECT_TRUE(frame->GetView()->GetSynchronize());
        Command(ID_VIEW_SYNCHRONIZE);
        EXPECT_FALSE(frame->GetView()->GetSynchronize());
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_NE(boxes[0].find("\"" + shared + "\""), std::string::npos) << boxes[0];
    // The folder stays as it was: it is never taken over or loosened.
    struct stat info {};
    ASSERT_EQ(::stat(shared.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0777u);
}
