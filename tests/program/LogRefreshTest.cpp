// A log that is rotated (renamed, and a new file started at its name), truncated and written
// again, or removed while the program follows it: a refresh shows what the file at the path
// holds now, and follows its growth from there.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/NextFileQuestion.h"
#include "app/PaneFilters.h"
#include "app/SourceTypeChoice.h"
#include "controls/CtrlHtml.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "formats/IndexStream.h"
#include "platform/StreamStore.h"
#include "textlogs/TextLogTestSupport.h"
#include "view/PanePreview.h"
#include "view/data/BookmarkFile.h"

#include <wx/menu.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>

using programtest::CurrentPath;
using testhelpers::LogFileWriter;

namespace {

// A hang guard only: the auto-refresh timer ticks once a second.
constexpr int kDeadlineMs = 60000;

std::vector<std::string> Numbered(const std::string& prefix, std::size_t count, std::size_t first = 0)
{
    std::vector<std::string> lines;
    for (std::size_t i = first; i < first + count; ++i)
        lines.push_back(prefix + std::to_string(i));
    return lines;
}

std::string Thousands(std::size_t n)
{
    const std::string digits = std::to_string(n);
    std::string text;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0)
            text += ',';
        text += digits[i];
    }
    return text;
}

// Lines of a text log from the numbered one on, every period'th an error (the last of each
// period), the rest information.
std::string TimedLines(std::size_t first, std::size_t count, std::size_t period)
{
    std::string text;
    for (std::size_t i = first; i < first + count; ++i)
        text += "2024-05-01 10:00:00 " + std::string(i % period == period - 1 ? "ERROR" : "INFO") + " entry-" +
                std::to_string(i) + "\n";
    return text;
}

// Lines of one width whatever their level, so that as many lines make as many bytes: every
// period'th an error (the last of each period), none with period 0.
std::string LevelLines(const std::string& mark, std::size_t count, std::size_t period)
{
    std::string text;
    char line[80];
    for (std::size_t i = 0; i < count; ++i) {
        const bool error = period > 0 && i % period == period - 1;
        std::snprintf(line, sizeof line, "2024-05-01 10:00:00 %s %s%06zu\n", error ? "ERROR" : "DEBUG", mark.c_str(), i);
        text += line;
    }
    return text;
}

// What the status line says once the rows of a log written anew are read.
std::string WrittenAnew(const std::string& path)
{
    return "File written anew, indexed from its start: " + path;
}

std::string Joined(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

// Renames the log away, as a rotation does, and starts a new file at its name.
void Rotate(LogFileWriter& log, const std::string& contents)
{
    std::filesystem::rename(log.Path(), log.Path() + ".1");
    log.Rewrite(contents);
}

// Empties the log in place (same file), as ": > log" does, and writes it again.
void TruncateAndWrite(LogFileWriter& log, const std::string& contents)
{
    log.Truncate(0);
    log.Append(contents);
}

class LogRefreshTest : public programtest::ProgramFixture {
protected:
    std::vector<std::string> asked;

    void SetUp() override
    {
        ProgramFixture::SetUp();
        SetNextFileQuestion([this](const std::string& next, bool&) {
            asked.push_back(next);
            return false;
        });
    }
    void TearDown() override
    {
        SetNextFileQuestion({});
        ProgramFixture::TearDown();
    }

    ViewLogFile* View() { return frame->GetView(); }
    static LogSource* Source() { return PluginMgr::Instance().GetCurrentSource(); }

    // The count the status bar shows (the status line may say more, such as a file written anew).
    std::string ProgressPane() { return frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress); }

    // Waits until an index build ended with n entries, shown as n rows.
    bool WaitForCount(unsigned n)
    {
        const std::string done = Thousands(n) + " entries indexed.";
        return uitest::PumpUntil(
            [&] {
                ThreadBuildIndex* thread = View()->GetIndexThread();
                return thread && !thread->IsRunning() && Source()->GetEntryCount() == n &&
                       View()->GetItemCount() == static_cast<int>(n) && ProgressPane() == done;
            },
            kDeadlineMs);
    }

    // Waits until the filter's run and the index thread have ended with the rows of the
    // filter's result, and the status bar counts them.
    bool WaitForFiltered(std::size_t rows, std::size_t entries)
    {
        const std::string done = Thousands(rows) + " of " + Thousands(entries) + " entries filtered.";
        return uitest::PumpUntil(
            [&] {
                FilterMgr& filters = FilterMgr::Instance();
                ThreadBuildIndex* thread = View()->GetIndexThread();
                return filters.GetCurrentResultSet() && !filters.IsPipelineRunning() && !View()->IsFilterBusy() &&
                       thread && !thread->IsRunning() && View()->GetItemCount() == static_cast<int>(rows) &&
                       ProgressPane() == done;
            },
            kDeadlineMs);
    }

    // Waits until a build has ended with a count other than `before` (NoCount: any) and the
    // rows and the status show that count; answers it.
    static constexpr unsigned NoCount = 0xFFFFFFFFu;
    unsigned WaitForIndexSettled(unsigned before = NoCount)
    {
        unsigned count = 0;
        EXPECT_TRUE(uitest::PumpUntil(
            [&] {
                ThreadBuildIndex* thread = View()->GetIndexThread();
                count = Source()->GetEntryCount();
                return thread && !thread->IsRunning() && count != before &&
                       View()->GetItemCount() == static_cast<int>(count) &&
                       ProgressPane() == Thousands(count) + " entries indexed.";
            },
            kDeadlineMs));
        return count;
    }

    std::vector<std::string> RowTexts(int column)
    {
        std::vector<std::string> texts;
        for (int i = 0; i < View()->GetItemCount(); ++i)
            texts.push_back(ToUtf8(View()->GetItemText(i, column)));
        return texts;
    }

    // Every column of the row, tab-joined.
    std::string RowText(int item)
    {
        std::string text;
        for (int column = 0; column < View()->GetColumnCount(); ++column)
            text += ToUtf8(View()->GetItemText(item, column)) + "\t";
        return text;
    }

    std::string MessagePane() { return frame->GetPreviewPane()->GetHtmlView()->GetText(false); }

    // Selects the entry; answers what the Message pane shows of it.
    std::string Show(unsigned entry)
    {
        View()->GoToEntry(entry, true);
        uitest::PumpEvents();
        return MessagePane();
    }

    void AutoRefresh(bool on)
    {
        if (frame->IsAutoRefreshOn() != on)
            Command(ID_VIEW_AUTO_REFRESH);
        ASSERT_EQ(frame->IsAutoRefreshOn(), on);
    }
};

} // namespace

TEST_F(LogRefreshTest, AutoRefreshIndexesARotatedOrTruncatedLogFromItsStart)
{
    struct Case {
        const char* name;
        std::size_t oldLines;
        std::size_t newLines;
        std::function<void(LogFileWriter&, const std::string&)> change;
        // The last entry was selected: the new last one is.
        bool followingEnd;
    };
    const Case cases[] = {
        {"truncated and written again", 200, 5, TruncateAndWrite, false},
        {"renamed away and started again", 200, 5, Rotate, true},
        {"replaced by a longer file", 20, 300, Rotate, false},
        // More lines than the index stream is kept for: the stream of the old contents is not
        // taken for the new ones.
        {"truncated after its index was saved", kIndexSaveThreshold + 1000, 7, TruncateAndWrite, true},
    };
    Start({Log("start.txt", 1)});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFileWriter log(folder / ("followed" + std::to_string(n++) + ".txt"));
        const std::vector<std::string> before = Numbered("old line ", c.oldLines);
        log.Append(Joined(before));
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, {}));
        ASSERT_TRUE(WaitForCount(static_cast<unsigned>(c.oldLines)));
        const int message = Source()->GetMessageColumn();
        const unsigned shown = c.followingEnd ? static_cast<unsigned>(c.oldLines - 1) : 2u;
        ASSERT_EQ(Show(shown), before[shown]);
        if (c.oldLines > kIndexSaveThreshold) {
            ASSERT_TRUE(platform::StreamReader().Open(log.Path(), kIndexStreamName));
        }
        AutoRefresh(true);

        const std::vector<std::string> after = Numbered("new line ", c.newLines);
        c.change(log, Joined(after));
        ASSERT_TRUE(WaitForCount(static_cast<unsigned>(c.newLines))) << Source()->GetEntryCount();
        EXPECT_EQ(RowTexts(message), after);
        EXPECT_EQ(CurrentPath(), log.Path());
        // The new rows are not taken for the old ones continued.
        EXPECT_EQ(frame->GetStatusText(), WrittenAnew(log.Path()));
        if (c.followingEnd) {
            EXPECT_EQ(View()->GetNextItem(-1, ListNextSelected), static_cast<long>(c.newLines - 1));
            EXPECT_EQ(MessagePane(), after.back());
        } else {
            EXPECT_EQ(View()->GetSelectedCount(), 0) << "as after an open";
            EXPECT_EQ(MessagePane(), "");
        }
        // The entry read before is read again from the new contents.
        EXPECT_EQ(Show(2), after[2]);

        // Growth is followed from the new contents on.
        log.Append(Joined(Numbered("new line ", 3, c.newLines)));
        ASSERT_TRUE(WaitForCount(static_cast<unsigned>(c.newLines + 3)));
        EXPECT_EQ(RowTexts(message), Numbered("new line ", c.newLines + 3));
        EXPECT_EQ(frame->GetStatusText(), Thousands(c.newLines + 3) + " entries indexed.");
        AutoRefresh(false);
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LogRefreshTest, RefreshWithTheTimerOffIndexesATruncatedLogWhenNoNextFileIsOpened)
{
    // No next file of a series.
    LogFileWriter plain(folder / "plain.txt");
    plain.Append(Joined(Numbered("old line ", 50)));
    Start({plain.Path()});
    ASSERT_TRUE(WaitForCount(50));
    const int message = Source()->GetMessageColumn();
    TruncateAndWrite(plain, Joined(Numbered("new line ", 4)));
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(WaitForCount(4));
    EXPECT_EQ(RowTexts(message), Numbered("new line ", 4));
    EXPECT_TRUE(asked.empty());

    // A next file the user declines to open: the file that stays is indexed again.
    LogFileWriter first(folder / "trace_7.log");
    first.Append(Joined(Numbered("old line ", 100)));
    const std::string second = Log("trace_8.log", 30);
    ASSERT_TRUE(frame->OpenFile(first.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForCount(100));
    Rotate(first, Joined(Numbered("rotated line ", 6)));
    Command(ID_VIEW_REFRESH);
    EXPECT_EQ(asked, std::vector<std::string>{second});
    EXPECT_EQ(CurrentPath(), first.Path());
    ASSERT_TRUE(WaitForCount(6));
    EXPECT_EQ(RowTexts(Source()->GetMessageColumn()), Numbered("rotated line ", 6));
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LogRefreshTest, AVanishedLogIsReportedAndIndexedWhenItComesBack)
{
    LogFileWriter log(folder / "vanishing.txt");
    log.Append(Joined(Numbered("old line ", 10)));
    Start({log.Path()});
    ASSERT_TRUE(WaitForCount(10));
    const std::string gone = "File does not exist: " + log.Path();

    // F5 with the timer off.
    log.Remove();
    Command(ID_VIEW_REFRESH);
    EXPECT_EQ(frame->GetStatusText(), gone);
    EXPECT_EQ(View()->GetItemCount(), 10) << "the rows read stay";
    EXPECT_TRUE(asked.empty());

    // The timer says so too, and takes the file that comes back at the name.
    frame->SetStatusText("", false, 0);
    AutoRefresh(true);
    EXPECT_EQ(frame->GetStatusText(), gone);
    log.Rewrite(Joined(Numbered("new line ", 3)));
    ASSERT_TRUE(WaitForCount(3));
    EXPECT_EQ(RowTexts(Source()->GetMessageColumn()), Numbered("new line ", 3));
    AutoRefresh(false);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LogRefreshTest, FilterResultsOfTheOldContentsAreNeitherShownNorReused)
{
    LogFileWriter log(folder / "filtered.log");
    log.Append(Joined(Numbered("old line ", 30)));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForCount(30));
    const int message = Source()->GetMessageColumn();
    PaneFilters* pane = frame->GetFiltersPane();
    ASSERT_NE(pane, nullptr);
    const auto filtered = [this](int rows) {
        return uitest::PumpUntil(
            [&] {
                FilterMgr& filters = FilterMgr::Instance();
                return !filters.IsPipelineRunning() && filters.GetCurrentResultSet() && View()->GetItemCount() == rows;
            },
            kDeadlineMs);
    };
    pane->ApplyQuickFilter(L"$Text contains \"line 1\"");
    ASSERT_TRUE(filtered(11));

    TruncateAndWrite(log, Joined(Numbered("new line ", 13)));
    Command(ID_VIEW_REFRESH);
    // The filter runs again over the new contents.
    const std::vector<std::string> matches{"new line 1", "new line 10", "new line 11", "new line 12"};
    ASSERT_TRUE(WaitForFiltered(4, 13));
    EXPECT_EQ(RowTexts(message), matches);

    // Off, every new line shows; on again, the result is that of the new contents.
    pane->ClearFilter();
    EXPECT_EQ(FilterMgr::Instance().GetCurrentResultSet(), nullptr);
    EXPECT_EQ(RowTexts(message), Numbered("new line ", 13));
    pane->ApplyQuickFilter(L"$Text contains \"line 1\"");
    ASSERT_TRUE(filtered(4));
    EXPECT_EQ(RowTexts(message), matches);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A filtered log written anew, found by F5 or by the timer: the new contents are indexed from
// their start and the filter runs again over them. It stays on, its rows are the new matches,
// and the status line says that the file was written anew, so that the rows are not taken for
// the old ones continued. Growth is followed from there, filtered.
TEST_F(LogRefreshTest, AFilteredLogWrittenAnewKeepsItsFilterOverTheNewContents)
{
    enum class Shape { Shorter, EmptiedThenAppended, SameSize, RotatedLonger };
    struct Case {
        const char* name;
        bool autoRefresh;
        Shape shape;
        // Every period'th new line is an error; 0: none is.
        std::size_t period;
        // The last row focused: the new last row is selected; else none is, as after an open.
        bool onLastRow = false;
        // A range of the old contents set before.
        bool rangeBefore = false;
        // Written anew and refreshed before the filter's first run has been handled to its end.
        bool whileFiltering = false;
        // F5 again at once, while the new contents are indexed.
        bool twice = false;
    };
    constexpr std::size_t kOld = 5000;
    const Case cases[] = {
        {"F5, shorter", false, Shape::Shorter, 3},
        {"F5, emptied, then appended to", false, Shape::EmptiedThenAppended, 3},
        {"F5, the same size, on the last row", false, Shape::SameSize, 4, true},
        {"timer, shorter, on the last row", true, Shape::Shorter, 3, true},
        {"timer, emptied, then appended to", true, Shape::EmptiedThenAppended, 3},
        {"timer, the same size", true, Shape::SameSize, 4},
        {"F5, shorter, no line matches", false, Shape::Shorter, 0},
        {"F5, rotated to a longer file, a range set before", false, Shape::RotatedLonger, 3, false, true},
        {"F5 before the filter's run has ended", false, Shape::Shorter, 3, false, false, true},
        {"F5 twice, the same size", false, Shape::SameSize, 4, false, false, false, true},
    };
    Start({Log("start.txt", 1)});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFileWriter log(folder / ("anew" + std::to_string(n++) + ".log"));
        log.Append(LevelLines("old-", kOld, 5));
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(WaitForCount(kOld));
        if (c.rangeBefore)
            View()->SetRange(1000, 2999);
        frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"ERROR\"");
        if (!c.whileFiltering) {
            ASSERT_TRUE(c.rangeBefore ? WaitForFiltered(400, 2000) : WaitForFiltered(kOld / 5, kOld));
            View()->GoToEntry(c.onLastRow ? kOld - 1 : 14, true);
            uitest::PumpEvents();
        }
        if (c.autoRefresh)
            AutoRefresh(true);
        // No event is handled between the change and the refresh.
        const auto refresh = [&] {
            if (c.autoRefresh) {
                wxTimer timer(frame, FrameMain::AutoRefreshTimer);
                wxTimerEvent tick(timer);
                frame->ProcessWindowEvent(tick);
            } else {
                wxCommandEvent command(wxEVT_MENU, ID_VIEW_REFRESH);
                frame->ProcessWindowEvent(command);
            }
        };
        const std::size_t lines = c.shape == Shape::SameSize ? kOld : c.shape == Shape::RotatedLonger ? 7000 : 300;
        const std::string contents = LevelLines("new-", lines, c.period);
        switch (c.shape) {
        case Shape::EmptiedThenAppended:
            log.Truncate(0);
            refresh();
            ASSERT_TRUE(uitest::PumpUntil(
                [&] { return View()->GetItemCount() == 0 && frame->GetStatusText().rfind("Error opening", 0) == 0; },
                kDeadlineMs));
            log.Append(contents);
            refresh();
            break;
        case Shape::RotatedLonger:
            log.Replace(contents);
            refresh();
            break;
        default:
            log.Rewrite(contents);
            ASSERT_EQ(contents.size() == LevelLines("old-", kOld, 5).size(), c.shape == Shape::SameSize);
            refresh();
            break;
        }
        if (c.twice)
            refresh();
        std::vector<std::string> expected;
        for (std::size_t i = 0; c.period > 0 && i < lines; ++i) {
            if (i % c.period == c.period - 1) {
                char mark[16];
                std::snprintf(mark, sizeof mark, "new-%06zu", i);
                expected.push_back(mark);
            }
        }
        ASSERT_TRUE(WaitForFiltered(expected.size(), lines));
        const std::string title = frame->GetTitle().utf8_string();
        EXPECT_NE(title.find(" - Filter [Quick(ad hoc) filter]"), std::string::npos) << title;
        EXPECT_EQ(frame->GetStatusText(), WrittenAnew(log.Path()));
        for (std::size_t item = 0; item < expected.size(); ++item) {
            const std::string row = RowText(static_cast<int>(item));
            ASSERT_NE(row.find(expected[item]), std::string::npos) << item << ": " << row;
        }
        const long last = static_cast<long>(expected.size()) - 1;
        if (c.onLastRow) {
            EXPECT_EQ(View()->GetSelectedCount(), 1);
            EXPECT_EQ(View()->GetNextItem(-1, ListNextSelected), last);
            EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), last);
        } else {
            EXPECT_EQ(View()->GetSelectedCount(), 0);
        }

        // A match more is followed with the filter on, and counted as usual.
        log.Append("2024-05-01 10:00:01 ERROR grown\n");
        refresh();
        ASSERT_TRUE(WaitForFiltered(expected.size() + 1, lines + 1));
        EXPECT_NE(frame->GetTitle().utf8_string().find(" - Filter [Quick(ad hoc) filter]"), std::string::npos);
        EXPECT_EQ(frame->GetStatusText(), ProgressPane());
        EXPECT_NE(RowText(static_cast<int>(expected.size())).find("grown"), std::string::npos);
        if (c.autoRefresh)
            AutoRefresh(false);
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LogRefreshTest, BookmarksOfATruncatedLogStayAndMayPointPastItsEnd)
{
    LogFileWriter log(folder / "marked.txt");
    log.Append(Joined(Numbered("old line ", 200)));
    Start({log.Path()});
    ASSERT_TRUE(WaitForCount(200));
    for (unsigned entry : {1u, 150u}) {
        View()->GoToEntry(entry, true);
        Command(ID_BOOKMARK_TOGGLE);
    }
    ASSERT_EQ(View()->GetBookmarks().size(), 2u);

    TruncateAndWrite(log, Joined(Numbered("new line ", 5)));
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(WaitForCount(5));
    EXPECT_EQ(View()->GetBookmarks().size(), 2u);
    std::vector<Bookmark> stored;
    ASSERT_TRUE(ReadBookmarkFile(BookmarkLocation::LogStream(log.Path()), stored)) << "kept for the new contents";
    EXPECT_EQ(stored.size(), 2u);

    // The one past the end is listed and gone to without harm.
    View()->GoToEntry(0, true);
    Command(ID_BOOKMARK_NEXT);
    EXPECT_EQ(View()->GetNextItem(-1, ListNextSelected), 1);
    Command(ID_BOOKMARK_NEXT);
    EXPECT_EQ(View()->GetNextItem(-1, ListNextSelected), 1);
    EXPECT_EQ(frame->GetStatusText().rfind("Book marked entry 150 is not visible", 0), 0u) << frame->GetStatusText();
    Command(ID_BOOKMARK_PREVIOUS);
    auto menu = std::make_unique<wxMenu>();
    menu->Append(ID_PLACEHOLDER_BOOKMARKS, "placeholder");
    frame->FillPopupMenu(menu.get());
    EXPECT_EQ(menu->GetMenuItemCount(), 2u);
    Command(ID_BOOKMARK_SETTINGS);
    EXPECT_EQ(Show(1), "new line 1");
}

namespace {

// Lines of a log written by the hour from 13:00 on, a second a line.
std::string TimedLine(std::size_t i, const std::string& text)
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2024-05-01 %02zu:%02zu:%02zu.000 INFO ", 13 + i / 3600 % 10, i / 60 % 60,
                  i % 60);
    return stamp + text;
}

std::vector<std::string> TimedLines(std::size_t count, const std::function<std::string(std::size_t)>& text)
{
    std::vector<std::string> lines;
    lines.reserve(count);
    for (std::size_t i = 0; i < count; ++i)
        lines.push_back(TimedLine(i, text(i)));
    return lines;
}

} // namespace

// A log cut to nothing in place and written again past its old size, before the refresh sees
// it shorter: its rows are the new lines, none cut across line ends, and no entry read before
// is shown again.
TEST_F(LogRefreshTest, ALogTruncatedAndWrittenAgainLongerIsIndexedFromItsStart)
{
    struct Case {
        const char* name;
        std::size_t oldLines;
        std::size_t newLines;
        bool autoRefresh;
    };
    const Case cases[] = {
        {"F5, grown less than the threshold", 25, 100, false},
        // Grown beyond it: the refresh indexes on the index thread.
        {"F5, grown beyond the threshold", 80000, 90000, false},
        {"auto refresh", 25, 100, true},
    };
    Start({Log("start.txt", 1)});
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFileWriter log(folder / ("rewritten" + std::to_string(n++) + ".log"));
        const std::vector<std::string> before =
            TimedLines(c.oldLines, [](std::size_t i) { return "old-" + std::to_string(i); });
        log.Append(Joined(before));
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(WaitForCount(static_cast<unsigned>(c.oldLines)));
        const int message = Source()->GetMessageColumn();
        // Entries the view has read and keeps.
        ASSERT_EQ(Show(2), before[2]);
        ASSERT_EQ(Show(static_cast<unsigned>(c.oldLines - 1)), before.back());
        if (c.autoRefresh)
            AutoRefresh(true);

        const std::vector<std::string> after = TimedLines(c.newLines, [](std::size_t i) {
            return "TR2-" + std::to_string(i) + " truncated and rewritten longer than before";
        });
        log.Truncate(0).Append(Joined(after));
        if (!c.autoRefresh)
            Command(ID_VIEW_REFRESH);
        ASSERT_EQ(WaitForIndexSettled(static_cast<unsigned>(c.oldLines)), c.newLines);
        if (c.newLines <= 100) {
            EXPECT_EQ(RowTexts(message), after);
        } else {
            for (const std::size_t item : {std::size_t{0}, std::size_t{1}, c.oldLines - 1, c.oldLines, c.newLines - 1})
                EXPECT_EQ(ToUtf8(View()->GetItemText(static_cast<long>(item), message)), after[item]) << item;
        }
        EXPECT_EQ(Show(2), after[2]);
        EXPECT_EQ(Show(static_cast<unsigned>(c.oldLines - 1)), after[c.oldLines - 1]);
        EXPECT_EQ(frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress),
                  Thousands(c.newLines) + " entries indexed.");

        // Growth is followed from the new contents on.
        const std::vector<std::string> more =
            TimedLines(c.newLines + 3, [](std::size_t i) { return "grown-" + std::to_string(i); });
        log.Append(Joined(std::vector<std::string>(more.end() - 3, more.end())));
        if (!c.autoRefresh)
            Command(ID_VIEW_REFRESH);
        ASSERT_EQ(WaitForIndexSettled(static_cast<unsigned>(c.newLines)), c.newLines + 3);
        EXPECT_EQ(ToUtf8(View()->GetItemText(static_cast<long>(c.newLines - 1), message)), after.back());
        EXPECT_EQ(ToUtf8(View()->GetItemText(static_cast<long>(c.newLines), message)), more[c.newLines]);
        if (c.autoRefresh)
            AutoRefresh(false);
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A log of more lines than its index is saved for, truncated in place and written again past
// its old size (the same file, no smaller, no older), then opened again or refreshed with F5:
// the saved index of the old lines is not loaded, so the rows are the new lines, and growth is
// followed from them.
TEST_F(LogRefreshTest, ASavedIndexOfALogWrittenAgainInPlaceIsNotLoaded)
{
    constexpr std::size_t kOld = 150000;
    constexpr std::size_t kNew = 160000;
    const std::vector<std::string> before =
        TimedLines(kOld, [](std::size_t i) { return "OLD-" + std::to_string(i) + " short"; });
    const std::vector<std::string> after = TimedLines(kNew, [](std::size_t i) {
        return "NEW-" + std::to_string(i) + " rewritten in place with longer lines than before";
    });
    const std::string written = Joined(after);
    struct Case {
        const char* name;
        bool refresh;
    };
    Start({Log("start.txt", 1)});
    int n = 0;
    for (const Case c : {Case{"opened again", false}, Case{"F5", true}}) {
        SCOPED_TRACE(c.name);
        LogFileWriter log(folder / ("day" + std::to_string(n++) + ".log"));
        log.Append(Joined(before));
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_TRUE(WaitForCount(kOld));
        ASSERT_TRUE(platform::StreamReader().Open(log.Path(), kIndexStreamName)) << "the index was saved";
        const int message = Source()->GetMessageColumn();
        if (!c.refresh)
            frame->CloseSource();
        log.Truncate(0).Append(written);
        if (c.refresh)
            Command(ID_VIEW_REFRESH);
        else
            ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
        ASSERT_EQ(WaitForIndexSettled(c.refresh ? kOld : NoCount), kNew);
        for (const std::size_t item : {std::size_t{0}, std::size_t{1}, kOld - 1, kOld, kNew - 1})
            EXPECT_EQ(ToUtf8(View()->GetItemText(static_cast<long>(item), message)), after[item]) << item;

        // Growth is followed from the new lines on.
        const std::vector<std::string> more =
            TimedLines(kNew + 3, [](std::size_t i) { return "grown-" + std::to_string(i); });
        log.Append(Joined(std::vector<std::string>(more.end() - 3, more.end())));
        Command(ID_VIEW_REFRESH);
        ASSERT_EQ(WaitForIndexSettled(kNew), kNew + 3);
        EXPECT_EQ(ToUtf8(View()->GetItemText(static_cast<long>(kNew - 1), message)), after.back());
        EXPECT_EQ(ToUtf8(View()->GetItemText(static_cast<long>(kNew), message)), more[kNew]);
    }
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A log written again in place, longer, after its first build read it and before the frame
// took the build's end: the first bytes taken at the open tell, and a refresh indexes the new
// contents from their start.
TEST_F(LogRefreshTest, ALogWrittenAgainDuringItsFirstBuildIsIndexedFromItsStart)
{
    Start({Log("start.txt", 1)});
    LogFileWriter log(folder / "busy.log");
    log.Append(Joined(TimedLines(200, [](std::size_t i) { return "old-" + std::to_string(i); })));
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    // The build's reports wait in the frame's queue until events are handled.
    ThreadBuildIndex* thread = View()->GetIndexThread();
    ASSERT_NE(thread, nullptr);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDeadlineMs);
    while (thread->IsRunning() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_FALSE(thread->IsRunning());
    const std::vector<std::string> after = TimedLines(
        300, [](std::size_t i) { return "NEW-" + std::to_string(i) + " written again while the first build ran"; });
    log.Truncate(0).Append(Joined(after));
    ASSERT_EQ(WaitForIndexSettled(), 200u);
    const int message = Source()->GetMessageColumn();

    Command(ID_VIEW_REFRESH);
    ASSERT_EQ(WaitForIndexSettled(200), 300u);
    EXPECT_EQ(RowTexts(message), after);
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A log that grows while the timer refreshes it, a line at a time and with lines written in
// two pieces, is followed as growth: the selected entry stays selected (a build from the start
// would drop it, as an open does).
TEST_F(LogRefreshTest, GrowthInPiecesUnderAutoRefreshIsNeverTakenForARewrite)
{
    LogFileWriter log(folder / "growing.log");
    std::vector<std::string> lines = TimedLines(50, [](std::size_t i) { return "start-" + std::to_string(i); });
    log.Append(Joined(lines));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForCount(50));
    const int message = Source()->GetMessageColumn();
    View()->GoToEntry(2, true);
    uitest::PumpEvents();
    AutoRefresh(true);
    // The second half of the line begun in the step before.
    std::string rest;
    for (std::size_t step = 0; step < 4; ++step) {
        SCOPED_TRACE(step);
        const std::string line = TimedLine(lines.size(), "grown in two pieces " + std::to_string(step));
        const std::string head = line.substr(0, line.size() / 2);
        log.Append(rest.empty() ? head : rest + "\n" + head);
        if (!rest.empty())
            lines.back() += rest;
        lines.push_back(head);
        rest = line.substr(line.size() / 2);
        ASSERT_EQ(WaitForIndexSettled(static_cast<unsigned>(lines.size() - 1)), lines.size());
        EXPECT_EQ(RowTexts(message), lines);
        EXPECT_EQ(View()->GetSelectedCount(), 1);
        EXPECT_EQ(View()->GetNextItem(-1, ListNextSelected), 2);
    }
    AutoRefresh(false);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Cut to nothing under the timer: the list is emptied and the open fails ("File is empty").
// The status bar says so and shows no count of the old contents; the pane's one line holds
// the whole two-line text, and its tip gives it as it is.
TEST_F(LogRefreshTest, ALogCutToNothingShowsTheStatusOfTheEmptiedList)
{
    LogFileWriter log(folder / "emptied.log");
    log.Append(Joined(Numbered("old line ", 300)));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForCount(300));
    StatusBar* bar = frame->GetStatusBarEx();
    ASSERT_EQ(bar->GetPaneText(StatusBar::PaneProgress), "300 entries indexed.");
    AutoRefresh(true);

    log.Truncate(0);
    ASSERT_TRUE(uitest::PumpUntil(
        [&] { return View()->GetItemCount() == 0 && frame->GetStatusText().rfind("Error opening", 0) == 0; },
        kDeadlineMs));
    const std::string error = frame->GetStatusText();
    EXPECT_NE(error.find(log.Path() + "\nFile is empty"), std::string::npos) << error;
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneProgress), "");
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneEntry), "Entry ");
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneMessage), error);
    EXPECT_EQ(StatusLineText(error).find('\n'), std::string::npos);
    EXPECT_NE(StatusLineText(error).find(log.Path() + " File is empty"), std::string::npos);
    EXPECT_EQ(bar->GetTipText(StatusBar::PaneMessage), error);

    // Written again: indexed from its start, and the status follows.
    log.Append(Joined(Numbered("new line ", 5)));
    ASSERT_TRUE(WaitForCount(5));
    EXPECT_EQ(RowTexts(Source()->GetMessageColumn()), Numbered("new line ", 5));
    EXPECT_EQ(bar->GetPaneText(StatusBar::PaneProgress), "5 entries indexed.");
    EXPECT_EQ(bar->GetTipText(StatusBar::PaneMessage), "");
    AutoRefresh(false);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(LogRefreshTest, EveryFileSourceTypeShowsTheNewContents)
{
    enum class Change { Truncated, Rotated, RewrittenLonger };
    // A field-profile type of the user's, known to the registry from the start.
    TextLogProfile profile = textlogtest::MakeProfile({{"Level", "Enclosure"}, {"Message", "Delimited", "\n"}});
    profile.logSourceName = "Refresh Profile";
    profile.extension = "rpl";
    std::string error;
    ASSERT_TRUE(profile.Save(error)) << error;

    struct Case {
        const char* type;
        const char* file;
        std::string head;
        std::function<std::string(const std::string&)> row;
    };
    const Case cases[] = {
        {"Text File", "plain.txt", "", [](const std::string& mark) { return mark; }},
        {"Text Log", "text.log", "", [](const std::string& mark) { return "2024-05-01 10:00:00 INFO " + mark; }},
        {"Tab Separated Values File", "table.tsv", "id\tmessage\n",
         [](const std::string& mark) { return "7\t" + mark; }},
        {"Comma Separated Values File", "table.csv", "id,message\n",
         [](const std::string& mark) { return "7," + mark; }},
        {"Extended Log Format File", "w3c.log", "#Software: test\n#Version: 1.0\n#Fields: date time cs-uri-stem\n",
         [](const std::string& mark) { return "2024-05-01 10:00:00 /" + mark; }},
        {"Refresh Profile", "fields.rpl", "", [](const std::string& mark) { return "[INFO] " + mark; }},
    };
    Start({Log("start.txt", 1)});
    for (const Case& c : cases) {
        for (const Change change : {Change::Truncated, Change::Rotated, Change::RewrittenLonger}) {
            const char* const names[] = {"truncated", "rotated", "written again in place, longer"};
            const char* const files[] = {"t-", "r-", "w-"};
            SCOPED_TRACE(std::string(c.type) + ", " + names[static_cast<int>(change)]);
            LogFileWriter log(folder / (files[static_cast<int>(change)] + std::string(c.file)));
            const auto contents = [&c](const std::string& prefix, std::size_t count) {
                std::string text = c.head;
                for (const std::string& mark : Numbered(prefix, count))
                    text += c.row(mark) + "\n";
                return text;
            };
            log.Append(contents("old-", 40));
            ASSERT_TRUE(frame->OpenFile(log.Path(), -1, c.type));
            ASSERT_EQ(CurrentPluginTypeName(), c.type);
            ASSERT_TRUE(WaitForCount(40));
            Show(3);
            AutoRefresh(true);
            const std::size_t newRows = change == Change::RewrittenLonger ? 60 : 4;
            const std::string prefix = change == Change::RewrittenLonger ? "new-and-longer-than-before-" : "new-";
            (change == Change::Rotated ? Rotate : TruncateAndWrite)(log, contents(prefix, newRows));
            ASSERT_EQ(WaitForIndexSettled(40), newRows);
            for (int item = 0; item < static_cast<int>(newRows); ++item) {
                const std::string row = RowText(item);
                EXPECT_NE(row.find(prefix + std::to_string(item)), std::string::npos) << row;
                EXPECT_EQ(row.find("old-"), std::string::npos) << row;
            }
            EXPECT_EQ(Show(3).find("old-"), std::string::npos) << MessagePane();
            AutoRefresh(false);
        }
    }
    std::filesystem::remove(TextLogProfileFolder() + "Refresh Profile.tlpx");
    EXPECT_TRUE(asked.empty());
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A filtered live log is browsed while it grows: a refresh, by F5 or the timer, with the file
// grown or not, keeps the selected entry selected and shown in the panes and the status bar;
// only a selection on the last row follows the end, to the new last row.
TEST_F(LogRefreshTest, ARefreshOfAFilteredLogKeepsTheSelectedEntryUnlessItWasOnTheLastRow)
{
    // Every sixth line is an error (entries 5, 11, 17 ...); a piece of 18 lines adds three,
    // and the file never ends with one.
    const auto lines = [](std::size_t first, std::size_t count) { return TimedLines(first, count, 6); };
    LogFileWriter log(folder / "live.log");
    log.Append(lines(0, 62));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForCount(62));
    StatusBar* bar = frame->GetStatusBarEx();
    // Waits until the last filter run started has ended and its end is shown.
    const auto filtered = [&](unsigned rows, unsigned entries) {
        const std::string status = std::to_string(rows) + " of " + std::to_string(entries) + " entries filtered.";
        return uitest::PumpUntil(
            [&] {
                return !FilterMgr::Instance().IsPipelineRunning() && !View()->IsFilterBusy() &&
                       bar->GetPaneText(StatusBar::PaneProgress) == status &&
                       View()->GetItemCount() == static_cast<int>(rows);
            },
            kDeadlineMs);
    };
    // The selected and focused row, the status bar and the Message pane show the entry.
    const auto expectSelected = [&](unsigned entry) {
        const long item = View()->GetNextItem(-1, ListNextSelected);
        ASSERT_GE(item, 0);
        EXPECT_EQ(View()->GetSelectedCount(), 1);
        EXPECT_EQ(View()->ItemToEntry(static_cast<int>(item)), entry);
        EXPECT_EQ(View()->GetNextItem(-1, ListNextFocused), item);
        EXPECT_EQ(bar->GetPaneText(StatusBar::PaneEntry), EntryNumberText(static_cast<int>(entry)));
        const std::string page = MessagePane();
        const std::size_t at = page.find("entry-");
        ASSERT_NE(at, std::string::npos) << page;
        EXPECT_EQ(std::stoul(page.substr(at + 6)), entry) << page;
    };
    frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"ERROR\"");
    ASSERT_TRUE(filtered(10, 62));
    View()->GoToEntry(11, true);
    uitest::PumpEvents();
    expectSelected(11);

    // F5, after growth and without it.
    log.Append(lines(62, 18));
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(filtered(13, 80));
    expectSelected(11);
    // Nothing changed: the refresh has nothing to filter, so it runs no filter.
    const unsigned run = FilterMgr::Instance().GetRunId();
    Command(ID_VIEW_REFRESH);
    ASSERT_EQ(FilterMgr::Instance().GetRunId(), run);
    ASSERT_TRUE(filtered(13, 80));
    expectSelected(11);

    // The timer's refreshes (two ticks as the timer gives them), while nothing changes and
    // after growth.
    AutoRefresh(true);
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        wxTimer timer(frame, FrameMain::AutoRefreshTimer);
        wxTimerEvent tick(timer);
        frame->ProcessWindowEvent(tick);
        uitest::PumpEvents();
        ASSERT_EQ(FilterMgr::Instance().GetRunId(), run);
        ASSERT_TRUE(filtered(13, 80));
        expectSelected(11);
    }
    log.Append(lines(80, 18));
    ASSERT_TRUE(filtered(16, 98));
    expectSelected(11);

    // On the last row (not the file's last entry): the refresh goes on to the new last row.
    View()->GoToEntry(95, true);
    uitest::PumpEvents();
    expectSelected(95);
    log.Append(lines(98, 18));
    ASSERT_TRUE(filtered(19, 116));
    expectSelected(113);
    AutoRefresh(false);
    log.Append(lines(116, 18));
    Command(ID_VIEW_REFRESH);
    ASSERT_TRUE(filtered(22, 134));
    expectSelected(131);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// A window that follows its log's end goes on to the new last row without taking the keyboard
// focus from the window the user works in, filtered or not: it never becomes the active window
// under the user as the log grows.
TEST_F(LogRefreshTest, AWindowFollowingItsLogsEndLeavesTheFocusWhereTheUserWorks)
{
    // Every other line an error, the file's last one among them.
    const auto lines = [](std::size_t first, std::size_t count) { return TimedLines(first, count, 2); };
    LogFileWriter log(folder / "followed.log");
    log.Append(lines(0, 20));
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, "Text Log"));
    ASSERT_TRUE(WaitForCount(20));
    AutoRefresh(true);
    const auto selectedEntry = [this] {
        const long item = View()->GetNextItem(-1, ListNextSelected);
        return item < 0 ? ViewLogFile::NoEntry : View()->ItemToEntry(static_cast<int>(item));
    };
    const auto tick = [this] {
        wxTimer timer(frame, FrameMain::AutoRefreshTimer);
        wxTimerEvent event(timer);
        frame->ProcessWindowEvent(event);
    };

    for (const bool filtered : {false, true}) {
        SCOPED_TRACE(filtered ? "filtered" : "not filtered");
        if (filtered) {
            frame->GetFiltersPane()->ApplyQuickFilter(L"$Text contains \"ERROR\"");
            ASSERT_TRUE(uitest::PumpUntil([this] {
                return !FilterMgr::Instance().IsPipelineRunning() && !View()->IsFilterBusy() &&
                       View()->GetItemCount() == static_cast<int>(Source()->GetEntryCount() / 2);
            }));
        }
        View()->GoToEntry(Source()->GetEntryCount() - 1, true);
        uitest::PumpEvents();
        const programtest::WindowElsewhere elsewhere;
        ASSERT_TRUE(elsewhere.HasFocus());
        const unsigned last = Source()->GetEntryCount() + 9;
        log.Append(lines(last - 9, 10));
        tick();
        ASSERT_TRUE(uitest::PumpUntil([&] { return selectedEntry() == last && !View()->IsFilterBusy(); }));
        uitest::PumpEvents();
        EXPECT_TRUE(elsewhere.HasFocus());
        EXPECT_FALSE(View()->ListHasFocus());
        EXPECT_FALSE(frame->IsActive());
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}
