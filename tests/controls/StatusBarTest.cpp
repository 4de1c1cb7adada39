// The main frame's status bar: panes, texts, colours, icons, tips, progress and clicks.

#include "controls/StatusBar.h"

#include "core/MessageBox.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/frame.h>
#include <wx/settings.h>

#include <cctype>

namespace {

using uitest::PumpEvents;

TEST(StatusBarText, EntryNumbers)
{
    const std::pair<int, const char*> cases[] = {
        {0, "Entry 0"},
        {999, "Entry 999"},
        {1000, "Entry 1,000"},
        {1234567, "Entry 1,234,567"},
        {100000000, "Entry 100,000,000"},
        {-1, "Entry "},
    };
    for (const auto& [entry, text] : cases)
        EXPECT_EQ(EntryNumberText(entry), text);
}

TEST(StatusBarText, ClockIs24HourWithTwoDigits)
{
    std::tm t{};
    t.tm_hour = 14;
    t.tm_min = 5;
    t.tm_sec = 9;
    EXPECT_EQ(ClockText(t), "14:05:09");
    t.tm_hour = 0;
    EXPECT_EQ(ClockText(t), "00:05:09");
}

TEST(StatusBarText, APaneShowsItsTextOnOneLine)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Indexing", "Indexing"},
        {"Error opening msi log file: /logs/app.log\nFile is empty",
         "Error opening msi log file: /logs/app.log File is empty"},
        // The open failures put a blank after the line feed.
        {"Error opening text file: /a.log\n 0x2, No such file", "Error opening text file: /a.log 0x2, No such file"},
        {"one \r\n\n two\n", "one two"},
        {"\nafter a break", "after a break"},
        {"", ""},
    };
    for (const auto& [text, line] : cases)
        EXPECT_EQ(StatusLineText(text), line) << text;
}

TEST(StatusBarText, StretchingPanesShareTheRest)
{
    EXPECT_EQ(LayoutStatusPanes(500, {100, 50, 30}, {true, true, false}), (std::vector<int>{260, 210, 30}));
    EXPECT_EQ(LayoutStatusPanes(181, {100, 50, 30}, {false, false, false}), (std::vector<int>{100, 50, 30}));
    EXPECT_EQ(LayoutStatusPanes(183, {100, 50, 30}, {true, true, true}), (std::vector<int>{101, 51, 31}));
}

// The message pane's text takes the extra space first; a bar too narrow for every pane takes the
// room from the message pane alone.
TEST(StatusBarText, TheMessagePaneGetsItsTextFirstAndGivesWayFirst)
{
    struct Case {
        int total;
        std::vector<int> wants;
        std::vector<int> laid;
    };
    const Case cases[] = {
        {500, {}, {260, 210, 30}},
        {500, {300}, {360, 110, 30}}, // 200 of 320 to the message's text, the other 120 shared
        {500, {500}, {420, 50, 30}},  // all of it to the message
        {500, {80}, {260, 210, 30}},  // a short text: as without one
        {180, {300}, {100, 50, 30}},  // exactly full
        {100, {300}, {20, 50, 30}},   // the message gives way
        {60, {}, {0, 50, 30}},        // and no more than it has
    };
    for (const Case& c : cases)
        EXPECT_EQ(LayoutStatusPanes(c.total, {100, 50, 30}, {true, true, false}, c.wants), c.laid) << c.total;
}

class StatusBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        frame = uitest::MakeFrame(wxSize(1200, 300));
        bar = new StatusBar;
        ASSERT_TRUE(bar->Create(frame.get()));
        frame->SetStatusBar(bar);
        ASSERT_TRUE(bar->SetupPanes());
        frame->SendSizeEvent();
        PumpEvents();
    }

    uitest::FramePtr frame;
    StatusBar* bar = nullptr;
};

TEST_F(StatusBarTest, PanesTipsAndWidthsAfterSetup)
{
    ASSERT_EQ(bar->GetFieldsCount(), 5);
    const int ids[] = {0, 101, 104, 102, 103};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(bar->GetPaneId(i), ids[i]);
    EXPECT_EQ(bar->CommandToIndex(104), 2);
    EXPECT_EQ(bar->CommandToIndex(999), -1);
    EXPECT_EQ(bar->GetTipText(2), "Progress status");
    EXPECT_EQ(bar->GetTipText(1), "Active entry number");
    EXPECT_EQ(bar->GetTipText(3), "Not Filtered");
    EXPECT_EQ(bar->GetTipText(4), "Current time");
    EXPECT_EQ(bar->GetPaneWidth(2), 200);
    EXPECT_EQ(bar->GetPaneText(2), "");
    EXPECT_EQ(bar->GetPaneWidth(3), 16); // the icon alone
    EXPECT_EQ(bar->GetPaneText(1), "Entry         ");
    EXPECT_EQ(bar->GetFilterIcon(), 0);
    // The entry pane is wide enough for "Entry 10,000,000".
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    EXPECT_GE(bar->GetPaneWidth(1), dc.GetTextExtent("Entry 10,000,000").x);
    // The panes lie side by side across the bar, the clock at the right.
    for (int i = 1; i < 5; ++i)
        EXPECT_GT(bar->GetPaneRect(i).x, bar->GetPaneRect(i - 1).x);
    EXPECT_LE(bar->GetPaneRect(4).GetRight(), bar->GetClientSize().x);
}

TEST_F(StatusBarTest, EntryNumberWidensThePaneOnceAndNeverShrinks)
{
    bar->SetEntryNumber(999);
    EXPECT_EQ(bar->GetPaneText(1), "Entry 999");
    const int width = bar->GetPaneWidth(1);
    bar->SetEntryNumber(1000);
    EXPECT_EQ(bar->GetPaneText(1), "Entry 1,000");
    EXPECT_EQ(bar->GetPaneWidth(1), width);
    bar->SetEntryNumber(100000000); // 17 characters
    EXPECT_EQ(bar->GetPaneText(1), "Entry 100,000,000");
    const int wider = bar->GetPaneWidth(1);
    EXPECT_GT(wider, width);
    bar->SetEntryNumber(5);
    EXPECT_EQ(bar->GetPaneWidth(1), wider);
    bar->SetEntryNumber(-1);
    EXPECT_EQ(bar->GetPaneText(1), "Entry ");
}

// The progress pane starts 200 pixels wide, widens for a longer text at the bar's font and
// never shrinks, so a filter's count is never cut.
TEST_F(StatusBarTest, ProgressPaneFitsItsLongestTextAndNeverShrinks)
{
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    const std::string longest = "1,106 of 8,728,511 entries filtered.";
    const std::string longer = "99,999,999 of 99,999,999 entries filtered.";
    bar->SetPaneText(StatusBar::PaneProgress, "Indexing");
    EXPECT_EQ(bar->GetPaneWidth(StatusBar::PaneProgress), 200);
    for (const std::string& text : {longest, longer}) {
        bar->SetPaneText(StatusBar::PaneProgress, text);
        EXPECT_GE(bar->GetPaneWidth(StatusBar::PaneProgress), dc.GetTextExtent(text).x) << text;
        EXPECT_GE(bar->GetPaneWidth(StatusBar::PaneProgress), 200);
    }
    const int widest = bar->GetPaneWidth(StatusBar::PaneProgress);
    for (const std::string& text : {std::string("Filtering"), std::string()}) {
        bar->SetPaneText(StatusBar::PaneProgress, text);
        EXPECT_EQ(bar->GetPaneWidth(StatusBar::PaneProgress), widest);
    }
    // What is drawn: the pane's rectangle holds the text between its margins.
    bar->SetPaneText(StatusBar::PaneProgress, longer);
    EXPECT_GE(bar->GetPaneRect(StatusBar::PaneProgress).width, dc.GetTextExtent(longer).x + 8);
}

TEST_F(StatusBarTest, FilterStateIconAndTip)
{
    bar->SetFilterState(-1, "");
    EXPECT_EQ(bar->GetFilterIcon(), 0);
    EXPECT_EQ(bar->GetTipText(3), "Not Filtered");
    bar->SetFilterState(-1, "Errors only");
    EXPECT_EQ(bar->GetFilterIcon(), 0);
    EXPECT_EQ(bar->GetTipText(3), "Errors only");
    for (int index : {0, 1, 7}) {
        bar->SetFilterState(index, "Group 1");
        EXPECT_EQ(bar->GetFilterIcon(), 1);
        EXPECT_EQ(bar->GetTipText(3), "Group 1");
    }
    EXPECT_EQ(bar->GetPaneText(3), "");
    EXPECT_EQ(bar->GetPaneWidth(3), 16);
}

TEST_F(StatusBarTest, MessagesAreColouredBySeverity)
{
    bar->SetMessage("Bad", MB_ICONERROR);
    EXPECT_EQ(bar->GetPaneText(0), "Bad");
    EXPECT_EQ(bar->GetPaneBackgroundColor(0), wxColour(0xFF, 0xE1, 0xE1));
    bar->SetMessage("Careful", MB_ICONWARNING | MB_OKCANCEL);
    EXPECT_EQ(bar->GetPaneBackgroundColor(0), wxColour(0xFF, 0xFF, 0xE1));
    bar->SetMessage("Note", MB_ICONINFORMATION);
    EXPECT_EQ(bar->GetPaneBackgroundColor(0), wxSystemSettings::GetColour(wxSYS_COLOUR_MENUHILIGHT));
    bar->SetMessage("Plain", 0);
    EXPECT_FALSE(bar->GetPaneBackgroundColor(0).IsOk());
    bar->SetMessage("Asking", MB_ICONQUESTION);
    EXPECT_FALSE(bar->GetPaneBackgroundColor(0).IsOk());
}

// A message the pane cannot show whole (too long, or of several lines) is its tip, as it is.
TEST_F(StatusBarTest, AMessageShownCutIsTheMessagePanesTip)
{
    bar->SetMessage("Indexing", 0);
    EXPECT_EQ(bar->GetTipText(StatusBar::PaneMessage), "");
    const std::string twoLines = "Error opening msi log file: /logs/app.log\nFile is empty";
    bar->SetMessage(twoLines, MB_ICONERROR);
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneMessage), twoLines);
    EXPECT_EQ(bar->GetTipText(StatusBar::PaneMessage), twoLines);
    const std::string wide(400, 'w');
    bar->SetMessage(wide, MB_ICONWARNING);
    EXPECT_EQ(bar->GetTipText(StatusBar::PaneMessage), wide);
    frame->SetStatusText("Opens a file");
    EXPECT_EQ(bar->GetTipText(StatusBar::PaneMessage), "");
    // The other panes keep their own tips.
    EXPECT_EQ(bar->GetTipText(StatusBar::PaneProgress), "Progress status");
}

// At 800 and 1,200 pixels every pane but the message keeps the width of its text (the clock
// whole, the filter icon whole), and the message takes what is left: at 1,200 pixels its
// selection text with the time span reads whole.
TEST_F(StatusBarTest, PanesKeepTheWidthOfTheirTextAndTheMessageGivesWayFirst)
{
    // A pane's content lies between margins of this many pixels.
    constexpr int padding = 4;
    const std::string message =
        "2 of 3,000 entries selected.  Time span is 1 hour, 23 minutes, 45 seconds and 750 milliseconds.";
    wxClientDC dc(bar);
    dc.SetFont(bar->GetFont());
    for (int width : {800, 1200}) {
        SCOPED_TRACE(width);
        frame->SetClientSize(width, 300);
        ASSERT_TRUE(uitest::PumpUntil([&] { return bar->GetClientSize().x == width; }));
        bar->SetEntryNumber(2999);
        bar->SetFilterState(0, "Errors");
        bar->UpdateClock();
        bar->SetPaneText(StatusBar::PaneProgress, "Filtering");
        bar->SetMessage(message, 0);
        for (int pane : {StatusBar::PaneEntry, StatusBar::PaneProgress, StatusBar::PaneClock}) {
            const wxRect rect = bar->GetPaneRect(pane);
            EXPECT_LE(rect.GetRight(), width - 1) << pane;
            EXPECT_GE(rect.width - 2 * padding, dc.GetTextExtent(bar->GetPaneText(pane)).x)
                << pane << ": " << bar->GetPaneText(pane);
        }
        const wxRect filter = bar->GetPaneRect(StatusBar::PaneFilter);
        EXPECT_LE(filter.GetRight(), width - 1);
        EXPECT_GE(filter.width - 2 * padding, 16) << "the icon";
        const int messageWidth = bar->GetPaneRect(StatusBar::PaneMessage).width - 2 * padding;
        if (width == 1200)
            EXPECT_GE(messageWidth, dc.GetTextExtent(message).x);
        else
            EXPECT_EQ(bar->GetTipText(StatusBar::PaneMessage), message) << "shown cut, the message is its tip";
    }
}

TEST_F(StatusBarTest, ProgressBarInItsPane)
{
    EXPECT_FALSE(bar->IsPaneProgressEnabled(2));
    bar->StartProgress();
    EXPECT_TRUE(bar->IsPaneProgressEnabled(2));
    EXPECT_EQ(bar->GetPaneProgress(2), 0);
    bar->SetProgress(42);
    EXPECT_EQ(bar->GetPaneProgress(2), 42);
    // Another piece of the work goes on from there.
    bar->StartProgress();
    EXPECT_EQ(bar->GetPaneProgress(2), 42);
    bar->SetProgress(10);
    EXPECT_EQ(bar->GetPaneProgress(2), 42);
    bar->SetProgress(55);
    EXPECT_EQ(bar->GetPaneProgress(2), 42 + 58 * 45 / 90);
    bar->EndProgress();
    EXPECT_FALSE(bar->IsPaneProgressEnabled(2));
    // New work, with nothing shown, starts at 0.
    bar->StartProgress();
    EXPECT_EQ(bar->GetPaneProgress(2), 0);
    bar->EndProgress();
}

TEST_F(StatusBarTest, ClicksPostThePanesIdToTheParent)
{
    std::vector<int> commands;
    frame->Bind(wxEVT_MENU, [&](wxCommandEvent& e) { commands.push_back(e.GetId()); });
    for (int pane = 0; pane < 5; ++pane)
        uitest::SendMouse(bar, wxEVT_LEFT_UP, bar->GetPaneRect(pane).GetTopLeft() + wxPoint(3, 3));
    PumpEvents();
    EXPECT_EQ(commands, (std::vector<int>{101, 104, 102, 103}));
}

TEST_F(StatusBarTest, ClockShowsTheTime)
{
    bar->UpdateClock();
    const std::string text = bar->GetPaneText(4);
    ASSERT_EQ(text.size(), 8u) << text;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i == 2 || i == 5)
            EXPECT_EQ(text[i], ':') << text;
        else
            EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text[i]))) << text;
    }
}

TEST_F(StatusBarTest, TheFramesHelpTextsGoToTheMessagePane)
{
    frame->SetStatusText("Opens a file");
    EXPECT_EQ(bar->GetPaneText(0), "Opens a file");
}

} // namespace
