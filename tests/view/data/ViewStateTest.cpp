// What the view keeps and decides across builds, runs, refreshes and the user's moves: for each
// event, the selection, the status and the counts it answers, as tables of short histories.

#include "view/data/ViewState.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using Move = ViewState::Move;
using Status = ViewState::Status;
using Aim = ViewState::Aim;
using AimKind = ViewState::AimKind;
constexpr std::uint32_t None = ViewState::NoEntry;

ViewState::Rows Plain(long count, long selected = 0)
{
    return {count, count > 0 ? std::uint32_t(count - 1) : None, selected, false, 0};
}

// Filtered rows whose last row shows lastEntry, while run runId is the current one.
ViewState::Rows Filtered(long count, std::uint32_t lastEntry, unsigned runId, long selected = 0)
{
    return {count, lastEntry, selected, true, runId};
}

const Move LastRow{None, true, false};
Move ToEntry(std::uint32_t entry, bool users = false)
{
    return Move{entry, false, users};
}

KeptRows Kept(std::uint32_t focus)
{
    KeptRows kept;
    kept.runs = {{focus, focus}};
    kept.focus = kept.anchor = kept.top = focus;
    return kept;
}

std::string Describe(const std::optional<Move>& move)
{
    if (!move)
        return "no move";
    if (move->lastRow)
        return "the last row";
    return "entry " + std::to_string(move->entry) + (move->users ? " (the user's)" : "");
}

const char* Name(Status status)
{
    switch (status) {
    case Status::Leave:
        return "Leave";
    case Status::Count:
        return "Count";
    case Status::ProgressCount:
        return "ProgressCount";
    case Status::WrittenAnew:
        return "WrittenAnew";
    }
    return "?";
}

// ---- The end of a build

struct IndexEndCase {
    const char* name;
    std::function<void(ViewState&)> before;
    ViewState::Rows rows;
    std::uint32_t countNow;
    std::optional<Move> move;
    Status status;
    bool plainCount = true;
    bool restartPaused = false;
    bool quiet = false;
};

void PrintTo(const IndexEndCase& c, std::ostream* out)
{
    *out << c.name;
}

class IndexEnd : public ::testing::TestWithParam<IndexEndCase> {};

TEST_P(IndexEnd, SelectsShowsAndCountsAsTheRulesSay)
{
    const IndexEndCase& c = GetParam();
    ViewState state;
    state.Reset();
    c.before(state);
    const ViewState::IndexEnd end = state.IndexEnded(c.rows, c.countNow);
    EXPECT_EQ(end.quiet, c.quiet);
    if (c.quiet)
        return;
    EXPECT_EQ(end.move, c.move) << "got " << Describe(end.move) << ", wanted " << Describe(c.move);
    EXPECT_EQ(Name(end.status), std::string(Name(c.status)));
    EXPECT_EQ(end.plainCount, c.plainCount);
    EXPECT_EQ(end.restartPaused, c.restartPaused);
}

const auto Nothing = [](ViewState&) {};

// The log opened and its first indexing's end handled.
void Opened(ViewState& s)
{
    s.IndexEnded(Plain(100), 100);
}

INSTANTIATE_TEST_SUITE_P(
    ViewState, IndexEnd,
    ::testing::Values(
        IndexEndCase{"AFirstIndexingLeavesTheSelection", Nothing, Plain(100), 100, std::nullopt, Status::Count},
        IndexEndCase{"ARefreshOnALoneLastRowFollowsTheEnd",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(99, true, 100, std::nullopt, 0);
                     },
                     Plain(120), 120, LastRow, Status::Count},
        IndexEndCase{"ARefreshOffTheLastRowMovesNothing",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(50, false, 100, std::nullopt, 0);
                     },
                     Plain(120), 120, std::nullopt, Status::Count},
        IndexEndCase{"ARefreshThatReadNothingLeavesTheSelectionAndTheStatusLine",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(99, true, 100, std::nullopt, 0);
                         s.RefreshReadNothing(99);
                     },
                     Plain(100), 100, std::nullopt, Status::ProgressCount},
        IndexEndCase{"ARefreshThatReadNothingLeavesTheAimOfTheBuildFromTheStartBeforeIt",
                     [](ViewState& s) {
                         Opened(s);
                         s.WrittenAnew(0, true, std::nullopt);
                         s.RefreshStarted(0, false, 224, std::nullopt, 0);
                         s.RefreshReadNothing(0);
                     },
                     Plain(224), 224, LastRow, Status::WrittenAnew},
        IndexEndCase{"TheUsersMoveDuringTheBuildWins",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(99, true, 100, std::nullopt, 0);
                         s.UserMoved();
                     },
                     Plain(120), 120, std::nullopt, Status::Count},
        IndexEndCase{"AGoToPastTheRowsDuringIndexingEndsThereOrOnTheLastRow",
                     [](ViewState& s) {
                         s.UserMoved();
                         s.UserAimed(500);
                     },
                     Plain(450), 450, ToEntry(500, true), Status::Count},
        IndexEndCase{"AFilterAppliedDuringTheBuildLeavesTheEndToItsRun",
                     [](ViewState& s) {
                         s.FilterApplied(None, true);
                         s.RunStarted(1, 0);
                     },
                     Filtered(10, 45, 1), 100, std::nullopt, Status::Leave, false},
        IndexEndCase{"AFilterWhoseRunEndedBeforeTheBuildSelectsTheLastRow",
                     [](ViewState& s) {
                         s.FilterApplied(None, true);
                         s.RunStarted(1, 0);
                         s.RunClosed(1);
                     },
                     Filtered(10, 45, 1), 100, LastRow, Status::Count, false},
        IndexEndCase{"AFilteredRefreshInTheForegroundEndsQuietly",
                     [](ViewState& s) {
                         s.FilteredRefreshStarted(Filtered(10, 45, 1), Kept(40), 100);
                         s.SetQuietIndexEnd(true);
                     },
                     Filtered(10, 45, 1), 120, std::nullopt, Status::Leave, false, false, true},
        IndexEndCase{"ARefreshBeforeTheBuildsEndWasHandledKeepsWhatItMeantToSelect",
                     [](ViewState& s) {
                         Opened(s);
                         s.WrittenAnew(1, true, std::nullopt);
                         s.RefreshStarted(0, false, 0, std::nullopt, 1);
                     },
                     Plain(50), 50, LastRow, Status::WrittenAnew},
        IndexEndCase{"ALogWrittenAnewOnItsLastRowSelectsTheNewLastRow",
                     [](ViewState& s) { s.WrittenAnew(1, true, std::nullopt); }, Plain(30), 30, LastRow,
                     Status::WrittenAnew},
        IndexEndCase{"ALogWrittenAnewElsewhereSelectsNothing",
                     [](ViewState& s) { s.WrittenAnew(1, false, std::nullopt); }, Plain(30), 30, std::nullopt,
                     Status::WrittenAnew},
        IndexEndCase{"ALogWrittenAnewWithAFilterOnRunsItAgain",
                     [](ViewState& s) {
                         s.WrittenAnew(1, false, ViewState::PausedFilter{"key", "text\n", std::nullopt, {}});
                     },
                     Plain(30), 30, std::nullopt, Status::Count, true, true},
        IndexEndCase{"AFilterSwitchedOffDuringTheBuildStaysOff",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(5, false, 100, ViewState::PausedFilter{"key", "text\n", Kept(5), {}}, 1);
                         s.FilterSwitchedOff();
                     },
                     Plain(300), 300, std::nullopt, Status::Count},
        IndexEndCase{"ABackgroundRefreshRunsThePausedFilterAgain",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(5, false, 100, ViewState::PausedFilter{"key", "text\n", Kept(5), {}}, 1);
                     },
                     Plain(300), 300, std::nullopt, Status::Count, true, true},
        // The paused filter's rows follow the end themselves: the plain last row is not shown
        // on the way.
        IndexEndCase{"APausedFilterOnItsLastRowLeavesTheMoveToItsRun",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(5, true, 100, ViewState::PausedFilter{"key", "text\n", Kept(5), {}}, 1);
                     },
                     Plain(300), 300, std::nullopt, Status::Count, true, true},
        IndexEndCase{"AFilterSwitchedOffOnItsLastRowFollowsThePlainEnd",
                     [](ViewState& s) {
                         Opened(s);
                         s.RefreshStarted(5, true, 100, ViewState::PausedFilter{"key", "text\n", Kept(5), {}}, 1);
                         s.FilterSwitchedOff();
                     },
                     Plain(300), 300, LastRow, Status::Count}),
    [](const ::testing::TestParamInfo<IndexEndCase>& info) { return std::string(info.param.name); });

// ---- The end of a filter's run

struct RunEndCase {
    const char* name;
    std::function<void(ViewState&)> before;
    unsigned runId;
    ViewState::Rows rows;
    std::optional<Move> move;
    bool keptBack = false;
};

void PrintTo(const RunEndCase& c, std::ostream* out)
{
    *out << c.name;
}

class RunEnd : public ::testing::TestWithParam<RunEndCase> {};

TEST_P(RunEnd, PutsKeptRowsBackAndSelectsAsTheRulesSay)
{
    const RunEndCase& c = GetParam();
    ViewState state;
    state.Reset();
    c.before(state);
    ASSERT_TRUE(state.RunOpen(c.runId));
    state.RunClosed(c.runId);
    EXPECT_EQ(state.TakeKeptRows(c.runId).has_value(), c.keptBack);
    const std::optional<Move> move = state.MoveAtRunEnd(c.rows);
    EXPECT_EQ(move, c.move) << "got " << Describe(move) << ", wanted " << Describe(c.move);
    // Taken once: the run's end is handled once, and no entry it aimed at outlives it (a later
    // command would take it for the run's).
    EXPECT_EQ(state.MoveAtRunEnd(c.rows), std::nullopt);
    EXPECT_NE(state.GetAim().kind, ViewState::AimKind::Entry);
}

INSTANTIATE_TEST_SUITE_P(
    ViewState, RunEnd,
    ::testing::Values(RunEndCase{"TheSelectedEntryComesBack",
                                 [](ViewState& s) {
                                     s.FilterApplied(5, false);
                                     s.RunStarted(1, 0);
                                 },
                                 1, Filtered(10, 45, 1), ToEntry(5)},
                      RunEndCase{"ButNotOverTheUsersSelection",
                                 [](ViewState& s) {
                                     s.FilterApplied(5, false);
                                     s.RunStarted(1, 0);
                                 },
                                 1, Filtered(10, 45, 1, 1), std::nullopt},
                      RunEndCase{"AnEntryWhoseRowStoodInComesBackOverIt",
                                 [](ViewState& s) {
                                     s.FilterApplied(5, false);
                                     s.RunStarted(1, 0);
                                     // Row 3 (entry 7) stood in for entry 5, selected.
                                     s.MoveMade(ToEntry(5), Filtered(3, 7, 1, 1), false);
                                 },
                                 1, Filtered(10, 45, 1, 1), Move{5, false, false}},
                      RunEndCase{"NothingSelectedAfterTheBuildSelectsNothing",
                                 [](ViewState& s) {
                                     s.FilterApplied(None, false);
                                     s.RunStarted(1, 0);
                                 },
                                 1, Filtered(10, 45, 1), std::nullopt},
                      RunEndCase{"NothingSelectedDuringAFirstIndexingEndsOnTheLastRow",
                                 [](ViewState& s) {
                                     s.FilterApplied(None, true);
                                     s.RunStarted(1, 0);
                                     s.IndexEnded(Filtered(4, 15, 1), 100);
                                 },
                                 1, Filtered(20, 95, 1), LastRow},
                      RunEndCase{"AndAnotherFilterAppliedBeforeThatRunEnded",
                                 [](ViewState& s) {
                                     s.FilterApplied(None, true);
                                     s.RunStarted(1, 0);
                                     s.IndexEnded(Filtered(4, 15, 1), 100);
                                     s.FilterApplied(None, false);
                                     s.RunStarted(2, 0);
                                 },
                                 2, Filtered(20, 95, 2), LastRow},
                      RunEndCase{"AndAfterAFilteredRefreshBeforeTheBuildsEnd",
                                 [](ViewState& s) {
                                     s.FilterApplied(None, true);
                                     s.RunStarted(1, 0);
                                     const ViewState::FilteredRefresh refresh =
                                         s.FilteredRefreshStarted(Filtered(0, None, 1), KeptRows{}, 10);
                                     s.ResumedRun(refresh, 2, 0);
                                     s.SetQuietIndexEnd(true);
                                     EXPECT_TRUE(s.IndexEnded(Filtered(3, 14, 2), 100).quiet);
                                 },
                                 2, Filtered(20, 95, 2), LastRow},
                      RunEndCase{"UnlessTheUserMovedMeanwhile",
                                 [](ViewState& s) {
                                     s.FilterApplied(None, true);
                                     s.RunStarted(1, 0);
                                     s.IndexEnded(Filtered(4, 15, 1), 100);
                                     s.UserMoved();
                                 },
                                 1, Filtered(20, 95, 1, 1), std::nullopt},
                      RunEndCase{"AGoToPastTheRowsWinsOverTheRunsSelection",
                                 [](ViewState& s) {
                                     s.FilterApplied(5, false);
                                     s.RunStarted(1, 0);
                                     s.UserMoved();
                                     s.UserAimed(900);
                                 },
                                 1, Filtered(20, 95, 1, 1), ToEntry(900, true)},
                      RunEndCase{"AFilteredRefreshPutsItsRowsBack",
                                 [](ViewState& s) {
                                     const ViewState::FilteredRefresh refresh =
                                         s.FilteredRefreshStarted(Filtered(10, 45, 1), Kept(40), 100);
                                     s.ResumedRun(refresh, 2, 10);
                                 },
                                 2, Filtered(12, 55, 2, 0), std::nullopt, true},
                      RunEndCase{"UnlessTheUserMoved",
                                 [](ViewState& s) {
                                     const ViewState::FilteredRefresh refresh =
                                         s.FilteredRefreshStarted(Filtered(10, 45, 1), Kept(40), 100);
                                     s.ResumedRun(refresh, 2, 10);
                                     s.UserMoved();
                                 },
                                 2, Filtered(12, 55, 2, 1), std::nullopt},
                      RunEndCase{"OrAnotherRunTookItsPlace",
                                 [](ViewState& s) {
                                     const ViewState::FilteredRefresh refresh =
                                         s.FilteredRefreshStarted(Filtered(10, 45, 1), Kept(40), 100);
                                     s.ResumedRun(refresh, 2, 10);
                                     s.FilterApplied(None, false);
                                     s.RunStarted(3, 0);
                                 },
                                 3, Filtered(12, 55, 3), std::nullopt},
                      RunEndCase{"ARefreshBeforeTheRunSelectedItsEntryStillAimsAtIt",
                                 [](ViewState& s) {
                                     s.FilterApplied(30, false);
                                     s.RunStarted(1, 0);
                                     const ViewState::FilteredRefresh refresh =
                                         s.FilteredRefreshStarted(Filtered(3, 14, 1), Kept(14), 100);
                                     s.ResumedRun(refresh, 2, 3);
                                 },
                                 2, Filtered(12, 55, 2), ToEntry(30)},
                      RunEndCase{
                          "APausedFilterRunAgainPutsTheKeptRowsBack",
                          [](ViewState& s) {
                              s.RefreshStarted(5, false, 100, ViewState::PausedFilter{"key", "t\n", Kept(40), {}}, 1);
                              s.IndexEnded(Plain(300), 300);
                              const std::optional<ViewState::PausedFilter> paused = s.TakePaused();
                              ASSERT_TRUE(paused);
                              s.FilterApplied(40, false);
                              s.RunStarted(2, 0);
                              s.PausedRestarted(*paused, true, 2, 0);
                          },
                          2, Filtered(12, 55, 2), std::nullopt, true}),
    [](const ::testing::TestParamInfo<RunEndCase>& info) { return std::string(info.param.name); });

// ---- Rows that grow

TEST(ViewState, AnEntryTheRowsDoNotReachYetIsSelectedWhenTheyDo)
{
    ViewState state;
    state.Reset();
    // A filter applied on entry 50: its run selects it once a row at or after it comes.
    state.FilterApplied(50, false);
    state.RunStarted(1, 0);
    EXPECT_EQ(state.MoveOnGrowth(Filtered(3, 14, 1)), std::nullopt);
    EXPECT_EQ(state.MoveOnGrowth(Filtered(11, 55, 1)), ToEntry(50));
    // Not over a selection, nor after the run's end was handled.
    EXPECT_EQ(state.MoveOnGrowth(Filtered(11, 55, 1, 1)), std::nullopt);
    state.RunClosed(1);
    EXPECT_EQ(state.MoveOnGrowth(Filtered(11, 55, 1)), std::nullopt);

    // The user's Go To past the rows: over the selection, filtered or not.
    state.UserMoved();
    state.UserAimed(2000);
    EXPECT_EQ(state.MoveOnGrowth(Plain(1500, 1)), std::nullopt);
    EXPECT_EQ(state.MoveOnGrowth(Plain(2500, 1)), ToEntry(2000, true));
    state.AimTaken();
    EXPECT_EQ(state.MoveOnGrowth(Plain(3000, 1)), std::nullopt);

    // A refresh's entry on plain rows needs no move: the rows are entries.
    state.RefreshStarted(40, false, 100, std::nullopt, 1);
    EXPECT_EQ(state.MoveOnGrowth(Plain(200)), std::nullopt);
}

TEST(ViewState, CountsOlderThanTheRowsOrAfterTheRunsEndAreDropped)
{
    ViewState state;
    state.RunStarted(2, 100);
    EXPECT_FALSE(state.TakesCount(2, 50));
    EXPECT_TRUE(state.TakesCount(2, 100));
    state.RowsInserted(2, 130);
    EXPECT_FALSE(state.TakesCount(2, 120));
    EXPECT_TRUE(state.TakesCount(2, 140));
    state.RunClosed(2);
    EXPECT_FALSE(state.TakesCount(2, 200));
}

TEST(ViewState, WhatARefreshKeepsForARunNotYetEndedIsKeptAgain)
{
    ViewState state;
    state.Reset();
    const ViewState::FilteredRefresh first = state.FilteredRefreshStarted(Filtered(10, 45, 1), Kept(40), 100);
    state.ResumedRun(first, 2, 10);
    EXPECT_TRUE(state.KeptRowsPending(2));
    // A second refresh before the first one's run ended keeps the first one's rows, not those
    // shown while the run put them back.
    const ViewState::FilteredRefresh second = state.FilteredRefreshStarted(Filtered(3, 14, 2), Kept(14), 100);
    EXPECT_EQ(second.kept.focus, 40u);
    EXPECT_EQ(second.meant, Aim{});
}

TEST(ViewState, TheWrittenAnewNoteWaitsForThePausedFiltersRunAndIsShownOnce)
{
    ViewState state;
    state.Reset();
    state.WrittenAnew(1, false, ViewState::PausedFilter{"key", "t\n", std::nullopt, {}});
    const ViewState::IndexEnd end = state.IndexEnded(Plain(30), 30);
    ASSERT_TRUE(end.restartPaused);
    EXPECT_EQ(Name(end.status), std::string("Count"));
    const std::optional<ViewState::PausedFilter> paused = state.TakePaused();
    ASSERT_TRUE(paused);
    // A filter that no longer compiles over the new contents starts no run: the note comes now.
    {
        ViewState failed = state;
        EXPECT_EQ(Name(failed.PausedRestarted(*paused, false, 1, 0)), std::string("WrittenAnew"));
    }
    EXPECT_EQ(Name(state.PausedRestarted(*paused, true, 2, 0)), std::string("Leave"));
    EXPECT_EQ(Name(state.StatusAtRunEnd(true)), std::string("WrittenAnew"));
    state.WrittenAnewShown();
    EXPECT_EQ(Name(state.StatusAtRunEnd(true)), std::string("Count"));
}

// A last line that grew without a line end keeps the entry count, but the build read it: the
// status line counts again.
TEST(ViewState, ARefreshThatReadALastLineFurtherCountsOnTheStatusLine)
{
    ViewState state;
    state.Reset();
    state.IndexEnded(Plain(100), 100, 5000);
    state.RefreshStarted(50, false, 100, std::nullopt, 0);
    EXPECT_EQ(state.IndexEnded(Plain(100), 100, 5020).status, Status::Count);
    state.RefreshStarted(50, false, 100, std::nullopt, 0);
    EXPECT_EQ(state.IndexEnded(Plain(100), 100, 5020).status, Status::ProgressCount);
}

// The log written anew while the filtered view followed its end: the filter runs again when the
// build ends and its run ends on its last row, also when the log grew meanwhile (not on the row
// of the entry that was last when the run started).
TEST(ViewState, AFilterPausedWhileFollowingTheEndFollowsItWhenItRunsAgain)
{
    ViewState state;
    state.Reset();
    state.IndexEnded(Filtered(10, 95, 1), 100);
    state.WrittenAnew(1, true, ViewState::PausedFilter{"key", "text\n", std::nullopt, {}});
    const ViewState::IndexEnd end = state.IndexEnded(Plain(230), 230);
    EXPECT_EQ(end.move, LastRow);
    ASSERT_TRUE(end.restartPaused);
    const std::optional<ViewState::PausedFilter> paused = state.TakePaused();
    ASSERT_TRUE(paused);
    state.FilterApplied(229, false);
    state.RunStarted(2, 0);
    state.PausedRestarted(*paused, true, 2, 0);
    EXPECT_EQ(state.WhatTheRunMeansToSelect(Filtered(0, None, 2)).kind, ViewState::AimKind::None);
    EXPECT_TRUE(state.RunEndsOnLastRow(Filtered(0, None, 2)));
    state.RunClosed(2);
    EXPECT_EQ(state.MoveAtRunEnd(Filtered(30, 233, 2)), LastRow);
}

// A refresh in the background pauses the filter again before such a run ended: its run after
// that build ends on the last row too, unless the user moved.
TEST(ViewState, ARunToEndOnItsLastRowIsKnownUntilTheUserMoves)
{
    ViewState state;
    state.Reset();
    state.FilterApplied(None, true);
    state.RunStarted(1, 0);
    EXPECT_TRUE(state.RunEndsOnLastRow(Filtered(3, 20, 1)));
    EXPECT_FALSE(state.RunEndsOnLastRow(Plain(30)));
    state.IndexEnded(Filtered(4, 25, 1), 100);
    EXPECT_TRUE(state.RunEndsOnLastRow(Filtered(4, 25, 1)));
    state.UserMoved();
    EXPECT_FALSE(state.RunEndsOnLastRow(Filtered(4, 25, 1)));
}

TEST(ViewState, OnlyABuildFromTheStartShowsOnTheStatusLine)
{
    ViewState state;
    state.Reset();
    EXPECT_TRUE(state.BuildShowsOnStatusLine());
    state.IndexEnded(Plain(10), 10);
    state.RefreshStarted(9, true, 10, std::nullopt, 0);
    EXPECT_FALSE(state.BuildShowsOnStatusLine());
    state.WrittenAnew(0, false, std::nullopt);
    EXPECT_TRUE(state.BuildShowsOnStatusLine());
}

TEST(ViewState, OnlyAFiltersRowsHaveARunThatMeansToSelect)
{
    // A refresh aims at the entry on top; with plain rows no run means to select it, whatever
    // run the filter manager counts (its runs outlive a view).
    ViewState state;
    state.Reset();
    Opened(state);
    state.RefreshStarted(7, false, 100, std::nullopt, 0);
    EXPECT_EQ(state.WhatTheRunMeansToSelect(Plain(100)).kind, ViewState::AimKind::None);
    state.SetAim(ViewState::Aim{ViewState::AimKind::Entry, 7});
    EXPECT_EQ(state.WhatTheRunMeansToSelect(Filtered(10, 95, 3)).entry, 7u);
    // The user's Go To past the rows holds over plain rows too.
    state.UserAimed(120);
    EXPECT_EQ(state.WhatTheRunMeansToSelect(Plain(100)).entry, 120u);
}

} // namespace

// ---- What a command that rebuilds the rows keeps

TEST(ViewState, AnEntryAFiltersRunHasNoRowForHoldsUntilTheRunEnds)
{
    ViewState state;
    state.Reset();
    state.FilterApplied(None, false);
    state.RunStarted(1, 0);
    // Go To 101 while the run shows rows up to entry 105: its row stands in, the aim holds.
    ViewState::Rows rows = Filtered(22, 105, 1, 1);
    rows.growing = true;
    rows.firstSelected = 105;
    state.UserWentTo(101, rows, false);
    EXPECT_EQ(state.GetAim(), (Aim{AimKind::Entry, 101, true, true}));
    EXPECT_EQ(state.MoveOnGrowth(Filtered(40, 205, 1, 1)), std::nullopt);
    // A command meanwhile keeps the entry gone to, not the row standing in.
    EXPECT_EQ(state.EntryToKeep(rows).entry, 101u);
    // Its own row, or one past the rows: no stand-in.
    state.UserWentTo(105, rows, true);
    EXPECT_EQ(state.GetAim().kind, AimKind::None);
    state.UserWentTo(300, rows, false);
    EXPECT_EQ(state.GetAim(), (Aim{AimKind::Entry, 300, true, false}));
    // Rows that grow no more take no aim.
    rows.growing = false;
    state.UserWentTo(101, rows, false);
    EXPECT_EQ(state.GetAim().kind, AimKind::None);
}

TEST(ViewState, TheEntryKeptIsTheOneAimedAtThenTheSelectedThenTheKeptThenTheFocusAlone)
{
    ViewState state;
    state.Reset();
    ViewState::Rows rows = Filtered(10, 45, 1);
    rows.focused = 30;
    // The focus alone.
    EXPECT_EQ(state.EntryToKeep(rows), (Aim{AimKind::Entry, 30, false, false, true}));
    // The entry a run means to select.
    state.FilterApplied(20, false);
    state.RunStarted(1, 0);
    EXPECT_EQ(state.EntryToKeep(rows), (Aim{AimKind::Entry, 20}));
    // The first selected.
    rows.firstSelected = 40;
    rows.selected = 1;
    EXPECT_EQ(state.EntryToKeep(rows), (Aim{AimKind::Entry, 40}));
    // An entry gone to, its row standing in.
    rows.growing = true;
    state.UserWentTo(35, rows, false);
    EXPECT_EQ(state.EntryToKeep(rows), (Aim{AimKind::Entry, 35, true}));
}

TEST(ViewState, AFilterToldOnlyOnceItsRunStartedKeepsWhatTheViewAimsAt)
{
    ViewState state;
    state.Reset();
    // A Go To past the rows of a first indexing.
    ViewState::Rows plain = Plain(100);
    plain.growing = true;
    plain.buildInBackground = true;
    state.UserWentTo(5000, plain, false);
    // A filter that failed to apply tells nothing; one that runs aims at the entry, the user's.
    state.FilterStarted(plain, 1, 0);
    EXPECT_EQ(state.GetAim(), (Aim{AimKind::Entry, 5000, true}));
    // With nothing selected during a build, its run ends on its last row; the focus alone is no
    // entry to aim at.
    state.Reset();
    plain.focused = 7;
    state.FilterStarted(plain, 2, 0);
    EXPECT_EQ(state.GetAim().kind, AimKind::End);
}

TEST(ViewState, ARunToEndOnItsLastRowThatFoundNoRowsHandsThatOn)
{
    ViewState state;
    state.Reset();
    state.FilterApplied(None, true);
    state.RunStarted(1, 0);
    state.IndexEnded(Filtered(0, None, 1), 26);
    state.RunClosed(1);
    EXPECT_EQ(state.MoveAtRunEnd(Filtered(0, None, 1)), std::nullopt);
    // A refresh of the grown log, in the background: the filter's next run ends on its last row.
    EXPECT_TRUE(state.RunEndsOnLastRow(Filtered(0, None, 1)));
    // In the foreground: the resumed run does.
    const ViewState::FilteredRefresh refresh = state.FilteredRefreshStarted(Filtered(0, None, 1), KeptRows{}, 26);
    state.ResumedRun(refresh, 2, 0);
    state.RunClosed(2);
    EXPECT_EQ(state.MoveAtRunEnd(Filtered(30, 900, 2)), LastRow);
    // A move of the user's first: nothing is owed.
    state.Reset();
    state.FilterApplied(None, true);
    state.RunStarted(1, 0);
    state.IndexEnded(Filtered(0, None, 1), 26);
    state.RunClosed(1);
    state.MoveAtRunEnd(Filtered(0, None, 1));
    // A Go To over no rows, and none to come, moves nothing: it is still owed.
    state.UserWentTo(9, Filtered(0, None, 1), false);
    EXPECT_TRUE(state.RunEndsOnLastRow(Filtered(0, None, 1)));
    state.UserMoved();
    EXPECT_FALSE(state.RunEndsOnLastRow(Filtered(0, None, 1)));
}

// Go To past the rows during the first indexing, then F5 before the build reached the entry: the
// refresh's build goes on to it, whether or not the stopped build's rows held it.
TEST(ViewState, ARefreshThatCutsTheBuildShortReachesTheEntryTheUserWentTo)
{
    for (const long cutAt : {5000L, 19765L}) {
        SCOPED_TRACE(cutAt);
        ViewState state;
        state.Reset();
        ViewState::Rows growing = Plain(5000, 1);
        growing.growing = true;
        state.UserWentTo(19761, growing, false);
        state.BuildCutShort();
        const ViewState::IndexEnd cut = state.IndexEnded(Plain(cutAt, 1), std::uint32_t(cutAt));
        if (cutAt > 19761) {
            // It got there: the Go To ends on its entry as at any build's end.
            EXPECT_EQ(Describe(cut.move), Describe(ToEntry(19761, true)));
            continue;
        }
        EXPECT_EQ(Describe(cut.move), "no move");
        // The row standing in is the last one: the refresh does not take it for a view that
        // follows the end.
        state.RefreshStarted(4999, true, 5000, std::nullopt, 0);
        EXPECT_EQ(Describe(state.IndexEnded(Plain(19765, 1), 19765).move), Describe(ToEntry(19761, true)));
    }
    // The rows of the stopped build not set yet when its end is handled; a refresh that then
    // reads nothing still ends on the entry gone to (its row, or the last standing in).
    ViewState cut;
    cut.Reset();
    ViewState::Rows none = Plain(0);
    none.growing = true;
    cut.UserWentTo(345, none, false);
    cut.BuildCutShort();
    EXPECT_EQ(Describe(cut.IndexEnded(Plain(0), 348).move), Describe(ToEntry(345, true)));
    cut.Reset();
    ViewState::Rows all = Plain(348);
    all.growing = true;
    cut.UserWentTo(400, all, false);
    cut.BuildCutShort();
    EXPECT_EQ(Describe(cut.IndexEnded(Plain(348), 348).move), "no move");
    cut.RefreshStarted(347, true, 348, std::nullopt, 0);
    cut.RefreshReadNothing(347);
    EXPECT_EQ(Describe(cut.IndexEnded(Plain(348), 348).move), Describe(ToEntry(400, true)));
    // A build that ended by itself short of the entry: the last row stands in, and a refresh
    // after it follows the end.
    ViewState state;
    state.Reset();
    ViewState::Rows growing = Plain(5000, 1);
    growing.growing = true;
    state.UserWentTo(19761, growing, false);
    EXPECT_EQ(Describe(state.IndexEnded(Plain(6000, 1), 6000).move), Describe(ToEntry(19761, true)));
    state.RefreshStarted(5999, true, 6000, std::nullopt, 0);
    EXPECT_EQ(Describe(state.IndexEnded(Plain(19765, 1), 19765).move), "the last row");
}
