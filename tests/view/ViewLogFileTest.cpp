// The log view in a frame under Xvfb: a real text log grows in the list while it is indexed,
// selected rows fill the status texts and the panes, entry details open and close with the
// source, and a log of one huge line is shown cut without reading it again on repaints.

#include "ViewTestFrame.h"

#include "controls/CListCtrlEx.h"
#include "controls/CtrlHtml.h"
#include "controls/ToolkitMinimum.h"
#include "controls/UiText.h"
#include "core/LogEntryPtr.h"
#include "filters/FilterMgr.h"
#include "formats/CsvLog.h"
#include "formats/TxtLog.h"
#include "platform/Profile.h"
#include "view/DlgMsgProperties.h"

#include "helpers/GeneratedLogSource.h"
#include "helpers/LogFileWriter.h"
#include "helpers/MemoryLogSource.h"
#include "helpers/TempFolder.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/dcclient.h>
#include <wx/headerctrl.h>

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;
using uitest::PumpEvents;

// The index thread and the browser's process work in their own time: up to ten seconds.
bool WaitLong(const std::function<bool()>& condition)
{
    return uitest::PumpUntil(condition);
}

std::string OpenError(LogSource& source, const std::string& path)
{
    const char* error = source.Open(path.c_str());
    return error ? error : "";
}

// A point inside a row, in the coordinates of the list's canvas.
wxPoint RowPoint(CListCtrlEx& list, long item)
{
    wxRect rect;
    list.GetItemRect(item, rect, ListRectBounds);
    return wxPoint(rect.x + 20, rect.y + rect.height / 2 - list.GetCanvas()->GetPosition().y);
}

// A memory source that counts the entries it has handed out and not got back.
class CountingSource : public MemoryLogSource {
public:
    CountingSource()
        : MemoryLogSource({{"Message", ""}, {"Thread Id", ""}, {"Level", ""}, {"Module", ""}, {"Id", ""}}, 0)
    {
        for (int i = 0; i < 50; ++i)
            rows.push_back({"message " + std::to_string(i), "t" + std::to_string(i % 3), i % 2 ? "odd" : "even", "mod",
                            std::to_string(i)});
    }
    LogEntry* CreateEntry() override
    {
        ++live;
        return MemoryLogSource::CreateEntry();
    }
    void DeleteEntry(LogEntry* entry) override
    {
        --live;
        MemoryLogSource::DeleteEntry(entry);
    }
    void Close() override { closed = true; }
    int live = 0;
    bool closed = false;
};

// A counting source of any size whose entries from one number to another, when a filter run
// reads them (not the UI thread), wait until the test lets them go: the test acts while the
// run holds there.
class HeldSource : public CountingSource {
public:
    explicit HeldSource(int count)
    {
        for (int i = static_cast<int>(rows.size()); i < count; ++i)
            rows.push_back({"message " + std::to_string(i), "t0", i % 2 ? "odd" : "even", "mod", std::to_string(i)});
    }
    bool ReadEntry(unsigned index, LogEntry* entry, int column) override
    {
        if (std::this_thread::get_id() != uiThread) {
            std::unique_lock<std::mutex> lock(mutex);
            if (index >= heldFirst && index <= heldLast) {
                reached = true;
                changed.notify_all();
                changed.wait(lock, [&] { return heldFirst == ViewLogFile::NoEntry; });
            }
        }
        return CountingSource::ReadEntry(index, entry, column);
    }
    void Hold(unsigned first, unsigned last)
    {
        std::lock_guard<std::mutex> lock(mutex);
        heldFirst = first;
        heldLast = last;
        reached = false;
    }
    bool WaitUntilReached()
    {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::milliseconds(uitest::HangGuardMilliseconds),
                                [&] { return reached; });
    }
    void LetGo()
    {
        std::lock_guard<std::mutex> lock(mutex);
        heldFirst = heldLast = ViewLogFile::NoEntry;
        changed.notify_all();
    }

private:
    const std::thread::id uiThread = std::this_thread::get_id();
    std::mutex mutex;
    std::condition_variable changed;
    unsigned heldFirst = ViewLogFile::NoEntry;
    unsigned heldLast = ViewLogFile::NoEntry;
    bool reached = false;
};

// A filter run's notifications that never arrive, so the run is never seen to end.
class SilentFilterSink : public FilterNotifySink {
public:
    void PostFilterNotify(unsigned, WorkerNotifyCode, long) override {}
    void PostFilterError(unsigned, const std::string&) override {}
};

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override { frame = new ViewTestFrame; }
    void TearDown() override
    {
        frame->CloseSource();
        owned.reset();
        frame->Destroy();
        PumpEvents();
    }
    TestView& View() { return *frame->view; }
    std::string PageText() { return frame->preview->GetHtmlView()->GetText(false); }
    // Opens the source (kept until the frame has closed it) and waits until it is indexed.
    template <typename Source>
    Source* OpenAndIndex(std::unique_ptr<Source> source)
    {
        Source* opened = source.get();
        owned = std::move(source);
        frame->Open(opened);
        EXPECT_TRUE(WaitLong([&] { return frame->indexDone > 0; }));
        return opened;
    }

    TempFolder folder;
    // Outlives the test body, so a run still going when a check fails never reports to it gone.
    SilentFilterSink silentSink;
    std::unique_ptr<LogSource> owned;
    ViewTestFrame* frame = nullptr;
};

TEST_F(ViewTest, ATextLogGrowsWhileIndexedAndSettlesOnItsEntries)
{
    LogFileWriter writer(folder / "grow.log");
    writer.AppendLines(300000, "a line of the log with number ");
    auto opened = std::make_unique<TxtLog>();
    ASSERT_EQ(OpenError(*opened, writer.Path()), "");
    TxtLog& log = *OpenAndIndex(std::move(opened));
    // Every count the index thread reported grew the list, never beyond the entries indexed.
    for (std::size_t i = 0; i < frame->countsReported.size(); ++i)
        EXPECT_EQ(frame->itemCountsSeen[i], static_cast<long>(frame->countsReported[i]));
    EXPECT_EQ(View().GetItemCount(), 300000);
    EXPECT_EQ(frame->statusText, "300,000 entries indexed.");
    EXPECT_EQ(frame->progressText, "300,000 entries indexed.");
    // Right after an open the end of indexing leaves the selection alone.
    EXPECT_EQ(View().GetSelectedCount(), 0);
    EXPECT_EQ(View().GetColumnCount(), log.GetColumnCount());
    EXPECT_EQ(View().GetItemText(299999, 0), "a line of the log with number 299999");

    // A refresh while the last entry is focused ends on the new last entry.
    View().GoToEntry(299999, true);
    writer.AppendLines(10, "appended ");
    frame->indexDone = 0;
    View().RefreshIndex(true);
    ASSERT_TRUE(WaitLong([&] { return frame->indexDone > 0; }));
    EXPECT_EQ(View().GetItemCount(), 300010);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 300009);
    EXPECT_EQ(View().GetItemText(300009, 0), "appended 9");
}

TEST_F(ViewTest, SelectedRowsFillStatusTextsAndPanes)
{
    OpenAndIndex(std::make_unique<CountingSource>());
    ASSERT_EQ(View().GetItemCount(), 50);
    // Four attribute rows, the message column left out.
    ASSERT_EQ(frame->attributes->GetRowColumns(), (std::vector<int>{1, 2, 3, 4}));

    EXPECT_EQ(View().GoToEntry(7, true), 7);
    EXPECT_EQ(frame->entryNumber, 7);
    EXPECT_EQ(frame->statusText, "1 of 50 entries selected.");
    CListCtrlEx* attributes = frame->attributes->GetList();
    EXPECT_EQ(attributes->GetItemText(0, 0), "Thread Id");
    EXPECT_EQ(attributes->GetItemText(0, 1), "t1");
    EXPECT_EQ(attributes->GetItemText(1, 1), "odd");
    EXPECT_EQ(attributes->GetItemText(3, 1), "7");
    EXPECT_NE(frame->preview->GetHtmlView()->GetHtml().find("message <span class='n'>7</span>"), std::string::npos);
    EXPECT_NE(PageText().find("message 7"), std::string::npos);
    EXPECT_EQ(View().GetHistory().GetCurrent(), 7u);

    // A Shift range of rows: only the status line follows.
    uitest::Click(View().GetCanvas(), RowPoint(View(), 10), wxMOD_SHIFT);
    EXPECT_EQ(View().GetSelectedCount(), 4);
    EXPECT_EQ(frame->statusText, "4 of 50 entries selected.");

    // Select all: the status line says so; panes and history stay.
    frame->entryNumber = -2;
    View().SelectAllItems();
    EXPECT_EQ(frame->statusText, "50 of 50 entries selected.");
    EXPECT_EQ(frame->entryNumber, -2);

    // A found entry is gone to and its text marked in the Message pane.
    View().ShowFoundEntry(21, L"message", true, true);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 21);
    EXPECT_EQ(View().GetSelectedCount(), 1);
    EXPECT_EQ(frame->preview->GetHtmlView()->GetText(true), "message");

    // Copying attribute rows joins their values with CR LF.
    attributes->SetItemState(-1, 0, ListStateSelected);
    attributes->SetItemState(0, ListStateSelected, ListStateSelected);
    attributes->SetItemState(2, ListStateSelected, ListStateSelected);
    EXPECT_EQ(frame->attributes->GetSelectedValues(), "t0\r\nmod"); // entry 21, the one found
}

TEST_F(ViewTest, RowsShowTextsTypeImagesIndentationBookmarksAndTheRowCap)
{
    auto* source = OpenAndIndex(std::make_unique<GeneratedLogSource>(100000050u));
    // The list stops at 100,000,000 rows.
    ASSERT_EQ(View().GetItemCount(), 100000000);
    EXPECT_EQ(View().GetRangeLast(), 100000049u);
    EXPECT_EQ(View().GetRangeCount(), 100000050);
    // From entry 99,999,999 on the message column warns; the other columns show their texts.
    EXPECT_EQ(View().GetItemText(99999998, 4), "Worker 3 finished batch 88 of 120 (10000 entries), queue length now 2");
    EXPECT_EQ(View().GetItemText(99999999, 4), "***Varnex WARNING: MAX display entries of 100 million reached ***");
    EXPECT_EQ(View().GetItemText(99999999, 0), "99999999");
    EXPECT_EQ(View().GetItemImage(7), 1);

    // Indentation: levels below 0 show as 0, above 24 as 24; without indenting none.
    struct Case {
        long item;
        int indent;
    };
    for (const Case c : {Case{0, 0}, Case{2, 0}, Case{10, 5}, Case{29, 24}, Case{35, 24}, Case{39, 24}})
        EXPECT_EQ(View().Ask(c.item, 0).indent, c.indent) << c.item;
    View().SetIndenting(false);
    EXPECT_EQ(View().Ask(10, 0).indent, 0);
    View().SetIndenting(true);

    // The bookmark overlay and the icon tip of a bookmarked row.
    View().GetBookmarks().insert(Bookmark{"first look", 12});
    EXPECT_EQ(View().Ask(12, 0).overlay, 1);
    EXPECT_EQ(View().Ask(13, 0).overlay, 0);
    EXPECT_EQ(View().GetItemTipText(12), "first look");
    EXPECT_EQ(View().GetItemTipText(13), "");

    // Going beyond the range goes to its last row; the view's row texts spare the source reads.
    EXPECT_EQ(View().GoToEntry(4000000000u, true), 99999999);
    View().Update();
    const auto reads = source->reads;
    for (int i = 0; i < 3; ++i) {
        View().Refresh();
        View().Update();
    }
    EXPECT_EQ(source->reads, reads);
    // Without a filter, items are entries of the range.
    EXPECT_EQ(View().ItemToEntry(5), 5u);
    EXPECT_EQ(View().EntryToItem(9, true), 9);

    // Going to a time: the first entry at or after it, the last entry after the end.
    LogEntryPtr entry(source);
    source->ReadEntry(12345678, entry.get(), -1);
    View().GoToTime(entry->GetTime() - 1);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 12345678);
    View().GoToTime(entry->GetTime() + 1);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 12345679);
    View().GoToTime(~0ull);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 99999999);
    EXPECT_EQ(View().GetSelectedCount(), 1);
}

TEST_F(ViewTest, CountsPostedBeforeTheRowsWereSetFromTheResultNeverDropTheSelectionRestoredThere)
{
    // On a busy machine the run may have found everything before the pane shows its result:
    // the rows come from the set, the remembered entry is selected, and the stage's first
    // count (0), still queued, must not empty the rows and the selection after that.
    CountingSource& source = *OpenAndIndex(std::make_unique<CountingSource>());
    FilterMgr& filters = FilterMgr::Instance();
    View().GoToEntry(5, true);
    const ViewState::Rows before = View().BeforeFilter();
    filters.ApplyFilter("odd", "$Level == \"odd\"", &source, &silentSink, &View(), 0, 49);
    // Waited for without serving the view's queue, which holds the stage's counts.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uitest::HangGuardMilliseconds);
    while (filters.GetCurrentResultSet()->Size() < 25 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(filters.GetCurrentResultSet()->Size(), 25u);
    View().OnFilterStarted(before);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 2);
    PumpEvents();
    EXPECT_EQ(View().GetItemCount(), 25);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 2);
    filters.StopPipeline();
    View().ResetFilterState();
}

// A range moved to begin earlier leaves the result a stretch in front to filter; its matches
// come in front of the rows shown. What the list keeps by row (the selected rows, the focus,
// the mark, the top row) moves on with its entry: when the rows' new count is served, and when
// the selection changes before that.
TEST_F(ViewTest, RowsTheResultGainsInFrontOfTheShownOnesMoveTheSelectionFocusMarkAndTopWithTheirEntries)
{
    HeldSource& source = *OpenAndIndex(std::make_unique<HeldSource>(400));
    FilterMgr& filters = FilterMgr::Instance();
    View().SetRange(200, 399);
    filters.ApplyFilter("all", "$Message contains \"message\"", &source, frame, &View(), 200, 399);
    ASSERT_TRUE(WaitLong([&] { return frame->filterDoneRuns.size() == 1; }));
    ASSERT_EQ(View().GetItemCount(), 200);
    const auto selectedEntries = [this] {
        std::vector<unsigned> entries;
        for (long item = View().GetNextItem(-1, ListNextSelected); item >= 0;
             item = View().GetNextItem(item, ListNextSelected))
            entries.push_back(View().ItemToEntry(static_cast<int>(item)));
        return entries;
    };
    const auto entryOf = [this](long item) {
        return item < 0 ? ViewLogFile::NoEntry : View().ItemToEntry(static_cast<int>(item));
    };
    const unsigned both = ListStateSelected | ListStateFocused;

    // Entries 100 to 199 come in front of the rows of 200 to 299, served with the new count.
    View().ClearSelection();
    source.Hold(100, 199);
    View().SetRange(100, 299);
    ASSERT_TRUE(source.WaitUntilReached());
    PumpEvents();
    ASSERT_EQ(View().GetItemCount(), 100);
    ASSERT_EQ(View().ItemToEntry(0), 200u);
    View().SetItemState(30, ListStateSelected, ListStateSelected);
    View().SetItemState(31, ListStateSelected, ListStateSelected);
    View().SetItemState(32, ListStateSelected, ListStateSelected);
    View().SetItemState(60, both, both);
    View().SetSelectionMark(30);
    View().EnsureVisible(99, false);
    const long top = View().GetTopIndex();
    ASSERT_GT(top, 0);
    const unsigned topEntry = entryOf(top);
    source.LetGo();
    ASSERT_TRUE(WaitLong([&] { return frame->filterDoneRuns.size() == 2; }));
    EXPECT_EQ(View().GetItemCount(), 200);
    EXPECT_EQ(selectedEntries(), (std::vector<unsigned>{230, 231, 232, 260}));
    EXPECT_EQ(entryOf(View().GetNextItem(-1, ListNextFocused)), 260u);
    EXPECT_EQ(entryOf(View().GetSelectionMark()), 230u);
    EXPECT_EQ(View().GetTopIndex(), top + 100);
    EXPECT_EQ(entryOf(View().GetTopIndex()), topEntry);
    EXPECT_EQ(frame->entryNumber, 260);

    // Entries 50 to 99 in front of those of 100 to 249; an entry is gone to after the rows
    // were gained and before their count is served.
    View().ClearSelection();
    source.Hold(50, 99);
    View().SetRange(50, 249);
    ASSERT_TRUE(source.WaitUntilReached());
    PumpEvents();
    ASSERT_EQ(View().GetItemCount(), 150);
    View().SetItemState(50, both, both);
    ASSERT_EQ(selectedEntries(), (std::vector<unsigned>{150}));
    source.LetGo();
    // Waited for without serving the view's queue, which holds the count.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(uitest::HangGuardMilliseconds);
    while (filters.GetCurrentResultSet()->Size() < 200 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(filters.GetCurrentResultSet()->Size(), 200u);
    View().GoToEntry(160, false);
    EXPECT_EQ(selectedEntries(), (std::vector<unsigned>{150, 160}));
    ASSERT_TRUE(WaitLong([&] { return frame->filterDoneRuns.size() == 3; }));
    EXPECT_EQ(View().GetItemCount(), 200);
    EXPECT_EQ(selectedEntries(), (std::vector<unsigned>{150, 160}));
    EXPECT_EQ(entryOf(View().GetNextItem(-1, ListNextFocused)), 160u);
    EXPECT_EQ(entryOf(View().GetSelectionMark()), 160u);
    EXPECT_EQ(frame->entryNumber, 160);
    filters.StopPipeline();
    View().ResetFilterState();
}

TEST_F(ViewTest, AFilterRunMapsRowsToItsMatchesAndCountsOfOtherRunsAreDropped)
{
    CountingSource& source = *OpenAndIndex(std::make_unique<CountingSource>());
    FilterMgr& filters = FilterMgr::Instance();
    // The entry selected before the run is selected again when the run has found it.
    View().GoToEntry(5, true);
    ViewState::Rows before = View().BeforeFilter();
    filters.ApplyFilter("odd", "$Level == \"odd\"", &source, frame, &View(), 0, 49);
    const unsigned run = filters.GetRunId();
    View().OnFilterStarted(before);
    ASSERT_TRUE(WaitLong([&] { return !frame->filterDoneRuns.empty(); }));
    filters.StopPipeline();
    PumpEvents();
    ASSERT_NE(filters.GetCurrentResultSet(), nullptr);
    EXPECT_EQ(View().GetItemCount(), 25);
    EXPECT_EQ(View().ItemToEntry(0), 1u);
    EXPECT_EQ(View().ItemToEntry(24), 49u);
    // Rows beyond the result show entry 0.
    EXPECT_EQ(View().ItemToEntry(30), 0u);
    EXPECT_EQ(View().EntryToItem(4, true), -1);
    EXPECT_EQ(View().EntryToItem(4, false), 2);
    EXPECT_EQ(View().EntryToItem(4000, false), 24);
    EXPECT_EQ(View().GetItemText(2, 0), "message 5");
    EXPECT_EQ(View().GetFilterResultCount(), 25u);
    EXPECT_EQ(frame->statusText, "25 of 50 entries filtered.");
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 2);
    EXPECT_EQ(View().GetPendingEntry(), ViewLogFile::NoEntry);

    // A late count of an earlier run changes nothing, nor does one of the run whose end was
    // handled: the filter stage's first count (0) served after the end would empty the rows and
    // drop the selection just restored.
    View().PostItemCount(run - 1, 3);
    View().PostItemCount(run, 0);
    PumpEvents();
    EXPECT_EQ(View().GetItemCount(), 25);
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 2);

    // While a run has not ended its counts set the rows and bring the remembered entry back.
    View().GoToEntry(5, true);
    before = View().BeforeFilter();
    filters.ApplyFilter("even", "$Level == \"even\"", &source, &silentSink, &View(), 0, 49);
    View().OnFilterStarted(before);
    ASSERT_TRUE(WaitLong([&] { return View().GetItemCount() == 25 && View().GetSelectedCount() > 0; }));
    EXPECT_EQ(View().ItemToEntry(0), 0u);
    // The next entry that matched stands in for the entry, which the run aims at until it ends.
    EXPECT_EQ(View().GetNextItem(-1, ListNextSelected), 3);
    EXPECT_EQ(View().GetPendingEntry(), 5u);
    filters.StopPipeline();

    View().ResetFilterState();
    EXPECT_EQ(filters.GetCurrentResultSet(), nullptr);
}

TEST_F(ViewTest, IndexCountsLeaveTheRowsOfAnActiveFilterToItsResult)
{
    // A refresh's build reports the log's count once the filter is on again: a row past the
    // result would show entry 0.
    CountingSource& source = *OpenAndIndex(std::make_unique<CountingSource>());
    FilterMgr& filters = FilterMgr::Instance();
    filters.ApplyFilter("odd", "$Level == \"odd\"", &source, frame, &View(), 0, 49);
    ASSERT_TRUE(WaitLong([&] { return !frame->filterDoneRuns.empty(); }));
    filters.StopPipeline();
    PumpEvents();
    ASSERT_EQ(View().GetItemCount(), 25);
    View().OnIndexProgress(50);
    EXPECT_EQ(View().GetItemCount(), 25);
    // Without a filter the rows follow the index.
    filters.ClearCurrentResultSet();
    View().OnIndexProgress(50);
    EXPECT_EQ(View().GetItemCount(), 50);
    View().ResetFilterState();
}

// Next Bookmark while a filter's run has not reached the bookmark (the log indexed), also before
// the run's first row: a match, or any bookmark when bookmarks join the rows, is aimed at and
// selected once the run reaches it; else the view says at once that it is not visible, and the
// selection stays.
TEST_F(ViewTest, ABookmarkTheRunHasNotReachedIsSelectedWhenItDoesUnlessItIsNoMatch)
{
    // Three batches of a run: the first two give rows unless the first holds.
    HeldSource& source = *OpenAndIndex(std::make_unique<HeldSource>(30000));
    FilterMgr& filters = FilterMgr::Instance();
    const std::string notVisible = "is not visible due to the current filter expression or visible range.";
    struct Case {
        unsigned marked;
        bool included;
        unsigned selected;
        // Where the run holds: from 0, it has no rows yet when F2 comes.
        unsigned held;
    };
    // Odd entries match.
    for (const Case c : {Case{25001, false, 25001, 20000}, Case{25000, false, 9, 20000},
                         Case{25000, true, 25000, 20000}, Case{25001, false, 25001, 0}}) {
        SCOPED_TRACE(testing::Message() << c.marked << (c.included ? " included" : "") << " held from " << c.held);
        View().SetIncludeBookmarks(c.included);
        View().GetBookmarks().clear();
        View().GetBookmarks().insert(Bookmark{"", static_cast<int>(c.marked)});
        View().GoToEntry(9, true);
        source.Hold(c.held, 29999);
        const ViewState::Rows before = View().BeforeFilter();
        const std::size_t runsBefore = frame->filterDoneRuns.size();
        filters.ApplyFilter("odd" + std::to_string(c.marked) + (c.included ? "+" : "") + std::to_string(c.held),
                            "$Level == \"odd\"", &source, frame, &View(), 0, 29999);
        View().OnFilterStarted(before);
        ASSERT_TRUE(source.WaitUntilReached());
        if (c.held > 0) {
            ASSERT_TRUE(WaitLong([&] { return View().GetItemCount() > 0; }));
        }
        frame->statusText.clear();
        View().GoToNextBookmark();
        PumpEvents();
        EXPECT_EQ(frame->statusText.find(notVisible) != std::string::npos, c.selected != c.marked) << frame->statusText;
        source.LetGo();
        ASSERT_TRUE(WaitLong([&] { return frame->filterDoneRuns.size() > runsBefore; }));
        PumpEvents();
        const long selected = View().GetNextItem(-1, ListNextSelected);
        ASSERT_GE(selected, 0);
        EXPECT_EQ(View().ItemToEntry(static_cast<int>(selected)), c.selected);
        EXPECT_EQ(View().GetSelectedCount(), 1);
    }
    filters.StopPipeline();
    View().ResetFilterState();
}

// Widths that a source gives are pixels of the original list font: they grow with this
// desktop's wider font and never shrink, and never cut the column's header (its title and
// image); a column without one fits its header; the widths a user saved win as they were saved.
TEST_F(ViewTest, SourceWidthsScaleToTheListFontAndSavedWidthsWin)
{
    class WidthSource : public CountingSource {
    public:
        int GetColumnWidth(int i) override { return i >= 0 && i < 5 ? widths[i] : -1; }
        int widths[5] = {-1, 0, 9, 10, 450};
    };
    WriteProfileString("Sources\\Memory", "Column Order", "");
    WidthSource* source = OpenAndIndex(std::make_unique<WidthSource>());
    const double scale = View().SourceWidthScale();
    EXPECT_GE(scale, 1.0);
    EXPECT_EQ(View().GetColumnWidth(4), std::lround(450 * scale));
    wxClientDC dc(View().GetHeaderCtrl());
    dc.SetFont(View().GetHeaderCtrl()->GetFont());
    for (int column = 0; column < 4; ++column) {
        const char* name = source->GetColumnName(column);
        // The title between its margins, and the column's number image beside it.
        const int header = dc.GetTextExtent(name).x + 10 + 16 + 2;
        EXPECT_GE(View().GetColumnWidth(column), header) << name;
        // A narrow width of the source ("Module", 10 pixels) gives way to its header only.
        if (column == 3) {
            EXPECT_LE(View().GetColumnWidth(column), std::max<long>(header + 12, std::lround(10 * scale))) << name;
        }
    }

    frame->CloseSource();
    WriteProfileString("Sources\\Memory", "Column Order", "Message(33),Thread Id(120),Level(5),Module(77),Id(200)");
    OpenAndIndex(std::make_unique<WidthSource>());
    EXPECT_EQ(View().GetColumnWidth(0), 33);
    EXPECT_EQ(View().GetColumnWidth(1), 120);
    EXPECT_GT(View().GetColumnWidth(2), 5);
    EXPECT_EQ(View().GetColumnWidth(3), 77);
    EXPECT_EQ(View().GetColumnWidth(4), 200);
    WriteProfileString("Sources\\Memory", "Column Order", "");
}

TEST_F(ViewTest, EntryDetailsShowEveryColumnAndCloseWithTheSource)
{
    CountingSource* source = OpenAndIndex(std::make_unique<CountingSource>());
    View().GoToEntry(12, true);
    View().ShowEntryDetails();
    View().GoToEntry(31, true);
    // The space key runs the command too.
    uitest::SendKey(View().GetCanvas(), WXK_SPACE);
    ASSERT_EQ(View().GetEntryDetailsCount(), 2u);
    DlgMsgProperties* first = View().GetEntryDetailsDialogs()[0];
    DlgMsgProperties* second = View().GetEntryDetailsDialogs()[1];
    EXPECT_EQ(first->GetTitle(), "12");
    EXPECT_EQ(second->GetTitle(), "31");
    ASSERT_EQ(first->GetList()->GetItemCount(), 5);
    EXPECT_EQ(first->GetList()->GetItemText(0), "Message:  message 12");
    EXPECT_EQ(second->GetList()->GetItemText(1), "Thread Id:  t1");
    // The message column is chosen first, and its page shown.
    EXPECT_EQ(first->GetCurrentColumn(), 0);
    EXPECT_NE(first->GetHtmlView()->GetHtml().find("message <span class='n'>12</span>"), std::string::npos);
    second->GetList()->SetItemState(2, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    EXPECT_EQ(second->GetCurrentColumn(), 2);
    EXPECT_NE(second->GetHtmlView()->GetHtml().find("\nodd\n</pre>"), std::string::npos);

    // Closing one dialog gives its entry back at once.
    const int liveWithBoth = source->live;
    first->Close();
    EXPECT_EQ(View().GetEntryDetailsCount(), 1u);
    EXPECT_EQ(source->live, liveWithBoth - 1);

    // Closing the source closes the other; no entry is left with the source when it goes.
    int liveAtDestroy = -1;
    frame->CloseSource([&] {
        liveAtDestroy = source->live;
        owned.reset();
    });
    EXPECT_EQ(liveAtDestroy, 0);
    EXPECT_EQ(View().GetEntryDetailsCount(), 0u);
    PumpEvents();
    EXPECT_EQ(View().GetItemCount(), 0);
}

// wxWidgets may lay a dialog it shows out at a pixel or two before it has its size: the entry's
// page and the list of columns keep the room their scroll bars need (GTK complains on the
// console of a scroll bar given less).
TEST_F(ViewTest, EntryDetailsNeverLayTheirPageAndListOutBelowWhatTheirScrollBarsNeed)
{
    OpenAndIndex(std::make_unique<CountingSource>());
    View().GoToEntry(12, true);
    View().ShowEntryDetails();
    ASSERT_EQ(View().GetEntryDetailsCount(), 1u);
    DlgMsgProperties* details = View().GetEntryDetailsDialogs()[0];
    ASSERT_TRUE(uitest::PumpUntil([&] { return details->IsShownOnScreen(); }));
    const wxSize pageLeast = ToolkitMinimumSize(details->GetHtmlView());
    const wxSize listLeast = details->GetList()->LeastSize();
    ASSERT_GT(pageLeast.y, 1);
    details->SetClientSize(2, 1);
    ASSERT_TRUE(uitest::PumpUntil([&] { return details->GetClientSize().y < pageLeast.y; }))
        << details->GetClientSize().x << "x" << details->GetClientSize().y;
    PumpEvents();
    const wxSize page = details->GetHtmlView()->GetSize();
    EXPECT_GE(page.x, pageLeast.x);
    EXPECT_GE(page.y, pageLeast.y);
    EXPECT_GE(details->GetList()->GetSize().y, listLeast.y);
    details->CloseNow();
    PumpEvents();
}

// A source whose index build stops at a corrupt entry: the index thread then sends (and waits
// until the UI thread has handled it).
class CorruptSource : public GeneratedLogSource {
public:
    CorruptSource() : GeneratedLogSource(10) {}
    bool BuildIndex(bool, IndexProgressFn progress, void* context) override
    {
        if (progress)
            progress(-1, 10, context);
        return false;
    }
};

TEST_F(ViewTest, ClosingWhileTheIndexThreadWaitsInASendServesItAndEnds)
{
    auto* source = new CorruptSource;
    owned.reset(source);
    frame->Open(source);
    // No events are pumped: the thread's send waits in the queue until the close serves it.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(uitest::HangGuardMilliseconds);
    while (frame->queue.PendingCount() == 0 && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_EQ(frame->queue.PendingCount(), 1u);
    frame->CloseSource();
    EXPECT_FALSE(View().GetIndexThread() && View().GetIndexThread()->IsRunning());
    EXPECT_EQ(View().GetItemCount(), 0);
}

// One line of 100 MB, once without any line end and once as a CSV row whose quote never closes.
class HugeEntryTest : public ViewTest, public ::testing::WithParamInterface<bool> {};

TEST_P(HugeEntryTest, IsShownCutAndNotReadAgainOnRepaints)
{
    const bool csv = GetParam();
    const std::size_t size = 100u << 20;
    LogFileWriter writer(folder / (csv ? "huge.csv" : "huge.log"));
    std::string block(1 << 20, 'x');
    for (std::size_t i = 0; i < block.size(); i += 64)
        block[i] = ' ';
    if (csv)
        writer.Append("a,b\n1,\"");
    for (std::size_t written = 0; written < size; written += block.size())
        writer.Append(block);
    std::unique_ptr<LogSource> opened(csv ? static_cast<LogSource*>(new CsvLog) : new TxtLog);
    ASSERT_EQ(OpenError(*opened, writer.Path()), "");
    LogSource* source = OpenAndIndex(std::move(opened));
    ASSERT_EQ(View().GetItemCount(), 1);

    const auto start = std::chrono::steady_clock::now();
    View().GoToEntry(0, true);
    View().Refresh();
    View().Update();
    const auto shown = std::chrono::steady_clock::now() - start;
    // The text log's one column, the CSV's second ("b", whose quote never closes).
    const int message = csv ? 1 : source->GetMessageColumn();
    // The cell and the pane show the start of the text and say how much there is.
    const std::string cell = ToUtf8(View().GetItemText(0, message));
    EXPECT_LT(cell.size(), MaxCellBytes + 100);
    EXPECT_NE(cell.find(" [... shown are 4,096 of 104,857,60"), std::string::npos);
    EXPECT_LT(frame->preview->GetHtmlView()->GetHtml().size(), 4 * MaxPaneBytes);
    if (csv) {
        const std::string value = ToUtf8(frame->attributes->GetList()->GetItemText(0, 1));
        EXPECT_NE(value.find(" [... shown are 4,096 of 104,857,60"), std::string::npos);
    } else {
        const std::string page = PageText();
        EXPECT_NE(page.find(" [... shown are 262,144 of 104,857,600 bytes]"), std::string::npos);
    }

    // Repaints, tips and more selection changes read nothing again.
    const auto reads = View().GetDisplayStats().entryReads;
    for (int i = 0; i < 5; ++i) {
        View().Refresh();
        View().Update();
        (void)View().GetItemText(0, message);
    }
    EXPECT_EQ(View().GetDisplayStats().entryReads, reads);
    // For the reader of the log only: a busy machine makes it slow.
    std::printf("huge %s entry: selected and shown in %lld ms\n", csv ? "CSV" : "text",
                static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(shown).count()));
}

INSTANTIATE_TEST_SUITE_P(TextAndCsv, HugeEntryTest, ::testing::Bool());

} // namespace
