#include "view/data/ViewState.h"

#include <utility>

void ViewState::Reset()
{
    aim_ = Aim{};
    userMoved_ = false;
    endAfterRun_ = false;
    lastRowOwed_ = false;
    cutShort_ = false;
    aimHandedOn_ = false;
    kept_.reset();
    paused_.reset();
    writtenAnew_ = false;
    // The open that follows builds the index from the start.
    build_ = Build::FromStart;
    building_ = true;
    foreground_ = false;
    countBefore_ = 0;
}

void ViewState::UserMoved()
{
    kept_.reset();
    if (paused_) {
        paused_->kept.reset();
        paused_->aim = Aim{};
    }
    aim_ = Aim{};
    userMoved_ = true;
    endAfterRun_ = false;
    lastRowOwed_ = false;
    aimHandedOn_ = false;
}

void ViewState::UserAimed(std::uint32_t entry)
{
    aim_ = Aim{AimKind::Entry, entry, true};
}

void ViewState::UserWentTo(std::uint32_t entry, const Rows& rows, bool isRow, bool exact)
{
    // No rows, and none to come: the Go To moved nothing, and what the view means to do holds.
    if (rows.count == 0 && !rows.growing)
        return;
    UserMoved();
    if (!rows.growing)
        return;
    const bool past = rows.count == 0 || entry > rows.lastEntry;
    if (past || (rows.filtered && !isRow))
        aim_ = Aim{AimKind::Entry, entry, true, !past, false, exact};
}

void ViewState::UserScrolled(std::uint32_t topEntry)
{
    if (kept_)
        kept_->top = topEntry;
    if (paused_ && paused_->kept)
        paused_->kept->top = topEntry;
}

void ViewState::FilterApplied(std::uint32_t selected, bool duringBuild)
{
    FilterApplied(selected == NoEntry ? Aim{} : Aim{AimKind::Entry, selected}, duringBuild);
}

void ViewState::FilterApplied(const Aim& aim, bool duringBuild)
{
    // With nothing selected, the end of a build the filter is applied during selects the last
    // row; after the build (also from within its end, where a paused filter runs again), nothing.
    // The run of a filter before it that was to end on the last row hands that on.
    const bool endPending = ((aim_.kind == AimKind::End || endAfterRun_) && RunOpen(startedRunId_)) || lastRowOwed_;
    endAfterRun_ = false;
    lastRowOwed_ = false;
    if (aim.kind == AimKind::Entry) {
        // The new rows hold no row standing in for it yet.
        aim_ = aim;
        aim_.standIn = false;
    } else if (duringBuild) {
        aim_ = Aim{AimKind::End};
    } else {
        aim_ = Aim{};
        endAfterRun_ = endPending;
    }
}

void ViewState::FilterStarted(const Rows& before, unsigned runId, unsigned rows)
{
    // A view following the end through a build still does, filtered: the run ends on its last
    // row. Else the entry the view is on; the focus alone is the filter's rows' to place.
    if (before.buildInBackground && aim_.kind == AimKind::End) {
        FilterApplied(Aim{}, true);
    } else {
        Aim aim = EntryToKeep(before);
        if (aim.focusOnly)
            aim = Aim{};
        FilterApplied(aim, before.buildInBackground);
    }
    RunStarted(runId, rows);
}

void ViewState::RunStarted(unsigned runId, unsigned rows)
{
    // The filter the user applied takes the place of one switched off for a build.
    paused_.reset();
    startedRunId_ = runId;
    startedCount_ = rows;
}

void ViewState::RowsInserted(unsigned runId, unsigned rows)
{
    startedRunId_ = runId;
    startedCount_ = rows;
}

bool ViewState::TakesCount(unsigned runId, unsigned count) const
{
    // A count the stage posted before the rows were set from its set would shrink them and drop
    // the selection restored there.
    return runId != finishedRunId_ && (runId != startedRunId_ || count >= startedCount_);
}

ViewState::Aim ViewState::EntryToKeep(const Rows& rows) const
{
    if (aim_.kind == AimKind::Entry && (aim_.users || aim_.standIn)) {
        Aim aim = aim_;
        aim.standIn = false;
        return aim;
    }
    if (rows.firstSelected != NoEntry)
        return Aim{AimKind::Entry, rows.firstSelected};
    if (KeptRowsPending(rows.runId) && !kept_->runs.empty())
        return Aim{AimKind::Entry, kept_->runs.front().first};
    if (const Aim meant = WhatTheRunMeansToSelect(rows); meant.kind == AimKind::Entry)
        return meant;
    if (rows.focused != NoEntry)
        return Aim{AimKind::Entry, rows.focused, false, false, true};
    return Aim{};
}

ViewState::Aim ViewState::WhatTheRunMeansToSelect(const Rows& rows) const
{
    if (aim_.kind != AimKind::Entry)
        return Aim{};
    // The user's Go To holds until its entry is there, and an aim whose row stands in for it
    // until the run's end; else plain rows have no run (an aim then is a refresh's or a build's).
    if (aim_.users || aim_.standIn)
        return aim_;
    if (!rows.filtered || !RunOpen(rows.runId))
        return Aim{};
    return rows.selected == 0 ? aim_ : Aim{};
}

std::optional<ViewState::Move> ViewState::MoveOnGrowth(const Rows& rows) const
{
    // An aim whose row stands in for it waits for the run's end.
    if (aim_.kind != AimKind::Entry || rows.count == 0 || aim_.standIn)
        return std::nullopt;
    if (!aim_.users) {
        // Plain rows are entries: the selection is where it was. A filter's: the late progress of
        // a run whose end was handled, or that a refresh stopped for good, selects nothing.
        if (!rows.filtered || !RunOpen(rows.runId) || rows.selected > 0)
            return std::nullopt;
    }
    if (rows.lastEntry < aim_.entry)
        return std::nullopt;
    return Move{aim_.entry, false, aim_.users, aim_.focusOnly, aim_.exact};
}

void ViewState::MoveMade(const Move& move, const Rows& rows, bool isRow)
{
    if (!move.lastRow && !isRow && rows.filtered && RunOpen(rows.runId))
        aim_ = Aim{AimKind::Entry, move.entry, move.users, true, move.focusOnly, move.exact};
    else
        aim_ = Aim{};
}

void ViewState::BuildStarted(Build build, std::uint32_t countBefore)
{
    // A build from the start whose end is still to be handled goes on in this one.
    if (building_ && build_ == Build::FromStart)
        return;
    build_ = build;
    building_ = true;
    foreground_ = false;
    countBefore_ = countBefore;
}

ViewState::IndexEnd ViewState::IndexEnded(const Rows& rows, std::uint32_t countNow, std::uint64_t extentNow)
{
    IndexEnd end;
    building_ = false;
    const bool cutShort = std::exchange(cutShort_, false);
    // The log's bytes the build before had read: a last line that grew keeps the count.
    const bool grewInPlace = extentNow != extentBefore_;
    extentBefore_ = extentNow;
    const bool runOpen = rows.filtered && RunOpen(rows.runId);
    const bool followEnd = aim_.kind == AimKind::End && !userMoved_;
    if (quietIndexEnd_) {
        quietIndexEnd_ = false;
        end.quiet = true;
        // A filter applied during the build with nothing selected: its run ends on the last row.
        if (followEnd && runOpen) {
            endAfterRun_ = true;
            aim_ = Aim{};
        }
        return end;
    }
    // A refresh that read nothing leaves the status line as it was, as it moves nothing.
    const bool read = build_ == Build::FromStart || countNow != countBefore_ || grewInPlace;
    build_ = Build::Refresh;
    countBefore_ = countNow;
    // A filter applied during the build has its run still going over the last entries: its end
    // selects as the build's would have, and counts the rows.
    if (!rows.filtered) {
        end.plainCount = true;
        // A filter paused for the build puts the rows it kept back itself, following the end
        // when they did: a move over the plain rows meanwhile would only show another entry.
        const bool keptByPaused = paused_ && paused_->kept;
        const bool userAims = aim_.kind == AimKind::Entry && aim_.users;
        if (followEnd && !keptByPaused)
            end.move = Move{NoEntry, true, false};
        else if (userAims && cutShort && countNow <= aim_.entry)
            aimHandedOn_ = true;
        else if (userAims)
            end.move = Move{aim_.entry, false, true, false, aim_.exact};
        if (!aimHandedOn_)
            aim_ = Aim{};
    } else if (followEnd) {
        if (runOpen)
            endAfterRun_ = true;
        else
            end.move = Move{NoEntry, true, false};
        aim_ = Aim{};
    }
    if (!runOpen)
        end.status = read ? Status::Count : Status::ProgressCount;
    // The note that the log was written anew waits for the run of a paused filter, or of one
    // applied during the build.
    if (paused_) {
        end.restartPaused = true;
        // The plain rows followed the end through the build: so does the filter's run, over
        // whatever the log gains before it ends.
        if (end.move && end.move->lastRow && !paused_->kept && paused_->aim.kind == AimKind::None)
            paused_->aim = Aim{AimKind::End};
    } else if (writtenAnew_ && !runOpen)
        end.status = Status::WrittenAnew;
    return end;
}

std::optional<KeptRows> ViewState::TakeKeptRows(unsigned runId)
{
    if (!kept_)
        return std::nullopt;
    std::optional<KeptRows> kept = std::move(kept_);
    kept_.reset();
    // Another run took the refresh's place: the rows are its.
    if (keptRunId_ != runId)
        return std::nullopt;
    return kept;
}

std::optional<ViewState::Move> ViewState::MoveAtRunEnd(const Rows& rows)
{
    if (endAfterRun_) {
        endAfterRun_ = false;
        if (!userMoved_ && rows.count > 0)
            return Move{NoEntry, true, false};
        // No rows to end on: the filter's next run ends on its last row in its place.
        lastRowOwed_ = !userMoved_;
    }
    if (aim_.kind != AimKind::Entry)
        return std::nullopt;
    // The run's end is the aim's last chance: a row selected meanwhile keeps it from moving,
    // and an aim left over would come back at a later command.
    const Aim aim = aim_;
    aim_ = Aim{};
    if (aim.users || aim.standIn || rows.selected == 0)
        return Move{aim.entry, false, aim.users, aim.focusOnly, aim.exact};
    return std::nullopt;
}

ViewState::Status ViewState::StatusAtRunEnd(bool filtered)
{
    if (writtenAnew_)
        return Status::WrittenAnew;
    return filtered ? Status::Count : Status::Leave;
}

void ViewState::RefreshStarted(std::uint32_t entry, bool onLastRow, std::uint32_t countBefore,
                               std::optional<PausedFilter> pausing, unsigned runId)
{
    kept_.reset();
    if (pausing) {
        // What the paused filter's run is to select was taken from here.
        lastRowOwed_ = false;
        paused_ = std::move(pausing);
        // The run stopped for the build ends nothing the user sees.
        finishedRunId_ = runId;
    }
    // Before the end of the build before it was handled, the rows are not all read: what that
    // build means to select holds, as does an entry gone to that the build cut short for this
    // refresh had not reached.
    ownAim_ = !building_ && !std::exchange(aimHandedOn_, false);
    cutShort_ = false;
    if (ownAim_) {
        aim_ = onLastRow ? Aim{AimKind::End} : Aim{AimKind::Entry, entry};
        userMoved_ = false;
        endAfterRun_ = false;
    }
    BuildStarted(Build::Refresh, countBefore);
}

void ViewState::RefreshReadNothing(std::uint32_t entry)
{
    if (ownAim_)
        aim_ = Aim{AimKind::Entry, entry};
}

ViewState::FilteredRefresh ViewState::FilteredRefreshStarted(const Rows& rows, const KeptRows& shown,
                                                             std::uint32_t countBefore)
{
    // A refresh whose run has not been handled to its end yet: its rows are not all back, so
    // what it kept is kept again. A filter just applied whose run has not selected its entry yet
    // goes on aiming at it: the rows shown hold no selection of the user's to keep.
    const bool runPending = KeptRowsPending(rows.runId);
    FilteredRefresh refresh{runPending ? *kept_ : shown, WhatTheRunMeansToSelect(rows)};
    if (!runPending)
        kept_.reset();
    userMoved_ = false;
    BuildStarted(Build::Refresh, countBefore);
    return refresh;
}

void ViewState::ResumedRun(const FilteredRefresh& refresh, unsigned runId, unsigned rows)
{
    // A filter applied during a build that has not ended, with nothing selected, still ends on
    // the last row; else the rows shown come back, or the entry the run means to select.
    if (refresh.meant.kind != AimKind::None) {
        aim_ = refresh.meant;
    } else if (std::exchange(lastRowOwed_, false)) {
        aim_ = Aim{};
        endAfterRun_ = true;
    } else if (aim_.kind != AimKind::End) {
        aim_ = Aim{};
        kept_ = refresh.kept;
    }
    keptRunId_ = runId;
    startedRunId_ = runId;
    startedCount_ = rows;
}

void ViewState::WrittenAnew(unsigned runId, bool followingEnd, const std::optional<PausedFilter>& active)
{
    // The filter is the user's: it runs again over the new contents once they are indexed. Rows
    // and entries kept of the old contents mean nothing there.
    if (active)
        paused_ = PausedFilter{active->key, active->text, std::nullopt, Aim{}};
    else if (paused_) {
        paused_->kept.reset();
        paused_->aim = Aim{};
    }
    kept_.reset();
    // A run stopped there ends nothing the user sees.
    finishedRunId_ = runId;
    // As after an open, the build's end leaves the selection alone, unless the tail was followed.
    aim_ = followingEnd ? Aim{AimKind::End} : Aim{};
    userMoved_ = false;
    endAfterRun_ = false;
    lastRowOwed_ = false;
    aimHandedOn_ = false;
    writtenAnew_ = true;
    BuildStarted(Build::FromStart, 0);
}

std::optional<ViewState::PausedFilter> ViewState::TakePaused()
{
    std::optional<PausedFilter> paused = std::move(paused_);
    paused_.reset();
    return paused;
}

ViewState::Status ViewState::PausedRestarted(const PausedFilter& paused, bool runStarted, unsigned runId, long selected)
{
    if (!runStarted)
        return writtenAnew_ ? Status::WrittenAnew : Status::Leave;
    // Without a move of the user's, the rows the refresh kept come back when the run ends, or
    // the entry that a filter just applied meant to select is aimed at still.
    if (paused.kept) {
        kept_ = paused.kept;
        keptRunId_ = runId;
        aim_ = Aim{};
    } else if (paused.aim.kind == AimKind::Entry && (paused.aim.users || paused.aim.standIn || selected == 0)) {
        // The rows are new: none stands in for the entry yet.
        aim_ = paused.aim;
        aim_.standIn = false;
    } else if (paused.aim.kind == AimKind::End && !userMoved_) {
        aim_ = Aim{};
        endAfterRun_ = true;
    }
    return Status::Leave;
}

bool ViewState::KeptRowsPending(unsigned runId) const
{
    return kept_ && keptRunId_ == runId && RunOpen(keptRunId_);
}
