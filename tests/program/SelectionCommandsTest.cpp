// The commands on the list's selection in the running program: the copy commands do nothing
// while nothing is selected, by menu or by key.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "controls/UiText.h"

#include "ui/ClipboardLock.h"

#include <wx/uiaction.h>

#include <algorithm>
#include <fstream>

namespace {

using programtest::ProgramFixture;

// The keys of Copy and of the five Copy As formats.
struct CopyKey {
    const char* name;
    int flags;
    int key;
};
constexpr CopyKey CopyKeys[] = {
    {"Ctrl+C", wxACCEL_CTRL, 'C'},
    {"Ctrl+Insert", wxACCEL_CTRL, WXK_INSERT},
    {"Alt+C", wxACCEL_ALT, 'C'},
    {"Ctrl+Shift+C", wxACCEL_CTRL | wxACCEL_SHIFT, 'C'},
    {"Alt+Insert", wxACCEL_ALT, WXK_INSERT},
    {"Ctrl+Shift+Insert", wxACCEL_CTRL | wxACCEL_SHIFT, WXK_INSERT},
};

int ModifiersOf(int accelFlags)
{
    return (accelFlags & wxACCEL_CTRL ? wxMOD_CONTROL : 0) | (accelFlags & wxACCEL_ALT ? wxMOD_ALT : 0) |
           (accelFlags & wxACCEL_SHIFT ? wxMOD_SHIFT : 0);
}

class SelectionCommandsTest : public ProgramFixture {
protected:
    // A connection log of 3,000 rows whose host and port differ from row to row; four narrow
    // columns, so the list has room on their right.
    void OpenConnections()
    {
        const std::string path = folder / "conn.tsv";
        std::ofstream out(path);
        out << "ts\tuid\thost\tport\n";
        for (int i = 0; i < 3000; ++i)
            out << "1600000000." << i << "\tC" << i << "x\t10.0." << i / 250 << '.' << i % 250 << '\t' << 4000 + i
                << '\n';
        out.close();
        Start({path});
        // All of it on the screen, where the pointer reaches it.
        frame->SetSize(200, 100, 1000, 700);
        ASSERT_TRUE(WaitForIndex());
        uitest::PumpEvents();
    }

    // A point of the canvas beside row 1, right of the last column.
    wxPoint BesideTheColumns()
    {
        ViewLogFile* view = frame->GetView();
        int right = 0;
        for (int column = 0; column < view->GetColumnCount(); ++column)
            right += view->GetColumnWidth(column);
        wxRect row;
        view->GetItemRect(1, row, ListRectBounds);
        const wxPoint point(right + 40, row.y + row.height / 2 - view->GetCanvas()->GetPosition().y);
        EXPECT_LT(point.x, view->GetCanvas()->GetClientSize().x) << "no room beside the columns";
        return point;
    }

    bool EditCopyEnabled()
    {
        wxUpdateUIEvent update(ID_EDIT_COPY);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    }
};

} // namespace

// A click beside the columns leaves nothing selected and Edit > Copy grey; the command each copy
// key stands for in the frame's accelerator table, sent as the table sends it, leaves the
// clipboard as it was.
TEST_F(SelectionCommandsTest, TheCopyKeysDoNothingWhileNothingIsSelected)
{
    OpenConnections();
    ViewLogFile* view = frame->GetView();
    view->GoToEntry(1, true);
    uitest::PumpEvents();
    ASSERT_EQ(view->GetSelectedCount(), 1);
    ASSERT_TRUE(EditCopyEnabled());
    uitest::Click(view->GetCanvas(), BesideTheColumns());
    ASSERT_EQ(view->GetSelectedCount(), 0);
    EXPECT_FALSE(EditCopyEnabled());

    uitest::ClipboardLock lock;
    for (const CopyKey& key : CopyKeys) {
        int command = -1;
        for (const wxAcceleratorEntry& entry : frame->GetAccelerators()) {
            if (entry.GetFlags() == key.flags && entry.GetKeyCode() == key.key)
                command = entry.GetCommand();
        }
        ASSERT_NE(command, -1) << key.name << " is in the frame's accelerator table";
        uitest::SetClipboardText("before");
        wxCommandEvent event(wxEVT_MENU, command);
        event.SetEventObject(frame);
        frame->HandleWindowEvent(event);
        uitest::PumpEvents();
        EXPECT_EQ(uitest::ClipboardText(), "before") << key.name;
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The same from the keyboard, as a user does it: a click on a row gives the list the keyboard,
// a click beside the columns takes the selection away, and each copy key leaves the clipboard
// as it was; once a row is selected again, Ctrl+C copies it (the keys reach the list).
TEST_F(SelectionCommandsTest, TheCopyKeysFromTheKeyboardDoNothingWhileNothingIsSelected)
{
    OpenConnections();
    ViewLogFile* view = frame->GetView();
    wxWindow* canvas = view->GetCanvas();
    wxUIActionSimulator sim;
    frame->Raise();
    wxRect row;
    view->GetItemRect(1, row, ListRectBounds);
    sim.MouseMove(view->ClientToScreen(row.GetPosition() + wxPoint(20, row.height / 2)));
    uitest::PumpEvents();
    sim.MouseClick();
    if (!uitest::PumpUntil([&] { return wxWindow::FindFocus() == canvas && view->GetSelectedCount() == 1; }))
        GTEST_SKIP() << "the display gave the keyboard focus to another window";
    sim.MouseMove(canvas->ClientToScreen(BesideTheColumns()));
    uitest::PumpEvents();
    sim.MouseClick();
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->GetSelectedCount() == 0; }));
    EXPECT_FALSE(EditCopyEnabled());

    // Each key has been handled once its release reaches the list.
    std::vector<int> released;
    canvas->Bind(wxEVT_KEY_UP, [&released](wxKeyEvent& e) {
        released.push_back(e.GetKeyCode());
        e.Skip();
    });
    uitest::ClipboardLock lock;
    for (const CopyKey& key : CopyKeys) {
        uitest::SetClipboardText("before");
        released.clear();
        sim.Char(key.key == 'C' ? 'c' : key.key, ModifiersOf(key.flags));
        ASSERT_TRUE(uitest::PumpUntil([&] {
            return std::find(released.begin(), released.end(), key.key) != released.end();
        })) << key.name;
        EXPECT_EQ(uitest::ClipboardText(), "before") << key.name;
    }

    uitest::SetClipboardText("before");
    sim.Char(WXK_DOWN);
    ASSERT_TRUE(uitest::PumpUntil([&] { return view->GetSelectedCount() == 1; }));
    sim.Char('c', wxMOD_CONTROL);
    EXPECT_TRUE(uitest::PumpUntil([] { return uitest::ClipboardText() != "before"; }));
    // Copy's text form: the message column (here the time stamp) of the row.
    EXPECT_NE(uitest::ClipboardText().find("1600000000.2"), std::string::npos) << uitest::ClipboardText();
}
