// Bookmarked entries merged into a result set: only into the part it has examined, each once.

#include "filters/ResultSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace {

using ::testing::ElementsAre;

TEST(ResultSetMerge, GoesIntoTheExaminedPartOnlyAndKeepsEachEntryOnce)
{
    auto set = std::make_shared<ResultSet>("x\n", nullptr);
    set->SetFirst(100);
    set->PrepareResume(100, 500);
    set->AddBatch(100, 500, {120, 300, 450});
    // 50 lies in front of the range, 600 behind what was examined; 300 is there already.
    EXPECT_EQ(set->MergeEntries({50, 100, 100, 300, 301, 500, 600}), 6u);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(100, 120, 300, 301, 450, 500));

    // After the range moved earlier the hole is left to the filter.
    set->ClipTo(50, 500);
    EXPECT_EQ(set->GetHole(), (ResultSet::Segment{50, 99}));
    set->MergeEntries({60, 99, 200});
    EXPECT_THAT(set->CopyEntries(), ElementsAre(100, 120, 200, 300, 301, 450, 500));

    // A set that has examined nothing takes nothing.
    auto fresh = std::make_shared<ResultSet>("x\n", nullptr);
    EXPECT_EQ(fresh->MergeEntries({1, 2, 3}), 0u);
}

// The list moves its rows by the insertions in the order given, so each position counts the
// ones before it; numbers after every held one, or held already, move no row.
TEST(ResultSetMerge, RecordsWhereTheNewNumbersCameAmongTheHeldOnes)
{
    auto set = std::make_shared<ResultSet>("x\n", nullptr);
    set->SetFirst(0);
    set->PrepareResume(0, 1000);
    set->AddBatch(0, 1000, {10, 20, 30, 40});
    set->TakeInsertions();
    set->MergeEntries({5, 6, 20, 25, 35, 36, 37, 50, 60});
    EXPECT_THAT(set->CopyEntries(), ElementsAre(5, 6, 10, 20, 25, 30, 35, 36, 37, 40, 50, 60));
    std::vector<std::size_t> moves;
    for (const ResultSet::Insertion& insertion : set->TakeInsertions()) {
        moves.push_back(insertion.position);
        moves.push_back(insertion.count);
    }
    EXPECT_THAT(moves, ElementsAre(0, 2, 4, 1, 6, 3));
}

} // namespace
