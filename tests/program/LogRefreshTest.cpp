// A log that is rotated (renamed, and a new file started at its name), truncated and written
// again, or removed while the program follows it: a refresh shows what the file at the path
// holds now, and follows its growth from there.

#include "ProgramTestSupport.h"

#include "app/FrameIds.h"
#include "app/NextFileQuestion.h"
#include "app/PaneFilters.h"
#include "app/SourceTypeChoice.h"
#include "controls/CtrlHtml.h"
#include "controls/UiText.h"
#include "formats/IndexStream.h"
#include "platform/StreamStore.h"
#include "textlogs/TextLogTestSupport.h"
#include "view/PanePreview.h"
#include "view/data/BookmarkFile.h"

#include <wx/menu.h>

#include <filesystem>
#include <functional>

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
    std::string digits = std::to_string(n);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3)
        digits.insert(static_cast<std::size_t>(at), ",");
    return digits;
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

    // Waits until an index build ended with n entries, shown as n rows.
    bool WaitForCount(unsigned n)
    {
        const std::string done = Thousands(n) + " entries indexed.";
        return uitest::PumpUntil(
            [&] {
                ThreadBuildIndex* thread = View()->GetIndexThread();
                return thread && !thread->IsRunning() && Source()->GetEntryCount() == n &&
                       View()->GetItemCount() == static_cast<int>(n) && frame->GetStatusText() == done;
            },
            kDeadlineMs);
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
    ASSERT_TRUE(WaitForCount(13));
    EXPECT_EQ(FilterMgr::Instance().GetCurrentResultSet(), nullptr);
    EXPECT_EQ(RowTexts(message), Numbered("new line ", 13));

    // The same filter again is run over the new contents.
    pane->ApplyQuickFilter(L"$Text contains \"line 1\"");
    ASSERT_TRUE(filtered(4));
    EXPECT_EQ(RowTexts(message), (std::vector<std::string>{"new line 1", "new line 10", "new line 11", "new line 12"}));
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

TEST_F(LogRefreshTest, EveryFileSourceTypeShowsTheNewContents)
{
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
        for (const bool rotate : {false, true}) {
            SCOPED_TRACE(std::string(c.type) + (rotate ? ", rotated" : ", truncated"));
            LogFileWriter log(folder / ((rotate ? "r-" : "t-") + std::string(c.file)));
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
            (rotate ? Rotate : TruncateAndWrite)(log, contents("new-", 4));
            ASSERT_TRUE(WaitForCount(4)) << Source()->GetEntryCount();
            for (int item = 0; item < 4; ++item) {
                const std::string row = RowText(item);
                EXPECT_NE(row.find("new-" + std::to_string(item)), std::string::npos) << row;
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
