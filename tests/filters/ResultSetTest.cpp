#include "filters/ResultSet.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Segment = ResultSet::Segment;
constexpr std::uint32_t None = ResultSet::None;

// A set that examined first..last and found the given numbers.
std::shared_ptr<ResultSet> Examined(std::uint32_t first, std::uint32_t last, std::vector<std::uint32_t> found)
{
    auto set = std::make_shared<ResultSet>("x\n", nullptr);
    set->SetFirst(first);
    set->PrepareResume(first, last);
    set->AddBatch(first, last, found);
    return set;
}

TEST(ResultSet, NewSetHasNoRangeAndResumesAtTheRangesFirstEntry)
{
    ResultSet set("x\n", nullptr);
    EXPECT_EQ(set.GetFirst(), None);
    EXPECT_EQ(set.GetLast(), None);
    EXPECT_EQ(set.Size(), 0u);
    const auto plan = set.PrepareResume(5, 9);
    EXPECT_EQ(plan.start, 5u);
    EXPECT_EQ(plan.hole, (Segment{None, None}));
    EXPECT_EQ(set.GetFirst(), 5u);
}

TEST(ResultSet, TrimBelowEveryNumberEmptiesTheSetAndAboveChangesNothing)
{
    auto set = Examined(0, 99, {10, 20, 30});
    set->TrimAfter(5);
    EXPECT_THAT(set->CopyEntries(), IsEmpty());
    EXPECT_EQ(set->GetLast(), 5u);

    set = Examined(0, 99, {10, 20, 30});
    set->TrimAfter(50);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(10, 20, 30));
    // Entries 51..99 were examined and did not match: the set still covers them.
    EXPECT_EQ(set->GetLast(), 99u);
    EXPECT_EQ(set->PrepareResume(0, 120).start, 100u);
}

TEST(ResultSet, ClipAfterTheExaminedEntriesLeavesNothingExaminedFromTheNewFirst)
{
    auto set = Examined(0, 99, {10, 20});
    set->ClipTo(200, 300);
    EXPECT_THAT(set->CopyEntries(), IsEmpty());
    EXPECT_EQ(set->GetFirst(), 200u);
    EXPECT_EQ(set->GetLast(), 199u);
    EXPECT_EQ(set->PrepareResume(200, 300).start, 200u);
}

TEST(ResultSet, ClipInsideTheExaminedEntriesKeepsWhatItExamined)
{
    auto set = Examined(0, 500, {10, 120, 300, 450});
    set->ClipTo(100, 400);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(120, 300));
    EXPECT_EQ(set->GetFirst(), 100u);
    EXPECT_EQ(set->GetLast(), 400u);
    EXPECT_EQ(set->GetHole(), (Segment{None, None}));

    // No number at or after the new first: all go, and the examined end stays.
    set = Examined(0, 500, {10});
    set->ClipTo(100, 400);
    EXPECT_THAT(set->CopyEntries(), IsEmpty());
    EXPECT_EQ(set->GetLast(), 500u);
}

// Moving the range earlier without widening it: the entries in front of those examined were
// never looked at, so they become the hole that the next run reads first.
TEST(ResultSet, ClipToAnEarlierFirstLeavesTheUnexaminedEntriesToFilter)
{
    auto set = Examined(100, 500, {120, 300, 450});
    set->ClipTo(50, 300);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(120, 300));
    EXPECT_EQ(set->GetFirst(), 50u);
    EXPECT_EQ(set->GetLast(), 300u);
    EXPECT_EQ(set->GetHole(), (Segment{50, 99}));
    const auto plan = set->PrepareResume(50, 300);
    EXPECT_EQ(plan.hole, (Segment{50, 99}));
    EXPECT_EQ(plan.start, 301u);

    // A batch of the hole goes in front of the later numbers and shrinks the hole.
    EXPECT_EQ(set->AddBatch(50, 79, {55, 70}), 4u);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(55, 70, 120, 300));
    EXPECT_EQ(set->GetHole(), (Segment{80, 99}));
    EXPECT_EQ(set->GetLast(), 300u);
    set->AddBatch(80, 99, {99});
    EXPECT_EQ(set->GetHole(), (Segment{None, None}));
    EXPECT_THAT(set->CopyEntries(), ElementsAre(55, 70, 99, 120, 300));
}

TEST(ResultSet, ClipToARangeBeforeEverythingExaminedLeavesNothingExamined)
{
    auto set = Examined(100, 500, {120});
    set->ClipTo(10, 50);
    EXPECT_THAT(set->CopyEntries(), IsEmpty());
    EXPECT_EQ(set->GetFirst(), 10u);
    EXPECT_EQ(set->GetLast(), 9u);
    EXPECT_EQ(set->GetHole(), (Segment{None, None}));
    EXPECT_EQ(set->PrepareResume(10, 50).start, 10u);
}

TEST(ResultSet, TwoGapsBecomeOneHoleAndThePartBetweenIsExaminedAgain)
{
    auto set = Examined(100, 500, {120, 300});
    set->ClipTo(50, 500);
    set->AddBatch(50, 59, {55});
    ASSERT_EQ(set->GetHole(), (Segment{60, 99}));
    set->ClipTo(20, 500);
    EXPECT_EQ(set->GetHole(), (Segment{20, 99}));
    EXPECT_THAT(set->CopyEntries(), ElementsAre(120, 300));
    EXPECT_EQ(set->GetLast(), 500u);
}

TEST(ResultSet, TrimThroughTheHoleLeavesOnlyWhatLiesInFrontOfIt)
{
    auto set = Examined(100, 500, {120, 300});
    set->ClipTo(50, 500);
    set->AddBatch(50, 59, {55});
    set->TrimAfter(70);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(55));
    EXPECT_EQ(set->GetLast(), 59u);
    EXPECT_EQ(set->GetHole(), (Segment{None, None}));
    EXPECT_EQ(set->PrepareResume(50, 500).start, 60u);
}

// A run stopped inside the hole, then the range's end moved in front of what is left of it:
// the entries between the new end and the hole were examined, those after it are forgotten.
TEST(ResultSet, TrimInFrontOfAHoleKeepsTheEndItWasGiven)
{
    auto set = Examined(30, 70, {35});
    set->ClipTo(10, 50);
    ASSERT_EQ(set->GetHole(), (Segment{10, 29}));
    set->AddBatch(10, 19, {12}); // stopped here
    set->TrimAfter(15);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(12));
    EXPECT_EQ(set->GetLast(), 15u);
    EXPECT_EQ(set->GetHole(), (Segment{None, None}));
    EXPECT_EQ(set->PrepareResume(10, 50).start, 16u);
}

TEST(ResultSet, ResumeOverAnEarlierRangeWithoutAClipAlsoFillsTheGap)
{
    auto set = Examined(100, 200, {150});
    const auto plan = set->PrepareResume(0, 300);
    EXPECT_EQ(plan.hole, (Segment{0, 99}));
    EXPECT_EQ(plan.start, 201u);
}

// A range that begins after the entries examined, with no clip before: the entries between
// were never examined, so the set starts over at the range's first entry instead of claiming
// them.
TEST(ResultSet, ResumeOverALaterRangeWithoutAClipLeavesNoGap)
{
    auto set = Examined(11, 16, {12});
    auto plan = set->PrepareResume(23, 40);
    EXPECT_EQ(plan.start, 23u);
    EXPECT_EQ(set->GetFirst(), 23u);
    EXPECT_THAT(set->CopyEntries(), IsEmpty());
    set->AddBatch(23, 40, {30});
    plan = set->PrepareResume(11, 40);
    EXPECT_EQ(plan.hole, (Segment{11, 22}));
    EXPECT_EQ(plan.start, 41u);
}

// Random moves of the range (resumes, trims and clips) against a random filter outcome: every
// entry the set counts as examined is in it exactly when it matches, and a resume leaves no
// entry of its range unexamined.
TEST(ResultSet, RandomRangeMovesNeverLoseOrInventAMatch)
{
    std::mt19937 rng(5);
    constexpr std::uint32_t n = 60;
    for (int round = 0; round < 5000; ++round) {
        std::vector<bool> matches(n);
        for (std::size_t e = 0; e < n; ++e)
            matches[e] = rng() % 3 == 0;
        ResultSet set("x\n", nullptr);
        std::string moves;
        auto examined = [&] {
            std::vector<bool> seen(n);
            ResultSet::Reader reader(set);
            const Segment hole = set.GetHole();
            if (reader.First() == None || reader.Last() == None)
                return seen;
            for (std::uint32_t e = reader.First(); e <= reader.Last() && e < n; ++e)
                seen[e] = hole.first == None || e < hole.first || e > hole.last;
            return seen;
        };
        auto check = [&] {
            const std::vector<bool> seen = examined();
            const std::vector<std::uint32_t> entries = set.CopyEntries();
            ASSERT_TRUE(std::is_sorted(entries.begin(), entries.end())) << moves;
            for (std::uint32_t e = 0; e < n; ++e) {
                const bool held = std::binary_search(entries.begin(), entries.end(), e);
                ASSERT_EQ(held, seen[e] && matches[e]) << "entry " << e << " after" << moves;
            }
        };
        for (int move = 0; move < 10; ++move) {
            std::uint32_t a = rng() % n, b = rng() % n;
            if (a > b)
                std::swap(a, b);
            switch (rng() % 3) {
            case 0: {
                moves += " resume " + std::to_string(a) + ".." + std::to_string(b);
                const auto plan = set.PrepareResume(a, b);
                auto read = [&](std::uint32_t from, std::uint32_t to) {
                    for (std::uint32_t at = from; at <= to;) {
                        const std::uint32_t end = std::min(to, at + std::uint32_t(rng() % 7));
                        std::vector<std::uint32_t> found;
                        for (std::uint32_t e = at; e <= end; ++e)
                            if (matches[e])
                                found.push_back(e);
                        // The log's last entry may be cut short when read.
                        set.AddBatch(at, end, found, end == to && rng() % 2 == 0);
                        at = end + 1;
                    }
                };
                if (plan.hole.first != None)
                    read(plan.hole.first, plan.hole.last);
                if (plan.start <= b)
                    read(plan.start, b);
                const std::vector<bool> seen = examined();
                for (std::uint32_t e = a; e <= b; ++e)
                    ASSERT_TRUE(seen[e]) << "entry " << e << " unexamined after" << moves;
                break;
            }
            case 1:
                moves += " trim " + std::to_string(b);
                set.TrimAfter(b);
                break;
            default:
                moves += " clip " + std::to_string(a) + ".." + std::to_string(b);
                set.ClipTo(a, b);
                break;
            }
            check();
            if (HasFatalFailure())
                return;
        }
    }
}

TEST(ResultSet, TheLogsLastEntryWhenExaminedIsExaminedAgainByTheNextResume)
{
    // A match or not, the entry read as the log's last is taken back; the one before it stays.
    for (const bool matched : {true, false}) {
        SCOPED_TRACE(matched);
        auto set = std::make_shared<ResultSet>("x\n", nullptr);
        set->PrepareResume(0, 9);
        set->AddBatch(0, 9, matched ? std::vector<std::uint32_t>{4, 9} : std::vector<std::uint32_t>{4}, true);
        const auto plan = set->PrepareResume(0, 14);
        EXPECT_EQ(plan.start, 9u);
        EXPECT_THAT(set->CopyEntries(), ElementsAre(4u));
        set->AddBatch(9, 14, {14});
        // Read with entries after it: nothing is taken back.
        EXPECT_EQ(set->PrepareResume(0, 20).start, 15u);
        EXPECT_THAT(set->CopyEntries(), ElementsAre(4u, 14u));
    }

    // A run stopped before the log's end and a batch of the hole take nothing back.
    auto set = Examined(0, 9, {3});
    set->AddBatch(10, 19, {12}, false);
    EXPECT_EQ(set->PrepareResume(0, 30).start, 20u);
    set = std::make_shared<ResultSet>("x\n", nullptr);
    set->PrepareResume(10, 19);
    set->AddBatch(10, 19, {12}, true);
    set->ClipTo(0, 19);
    set->AddBatch(0, 9, {5}, true);
    EXPECT_EQ(set->PrepareResume(0, 30).start, 19u);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(5u, 12u));

    // A set of the one entry examined has nothing examined left: it starts at the range's first.
    set = std::make_shared<ResultSet>("x\n", nullptr);
    set->PrepareResume(0, 0);
    set->AddBatch(0, 0, {0}, true);
    const auto plan = set->PrepareResume(0, 5);
    EXPECT_EQ(plan.start, 0u);
    EXPECT_EQ(plan.hole, (Segment{None, None}));
    EXPECT_THAT(set->CopyEntries(), IsEmpty());

    // An end trimmed before the open entry, or the range reset, leaves it examined as it is.
    set = Examined(0, 9, {2, 8});
    set->AddBatch(10, 19, {15, 19}, true);
    set->TrimAfter(16);
    EXPECT_EQ(set->PrepareResume(0, 30).start, 17u);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(2u, 8u, 15u));
}

TEST(ResultSet, EraseClearAndCompact)
{
    auto set = Examined(0, 99, {1, 2, 3});
    EXPECT_TRUE(set->Erase(2));
    EXPECT_FALSE(set->Erase(2));
    EXPECT_THAT(set->CopyEntries(), ElementsAre(1, 3));
    set->Clear();
    EXPECT_EQ(set->Size(), 0u);
    EXPECT_EQ(set->GetLast(), 99u);
    set->ResetRange();
    EXPECT_EQ(set->GetFirst(), None);
    EXPECT_EQ(set->GetLast(), None);

    std::vector<std::uint32_t> many;
    for (std::uint32_t i = 0; i < 100000; ++i)
        many.push_back(i);
    auto big = Examined(0, 99999, {});
    for (std::uint32_t i = 0; i < 100000; i += 1000)
        big->AddBatch(100000 + i, 100000 + i + 999,
                      std::vector<std::uint32_t>(many.begin() + i, many.begin() + i + 1000));
    big->Compact();
    ResultSet::Reader reader(*big);
    EXPECT_EQ(reader.Entries().size(), 100000u);
    EXPECT_LE(reader.Entries().capacity() * sizeof(std::uint32_t), 100000u * 4 + 100000u / 2);
}

} // namespace

TEST(ResultSet, TheLogsLastEntryIsExaminedAgainOnlyOnceTheLogGrewSinceItWasRead)
{
    const LogGrowthMark read{10, 500};
    auto set = std::make_shared<ResultSet>("x\n", nullptr);
    set->PrepareResume(0, 9, read);
    set->AddBatch(0, 9, {4, 9}, true, read);
    // Unchanged, as often as it resumes: nothing is taken back and nothing is left to read.
    for (int i = 0; i < 2; ++i) {
        const auto plan = set->PrepareResume(0, 9, read);
        EXPECT_EQ(plan.start, 10u);
        EXPECT_THAT(set->CopyEntries(), ElementsAre(4u, 9u));
    }
    EXPECT_TRUE(set->ResumeReadsNothing(0, 9, read));
    EXPECT_FALSE(set->ResumeReadsNothing(0, 10, LogGrowthMark{11, 600}));
    EXPECT_FALSE(set->ResumeReadsNothing(0, 9, LogGrowthMark{10, 520}));
    // A range that ends before it has nothing to read again.
    EXPECT_TRUE(set->ResumeReadsNothing(0, 5, LogGrowthMark{11, 600}));
    // Bytes that added no entry (the last line's end) are growth too.
    EXPECT_EQ(set->PrepareResume(0, 9, LogGrowthMark{10, 520}).start, 9u);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(4u));

    // So are more entries; and the mark is that of the batch that read the entry last.
    set = std::make_shared<ResultSet>("x\n", nullptr);
    set->PrepareResume(0, 9, read);
    set->AddBatch(0, 9, {9}, true, read);
    set->PrepareResume(0, 9, read);
    EXPECT_EQ(set->PrepareResume(0, 12, LogGrowthMark{13, 800}).start, 9u);
    const LogGrowthMark later{13, 800};
    set->AddBatch(9, 12, {12}, true, later);
    EXPECT_EQ(set->PrepareResume(0, 12, later).start, 13u);
    EXPECT_THAT(set->CopyEntries(), ElementsAre(12u));
}
