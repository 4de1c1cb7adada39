// A filtered log that grows while the user works on it with the timer's refreshes on: Refresh,
// Auto Refresh off and on, Ctrl+Home, Home, Down and Copy, round after round, while lines are
// appended (some in two pieces) and the timer refreshes between them. The program must keep
// going (the sanitizer tree runs this too) and end showing every matching line.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "controls/CtrlHtml.h"
#include "controls/UiText.h"
#include "filters/ResultSet.h"
#include "ui/ClipboardLock.h"
#include "view/PanePreview.h"

#include <random>

namespace {

using testhelpers::LogFileWriter;

std::string Line(std::size_t n)
{
    return "2024-05-01 10:00:00 " + std::string(n % 3 == 0 ? "ERROR" : "info") + " request " + std::to_string(n);
}

class LiveFilterStressTest : public programtest::ProgramFixture {
protected:
    ViewLogFile* View() { return frame->GetView(); }
    static LogSource* Source() { return PluginMgr::Instance().GetCurrentSource(); }
};

} // namespace

TEST_F(LiveFilterStressTest, RefreshesFilterTogglesMovesAndCopiesOnAGrowingLog)
{
    // The copies go to the display's clipboard.
    uitest::ClipboardLock clipboard;
    LogFileWriter log(folder / "live.log");
    std::size_t lines = 300;
    {
        std::string bytes;
        for (std::size_t n = 0; n < lines; ++n)
            bytes += Line(n) + "\n";
        log.Append(bytes);
    }
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForIndex());
    PaneFilters* pane = frame->GetFiltersPane();
    ASSERT_NE(pane, nullptr);
    pane->ApplyQuickFilter(L"$Text contains \"ERROR\"");
    ASSERT_TRUE(WaitForFilteredRows(lines / 3));
    Command(ID_VIEW_AUTO_REFRESH);
    ASSERT_TRUE(frame->IsAutoRefreshOn());

    wxWindow* canvas = View()->GetCanvas();
    std::mt19937 rng(3);
    std::string rest;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        // Lines appended, the last one now and then in two pieces.
        std::string bytes = rest;
        rest.clear();
        const std::size_t count = 1 + rng() % 12;
        for (std::size_t i = 0; i < count; ++i)
            bytes += Line(lines++) + "\n";
        if (rng() % 2) {
            const std::string cut = Line(lines++) + "\n";
            bytes += cut.substr(0, cut.size() - 3);
            rest = cut.substr(cut.size() - 3);
        }
        log.Append(bytes);
        if (round % 4 == 3) {
            // The timer's own refreshes, with nothing else going on: the lines reach the rows (a
            // line still being written is one, its tag written).
            ASSERT_TRUE(WaitForFilteredRows((lines + 2) / 3));
            continue;
        }
        Command(ID_VIEW_REFRESH);
        Command(ID_VIEW_AUTO_REFRESH);
        Command(ID_VIEW_AUTO_REFRESH);
        uitest::SendKey(canvas, WXK_HOME, wxMOD_CONTROL);
        uitest::SendKey(canvas, WXK_HOME);
        uitest::SendKey(canvas, WXK_DOWN);
        uitest::PumpEvents();
        Command(ID_EDIT_COPY);
    }
    ASSERT_TRUE(frame->IsAutoRefreshOn());

    log.Append(rest);
    ASSERT_TRUE(WaitForFilteredRows((lines + 2) / 3));
    Command(ID_VIEW_AUTO_REFRESH);
    ASSERT_FALSE(frame->IsAutoRefreshOn());
    const int message = Source()->GetMessageColumn();
    for (int row = 0; row < View()->GetItemCount(); ++row)
        ASSERT_EQ(ToUtf8(View()->GetItemText(row, message)), Line(3 * static_cast<std::size_t>(row))) << row;
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LiveFilterStressTest, ALineCutWhileItWasReadShowsWholeAfterTheNextRefresh)
{
    LogFileWriter log(folder / "cut.log");
    log.Append(Line(0) + "\n" + Line(1) + "\n" + Line(2) + "\n");
    const std::string cut = Line(3);
    log.Append(cut.substr(0, cut.size() - 4));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForIndex());
    frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"ERROR\"");
    ASSERT_TRUE(WaitForFilteredRows(2));
    const int message = Source()->GetMessageColumn();
    ASSERT_EQ(ToUtf8(View()->GetItemText(1, message)), cut.substr(0, cut.size() - 4));

    log.Append(cut.substr(cut.size() - 4) + "\n");
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(WaitForFilteredRows(2));
    EXPECT_EQ(ToUtf8(View()->GetItemText(1, message)), cut);
    View()->GoToEntry(3, true);
    uitest::PumpEvents();
    EXPECT_EQ(frame->GetPreviewPane()->GetHtmlView()->GetText(false), cut);
}
