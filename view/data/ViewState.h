#pragma once
// What the log view keeps across index builds, filter runs, refreshes and the user's moves, and
// what it decides from them: which entry or rows to select once the rows allow it, whose counts
// of a filter run still count, which filter waits for a build to end, and what the status panes
// say when a build or a run ends. The view tells it each event with the facts of its rows, asks
// it, and applies the answer; it keeps no flag of its own for these.
//
// Entries are numbers of the source; run ids are the filter manager's (0 before the first run).

#include "view/data/KeptRows.h"

#include <cstdint>
#include <optional>
#include <string>

class ViewState {
public:
    static constexpr std::uint32_t NoEntry = 0xFFFFFFFFu;

    // The rows as they stand when the view asks.
    struct Rows {
        long count = 0;
        // The entry of the last row; NoEntry without rows.
        std::uint32_t lastEntry = NoEntry;
        long selected = 0;
        // A filter's result is the rows.
        bool filtered = false;
        // The filter manager's current run.
        unsigned runId = 0;
        // The entries of the first selected row and of the focused row; NoEntry without.
        std::uint32_t firstSelected = NoEntry;
        std::uint32_t focused = NoEntry;
        // Rows still come: a filter's run that has not been handled to its end, or, without a
        // filter, a build while the range is open at the end.
        bool growing = false;
        // A build goes on in the background as far as the user can tell.
        bool buildInBackground = false;
    };

    // What the view means to select once its rows allow it.
    enum class AimKind {
        // Nothing: the selection stays as it is.
        None,
        // The last row, when the build ends (and the run of a filter applied during it).
        End,
        // An entry's row, or the next row, or the last one, once the rows reach the entry.
        Entry,
    };
    struct Aim {
        AimKind kind = AimKind::None;
        std::uint32_t entry = NoEntry;
        // The user asked for the entry (a Go To while the rows still grow): selected over
        // whatever is selected when the rows reach it.
        bool users = false;
        // The entry has no row of its own among a filter's rows so far: the aim holds until the
        // run ends (the row after it, selected meanwhile, stands in for it), and a command
        // meanwhile keeps the entry.
        bool standIn = false;
        // The focus alone goes to the entry's row (nothing was selected, the focus was on it).
        bool focusOnly = false;
        // Only the entry's own row will do (a bookmark gone to): without one, the view says so.
        bool exact = false;
        bool operator==(const Aim&) const = default;
    };

    // A move the view makes: to the entry's row (as Go To finds it), or to the last row.
    struct Move {
        std::uint32_t entry = NoEntry;
        bool lastRow = false;
        bool users = false;
        bool focusOnly = false;
        bool exact = false;
        bool operator==(const Move&) const = default;
    };

    // What the status panes say: left as they are, the count of the rows (entries indexed, or
    // the filter's result) in the progress pane and the status line, the count in the progress
    // pane alone, or that the log was written anew.
    enum class Status { Leave, Count, ProgressCount, WrittenAnew };

    // A filter switched off while the log is indexed in the background, run again when the
    // build ends: its key and text, the rows a refresh of the grown log keeps, or the entry the
    // filter meant to select when the refresh came (or the end, which the plain rows followed
    // through the build).
    struct PausedFilter {
        std::string key;
        std::string text;
        std::optional<KeptRows> kept;
        Aim aim;
    };

    enum class Build {
        // An open, or a log written anew: everything is read again.
        FromStart,
        // A refresh of what the log gained.
        Refresh,
    };

    // ---- Opening and closing

    // A source opened or closed: the end of its first indexing leaves the selection as it is.
    void Reset();

    // ---- The user's moves

    // A click, a key, a command that goes to an entry: what a refresh kept and what a filter or
    // a build meant to select give way.
    void UserMoved();
    // The user went to an entry the rows do not reach yet while they grow: it is selected when
    // they do (after UserMoved, which the move itself caused).
    void UserAimed(std::uint32_t entry);
    // The user went to an entry (Go To, Find, a bookmark), its row or the one standing in for it
    // selected; isRow: the entry has a row of its own. While the rows grow, an entry past them
    // is selected once they reach it, and one a filter's run has no row for is aimed at until
    // the run ends, whether or not the run had found the row after it.
    // exact: only the entry's own row will do.
    void UserWentTo(std::uint32_t entry, const Rows& rows, bool isRow, bool exact = false);
    // The user scrolled: the rows a refresh gives back show the entry at their top.
    void UserScrolled(std::uint32_t topEntry);

    // The view moves the selection by itself (Begin/End nest): such moves are not the user's.
    void BeginOwnMove() { ++ownMoves_; }
    void EndOwnMove() { --ownMoves_; }
    bool InOwnMove() const { return ownMoves_ > 0; }

    // ---- Filters

    // A filter is applied: the first selected entry, NoEntry with none; and whether a build
    // goes on, whose end then selects the last row when nothing was selected.
    void FilterApplied(std::uint32_t selected, bool duringBuild);
    // The same with what the view aims at (a Go To's entry stays the user's).
    void FilterApplied(const Aim& aim, bool duringBuild);
    // A filter's run started, rows long, over rows that stood as `before` just before the filter
    // was applied. Told only once a run started: a filter that fails to apply changes nothing.
    void FilterStarted(const Rows& before, unsigned runId, unsigned rows);
    // The rows were set from the result of the run as it stands, with that many rows.
    void RunStarted(unsigned runId, unsigned rows);
    // The rows the result gained in front were put in: the list has that many rows now, and a
    // count the stage posted before is older.
    void RowsInserted(unsigned runId, unsigned rows);
    // A count the filter stage posted for its run: false when it is older than the rows, or
    // comes after the run's end was handled.
    bool TakesCount(unsigned runId, unsigned count) const;
    // The run has not been handled to its end.
    bool RunOpen(unsigned runId) const { return runId != finishedRunId_; }
    // The end of the run, which is not handled again (a run stopped for good ends nothing).
    void RunClosed(unsigned runId) { finishedRunId_ = runId; }
    // The frame says that a run started, and the view that its end was handled.
    void SetFilterBusy(bool busy) { filterBusy_ = busy; }
    bool FilterBusy() const { return filterBusy_; }
    // The user switched the filters off: a filter switched off until a build ends stays off.
    void FilterSwitchedOff()
    {
        paused_.reset();
        lastRowOwed_ = false;
    }

    // ---- What the view means to select

    // The entry a command that rebuilds the rows keeps (a filter applied or switched off, the
    // range changed): an entry aimed at through a row standing in for it, else the first
    // selected entry, else the first of the rows a refresh's run is to put back, else the entry
    // a filter's run means to select, else the focused entry, for the focus alone.
    Aim EntryToKeep(const Rows& rows) const;
    const Aim& GetAim() const { return aim_; }
    void SetAim(const Aim& aim) { aim_ = aim; }
    // The entry a filter's run still means to select (an Entry aim), or no aim: its run has not
    // been handled to its end and nothing is selected, or the user asked for the entry.
    Aim WhatTheRunMeansToSelect(const Rows& rows) const;
    // The filter's run has not been handled to its end and is to end on its last row (applied
    // during a build with nothing selected, or run again after one that followed the end).
    bool RunEndsOnLastRow(const Rows& rows) const
    {
        return rows.filtered && !userMoved_ &&
               ((RunOpen(rows.runId) && (endAfterRun_ || aim_.kind == AimKind::End)) || lastRowOwed_);
    }
    // The entry to select now that the rows grew, if they reach what the view aims at. The view
    // then moves there and calls MoveMade.
    std::optional<Move> MoveOnGrowth(const Rows& rows) const;
    void AimTaken() { aim_ = Aim{}; }
    // The move to an entry was made, over rows as they stand now; isRow: the entry has a row of
    // its own. Else a filter's run that goes on keeps aiming at it, its row standing in (an
    // exact aim waits for the run's end, which answers it).
    void MoveMade(const Move& move, const Rows& rows, bool isRow);

    // ---- Builds

    // A build starts over rows of the count given (that of the source's entries).
    void BuildStarted(Build build, std::uint32_t countBefore);
    // Indexing shows on the status line: the build reads the log from its start.
    bool BuildShowsOnStatusLine() const { return build_ == Build::FromStart; }
    // A build started whose end has not been handled yet (it may have ended on its thread, with
    // its last reports still queued): the rows grow still.
    bool Building() const { return building_; }
    // The build ran whole on the UI thread (a refresh in the foreground): only its end is queued.
    void BuildRanInForeground() { foreground_ = true; }
    // A build goes on in the background as far as the user can tell: one the index thread runs
    // or ran, whose end is still to be handled.
    bool BuildInBackground() const { return building_ && !foreground_; }

    // The end of a build. The view first sets the plain count when told, then moves, then shows
    // the status, re-reads the focused entry, and restarts the paused filter when told.
    struct IndexEnd {
        // A filtered refresh in the foreground: the rows, their status and their selection stay;
        // only the focused entry is read again.
        bool quiet = false;
        // The rows are the range's (no filter).
        bool plainCount = false;
        std::optional<Move> move;
        Status status = Status::Leave;
        // The filter paused for the build runs again (RestartPaused).
        bool restartPaused = false;
    };
    // extentNow: how far the log's bytes reach (TakeGrowthMark): a last line that grew keeps
    // the count but was read.
    IndexEnd IndexEnded(const Rows& rows, std::uint32_t countNow, std::uint64_t extentNow = 0);

    // ---- Filter runs ending

    // The rows a filtered refresh kept, to be put back now that run runId ended.
    std::optional<KeptRows> TakeKeptRows(unsigned runId);
    // What the end of a run selects once the rows are complete (and kept rows are back).
    std::optional<Move> MoveAtRunEnd(const Rows& rows);
    // The status the end of a run shows.
    Status StatusAtRunEnd(bool filtered);

    // ---- Refreshes

    // A refresh of what the log gained, in the foreground without a filter or in the
    // background: the entry focused (or at the top), and whether it is a lone last row. Filtered
    // in the background, the filter is paused (`pausing`, with the rows shown or what its run
    // means to select) and its run, current until then, ends nothing the user sees.
    void RefreshStarted(std::uint32_t entry, bool onLastRow, std::uint32_t countBefore,
                        std::optional<PausedFilter> pausing, unsigned runId);
    // After a build in the foreground: one that read nothing moves nothing, not even a view on the
    // last row. The build before it, whose end was not handled, still selects what it meant to.
    void RefreshReadNothing(std::uint32_t entry);

    // A filtered refresh in the foreground. Before its build: the rows it keeps (those of a refresh
    // whose run has not ended yet, or those shown). After the build, when the filter runs again
    // over the grown log: ResumedRun with the new run, its rows and what was kept.
    struct FilteredRefresh {
        KeptRows kept;
        Aim meant;
    };
    FilteredRefresh FilteredRefreshStarted(const Rows& rows, const KeptRows& shown, std::uint32_t countBefore);
    void ResumedRun(const FilteredRefresh& refresh, unsigned runId, unsigned rows);
    // The build's end is handled with its rows set: quietly.
    void SetQuietIndexEnd(bool quiet) { quietIndexEnd_ = quiet; }
    // A refresh stopped the build that goes on, whose end it handles first: an entry the user
    // went to that the build's rows do not reach yet is the refresh's to reach.
    void BuildCutShort() { cutShort_ = true; }

    // The log was written anew: everything read of the old contents goes; an active filter (its
    // key and text) is paused until the new contents are indexed, a paused one stays paused
    // without what it kept. A view that showed the last row selects the new last row.
    void WrittenAnew(unsigned runId, bool followingEnd, const std::optional<PausedFilter>& active);

    // The paused filter, taken to run again; the view applies it and says whether a run started.
    std::optional<PausedFilter> TakePaused();
    // Whether a run started (a filter that no longer compiles starts none), and the status to
    // show then.
    Status PausedRestarted(const PausedFilter& paused, bool runStarted, unsigned runId, long selected);
    const std::optional<PausedFilter>& GetPaused() const { return paused_; }
    // The rows kept for a run not yet handled to its end (runId the current run).
    bool KeptRowsPending(unsigned runId) const;
    const std::optional<KeptRows>& GetKeptRows() const { return kept_; }
    // The note that the log was written anew is still to be shown.
    bool WrittenAnewPending() const { return writtenAnew_; }
    void WrittenAnewShown() { writtenAnew_ = false; }

private:
    Aim aim_;
    // The user moved since the last refresh took note of the rows: its build's end leaves the
    // selection where the user put it.
    bool userMoved_ = false;
    bool building_ = true;
    bool foreground_ = false;
    // The refresh's build started after the end of the build before it was handled: what it
    // means to select is its own, not that build's.
    bool ownAim_ = false;
    // The end of a build with a filter on came while the filter's run still read: the run's end
    // selects the last row in its place.
    bool endAfterRun_ = false;
    // A run that was to end on its last row ended without rows (a filter applied as a log
    // written anew was indexed, before the matches came): the filter's next run, a refresh's or
    // a range's, or the next filter's, ends on its last row in its place.
    bool lastRowOwed_ = false;
    int ownMoves_ = 0;
    bool filterBusy_ = false;
    // The run whose end was handled, and the run whose rows were set and how many: its earlier
    // counts, still queued, are older than those rows.
    unsigned finishedRunId_ = 0;
    unsigned startedRunId_ = 0;
    unsigned startedCount_ = 0;
    // The rows a filtered refresh keeps, put back when run keptRunId_ ends.
    std::optional<KeptRows> kept_;
    unsigned keptRunId_ = 0;
    bool quietIndexEnd_ = false;
    // A refresh cut the build short; then, its end handed the user's aim on to the refresh.
    bool cutShort_ = false;
    bool aimHandedOn_ = false;
    std::optional<PausedFilter> paused_;
    bool writtenAnew_ = false;
    Build build_ = Build::FromStart;
    std::uint32_t countBefore_ = 0;
    // How far the log's bytes reached at the last build's end.
    std::uint64_t extentBefore_ = 0;
};
