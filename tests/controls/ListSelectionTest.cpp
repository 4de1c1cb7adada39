// The range selection of the lists.

#include "controls/ListSelection.h"

#include <gtest/gtest.h>

#include <random>
#include <set>

namespace {

// Checks ListSelection, which reports its selected indexes as ascending inclusive ranges. The
// first two tests take one object through a fixed series of edits, so each expectation depends on
// the calls before it. The last applies random edits to a ListSelection and a plain std::set side
// by side and compares count, membership and range shape after every step.
TEST(ListSelection, RangesJoinSplitAndCount)
{
    ListSelection s;
    EXPECT_EQ(s.First(), -1);
    EXPECT_EQ(s.Last(), -1);
    s.Add(10, 19);
    s.Add(20, 25); // touches: one range
    EXPECT_EQ(s.Ranges().size(), 1u);
    EXPECT_EQ(s.Count(), 16);
    // Cutting the middle out of 10..25 leaves 10..11 and 14..25, 2 + 12 = 14 items.
    s.Remove(12, 13);
    EXPECT_EQ(s.Ranges().size(), 2u);
    EXPECT_EQ(s.Count(), 14);
    EXPECT_FALSE(s.Contains(12));
    EXPECT_TRUE(s.Contains(14));
    // The search excludes its argument, so -1 starts a walk from the first item; a result of -1
    // ends it.
    EXPECT_EQ(s.NextAfter(11), 14);
    EXPECT_EQ(s.NextAfter(-1), 10);
    EXPECT_EQ(s.NextAfter(25), -1);
    EXPECT_EQ(s.Last(), 25);
    s.Add(0, 99999999);
    EXPECT_EQ(s.Count(), 100000000);
    EXPECT_EQ(s.Ranges().size(), 1u);
    // The argument is an item count, so 0..49 stay.
    s.Truncate(50);
    EXPECT_EQ(s.Count(), 50);
    EXPECT_EQ(s.Last(), 49);
    s.Truncate(0);
    EXPECT_TRUE(s.Empty());
}

TEST(ListSelection, InsertAndRemoveShiftItems)
{
    ListSelection s;
    s.Add(2, 4);
    s.InsertAt(3); // 2, (new 3), 4, 5
    EXPECT_TRUE(s.Contains(2));
    EXPECT_FALSE(s.Contains(3));
    EXPECT_TRUE(s.Contains(4));
    EXPECT_TRUE(s.Contains(5));
    EXPECT_EQ(s.Count(), 3);
    s.RemoveAt(3); // the gap closes: 2..4 again
    EXPECT_EQ(s.Ranges().size(), 1u);
    EXPECT_EQ(s.Count(), 3);
    // Item 0 is not selected, yet its removal moves 2..4 down to 1..3.
    s.RemoveAt(0);
    EXPECT_EQ(s.First(), 1);
    EXPECT_EQ(s.Last(), 3);
}

TEST(ListSelection, AgreesWithASetUnderRandomEdits)
{
    // The fixed seed repeats the same edits each run, so a failing step can be reproduced.
    std::mt19937 random(7);
    ListSelection s;
    std::set<long> model;
    for (int step = 0; step < 3000; ++step) {
        const long a = static_cast<long>(random() % 200);
        const long b = a + static_cast<long>(random() % 20);
        switch (random() % 4) {
        case 0:
            s.Add(a, b);
            for (long i = a; i <= b; ++i)
                model.insert(i);
            break;
        case 1:
            s.Remove(a, b);
            for (long i = a; i <= b; ++i)
                model.erase(i);
            break;
        case 2: {
            // One item or a few at once.
            const long n = 1 + (b - a) % 3;
            s.InsertAt(a, n);
            std::set<long> shifted;
            for (long i : model)
                shifted.insert(i >= a ? i + n : i);
            model = shifted;
            break;
        }
        default: {
            s.RemoveAt(a);
            std::set<long> shifted;
            for (long i : model) {
                if (i != a)
                    shifted.insert(i > a ? i - 1 : i);
            }
            model = shifted;
            break;
        }
        }
        // Inserts can push items past 259, beyond the membership loop below; the count still
        // covers them.
        ASSERT_EQ(s.Count(), static_cast<long>(model.size()));
        for (long i = 0; i < 260; ++i)
            ASSERT_EQ(s.Contains(i), model.count(i) == 1) << "step " << step << " item " << i;
        // Ranges stay disjoint and never touch.
        long previousEnd = -2;
        // Starting at -2 lets the first range begin at 0. After 10..19 the next must begin at 21
        // or later, since 20 should have been joined.
        for (const auto& [first, last] : s.Ranges()) {
            ASSERT_GT(first, previousEnd + 1);
            ASSERT_LE(first, last);
            previousEnd = last;
        }
    }
}

} // namespace
