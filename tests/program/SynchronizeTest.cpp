// View > Synchronize in the running program: every row the user's selection lands on sends
// that entry's time to the other instances, also when a range command moves the selection and
// the list paints (reading other rows) before the time is sent.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "core/LogEntryPtr.h"
#include "platform/Broadcast.h"

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

namespace {

using programtest::ProgramFixture;

constexpr unsigned EntryCount = 3000;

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

    unsigned SelectedEntry()
    {
        ViewLogFile* view = frame->GetView();
        return view->ItemToEntry(static_cast<int>(view->GetNextItem(-1, ListNextSelected)));
    }
};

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

    ClickRow(1);
    // Turning it on sends the selected entry's time at once.
    Command(ID_VIEW_SYNCHRONIZE);
    ASSERT_TRUE(view->GetSynchronize());
    EXPECT_EQ(other.Wait(1), TimeOf(1));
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
