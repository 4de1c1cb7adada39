// Going to entries and times, the history commands, the visible range with its undo stacks and
// the re-filtering a range change causes.

#include "view/ViewLogFile.h"

#include "filters/FilterMgr.h"
#include "view/DlgGoTo.h"
#include "view/DlgViewRange.h"
#include "view/ViewHost.h"
#include "view/ViewNavCommands.h"

#include <wx/utils.h>

// Moves the visible range and keeps as much of the filter results as the change allows. It stops
// the filter pipeline, stores the new bounds, adjusts the result sets, and then either resumes the
// filter or only updates counts and status. NoEntry as last means the log's last entry. The undo
// stacks are not touched here; the callers maintain them.
void ViewLogFile::SetRange(unsigned first, unsigned last)
{
    FilterMgr& filters = FilterMgr::Instance();
    // Must come first, since the range, the rows and the result sets that a run works with are
    // changed below.
    filters.StopPipeline();
    FollowInsertedRows();
    // The entry the view is on stays selected; with nothing selected, the focus stays on its
    // entry alone.
    const ViewState::Aim kept = state_.EntryToKeep(RowsNow());
    const unsigned n = source_ ? source_->GetEntryCount() : 0;

    // NoEntry stands for an open end; both ends are turned into real numbers so that the
    // comparisons below work.
    if (rangeEnd_ == NoEntry)
        rangeEnd_ = n - 1;
    if (last == NoEntry)
        last = n - 1;
    const unsigned b0 = rangeBegin_;
    const unsigned e0 = rangeEnd_;
    // With an old range of 100 to 500, a new one of 100 to 800 extends the end and 100 to 300 cuts
    // it. 200 to 600 spans no more than before and counts as not wider, while 50 to 500 falls to
    // the last branch.
    const bool extendEnd = first == b0 && last > e0;
    const bool shrinkEnd = first == b0 && last < e0;
    const bool notWider = last - first <= e0 - b0;

    rangeBegin_ = first;
    // An end at the last entry is stored as open rather than as a number, so the range is not tied
    // to the present entry count.
    rangeEnd_ = last < n - 1 ? last : NoEntry;
    rows_.clear();

    const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet();
    FilterNotifySink* sink = host_ ? host_->GetFilterSink() : nullptr;
    // The aim is recorded before the run starts, so that it is in place when the run delivers
    // rows.
    auto resume = [&] {
        state_.FilterApplied(kept, BuildInBackground());
        filters.ResumeFilter(source_, sink, this, rangeBegin_, GetRangeLast(), BuildToFollow());
    };
    auto withoutSet = [&] {
        SetCappedItemCount(static_cast<unsigned>(GetRangeCount()));
        // The entry the view was on, selected again where the keyboard allows (a range command
        // is no move to an entry: the keyboard stays where the user has it).
        if (kept.kind == ViewState::AimKind::Entry && kept.focusOnly)
            FocusEntry(kept.entry);
        else if (kept.kind == ViewState::AimKind::Entry)
            ReselectEntry(kept.entry);
        ShowIndexStatus();
    };

    if (extendEnd) {
        // The entries examined so far are still in the range, so the results stay and the resumed
        // run only has to add the new part.
        if (set) {
            SetCappedItemCount(static_cast<unsigned>(set->Size()));
            resume();
        } else {
            SetCappedItemCount(static_cast<unsigned>(GetRangeCount()));
            // No run counts the rows the range gained: the panes count them now.
            ShowIndexStatus();
        }
    } else if (shrinkEnd) {
        // Nothing new has to be examined, so cutting the results is enough and no run starts.
        // rangeEnd_ is a real number here, because last lies below the old end. The set must be
        // trimmed before its size is read.
        filters.TrimResultSetsAfter(rangeEnd_);
        SetCappedItemCount(set ? static_cast<unsigned>(set->Size()) : static_cast<unsigned>(GetRangeCount()));
        // No run counts the rows cut to the range: the panes count them now.
        if (set)
            ShowFilterStatus();
        else
            ShowIndexStatus();
    } else if (notWider) {
        // Entries in front of those examined stay the set's hole, filtered by the resumed run.
        filters.ClipResultSets(first, rangeEnd_);
        if (set) {
            // Moving the begin shifts entries to other rows, so a selection kept by row would
            // point at different entries.
            ClearSelection();
            SetCappedItemCount(static_cast<unsigned>(set->Size()));
            resume();
        } else {
            withoutSet();
        }
    } else {
        // The range now reaches entries that the kept results do not cover, so the sets start anew
        // and the filter runs over the range again.
        filters.ResetResultSets();
        if (set) {
            SetCappedItemCount(static_cast<unsigned>(set->Size()));
            resume();
        } else {
            withoutSet();
        }
    }
    CListCtrlEx::Refresh();
}

void ViewLogFile::ShowRangeDialog()
{
    if (!source_)
        return;
    DlgViewRange dialog(source_, this);
    dialog.begin = rangeBegin_;
    // GetRangeLast gives a real entry number, where rangeEnd_ may be NoEntry.
    dialog.end = GetRangeLast();
    if (dialog.ShowModal() == wxID_OK)
        ApplyRangeChoice(dialog.begin, dialog.end);
}

void ViewLogFile::ApplyRangeChoice(unsigned f1, unsigned l1)
{
    const unsigned b0 = rangeBegin_;
    const unsigned e0 = GetRangeLast();
    // The undo stacks keep only the steps that still lie on the way back.
    if (f1 != b0) {
        // With 0 and 100 stacked and the begin at 200, choosing 50 drops the 100 and keeps 0.
        // Choosing 300 instead stacks 200, so that clearing leads back there first.
        while (!previousBegins_.empty() && previousBegins_.back() > f1)
            previousBegins_.pop_back();
        if (f1 > b0)
            previousBegins_.push_back(b0);
    }
    if (l1 != e0) {
        // The mirror image for the end: with 999 and 800 stacked and the end at 500, choosing 900
        // drops the 800, which no longer lies outside the range, and keeps 999.
        while (!previousEnds_.empty() && previousEnds_.back() < l1)
            previousEnds_.pop_back();
        if (l1 < e0)
            previousEnds_.push_back(e0);
    }
    if (f1 != b0 || l1 != e0)
        SetRange(f1, l1);
}

void ViewLogFile::OnUpdateRangeSettings(wxUpdateUIEvent& event)
{
    event.Enable(source_ && source_->GetEntryCount() > 0 && !FilterMgr::Instance().IsPipelineRunning());
}

// Makes the first selected row the begin of the range; with shift it undoes the last such step
// instead.
void ViewLogFile::SetRangeBeginCommand(bool shift)
{
    if (shift) {
        ClearRangeBegin();
        return;
    }
    const long item = GetNextItem(-1, ListNextSelected);
    if (item < 0)
        return;
    const unsigned e = ItemToEntry(static_cast<int>(item));
    if (e == rangeBegin_)
        return;
    // Saved before SetRange overwrites rangeBegin_.
    previousBegins_.push_back(rangeBegin_);
    SetRange(e, GetRangeLast());
}

void ViewLogFile::ClearRangeBegin()
{
    if (previousBegins_.empty())
        return;
    SetRange(previousBegins_.back(), GetRangeLast());
    previousBegins_.pop_back();
}

void ViewLogFile::SetRangeEndCommand(bool shift)
{
    if (shift) {
        ClearRangeEnd();
        return;
    }
    const long item = GetNextItem(-1, ListNextSelected);
    if (item < 0)
        return;
    // Kept as an entry number because rows can change while indexing is brought to its end below.
    const unsigned e = ItemToEntry(static_cast<int>(item));
    const ViewState::Aim keep{ViewState::AimKind::Entry, e};
    state_.SetAim(keep);
    // Indexing stops: entries it would add lie behind the new end.
    const unsigned run = FilterMgr::Instance().GetRunId();
    OnIndexFinished();
    // The aim only kept the build's end off the last row; left over, a later command would take
    // it for a run's. A filter that ran again there aims on its own.
    if (FilterMgr::Instance().GetRunId() == run && state_.GetAim() == keep)
        state_.AimTaken();
    // Read only after indexing has stopped, as an open end follows the number of entries.
    const unsigned last = GetRangeLast();
    if (e == last)
        return;
    previousEnds_.push_back(last);
    SetRange(rangeBegin_, e);
}

void ViewLogFile::ClearRangeEnd()
{
    if (previousEnds_.empty())
        return;
    SetRange(rangeBegin_, previousEnds_.back());
    previousEnds_.pop_back();
}

void ViewLogFile::ClearRange()
{
    const unsigned n = source_ ? source_->GetEntryCount() : 0;
    SetRange(0, n - 1);
    // With the full range back there is no narrower step left to undo.
    previousBegins_.clear();
    previousEnds_.clear();
}

void ViewLogFile::ShowGoToEntryDialog()
{
    const long item = GetNextItem(-1, ListNextSelected);
    // Without a selection the dialog starts from entry 0.
    DlgGoTo dialog(this, item < 0 ? 0 : ItemToEntry(static_cast<int>(item)));
    if (dialog.ShowModal() == wxID_OK)
        GoToEntry(dialog.GetEntry(), true);
}

void ViewLogFile::ShowGoToTimeDialog()
{
    if (!source_ || source_->GetTimeColumn() < 0 || GetItemCount() == 0)
        return;
    long item = GetNextItem(-1, ListNextSelected);
    // The first row stands in when nothing is selected, and time 0 when its entry cannot be had.
    if (item < 0)
        item = 0;
    LogEntry* entry = nullptr;
    GetItemEntry(static_cast<int>(item), &entry);
    DlgGoToTime dialog(this, entry ? entry->GetTime() : 0);
    if (dialog.ShowModal() == wxID_OK)
        GoToTime(dialog.GetTime());
}

void ViewLogFile::GoBackward()
{
    if (history_.CanGoBack())
        GoToEntry(history_.Back(), true);
}

void ViewLogFile::GoForward()
{
    if (history_.CanGoForward())
        GoToEntry(history_.Forward(), true);
}

void ViewLogFile::BindNavigationCommands()
{
    const auto command = [this](int id, void (ViewLogFile::*action)()) {
        Bind(
            wxEVT_MENU, [this, action](wxCommandEvent&) { (this->*action)(); }, id);
    };
    // The condition is evaluated again for each update event, so it reflects the state at that
    // moment.
    const auto rule = [this](int id, std::function<bool()> enabled) {
        Bind(
            wxEVT_UPDATE_UI, [enabled](wxUpdateUIEvent& e) { e.Enable(enabled()); }, id);
    };
    command(viewcmd::GoToEntry, &ViewLogFile::ShowGoToEntryDialog);
    command(viewcmd::GoToTime, &ViewLogFile::ShowGoToTimeDialog);
    command(viewcmd::Backward, &ViewLogFile::GoBackward);
    command(viewcmd::Forward, &ViewLogFile::GoForward);
    command(viewcmd::RangeSettings, &ViewLogFile::ShowRangeDialog);
    command(viewcmd::RangeClearBegin, &ViewLogFile::ClearRangeBegin);
    command(viewcmd::RangeClearEnd, &ViewLogFile::ClearRangeEnd);
    command(viewcmd::RangeClearAll, &ViewLogFile::ClearRange);
    // Shift is read when the command runs, not when the menu opens; held down, it turns setting
    // into clearing.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SetRangeBeginCommand(wxGetKeyState(WXK_SHIFT)); },
        viewcmd::RangeSetBegin);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SetRangeEndCommand(wxGetKeyState(WXK_SHIFT)); }, viewcmd::RangeSetEnd);

    const auto hasEntries = [this] { return source_ && source_->GetEntryCount() > 0; };
    const auto idle = [] { return !FilterMgr::Instance().IsPipelineRunning(); };
    const auto selected = [this] { return GetNextItem(-1, ListNextSelected) >= 0; };
    // Uses source_ without a test of its own, so it must stand behind hasEntries() in a condition.
    // With 100 entries and a last entry of 99 it is false.
    const auto lastIsNotEnd = [this] { return GetRangeLast() + 1 != source_->GetEntryCount(); };
    rule(viewcmd::GoToEntry, [this] { return GetItemCount() > 0; });
    rule(viewcmd::GoToTime, [this] { return GetItemCount() > 0 && source_ && source_->GetTimeColumn() >= 0; });
    rule(viewcmd::Backward, [this] { return history_.CanGoBack(); });
    rule(viewcmd::Forward, [this] { return history_.CanGoForward(); });
    Bind(wxEVT_UPDATE_UI, &ViewLogFile::OnUpdateRangeSettings, this, viewcmd::RangeSettings);
    rule(viewcmd::RangeSetBegin, [=] { return hasEntries() && selected() && idle(); });
    rule(viewcmd::RangeClearBegin, [=, this] { return hasEntries() && rangeBegin_ != 0 && idle(); });
    // Not tied to an idle pipeline, unlike the other range rules: SetRangeEndCommand ends the
    // indexing itself, and SetRange stops the pipeline.
    rule(viewcmd::RangeSetEnd, [=] { return hasEntries() && selected(); });
    rule(viewcmd::RangeClearEnd, [=] { return hasEntries() && lastIsNotEnd() && idle(); });
    rule(viewcmd::RangeClearAll, [=, this] { return hasEntries() && (rangeBegin_ != 0 || lastIsNotEnd()) && idle(); });
}
