/*
 * Runs the log view's analysis commands, from their input to the place in the log that the user
 * picks from the result. The pair commands read the view's range through a loader and a consumer
 * stage, while the open-scope, statistics and subtotal commands read rows through the view itself.
 * Each of these waits for the filter pipeline before it reads, and a cancelled wait ends the
 * command. The choice made in a result dialog is copied out before the dialog is destroyed and
 * applied to the view afterwards.
 */
#include "tools/ui/ToolCommands.h"

#include "controls/DlgStatus.h"
#include "core/Formatting.h"
#include "core/LogSource.h"
#include "filters/FilterMgr.h"
#include "tools/OpenScopes.h"
#include "tools/ToolMatchStage.h"
#include "tools/ToolProfileStage.h"
#include "tools/ToolRegex.h"
#include "tools/stats/ColumnSubtotals.h"
#include "tools/ui/DlgCaptureToolInput.h"
#include "tools/ui/DlgDataTable.h"
#include "tools/ui/DlgEntryResults.h"
#include "tools/ui/DlgHistogram.h"
#include "tools/ui/DlgPairToolInput.h"
#include "tools/ui/DlgToolsProfilerResults.h"
#include "tools/ui/ToolUi.h"
#include "view/ViewLogFile.h"

#include <wx/app.h>

#include <functional>

namespace {

// The summary's note for a cancelled run, which shows what was gathered until then.
std::string InterruptedNote(const ToolTimes& times, int rangeCount)
{
    // The count decides, not the cancel itself: 400 entries read of 1000 give a note, while a
    // cancel that came after the last of the 1000 gives an empty string. The callers take the
    // empty string as the sign of a complete run.
    if (times.entriesRead >= std::uint64_t(rangeCount))
        return std::string();
    return "Interrupted after " + Thousands(times.entriesRead) + " of " + Thousands(std::uint64_t(rangeCount)) +
           " entries.";
}

// Must outlive the stages of a run, which are given pointers to firstRe and secondRe. The
// expressions are both compiled only after AskPairInput has answered true.
struct PairInput {
    std::string first, second;
    int searchColumn = 0;
    int contextColumn = -1;
    boost::regex firstRe, secondRe;
};

// The input dialog, the compiled expressions and the wait for the pipeline; false ends the
// command.
template <class Dialog>
bool AskPairInput(ViewLogFile& view, PairInput& in)
{
    LogSource* source = view.GetSource();
    {
        // The block destroys the input dialog before an error box or the wait window can appear,
        // so its values are copied out first.
        Dialog dialog(&view, source);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        in.first = dialog.GetFirstRegEx();
        in.second = dialog.GetSecondRegEx();
        in.searchColumn = dialog.GetSearchColumn();
        in.contextColumn = dialog.GetContextColumn();
    }
    // A pair needs both expressions; without them the command ends with no message.
    if (in.first.empty() || in.second.empty())
        return false;
    std::string error;
    // The second expression is compiled only when the first one is good, so error describes the
    // first bad one.
    if (!CompileToolRegex(in.first, in.firstRe, error) || !CompileToolRegex(in.second, in.secondRe, error)) {
        toolui::ShowRegexError(&view, error);
        return false;
    }
    // Waits last, so that the callers take the range from the view after the filter has finished.
    return toolui::WaitForFilterPipeline(&view);
}

// The chosen entries of a result dialog, applied to the view: selected, or bookmarked with the
// description the tool gives.
template <class Describe>
void ApplyChosenEntries(ViewLogFile& view, const std::vector<unsigned>& chosen, bool bookmarkAll, Describe describe)
{
    // The old selection goes even when the entries are only bookmarked or none of them can be
    // selected.
    view.ClearSelection();
    view.Refresh(false);
    // Both ends belong to the range: with 100 to 199, entries 100 and 199 are applied, 99 and 200
    // are passed over.
    const unsigned begin = view.GetRangeBegin();
    const unsigned last = view.GetRangeLast();
    long lastItem = -1;
    BookmarkSet& bookmarks = view.GetBookmarks();
    for (unsigned entry : chosen) {
        if (entry < begin || entry > last)
            continue;
        // Bookmarks go by entry number, so an entry without a row in the view is bookmarked too,
        // whereas selecting needs a row.
        if (bookmarkAll) {
            // An existing bookmark stays as it is.
            if (bookmarks.find(int(entry)) == bookmarks.end())
                bookmarks.insert(Bookmark{describe(entry), int(entry)});
            continue;
        }
        // A negative item means that the entry has no row now; the other entries are still
        // selected.
        const int item = view.EntryToItem(entry, false);
        if (item < 0)
            continue;
        // The selection adds up over the loop. The focus is asked for on each row in turn and so
        // ends on the last one, which is also the row scrolled into view below.
        view.SetItemState(item, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
        lastItem = item;
    }
    if (bookmarkAll)
        view.SaveBookmarks();
    // lastItem is still -1 in bookmark mode and when no chosen entry has a row; the view does not
    // scroll then.
    if (lastItem >= 0) {
        view.EnsureVisible(lastItem, false);
        view.Refresh(false);
        view.Update();
    }
}

} // namespace

// Profiles the scoped pairs and selects the entry chosen in the result dialog. A cancelled run
// still shows the pairs found so far; only an empty table ends the command before that dialog.
void OnToolsProfiler(ViewLogFile& view)
{
    LogSource* source = view.GetSource();
    PairInput in;
    if (!source || !AskPairInput<DlgToolsProfiler>(view, in))
        return;
    const int rangeCount = view.GetRangeCount();
    // The loader's hint is made from the same two columns that the stage gets, so they have to be
    // changed together.
    ToolLoadStage loader(source, ToolColumnHint(in.searchColumn, in.contextColumn), view.GetRangeBegin(),
                         view.GetRangeLast());
    ToolProfileStage stage(source, in.searchColumn, &in.firstRe, &in.secondRe, in.contextColumn);
    const ToolTimes times =
        toolui::RunToolAgents(&view, rangeCount, loader, stage, "Finding scoped pairs and creating profile");
    // Taken only now because RunToolAgents waits for the stage to finish, also after a cancel.
    ProfileTable table;
    stage.GetProfileTable(table);

    const std::string interrupted = InterruptedNote(times, rangeCount);
    const std::string report = toolui::ShowStats() ? TimingReport(times) : std::string();
    if (table.empty()) {
        std::string text = "There were no scoped pairs found.";
        if (!interrupted.empty())
            text += "\n" + interrupted;
        toolui::ToolMessageBox(&view, text + report, "", toolui::BoxOk);
        return;
    }
    // This extra box appears only when there are timings or an interruption to tell.
    if (!report.empty() || !interrupted.empty()) {
        std::string text = "There were " + Thousands(table.size()) + " scoped pairs found.";
        if (!interrupted.empty())
            text += "\n" + interrupted;
        toolui::ToolMessageBox(&view, text + report, "", toolui::BoxOk);
    }
    std::vector<unsigned> chosen;
    {
        DlgToolsProfilerResults dialog(&view, source);
        // The swap leaves table with the dialog's former content, so the size has to be read
        // before it, as the message above does.
        dialog.Table().swap(table);
        if (!interrupted.empty())
            dialog.SetInterrupted(times.entriesRead, std::uint64_t(rangeCount));
        if (dialog.ShowModal() != wxID_OK)
            return;
        chosen = dialog.GetChosenEntries();
    }
    // The profiler only selects: with bookmarkAll false the description callback is not called.
    if (!chosen.empty())
        ApplyChosenEntries(view, chosen, false, [](unsigned) { return std::string(); });
}

// Finds the pairs still open once the range has been read, then selects or bookmarks the entries
// chosen from them. In the messages the number of matches comes from the stage, the number of
// unmatched ones from open.
void OnToolsUnmatchedPairs(ViewLogFile& view)
{
    LogSource* source = view.GetSource();
    PairInput in;
    if (!source || !AskPairInput<DlgUnmatchedPairs>(view, in))
        return;
    const int rangeCount = view.GetRangeCount();
    // The stage fills this through the pointer it is given, so it is declared first and outlives
    // the stage.
    OpenPairs open;
    ToolLoadStage loader(source, ToolColumnHint(in.searchColumn, in.contextColumn), view.GetRangeBegin(),
                         view.GetRangeLast());
    ToolMatchStage stage(source, in.searchColumn, &in.firstRe, &in.secondRe, in.contextColumn, &open);
    const ToolTimes times = toolui::RunToolAgents(&view, rangeCount, loader, stage, "Searching for unmatched pairs");

    const std::string interrupted = InterruptedNote(times, rangeCount);
    const std::string report = toolui::ShowStats() ? TimingReport(times) : std::string();
    const std::string note = interrupted.empty() ? std::string() : "\n" + interrupted;
    // A cancelled run can also end with nothing open, so this message carries the interruption
    // note as well.
    if (open.empty()) {
        toolui::ToolMessageBox(&view,
                               "There are no unmatched pairs.  Found " + Thousands(stage.GetMatchCount()) +
                                   " matches." + note + report,
                               "", toolui::BoxOk);
        return;
    }
    if (!report.empty() || !note.empty())
        toolui::ToolMessageBox(&view,
                               "There are " + Thousands(open.size()) + " unmatched of " +
                                   Thousands(stage.GetMatchCount()) + " pairs." + note + report,
                               "", toolui::BoxOk);
    std::vector<unsigned> chosen;
    bool bookmarkAll = false;
    {
        DlgResultsUnmatchedPairs dialog(&view, source);
        dialog.Entries() = SortedOpenEntries(open);
        if (dialog.ShowModal() != wxID_OK)
            return;
        chosen = dialog.GetChosenEntries();
        bookmarkAll = dialog.GetBookmarkAll();
    }
    if (!chosen.empty())
        ApplyChosenEntries(view, chosen, bookmarkAll, [](unsigned) { return std::string("[Unmatched Pair]"); });
}

// Works on the source's context column without an input dialog, and ends silently when there is
// none. Unlike the pair commands, it drops a cancelled scan without showing a partial result.
void OnToolsOpenScopes(ViewLogFile& view)
{
    LogSource* source = view.GetSource();
    if (!source || !toolui::WaitForFilterPipeline(&view))
        return;
    const int context = source->GetContextColumn();
    if (context < 0)
        return;
    OpenScopeTable table;
    const int rows = view.GetRangeCount();
    bool complete = true;
    {
        // The progress window goes with this block, before the result dialog runs: a window
        // on the stack is never left to wx's deferred delete.
        DlgStatus status;
        bool shown = false;
        // Below 1000 rows no window is created and the scan cannot be cancelled: shown stays false
        // and the progress callback keeps answering true.
        if (rows >= 1000) {
            status.SetRange(rows);
            shown = status.Create(&view, "Searching for the last occurrence of each \"" +
                                             toolui::ColumnNameOf(source, context) + "\"");
        }
        complete = ScanOpenScopes(
            rows, context,
            [&view](int row, unsigned& number) {
                LogEntry* entry = nullptr;
                number = view.GetItemEntry(row, &entry);
                return entry;
            },
            [&](int row) {
                status.SetProgress(row);
                if (!shown)
                    return true;
                status.PumpMessages();
                return !status.IsCancelled();
            },
            table);
    }
    if (!complete)
        return;

    std::vector<unsigned> chosen;
    bool bookmarkAll = false;
    {
        DlgDisplayEntries dialog(&view, source);
        dialog.Table().swap(table);
        const int answer = dialog.ShowModal();
        // Swapped back before the answer is looked at, because the bookmark text below still reads
        // table after the dialog is gone.
        dialog.Table().swap(table);
        if (answer != wxID_OK)
            return;
        chosen = dialog.GetChosenEntries();
        bookmarkAll = dialog.GetBookmarkAll();
    }
    if (!chosen.empty())
        ApplyChosenEntries(view, chosen, bookmarkAll, [&table](unsigned entry) {
            // The indent is looked up by entry number; an indent of 2 gives "[Open Scope 2]".
            return "[Open Scope " + std::to_string(OpenScopeIndentOf(table, entry)) + "]";
        });
}

namespace {

// The rows a scan reads: the filter result's when one is active, else the visible range's.
int ScanRowCount(ViewLogFile& view)
{
    return FilterMgr::Instance().GetCurrentResultSet() ? int(ViewLogFile::GetFilterResultCount())
                                                       : view.GetRangeCount();
}

// Reads the rows through the view, with the progress window from showFrom rows on and its
// cancel checked every `every` rows; an entry that cannot be read or searched is left out.
// False when cancelled.
bool ScanViewRows(ViewLogFile& view, int showFrom, int every, const std::string& progressText,
                  const std::function<void(unsigned number, LogEntry& entry)>& visit)
{
    const int rows = ScanRowCount(view);
    // Short scans have this object too, but without a window; pumping messages and asking for a
    // cancel depend on shown.
    DlgStatus status;
    bool shown = false;
    if (rows >= showFrom) {
        status.SetRange(rows);
        shown = status.Create(&view, progressText);
    }
    bool complete = true;
    for (int i = 0; i < rows; ++i) {
        // With every at 500 the check falls on rows 0, 500, 1000 and so on, and a cancel takes
        // effect at the next such row. every is a divisor and must not be 0.
        if (i % every == 0) {
            status.SetProgress(i);
            if (shown) {
                status.PumpMessages();
                if (status.IsCancelled()) {
                    complete = false;
                    break;
                }
            }
        }
        // The try covers a single row, including the visitor, so a failed read or expression
        // search costs only that row. An exception not derived from std::exception still ends the
        // scan.
        try {
            LogEntry* entry = nullptr;
            const unsigned number = view.GetItemEntry(i, &entry);
            if (entry)
                visit(number, *entry);
        } catch (const std::exception&) {
            // The row is skipped; the scan goes on.
        }
    }
    // The progress window ends with status, on return.
    return complete;
}

// Samples the capture group of each row's column text and shows the statistics; the progress
// window from threshold rows on, with its cancel giving the partial result.
void ComputeStatistics(ViewLogFile& view, int column, const boost::regex& re, NumberType type)
{
    if (!toolui::WaitForFilterPipeline(&view))
        return;
    LogSource* source = view.GetSource();
    const std::string columnName = toolui::ColumnNameOf(source, column);
    const bool real = type == NumberType::Real;
    StatisticsAccumulator acc(real);
    GroupCapture capture(re);
    // Real numbers get the progress window from 500 rows on, the other types from 1000. The
    // negated answer marks the result text as partial.
    const bool interrupted = !ScanViewRows(view, real ? 500 : 1000, 500,
                                           "Accumulating statistics for values in column \"" + columnName + "\"",
                                           [&](unsigned, LogEntry& entry) {
                                               // A row without text in this column adds no sample.
                                               if (const char* text = entry.GetColumnText(column))
                                                   AccumulateCaptured(acc, capture, text, type);
                                           });
    toolui::ToolMessageBox(&view, StatisticsResultText(acc, columnName, interrupted), "Numeric Statistics",
                           toolui::BoxOk);
}

} // namespace

void OnToolsStatistics(ViewLogFile& view)
{
    LogSource* source = view.GetSource();
    if (!source)
        return;
    std::string text;
    int column = 0;
    int type = 0;
    {
        DlgToolsNumericStatistics dialog(&view, source);
        if (dialog.ShowModal() != wxID_OK)
            return;
        text = dialog.GetRegEx();
        column = dialog.GetColumn();
        type = dialog.GetNumberType();
    }
    if (!toolui::WaitForFilterPipeline(&view))
        return;
    boost::regex re;
    std::string error;
    if (!CompileToolRegex(text, re, error)) {
        toolui::ShowRegexError(&view, error);
        return;
    }
    // Keeps the cast below within the enum. The test relies on AutoBase being the lowest
    // enumerator and Real the highest.
    if (type < int(NumberType::AutoBase) || type > int(NumberType::Real))
        return;
    ComputeStatistics(view, column, re, NumberType(type));
}

// Counts the captured values of a column and goes to the entry picked from the table. An
// interrupted scan keeps its counts: after a notice the dialog shows what was gathered so far.
void OnToolsSubtotals(ViewLogFile& view)
{
    LogSource* source = view.GetSource();
    if (!source)
        return;
    std::string text;
    int column = 0;
    {
        DlgToolsColumnSubtotals dialog(&view, source);
        if (dialog.ShowModal() != wxID_OK)
            return;
        text = dialog.GetRegEx();
        column = dialog.GetColumn();
    }
    if (!toolui::WaitForFilterPipeline(&view))
        return;
    boost::regex re;
    std::string error;
    if (!CompileToolRegex(text, re, error)) {
        toolui::ToolMessageBox(&view, error, "Regular parsing expression error", toolui::BoxError);
        return;
    }
    // The counter writes into table, which is therefore declared first and swapped out only after
    // the scan.
    SubtotalTable table;
    SubtotalCounter counter(table);
    GroupCapture capture(re);
    const bool interrupted =
        !ScanViewRows(view, 2000, 1000, "Counting values in column \"" + toolui::ColumnNameOf(source, column) + "\"",
                      [&](unsigned number, LogEntry& entry) {
                          // This text is the row's column text; it hides the outer text, which is
                          // the expression.
                          if (const char* text = entry.GetColumnText(column))
                              CountSubtotal(counter, capture, text, number);
                      });
    if (interrupted)
        toolui::ToolMessageBox(&view, "Calculation interrupted", "Column Subtotals", toolui::BoxOk);
    // NoEntry is both the start value and the sign that nothing was chosen, so it is tested before
    // the jump.
    unsigned chosen = DlgDataTable::NoEntry;
    {
        DlgDataTable dialog(&view);
        dialog.Table().swap(table);
        if (dialog.ShowModal() != wxID_OK)
            return;
        chosen = dialog.GetChosenEntry();
    }
    if (chosen != DlgDataTable::NoEntry)
        view.GoToEntry(chosen, true);
}

// Opens the histogram for the current filter result, or under the title "All Entries" when there
// is none, and goes to the time picked in it.
void OnToolsHistogram(ViewLogFile& view)
{
    LogSource* source = view.GetSource();
    if (!source)
        return;
    FilterMgr& filters = FilterMgr::Instance();
    // The shared pointer keeps the result set alive for the dialog even if the filter manager
    // replaces its current one. title is worked out before set is moved away, since set is empty
    // after that.
    std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet();
    const std::string title = set ? filters.GetCurrentKey() : std::string("All Entries");
    std::uint64_t time = 0;
    {
        DlgHistogram dialog(&view, title, std::move(set), source, view.GetRangeBegin(), view.GetRangeLast());
        if (dialog.ShowModal() != wxID_OK)
            return;
        time = dialog.selectedTime;
    }
    view.GoToTime(time);
}
