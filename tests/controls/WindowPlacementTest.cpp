// Saving and restoring window placements in the settings.

#include "controls/WindowPlacement.h"

#include "controls/CtrlBanner.h"

#include "helpers/FramedWindow.h"
#include "helpers/WindowManagerRun.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/ConsoleCapture.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/dialog.h>
#include <wx/frame.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <dlfcn.h>

#include <algorithm>

namespace {

using uitest::PumpEvents;

TEST(WindowPlacementBytes, SixteenLittleEndianBytes)
{
    const RECT rect{-5, 10, 300, 0x01020304};
    const std::vector<std::uint8_t> data = PackPlacementRect(rect);
    ASSERT_EQ(data.size(), 16u);
    EXPECT_EQ(data[0], 0xFB);
    EXPECT_EQ(data[3], 0xFF);
    EXPECT_EQ(data[12], 0x04);
    EXPECT_EQ(data[15], 0x01);
    RECT back;
    ASSERT_TRUE(UnpackPlacementRect(data, back));
    EXPECT_EQ(back.left, -5);
    EXPECT_EQ(back.bottom, 0x01020304);
    EXPECT_FALSE(UnpackPlacementRect(std::vector<std::uint8_t>(15), back));
    EXPECT_FALSE(UnpackPlacementRect(std::vector<std::uint8_t>(17), back));
}

class WindowPlacementTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRegistryStores(); }
    void TearDown() override { ResetRegistryStores(); }
};

TEST_F(WindowPlacementTest, AFrameComesBackWhereItWas)
{
    auto frame = uitest::MakeFrame();
    frame->SetSize(100, 120, 420, 300);
    PumpEvents();
    WindowPlacement(frame.get(), "Frame Window").Save();
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(GetProfileBinary("Frame Window", "Position", data));
    RECT rect;
    ASSERT_TRUE(UnpackPlacementRect(data, rect));
    EXPECT_EQ(rect.left, frame->GetRect().x);
    EXPECT_EQ(rect.right - rect.left, frame->GetRect().width);
    EXPECT_EQ(GetProfileString("Frame Window", "Max"), "N");

    // The window system answers moves in its own time; a late answer to one move must not be
    // taken for the result of the next.
    const wxRect saved = frame->GetRect();
    frame->SetSize(10, 10, 200, 150);
    uitest::PumpUntil([&] { return frame->GetRect() == wxRect(10, 10, 200, 150); });
    WindowPlacement(frame.get(), "Frame Window").Restore();
    uitest::PumpUntil([&] { return frame->GetRect() == saved; });
    EXPECT_EQ(frame->GetSize(), saved.GetSize());
    EXPECT_EQ(frame->GetPosition(), saved.GetPosition());
}

TEST_F(WindowPlacementTest, ADialogIsPlacedRelativeToItsParent)
{
    auto frame = uitest::MakeFrame();
    frame->SetSize(50, 60, 500, 400);
    PumpEvents();
    auto* dialog = new wxDialog(frame.get(), wxID_ANY, "Bookmarks", wxPoint(200, 220), wxSize(300, 200));
    dialog->Show();
    PumpEvents();
    WindowPlacement(dialog, "Bookmarks Dialog").Save();
    std::vector<std::uint8_t> data;
    ASSERT_TRUE(GetProfileBinary("Bookmarks Dialog", "Position", data));
    RECT rect;
    ASSERT_TRUE(UnpackPlacementRect(data, rect));
    const wxPoint relative = frame->ScreenToClient(dialog->GetPosition());
    EXPECT_EQ(rect.left, relative.x);
    EXPECT_EQ(rect.top, relative.y);
    dialog->Destroy();
    PumpEvents();
}

TEST_F(WindowPlacementTest, ADialogGivenLessRoomThanItsControlsNeedAsksForItAgain)
{
    // As when wx learns the window manager's frame only after the dialog showed and takes it
    // from the client area: the controls are never laid out squeezed, and the room comes back.
    WindowPlacement::CentreDialogsOverOwners();
    auto frame = uitest::MakeFrame();
    frame->Show();
    auto* dialog = new wxDialog(frame.get(), wxID_ANY, "Tight");
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(dialog, wxID_ANY, "A line of text above the buttons"), 0, wxALL, 10);
    auto* ok = new wxButton(dialog, wxID_OK, "OK");
    sizer->Add(ok, 0, wxALL, 10);
    dialog->SetSizerAndFit(sizer);
    dialog->Show();
    ASSERT_TRUE(uitest::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    const wxSize least = sizer->GetMinSize();
    const int buttonHeight = ok->GetSize().y;

    dialog->SetMinSize(wxDefaultSize);
    dialog->SetClientSize(least - wxSize(0, buttonHeight));
    EXPECT_TRUE(uitest::PumpUntil([&] {
        const wxSize client = dialog->GetClientSize();
        return client.x >= least.x && client.y >= least.y;
    })) << dialog->GetClientSize().x
        << "x" << dialog->GetClientSize().y;
    EXPECT_EQ(ok->GetSize().y, buttonHeight);
    dialog->Destroy();
    PumpEvents();
}

// A resizable dialog laid out by a sizer that gives no size hints of its own, as the list
// dialogs are; it counts the handlers bound to it.
class ListDialog : public wxDialog {
public:
    explicit ListDialog(wxWindow* parent)
        : wxDialog(parent, wxID_ANY, "List", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER)
    {
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(new wxStaticText(this, wxID_ANY, "A line of text above the list and its buttons"), 0, wxALL, 10);
        auto* list = new wxListBox(this, wxID_ANY);
        list->SetMinSize(wxSize(180, 120));
        sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT, 10);
        auto* buttons = new wxBoxSizer(wxHORIZONTAL);
        buttons->Add(new wxButton(this, wxID_OK, "OK"), 0, wxALL, 10);
        buttons->Add(new wxButton(this, wxID_CANCEL, "Cancel"), 0, wxALL, 10);
        sizer->Add(buttons, 0, wxALIGN_RIGHT);
        SetSizer(sizer);
        SetClientSize(sizer->GetMinSize() + wxSize(200, 150));
    }
    std::size_t Handlers() const
    {
        return m_dynamicEvents
                   ? static_cast<std::size_t>(std::count_if(m_dynamicEvents->begin(), m_dynamicEvents->end(),
                                                            [](auto* entry) { return entry != nullptr; }))
                   : 0u;
    }
};

// The hook every dialog passes before it shows does its work once: a dialog shown again and
// again binds nothing more.
TEST_F(WindowPlacementTest, ADialogShownAgainAndAgainBindsNoMoreHandlers)
{
    WindowPlacement::CentreDialogsOverOwners();
    auto frame = uitest::MakeFrame();
    frame->Show();
    auto* dialog = new ListDialog(frame.get());
    std::size_t handlers = 0;
    for (int show = 0; show < 4; ++show) {
        dialog->Show();
        // Once centred: the centring follows the dialog only until then.
        ASSERT_TRUE(
            uitest::PumpUntil([&] { return dialog->IsShownOnScreen() && !WindowPlacement::IsPlacing(dialog); }));
        dialog->Hide();
        PumpEvents();
        if (show == 0)
            handlers = dialog->Handlers();
        EXPECT_EQ(dialog->Handlers(), handlers) << "shown " << show + 1 << " times";
    }
    dialog->Destroy();
    PumpEvents();
}

// A dialog with a banner whose text wraps, over a list: given less room than its controls need
// at a narrower width than it was laid out at before, where the banner wraps into more lines,
// the list still gets the height it needs (squeezed below nothing, the toolkit complains of a
// scroll bar at a negative size).
TEST_F(WindowPlacementTest, AWrappingBannerLeavesTheListBelowItItsRoom)
{
    WindowPlacement::CentreDialogsOverOwners();
    auto frame = uitest::MakeFrame();
    frame->Show();
    auto* dialog = new wxDialog(frame.get(), wxID_ANY, "Banner", wxDefaultPosition, wxSize(520, 380),
                                wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);
    auto* banner = new CtrlBanner;
    banner->Create(0, wxRect(), dialog, wxID_ANY);
    banner->SetLabel("Select the correct source\nThe file you chose has more than one possible sources associated "
                     "to it.  Please select the correct source type from the list below.");
    auto* list = new wxListBox(dialog, wxID_ANY);
    list->Append("First");
    list->Append("Second");
    const int listLeast = 60;
    list->SetMinSize(wxSize(100, listLeast));
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(banner, 0, wxEXPAND);
    sizer->Add(list, 1, wxEXPAND | wxLEFT | wxRIGHT | wxTOP, 11);
    sizer->Add(new wxButton(dialog, wxID_OK, "OK"), 0, wxALIGN_RIGHT | wxALL, 11);
    dialog->SetSizer(sizer);
    dialog->Show();
    ASSERT_TRUE(uitest::PumpUntil([&] { return dialog->IsShownOnScreen(); }));
    // Laid out wide: the banner's text takes two lines.
    dialog->SetClientSize(wxSize(700, 400));
    ASSERT_TRUE(uitest::PumpUntil([&] { return dialog->GetClientSize() == wxSize(700, 400); }));
    ASSERT_TRUE(uitest::PumpUntil([&] { return banner->GetSize().x == 700; }));

    int lowest = list->GetSize().y;
    list->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        lowest = std::min(lowest, list->GetSize().y);
        event.Skip();
    });
    uitest::ConsoleCapture console;
    // Far narrower and lower than it needs: the banner wraps into many lines there.
    dialog->SetClientSize(wxSize(100, 40));
    EXPECT_TRUE(uitest::PumpUntil([&] {
        const wxSize client = dialog->GetClientSize();
        return client.x > 100 && client.y > 40 && list->GetSize().y >= listLeast;
    })) << dialog->GetClientSize().x
        << "x" << dialog->GetClientSize().y;
    PumpEvents();
    EXPECT_GE(lowest, listLeast);
    EXPECT_GE(banner->GetSize().y, banner->HeightForWidth(banner->GetSize().x));
    for (const std::string& line : console.ToolkitLines())
        ADD_FAILURE() << "console: " << line;
    dialog->Destroy();
    PumpEvents();
}

// A resizable dialog laid out by a sizer without size hints of its own tells the window manager
// its sizer's least size, so that a drag stops there; without it the window manager lets the
// dialog go smaller and the dialog asks for its room back at each step.
TEST_F(WindowPlacementTest, UnderAWindowManagerAResizableDialogStopsAtItsSizersLeastSize)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    WindowPlacement::CentreDialogsOverOwners();
    auto frame = uitest::MakeFrame();
    frame->Show();
    auto* dialog = new ListDialog(frame.get());
    dialog->Show();
    ASSERT_TRUE(uitest::PumpUntil([&] { return !testhelpers::FramedRect(dialog).IsEmpty(); }));
    const wxSize least = dialog->GetSizer()->GetMinSize();
    EXPECT_TRUE(uitest::PumpUntil([&] { return dialog->GetMinClientSize() == least; }))
        << dialog->GetMinClientSize().x << "x" << dialog->GetMinClientSize().y;

    // The window system's own functions, past wx.
    using GetDisplay = void* (*)();
    using GetWindow = void* (*)(void*);
    using GetXid = unsigned long (*)(void*);
    using Resize = int (*)(void*, unsigned long, unsigned, unsigned);
    using Flush = int (*)(void*);
    // The size hints the window manager reads (the X library's layout of them).
    struct SizeHints {
        long flags;
        int x, y, width, height, minWidth, minHeight, maxWidth, maxHeight, widthInc, heightInc;
        int minAspect[2], maxAspect[2];
        int baseWidth, baseHeight, gravity;
    };
    using GetHints = int (*)(void*, unsigned long, SizeHints*, long*);
    const auto display = reinterpret_cast<GetDisplay>(dlsym(RTLD_DEFAULT, "gdk_x11_get_default_xdisplay"));
    const auto window = reinterpret_cast<GetWindow>(dlsym(RTLD_DEFAULT, "gtk_widget_get_window"));
    const auto xid = reinterpret_cast<GetXid>(dlsym(RTLD_DEFAULT, "gdk_x11_window_get_xid"));
    const auto resize = reinterpret_cast<Resize>(dlsym(RTLD_DEFAULT, "XResizeWindow"));
    const auto flush = reinterpret_cast<Flush>(dlsym(RTLD_DEFAULT, "XFlush"));
    const auto hints = reinterpret_cast<GetHints>(dlsym(RTLD_DEFAULT, "XGetWMNormalHints"));
    ASSERT_TRUE(display && window && xid && resize && flush && hints);
    const unsigned long id = xid(window(dialog->GetHandle()));
    // The window manager is told the least size (the toolkit writes it in its own time).
    wxSize told;
    EXPECT_TRUE(uitest::PumpUntil([&] {
        SizeHints read{};
        long supplied = 0;
        constexpr long LeastSizeGiven = 1L << 4;
        told = hints(display(), id, &read, &supplied) && (read.flags & LeastSizeGiven)
                   ? wxSize(read.minWidth, read.minHeight)
                   : wxSize();
        return told == least;
    })) << told.x
        << "x" << told.y;

    // The smallest size the dialog has from here on.
    wxSize smallest = dialog->GetClientSize();
    dialog->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        smallest.DecTo(dialog->GetClientSize());
        event.Skip();
    });
    // Asked of the window manager as a drag asks it: far below the least size. It gives the
    // dialog its least size, and never less on the way.
    resize(display(), id, 40, 40);
    flush(display());
    EXPECT_TRUE(uitest::PumpUntil([&] { return dialog->GetClientSize() == least; }))
        << dialog->GetClientSize().x << "x" << dialog->GetClientSize().y;
    EXPECT_GE(smallest.x, least.x);
    EXPECT_GE(smallest.y, least.y);
    dialog->Destroy();
    PumpEvents();
}

TEST_F(WindowPlacementTest, WithoutAPositionNothingChangesEvenWhenMaxIsSet)
{
    WriteProfileString("Empty Dialog", "Max", "Y");
    auto frame = uitest::MakeFrame();
    frame->SetSize(30, 40, 320, 240);
    PumpEvents();
    const wxRect before = frame->GetRect();
    WindowPlacement(frame.get(), "Empty Dialog").Restore();
    PumpEvents();
    EXPECT_EQ(frame->GetRect(), before);
    EXPECT_FALSE(frame->IsMaximized());
    // A malformed position is no position.
    WriteProfileBinary("Empty Dialog", "Position", {1, 2, 3});
    WindowPlacement(frame.get(), "Empty Dialog").Restore();
    PumpEvents();
    EXPECT_EQ(frame->GetRect(), before);
}

TEST_F(WindowPlacementTest, UnderAWindowManagerAFrameComesBackWhereItWasAndMaximisedBackToItsSize)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    // What a save stores now: where the window manager shows the window, read from the screen.
    const auto stored = [](wxTopLevelWindow* window) {
        WindowPlacement(window, "Frame Window").Save();
        std::vector<std::uint8_t> data;
        RECT rect{};
        GetProfileBinary("Frame Window", "Position", data);
        UnpackPlacementRect(data, rect);
        return wxRect(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    };
    // The first decorated window of a program, made at its stored size: the toolkit shows it
    // before it knows the frame round it, and the window manager took it to the corner.
    const wxRect where(230, 170, 520, 380);
    WriteProfileBinary("Frame Window", "Position", PackPlacementRect(RECT{230, 170, 750, 550}));
    WriteProfileString("Frame Window", "Max", "N");
    uitest::FramePtr frame(new wxFrame(nullptr, wxID_ANY, "placed", wxDefaultPosition, where.GetSize()));
    WindowPlacement(frame.get(), "Frame Window").Restore();
    frame->Show();
    wxRect seen;
    EXPECT_TRUE(uitest::PumpUntil([&] {
        return !WindowPlacement::IsPlacing(frame.get()) && (seen = stored(frame.get())) == where;
    })) << seen.x
        << "," << seen.y << " " << seen.width << "x" << seen.height;

    // Moved, saved where it is.
    frame->Move(300, 240);
    EXPECT_TRUE(uitest::PumpUntil([&] { return (seen = stored(frame.get())) == wxRect(300, 240, 520, 380); }))
        << seen.x << "," << seen.y << " " << seen.width << "x" << seen.height;
    frame.reset();
    PumpEvents();

    // Restored maximised, it comes back from the maximised state to its own rectangle.
    WriteProfileString("Frame Window", "Max", "Y");
    uitest::FramePtr second(new wxFrame(nullptr, wxID_ANY, "maximised", wxDefaultPosition, where.GetSize()));
    WindowPlacement(second.get(), "Frame Window").Restore();
    second->Show();
    EXPECT_TRUE(uitest::PumpUntil([&] { return second->IsMaximized(); }));
    second->Maximize(false);
    EXPECT_TRUE(uitest::PumpUntil([&] {
        return !second->IsMaximized() && (seen = stored(second.get())) == wxRect(300, 240, 520, 380);
    })) << seen.x
        << "," << seen.y << " " << seen.width << "x" << seen.height;
    EXPECT_EQ(GetProfileString("Frame Window", "Max"), "N");
}

TEST_F(WindowPlacementTest, UnderAWindowManagerAWindowRestoredMaximisedIsSavedMaximisedFromItsFirstMoment)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    const wxRect where(230, 170, 520, 380);
    WriteProfileBinary("Frame Window", "Position", PackPlacementRect(RECT{230, 170, 750, 550}));
    WriteProfileString("Frame Window", "Max", "Y");
    // What a save (a quit) stores at any moment of the start.
    std::vector<std::string> faults;
    const auto saveAndCheck = [&faults, &where](wxTopLevelWindow* window, const char* moment) {
        WindowPlacement(window, "Frame Window").Save();
        std::vector<std::uint8_t> data;
        RECT rect{};
        GetProfileBinary("Frame Window", "Position", data);
        UnpackPlacementRect(data, rect);
        const wxRect saved(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
        const std::string max = GetProfileString("Frame Window", "Max");
        if (max != "Y" || saved != where)
            faults.push_back(std::string(moment) + ": Max " + max + ", " + std::to_string(saved.x) + "," +
                             std::to_string(saved.y) + " " + std::to_string(saved.width) + "x" +
                             std::to_string(saved.height));
    };
    uitest::FramePtr frame(new wxFrame(nullptr, wxID_ANY, "maximised start", wxDefaultPosition, where.GetSize()));
    WindowPlacement(frame.get(), "Frame Window").Restore();
    frame->Show();
    saveAndCheck(frame.get(), "just shown");
    EXPECT_TRUE(uitest::PumpUntil([&] {
        saveAndCheck(frame.get(), frame->IsMaximized() ? "maximised" : "being placed");
        return frame->IsMaximized() && !WindowPlacement::IsPlacing(frame.get());
    }));
    for (const std::string& fault : faults)
        ADD_FAILURE() << fault;

    // Brought back to its own size by the user, it is saved as not maximised.
    frame->Maximize(false);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !frame->IsMaximized(); }));
    WindowPlacement(frame.get(), "Frame Window").Save();
    EXPECT_EQ(GetProfileString("Frame Window", "Max"), "N");
}

} // namespace
