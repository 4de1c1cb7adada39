// Indexing again: a refresh of what the log gained (a filtered log keeps its rows and their
// selection by entry), and a log whose file was replaced (rotated by renaming) or truncated,
// whose view forgets what it read from the old contents and indexes the file from its start.
// A filter switched off for a build in the background runs again when the build ends.

#include "view/ViewLogFile.h"

#include "core/LogGrowthMark.h"
#include "core/MessageBox.h"
#include "filters/FilterMgr.h"
#include "filters/ResultSet.h"
#include "view/PanePreview.h"
#include "view/ViewHost.h"

#include <algorithm>

bool ViewLogFile::IsFilteredEnd(const ResultSet& set, unsigned entry) const
{
    const std::uint32_t examined = set.GetLast();
    const std::size_t matches = set.Size();
    return examined != ResultSet::None && examined >= GetRangeLast() && matches != 0 && entry == set.At(matches - 1);
}

void ViewLogFile::ForgetEntries()
{
    FilterMgr& filters = FilterMgr::Instance();
    const long focused = GetNextItem(-1, ListNextFocused);
    bool followingEnd = focused >= 0 && focused == GetItemCount() - 1;
    if (const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet(); set && followingEnd)
        followingEnd = IsFilteredEnd(*set, ItemToEntry(static_cast<int>(focused)));
    StopIndexThread();
    CloseEntryDetails();
    std::optional<ViewState::PausedFilter> active;
    if (const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet())
        active = ViewState::PausedFilter{filters.GetCurrentKey(), set->GetExpressionText(), std::nullopt, {}};
    // Result sets hold entry numbers of the old contents.
    ResetFilterState();
    state_.WrittenAnew(filters.GetRunId(), followingEnd, active);
    rangeBegin_ = 0;
    rangeEnd_ = NoEntry;
    previousBegins_.clear();
    previousEnds_.clear();
    history_.Reset();
    rows_.clear();
    rowColors_.clear();
    if (entryCache_.GetSource())
        entryCache_.Reset();
    SetItemCount(0);
    // The entries' numbers are the new contents' now: no place read in the old ones is kept.
    if (PanePreview* pane = host_ ? host_->GetMessagePane() : nullptr)
        pane->ForgetPlaces();
    ShowNoEntry();
    CListCtrlEx::Refresh();
}

void ViewLogFile::BuildIndexFromStart()
{
    if (!indexThread_ || !source_)
        return;
    NoteOpenedFile();
    StopIndexThread();
    indexThread_->SetEntryReports(true);
    indexThread_->SetNotifySink(host_ ? host_->GetWorkerSink() : nullptr);
    indexThread_->SetIncremental(false);
    indexThread_->SetEntryLimit(ThreadBuildIndex::NoEntryLimit);
    indexThread_->Start();
}

namespace {

// The reports of a build run on the UI thread, taken instead of handled one by one.
class HeldReports : public WorkerNotifySink {
public:
    void PostNotify(WorkerNotifyCode code, long) override { Hold(code); }
    void SendNotify(WorkerNotifyCode code, long) override { Hold(code); }
    bool done = false;
    bool corrupt = false;

private:
    void Hold(WorkerNotifyCode code)
    {
        done = done || code == IndexDone;
        corrupt = corrupt || code == IndexCorrupt;
    }
};

} // namespace

void ViewLogFile::RefreshIndex(bool inBackground)
{
    if (!indexThread_ || !source_)
        return;
    EndBuildBeforeRefresh(true);
    FollowInsertedRows();
    FilterMgr& filters = FilterMgr::Instance();
    const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet();
    if (!inBackground && set && host_ && host_->GetFilterSink()) {
        RefreshFiltered();
        return;
    }
    const long focused = GetNextItem(-1, ListNextFocused);
    const long item = focused >= 0 ? focused : GetTopIndex();
    const unsigned entry = ItemToEntry(static_cast<int>(item));
    // The focused last row follows the end; filtered, it holds the last match, not the range's
    // last entry. Only a lone one: several rows selected stay as they are, and a last row merely
    // at the top of the view (nothing focused) stays too. A range with a set end gains no rows.
    const bool othersSelected = GetSelectedCount() > (item >= 0 && GetItemState(item, ListStateSelected) ? 1 : 0);
    const bool onLastRow = focused >= 0 && rangeEnd_ == NoEntry &&
                           (entry == GetRangeLast() || item == GetItemCount() - 1) && !othersSelected;

    // In the background the filter is off until the build ends, which runs it again: the rows
    // it shows now are put back by entry when that run ends, unless the filter just applied
    // has not yet selected the entry it means to.
    std::optional<ViewState::PausedFilter> paused;
    if (inBackground && set && host_) {
        const ViewState::Rows rows = RowsNow();
        paused = ViewState::PausedFilter{filters.GetCurrentKey(), set->GetExpressionText(), std::nullopt,
                                         state_.WhatTheRunMeansToSelect(rows)};
        if (paused->aim.kind == ViewState::AimKind::None && state_.RunEndsOnLastRow(rows))
            paused->aim = ViewState::Aim{ViewState::AimKind::End};
        else if (paused->aim.kind == ViewState::AimKind::None)
            paused->kept = state_.KeptRowsPending(rows.runId) ? *state_.GetKeptRows() : RowsShown();
    }
    // No event is handled until the filter is on again: a key, a command or a timer handled in
    // between would act on the rows without the filter, or switch the filter on under the build.
    // The stopped run's reports are dropped once the filter runs again.
    const bool filtered = set != nullptr;
    if (filtered && host_)
        host_->ToggleFilter(false);
    // Taken after the filter went off, which selects the entry again among the plain rows.
    const unsigned countBefore = source_->GetEntryCount();
    state_.RefreshStarted(entry, onLastRow, countBefore, std::move(paused), filters.GetRunId());
    StopIndexThread();
    rows_.clear();
    // The last line may have been read before its end was written: no entry read before the
    // build is shown after it, and the rows on screen are drawn again.
    if (entryCache_.GetSource())
        entryCache_.Reset();
    CListCtrlEx::Refresh();
    indexThread_->SetEntryReports(true);
    indexThread_->SetNotifySink(host_ ? host_->GetWorkerSink() : nullptr);
    // An open range end lets the entries the file gained in; a set end keeps them out.
    indexThread_->SetEntryLimit(rangeEnd_ == NoEntry ? ThreadBuildIndex::NoEntryLimit : rangeEnd_);
    indexThread_->SetIncremental(true);
    if (inBackground) {
        indexThread_->Start();
        return;
    }
    indexThread_->Run();
    state_.BuildRanInForeground();
    // A build that read nothing moves nothing, not even a view on the last row.
    if (source_->GetEntryCount() == countBefore)
        state_.RefreshReadNothing(entry);
    if (filtered && host_) {
        // The end of the indexing is handled on the plain rows first, as without a filter: it
        // keeps the entry or goes to the new last one, which the filter then selects again.
        // Handled after the filter started, it would take the entry selected again there for
        // one still to come and go to the last row.
        host_->DispatchPendingNotifications();
        host_->ToggleFilter(false);
    }
}

KeptRows ViewLogFile::RowsShown()
{
    FollowInsertedRows();
    RowState shown;
    for (const auto& [first, last] : GetSelection().Ranges())
        shown.ranges.emplace_back(first, last);
    shown.focus = GetNextItem(-1, ListNextFocused);
    shown.anchor = GetSelectionMark();
    shown.top = GetTopIndex();
    return KeepRows(shown, GetItemCount(), [this](long item) { return ItemToEntry(static_cast<int>(item)); });
}

void ViewLogFile::RefreshFiltered()
{
    FilterMgr& filters = FilterMgr::Instance();
    const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet();
    // A run still going stops where it got to; the resume below goes on from there. Either way
    // its end is queued now.
    filters.StopPipeline();
    // A run that has not read the whole range yet, or whose rows the list has not all taken: its
    // last row so far is no end to follow.
    KeptRows shown = RowsShown();
    if (!IsFilteredEnd(*set, shown.focus))
        shown.followsEnd = false;
    const ViewState::FilteredRefresh refresh =
        state_.FilteredRefreshStarted(RowsNow(), shown, source_->GetEntryCount());

    // The filter stays on: the build's reports are held, so that neither its count nor its end
    // acts on the filtered rows as on the plain ones.
    StopIndexThread();
    HeldReports held;
    indexThread_->SetEntryReports(true);
    indexThread_->SetNotifySink(&held);
    indexThread_->SetEntryLimit(rangeEnd_ == NoEntry ? ThreadBuildIndex::NoEntryLimit : rangeEnd_);
    indexThread_->SetIncremental(true);
    indexThread_->Run();
    WorkerNotifySink* sink = host_->GetWorkerSink();
    if (sink) {
        if (held.corrupt)
            sink->PostNotify(IndexCorrupt, 0);
        // The frame notes the indexed file; the view takes only its new columns and bookmarks.
        if (held.done)
            sink->PostNotify(IndexDone, 0);
    }
    host_->UpdateTitle(true);
    // A log that did not change: every row, the selection, the top row and the status stay,
    // and the stopped run, which read everything, ends as it would have: its end is queued.
    // The last entry written again in place at the same size keeps the log's growth mark: it is
    // examined again when its verdict changed.
    if (!set->ResumeReadsNothing(rangeBegin_, GetRangeLast(), TakeGrowthMark(*source_)) ||
        filters.LastEntryMatchesOtherwise(source_, [this](std::uint32_t entry) { return JoinsFilterResult(entry); })) {
        // The last line may have been read before its end was written.
        rows_.clear();
        if (entryCache_.GetSource())
            entryCache_.Reset();
        // The stopped run's reports, its end too, are dropped from here on: it may have stopped
        // before it read everything, and its rows are the resumed run's now.
        filters.ResumeFilter(source_, host_->GetFilterSink(), this, rangeBegin_, GetRangeLast());
        unsigned rows = 0;
        {
            // The rows until the run ends; an entry examined again leaves them until then.
            ScopedLock hold(set->GetLock());
            set->TakeInsertions();
            rows = static_cast<unsigned>(set->Size());
        }
        state_.ResumedRun(refresh, filters.GetRunId(), rows);
        SetCappedItemCount(rows);
        CListCtrlEx::Refresh();
    } else {
        // The entries shown may have been written again in place: their texts are read anew.
        rows_.clear();
        if (entryCache_.GetSource())
            entryCache_.Reset();
        CListCtrlEx::Refresh();
    }
    // The build's end is handled after the rows are set: the resumed run's reports, which may
    // be handled with it, act on them.
    if (sink && held.done) {
        state_.SetQuietIndexEnd(true);
        host_->DispatchPendingNotifications();
        state_.SetQuietIndexEnd(false);
    }
}

void ViewLogFile::RestoreKeptRows(const KeptRows& kept)
{
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    if (!set)
        return;
    const long count = GetItemCount();
    if (count == 0)
        return;
    if (kept.followsEnd) {
        FollowToEntry(ItemToEntry(static_cast<int>(count - 1)));
        return;
    }
    RowState placed;
    {
        ResultSet::Reader read(*set);
        const std::vector<std::uint32_t>& entries = read.Entries();
        placed = PlaceRows(kept, count, [&entries](std::uint32_t entry) {
            return static_cast<long>(std::lower_bound(entries.begin(), entries.end(), entry) - entries.begin());
        });
    }
    SetSelectionState(placed.ranges, placed.focus, placed.anchor, placed.top);
}

void ViewLogFile::NoteUserMove()
{
    state_.UserMoved();
}

void ViewLogFile::OnUserScrolled()
{
    // The selection a refresh kept comes back, but the rows in view are where the user scrolled.
    const bool pausedKept = state_.GetPaused() && state_.GetPaused()->kept;
    if (!state_.GetKeptRows() && !pausedKept)
        return;
    FollowInsertedRows();
    const long top = GetTopIndex();
    if (top < 0 || top >= GetItemCount())
        return;
    state_.UserScrolled(ItemToEntry(static_cast<int>(top)));
}

ViewLogFile::KeptWithoutFilter ViewLogFile::RowsToKeepWithoutFilter()
{
    HandleQueuedBuildEnd();
    FollowInsertedRows();
    KeptWithoutFilter kept;
    const ViewState::Aim aim = state_.EntryToKeep(RowsNow());
    if (aim.kind != ViewState::AimKind::Entry)
        return kept;
    (aim.focusOnly ? kept.focused : kept.selected) = aim.entry;
    return kept;
}

void ViewLogFile::OnFilterCleared(const KeptWithoutFilter& kept)
{
    // Its late reports and its end are no run's the user sees.
    state_.RunClosed(FilterMgr::Instance().GetRunId());
    state_.SetFilterBusy(false);
    SetItemCountEx(GetRangeCount(), ListCountNoScroll | ListCountNoInvalidateAll);
    if (kept.selected != NoEntry) {
        ReselectEntry(kept.selected);
        // An entry the build has not reached yet (one gone to): the last row stands in for it
        // until the rows reach it, as after Go To.
        const ViewState::Rows rows = RowsNow();
        if (rows.growing && (rows.count == 0 || kept.selected > rows.lastEntry))
            state_.UserAimed(kept.selected);
    } else if (kept.focused != NoEntry) {
        // The focus moved off the selection stays on its entry, not on its row's number.
        FocusEntry(kept.focused);
    }
    if (!host_)
        return;
    // However the filter went off (F4, the last box unticked, None), the status no longer counts
    // its result; an indexing still running reports its own progress where the filter's said
    // "Filtering".
    if (indexThread_ && indexThread_->IsRunning()) {
        host_->SetStatusText("Indexing", true, 0);
        if (GetSelectedCount() == 0)
            host_->SetStatusText("Indexing", false, 0);
    } else {
        ShowIndexStatus();
        // The note that the log was written anew waited for this filter's run: the count takes
        // its place, and a refresh that reads nothing later leaves the count.
        if (!state_.Building())
            state_.WrittenAnewShown();
    }
}

void ViewLogFile::RestartPausedFilter()
{
    // A log closed since its build ended (found written again) runs no filter: it stays paused
    // until the build of the contents opened anew ends.
    if (!source_ || !source_->IsOpen())
        return;
    const std::optional<ViewState::PausedFilter> paused = state_.TakePaused();
    if (!paused)
        return;
    FilterMgr& filters = FilterMgr::Instance();
    const unsigned before = filters.GetRunId();
    // Applied as the user applies a filter: the entry selected among the plain rows, where the
    // user may have moved during the build, is the one its run selects again.
    if (host_)
        host_->ReapplyFilter(paused->key, paused->text);
    const bool started = filters.GetRunId() != before && filters.GetCurrentResultSet();
    ShowStatus(state_.PausedRestarted(*paused, started, filters.GetRunId(), GetSelectedCount()));
}

void ViewLogFile::ShowWrittenAnew()
{
    state_.WrittenAnewShown();
    if (!host_ || !source_)
        return;
    const char* path = source_->GetPath();
    host_->SetStatusText(std::string("File written anew, indexed from its start: ") + (path ? path : ""), false,
                         MB_ICONINFORMATION);
}
