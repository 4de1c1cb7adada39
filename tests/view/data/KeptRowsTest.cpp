// The rows of a filtered list kept by entry across a refresh that rebuilds them.

#include "view/data/KeptRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

using Rows = std::vector<std::uint32_t>;
using Ranges = std::vector<std::pair<long, long>>;

RowState KeepAndPlace(const Rows& before, const RowState& state, const Rows& after, KeptRows* keptOut = nullptr)
{
    const KeptRows kept =
        KeepRows(state, static_cast<long>(before.size()), [&](long row) { return before[std::size_t(row)]; });
    if (keptOut)
        *keptOut = kept;
    return PlaceRows(kept, static_cast<long>(after.size()), [&](std::uint32_t entry) {
        return static_cast<long>(std::lower_bound(after.begin(), after.end(), entry) - after.begin());
    });
}

Rows EveryFifth(std::uint32_t count)
{
    Rows rows;
    for (std::uint32_t e = 0; e < count; e += 5)
        rows.push_back(e);
    return rows;
}

TEST(KeptRows, RowsThatGrewAtTheEndKeepEverySelectedRowTheFocusTheAnchorAndTheTop)
{
    RowState state;
    state.ranges = {{11, 11}, {17, 17}, {23, 23}};
    state.focus = 17;
    state.anchor = 11;
    state.top = 4;
    KeptRows kept;
    for (const Rows& after : {EveryFifth(200), EveryFifth(260)}) {
        const RowState placed = KeepAndPlace(EveryFifth(200), state, after, &kept);
        EXPECT_EQ(placed.ranges, (Ranges{{11, 11}, {17, 17}, {23, 23}}));
        EXPECT_EQ(placed.focus, 17);
        EXPECT_EQ(placed.anchor, 11);
        EXPECT_EQ(placed.top, 4);
    }
    EXPECT_FALSE(kept.followsEnd);

    // Every row selected stays every row of the old ones; the new rows are not selected.
    state = RowState{{{0, 39}}, 11, 11, 0};
    EXPECT_EQ(KeepAndPlace(EveryFifth(200), state, EveryFifth(260)).ranges, (Ranges{{0, 39}}));
}

TEST(KeptRows, TheLastRowsEntryExaminedAgainIsPlacedWhenItsRunEnds)
{
    // The last entry matched, was taken back for a second look and matched again: the run that
    // ended on it ends on it again. Two rows selected there stay as they are: only a lone last
    // row follows the end.
    KeptRows kept;
    RowState placed = KeepAndPlace({0, 5, 10, 15}, RowState{{{2, 3}}, 3, 2, 0}, {0, 5, 10, 15, 20}, &kept);
    EXPECT_FALSE(kept.followsEnd);
    EXPECT_EQ(placed.ranges, (Ranges{{2, 3}}));
    EXPECT_EQ(placed.focus, 3);
    EXPECT_EQ(placed.anchor, 2);

    // Its end made it no match: the run keeps the rest, and nothing has the focus.
    placed = KeepAndPlace({0, 5, 10, 15}, RowState{{{2, 3}}, 3, 2, 3}, {0, 5, 10});
    EXPECT_EQ(placed.ranges, (Ranges{{2, 2}}));
    EXPECT_EQ(placed.focus, -1);
    EXPECT_EQ(placed.anchor, 2);
    EXPECT_EQ(placed.top, 2);
}

TEST(KeptRows, OnlyALoneLastRowFollowsTheEnd)
{
    const Rows rows = EveryFifth(200);
    const auto follows = [&](const Ranges& ranges, long focus) {
        return KeepRows(RowState{ranges, focus, focus, 0}, 40, [&](long row) { return rows[std::size_t(row)]; })
            .followsEnd;
    };
    EXPECT_TRUE(follows({{39, 39}}, 39));
    // The focus alone on the last row, nothing selected.
    EXPECT_TRUE(follows({}, 39));
    // Every row, a run up to the last one, another row beside it, or a lone row elsewhere.
    EXPECT_FALSE(follows({{0, 39}}, 39));
    EXPECT_FALSE(follows({{10, 39}}, 39));
    EXPECT_FALSE(follows({{5, 5}, {39, 39}}, 39));
    EXPECT_FALSE(follows({{5, 5}}, 39));
    EXPECT_FALSE(follows({{39, 39}}, 38));
}

TEST(KeptRows, RowsThatCameBetweenJoinTheRunAroundThemAndMoveTheRowsAfter)
{
    // Entries in front and between (a range begun earlier): the rows move on with their entries.
    const RowState placed =
        KeepAndPlace({10, 20, 30, 40}, RowState{{{0, 1}, {3, 3}}, 3, 0, 1}, {5, 10, 15, 20, 25, 30, 40});
    EXPECT_EQ(placed.ranges, (Ranges{{1, 3}, {6, 6}}));
    EXPECT_EQ(placed.focus, 6);
    EXPECT_EQ(placed.anchor, 1);
    EXPECT_EQ(placed.top, 3);

    // Runs that now meet become one; an empty list keeps nothing.
    EXPECT_EQ(KeepAndPlace({10, 20, 30}, RowState{{{0, 0}, {2, 2}}, 2, 0, 0}, {10, 30}).ranges, (Ranges{{0, 1}}));
    const RowState none = KeepAndPlace({10, 20}, RowState{{{0, 1}}, 1, 0, 0}, {});
    EXPECT_TRUE(none.ranges.empty());
    EXPECT_EQ(none.focus, -1);
}

} // namespace
