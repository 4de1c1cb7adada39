// The result lists' CSV export and copy: the bytes, the empty-list question, failures and the
// column-index order.

#include "ToolUiTestSupport.h"

#include "controls/DlgStatus.h"
#include "controls/UiText.h"
#include "helpers/TempFolder.h"
#include "helpers/WindowManagerRun.h"
#include "platform/AtomicFile.h"
#include "tools/ui/DlgEntryResults.h"
#include "tools/ui/DlgToolsProfilerResults.h"
#include "tools/ui/ToolResultList.h"

#include <wx/timer.h>
#include <wx/uiaction.h>

#include <gtest/gtest.h>

using namespace tooltest;

namespace {

// Checks what the result lists write to disk. A test puts rows into the fixture's source, opens
// the view, fills a result dialog's list and exports it, then compares the bytes that Read brings
// back from a temporary folder. No file dialog opens: SetToolSavePathHandler supplies the path,
// answers holds the replies to message boxes, and boxes collects what they said, so path and
// answers have to be in place before RunListExport. The two long exports also need the event loop,
// one for a timer that presses Cancel and one for real key strokes.
std::string Read(const std::string& path)
{
    std::string bytes;
    ReadWholeFile(path, bytes);
    return bytes;
}

} // namespace

TEST_F(ToolUiFixture, ExportWritesHeaderAndRowsInColumnIndexOrderWithQuoting)
{
    AddRow("say \"hi\", twice", 0, "T1", 0);
    AddRow("two\nlines", 0, "T2", 0);
    AddRow("plain", 0, "T3", 0);
    Open();
    DlgResultsUnmatchedPairs dialog(frame->view, &source);
    // The entries are given by hand in place of a tool run; these row indexes come back in the
    // Entry column of the file.
    dialog.Entries() = {0, 1, 2};
    dialog.FillList();
    // The display order differs from the index order; the file keeps the index order.
    testhelpers::TempFolder folder;
    const std::string path = folder / "out.csv";
    ASSERT_TRUE(dialog.ExportCsv(path.c_str()));
    // The first message holds quotes and a comma, so it is wrapped in quotes and its own quotes
    // are doubled. The second is wrapped because of its line feed, which stays a bare \n, while
    // records end in \r\n. A plain text gets no quotes.
    EXPECT_EQ(Read(path), "Thread,Indent,Message,Entry,Time\r\n"
                          "T1,0,\"say \"\"hi\"\", twice\",0,0\r\n"
                          "T2,0,\"two\nlines\",1,0\r\n"
                          "T3,0,plain,2,0\r\n");
}

TEST_F(ToolUiFixture, ExportOfAnEmptyListAsksAndWritesTheHeaderOnly)
{
    AddRow("x", 0);
    Open();
    // The profile table stays empty, so the list has no items although the source has a row.
    DlgToolsProfilerResults dialog(frame->view, &source);
    testhelpers::TempFolder folder;
    const std::string path = folder / "empty.csv";
    toolui::SetToolSavePathHandler([&](wxWindow*, const std::string& name) {
        EXPECT_EQ(name, "ProfilerResults.csv");
        return path;
    });
    // Answering No must stop before anything is created; the same export with Yes then writes the
    // column titles and no record.
    answers = {toolui::AnswerNo};
    toolui::RunListExport(*dialog.GetList(), &dialog, "ProfilerResults.csv");
    EXPECT_FALSE(wxFileExists(path));
    answers = {toolui::AnswerYes};
    toolui::RunListExport(*dialog.GetList(), &dialog, "ProfilerResults.csv");
    EXPECT_EQ(Read(path), "Identifier,Hit Count,Time (%),Longest,Shortest,Average,Median,StdDev\r\n");
    EXPECT_EQ(boxes.back().text, "Export saved successfully.");
}

TEST_F(ToolUiFixture, ExportThatCannotWriteSaysSoAndLeavesNothing)
{
    AddRow("x", 0);
    Open();
    DlgDisplayEntries dialog(frame->view, &source);
    testhelpers::TempFolder folder;
    // The folder "missing" does not exist, so the file cannot be created there.
    const std::string path = folder / "missing/out.csv";
    toolui::SetToolSavePathHandler([&](wxWindow*, const std::string&) { return path; });
    answers = {toolui::AnswerYes};
    toolui::RunListExport(*dialog.GetList(), &dialog, "EntryExport.csv");
    // In order: the question about the empty list, the error with path and code, and the closing
    // message.
    ASSERT_EQ(boxes.size(), 3u);
    // A search from the end limited to position 0 tests for a prefix, which leaves the code after
    // 0x open.
    EXPECT_EQ(boxes[1].text.rfind("Error saving file: " + path + " 0x", 0), 0u) << boxes[1].text;
    EXPECT_EQ(boxes[2].text, "File access error.");
    EXPECT_FALSE(wxFileExists(path));
}

TEST_F(ToolUiFixture, ProfilerCopyTakesTheSelectedIdentifiersAndGotoFollowsTheSortedRow)
{
    AddRow("[Enter] b", 0);
    AddRow("[Exit] b", 1);
    AddRow("[Enter] a", 2);
    AddRow("[Exit] a", 5);
    Open();
    DlgToolsProfilerResults dialog(frame->view, &source);
    ProfileTable table;
    // Times count in units of 100 ns: "a" runs from second 2 to second 5, which is 30000000, and
    // ends at entry 3. "b" takes one second and ends at entry 1.
    table.emplace("a", ProfileRecord(3)).first->second.Add(30000000, 3);
    table.emplace("b", ProfileRecord(1)).first->second.Add(10000000, 1);
    dialog.Table().swap(table);
    dialog.FillList();
    EXPECT_EQ(dialog.SelectedIdentifiers(), "");
    ToolResultList* list = dialog.GetList();
    // Sorted by Identifier the other way round, row 0 is "b".
    list->SortItemsEx([](long a, long b, wxIntPtr) { return a < b ? 1 : a > b ? -1 : 0; }, 0);
    // The checks below mean something only while the row on screen differs from the table's order,
    // where "a" comes first.
    ASSERT_EQ(ToUtf8(list->GetItemText(0, 0)), "b");
    list->SetItemState(0, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    EXPECT_EQ(dialog.SelectedIdentifiers(), "b");
    dialog.OnGoto(false);
    // Taking row 0 for the first table record would give entry 3, the end of "a".
    EXPECT_EQ(dialog.GetChosenEntries(), std::vector<unsigned>{1});
}

TEST_F(ToolUiFixture, ACancelledExportReplacesNothingAndSaysSo)
{
    testhelpers::TempFolder folder;
    const std::string path = folder / "kept.csv";
    ASSERT_TRUE(WriteFileAtomic(path, "old\r\n"));
    ToolResultList* list = new ToolResultList(frame, wxID_ANY);
    list->InsertColumn(0, "Value");
    // So many rows keep the export busy long enough for the progress window to show and for the
    // timer to press its Cancel.
    for (int i = 0; i < 20000; ++i)
        list->InsertItem(i, wxString::Format("%d", i));
    toolui::SetToolSavePathHandler([&](wxWindow*, const std::string&) { return path; });
    wxTimer canceller;
    canceller.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        for (wxWindow* w : wxTopLevelWindows)
            if (auto* status = dynamic_cast<DlgStatus*>(w); status && status->IsShown())
                uitest::ClickButton(status, DlgStatus::IDC_CANCEL);
    });
    canceller.Start(5);
    toolui::RunListExport(*list, frame, "EntryExport.csv");
    canceller.Stop();
    // The list has rows, so no question comes first and the cancel message is the single box.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Export cancelled; no file was written.");
    EXPECT_EQ(Read(path), "old\r\n");
    list->Destroy();
}

// An export long enough for the progress window disables the dialog while it writes; the
// dialog's keys work again after it: Escape closes it, as before the export.
TEST_F(ToolUiFixture, EscapeClosesTheResultsAfterALongExport)
{
    testhelpers::WindowManagerRun manager;
    if (!manager.Running())
        GTEST_SKIP() << "no window manager on this display";
    AddRow("[Enter] a", 0);
    AddRow("[Exit] a", 1);
    Open();
    DlgToolsProfilerResults dialog(frame->view, &source);
    for (int i = 0; i < 1200; ++i)
        dialog.Table().emplace("id " + std::to_string(i), ProfileRecord(1)).first->second.Add(1000000, 1);
    testhelpers::TempFolder folder;
    const std::string path = folder / "profile.csv";
    toolui::SetToolSavePathHandler([&](wxWindow*, const std::string&) { return path; });
    bool escaped = false;
    modal.handlers.push_back([&](wxDialog&) {
        const auto inDialog = [&] {
            wxWindow* focus = wxWindow::FindFocus();
            return focus && (focus == &dialog || dialog.IsDescendant(focus));
        };
        // A simulated key goes to whichever window has the keyboard, so the dialog must hold it
        // before the export starts.
        ASSERT_TRUE(uitest::PumpUntil(inDialog)) << "the window manager never gave the dialog the keyboard";
        uitest::ClickButton(&dialog, DlgToolsProfilerResults::IDC_EXPORT);
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, "Export saved successfully.");
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        escaped = uitest::PumpUntil([&] { return !dialog.IsModal(); });
    });
    // Escape takes the dialog's one closing button.
    EXPECT_EQ(dialog.ShowModal(), wxID_OK);
    EXPECT_TRUE(escaped) << "Escape did not close the dialog after the export";
    EXPECT_TRUE(modal.unexpected.empty());
    const std::string written = Read(path);
    // One line feed for the header and one for each of the 1200 records; the identifiers hold
    // none.
    EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 1201);
}
