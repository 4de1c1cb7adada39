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

} // namespace
