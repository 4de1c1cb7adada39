/*
 * Backs a real view with rows held in memory, so that a test can set any row and predict what is
 * selected, filtered or bookmarked. SetUp makes the frame and takes over the message boxes; a test
 * then hands a source to OpenAndIndex, which keeps it in the fixture and waits for the index,
 * before it sends commands or runs filters. Reading an entry copies nothing: the entry points into
 * the source's vector and answers from there. TearDown detaches the frame from the source before
 * the source is freed.
 */
#pragma once
// What the view's navigation and bookmark tests share: a source of rows with times, levels,
// codes, indentation, own colours and bookmarks of its own, and a fixture that opens it in the
// test frame, answers message boxes and runs filters to their end.

#include "ViewTestFrame.h"

#include "core/LogEntryPtr.h"
#include "core/MessageBox.h"
#include "filters/FilterMgr.h"

#include "helpers/StubLogSource.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace navtest {

using uitest::PumpEvents;

inline bool WaitLong(const std::function<bool()>& condition)
{
    return uitest::PumpUntil(condition);
}

// Rows with a message, a time, a level, a code (whose entries may bring their own colour) and
// an indentation level.
struct NavRow {
    std::string message;
    EntryTime time = 0;
    std::string level;
    std::string code;
    int indent = 0;
    COLORREF ownColor = 0;
    int sequence = 0;
};

// Without a row, after Clear or a failed read, the texts are empty and the numbers 0. Column 1
// gives a fixed word, so a row's real time is seen only through GetTime.
class NavEntry : public LogEntry {
public:
    void Clear() override { row = nullptr; }
    const char* GetColumnText(int i) override
    {
        if (!row)
            return "";
        switch (i) {
        case 0:
            return row->message.c_str();
        case 1:
            return "time";
        case 2:
            return row->level.c_str();
        default:
            return row->code.c_str();
        }
    }
    const char* GetColumnHtml(int) override { return nullptr; }
    COLORREF GetColumnColor(int i) override { return row && i == 3 ? row->ownColor : 0; }
    int GetEntryType() override { return 0; }
    int GetIndent() override { return row ? row->indent : 0; }
    EntryTime GetTime() override { return row ? row->time : 0; }
    int GetSequence() override { return row ? row->sequence : 0; }
    // Not owned: it points into NavSource::rows, so adding or removing rows there can leave it
    // dangling.
    const NavRow* row = nullptr;
};

struct SourceBookmark {
    std::string text;
    // -1 means that the bookmark is placed by time and sequence instead of by number.
    int entry;
    EntryTime time;
    int sequence;
};

class NavSource : public StubLogSource {
public:
    // The values follow from the index: row 9 is "message 9" with time 9000000, level "odd", code
    // "2" and indent 1. The default 50 rows hold 25 of each level.
    explicit NavSource(int count = 50)
    {
        for (int i = 0; i < count; ++i) {
            NavRow row;
            row.message = "message " + std::to_string(i);
            row.time = 1000000ull * static_cast<unsigned>(i);
            row.level = i % 2 ? "odd" : "even";
            row.code = std::to_string(i % 7);
            row.indent = i % 4;
            rows.push_back(row);
        }
    }
    std::vector<NavRow> rows;
    std::string path;
    std::vector<SourceBookmark> sourceBookmarks;

    const char* GetTypeName() override { return "Nav"; }
    const char* GetPath() override { return path.c_str(); }
    int GetColumnCount() override { return 4; }
    const char* GetColumnName(int i) override
    {
        static const char* const names[] = {"Message", "Time", "Level", "Code"};
        return i >= 0 && i < 4 ? names[i] : "";
    }
    int GetTimeColumn() override { return 1; }
    int GetMessageColumn() override { return 0; }
    LogEntry* CreateEntry() override { return new NavEntry; }
    unsigned GetEntryCount() override { return static_cast<unsigned>(rows.size()); }
    // An index past the end clears the entry's row and returns false. The cast relies on the entry
    // coming from CreateEntry.
    bool ReadEntry(unsigned index, LogEntry* entry, int) override
    {
        auto* e = static_cast<NavEntry*>(entry);
        e->row = index < rows.size() ? &rows[index] : nullptr;
        return e->row != nullptr;
    }
    int GetBookmarkCount() override { return static_cast<int>(sourceBookmarks.size()); }
    // Fills either entry or time and sequence and leaves the others as the caller set them, which
    // is how the caller can tell the two kinds apart. The index is not checked.
    const char* GetBookmark(unsigned i, int& entry, EntryTime& time, int& sequence) override
    {
        const SourceBookmark& b = sourceBookmarks[i];
        if (b.entry != -1)
            entry = b.entry;
        else
            time = b.time, sequence = b.sequence;
        return b.text.c_str();
    }
};

class NavTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The filter manager is shared by the whole process, so a filter left by an earlier test
        // would otherwise apply here.
        FilterMgr::Instance().SetCurrentFilter(std::string());
        frame = new ViewTestFrame;
        // boxAnswer is read when a box comes up, so a test can change the answer between two
        // boxes.
        oldBoxes = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes.push_back(text);
            captions.push_back(MessageBoxCaption());
            return boxAnswer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHandler(oldBoxes);
        frame->CloseSource();
        owned.reset();
        frame->Destroy();
        PumpEvents();
    }
    TestView& View() { return *frame->view; }
    // The fixture takes ownership, in ownedOther when another frame is given, and the caller gets
    // a plain pointer of the concrete type to change rows through.
    template <typename Source>
    Source* OpenAndIndex(std::unique_ptr<Source> source, ViewTestFrame* into = nullptr)
    {
        ViewTestFrame* target = into ? into : frame;
        Source* opened = source.get();
        if (!into)
            owned = std::move(source);
        else
            ownedOther = std::move(source);
        // Noted before Open, so that an index finished earlier in the same frame is not taken for
        // this one.
        const int done = target->indexDone;
        target->Open(opened);
        EXPECT_TRUE(WaitLong([&] { return target->indexDone > done; }));
        return opened;
    }
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        // Only the view's own handlers are tried, not its parents, so a command the view does not
        // handle fails the test.
        ASSERT_TRUE(View().GetEventHandler()->ProcessEventLocally(event));
    }
    long Selected() { return View().GetNextItem(-1, ListNextSelected); }
    unsigned SelectedEntry() { return View().ItemToEntry(static_cast<int>(Selected())); }
    COLORREF Color(LogSource* source, unsigned entry)
    {
        LogEntryPtr read(source);
        source->ReadEntry(entry, read.get(), -1);
        return View().GetRowColor(read.get(), entry);
    }
    void RunFilter(LogSource* source, const std::string& key, const std::string& text)
    {
        // Counted before the filter starts, so the wait below ends only with a new run.
        const std::size_t runs = frame->filterDoneRuns.size();
        FilterMgr::Instance().ApplyFilter(key, text, source, frame, &View(), View().GetRangeBegin(),
                                          View().GetRangeLast());
        ASSERT_TRUE(WaitLong([&] { return frame->filterDoneRuns.size() > runs; }));
        FilterMgr::Instance().StopPipeline();
        PumpEvents();
    }

    std::unique_ptr<LogSource> owned;
    std::unique_ptr<LogSource> ownedOther;
    ViewTestFrame* frame = nullptr;
    MessageBoxHandler oldBoxes;
    std::vector<std::string> boxes;
    // Each box's own caption; empty for the program's title.
    std::vector<std::string> captions;
    int boxAnswer = IDOK;
};

} // namespace navtest
