// The arithmetic of the range control.

#include "controls/RangeLayout.h"

#include <gtest/gtest.h>

namespace {

// Checks the range control's arithmetic on plain values, without a window. ComputeRangeLayout
// turns values and a client size into handle and bar rectangles, HitTestRange turns a point into
// the part to drag, and DragRange applies a pixel offset, scaled by the track width, to the
// values. The values are changed in place, so within a test each expectation builds on the calls
// before it.
TEST(RangeLayout, HandlesAndBarFollowTheValues)
{
    RangeValues v; // 0..100, start 0, end 100
    v.start = 25;
    v.end = 75;
    const RangeLayout l = ComputeRangeLayout(v, 220, 24); // track 200
    // The start handle begins at 1 + 25 * 200 / 100 = 51 and the end handle at 9 + 150 = 159. Both
    // are 10 pixels wide, and the bar fills the space between them.
    EXPECT_EQ(l.startHandle.left, 51);
    EXPECT_EQ(l.startHandle.right, 61);
    EXPECT_EQ(l.startHandle.top, 1);
    EXPECT_EQ(l.startHandle.bottom, 23);
    EXPECT_EQ(l.endHandle.left, 159);
    EXPECT_EQ(l.endHandle.right, 169);
    EXPECT_EQ(l.bar.left, 61);
    EXPECT_EQ(l.bar.right, 159);
}

TEST(RangeLayout, AnEmptyRangePutsBothHandlesLeft)
{
    RangeValues v;
    SetRangeLimit(v, 0);
    v.start = 0;
    v.end = 0;
    const RangeLayout l = ComputeRangeLayout(v, 220, 24);
    // With minimum and maximum both 0 there is no span to scale by, so the handles stay at their
    // base offsets, 1 and 9.
    EXPECT_EQ(l.startHandle.left, 1);
    EXPECT_EQ(l.endHandle.left, 9);
    // Dragging cannot move anything either.
    DragRange(v, RangeDrag::End, 50, 200);
    EXPECT_EQ(v.end, 0);
}

TEST(RangeLayout, HitTestsStartEndBarInThatOrder)
{
    RangeValues v;
    v.start = 50;
    v.end = 50; // handles touch the bar of no width
    const RangeLayout l = ComputeRangeLayout(v, 220, 24);
    EXPECT_EQ(HitTestRange(l, POINT{l.startHandle.left, 5}), RangeDrag::Start);
    EXPECT_EQ(HitTestRange(l, POINT{l.endHandle.right - 1, 5}), RangeDrag::End);
    // The right edge is exclusive: the pixel before it still hits.
    EXPECT_EQ(HitTestRange(l, POINT{l.endHandle.right, 5}), RangeDrag::None);
    EXPECT_EQ(HitTestRange(l, POINT{l.startHandle.left, 0}), RangeDrag::None);
    v.start = 10;
    const RangeLayout wide = ComputeRangeLayout(v, 220, 24);
    // The start handle now covers 21..31 and the end handle begins at 109, so 60 lies on the bar.
    EXPECT_EQ(HitTestRange(wide, POINT{60, 10}), RangeDrag::Bar);
}

TEST(RangeLayout, DraggingMovesValues)
{
    RangeValues v;
    DragRange(v, RangeDrag::Start, 50, 200); // 50 of 200 pixels of a range of 100
    EXPECT_EQ(v.start, 25);
    DragRange(v, RangeDrag::Start, 0, 200);
    EXPECT_EQ(v.start, 25);
    // A step below one value is dropped (truncated towards zero).
    DragRange(v, RangeDrag::Start, 1, 200);
    EXPECT_EQ(v.start, 25);
    // 400 pixels would add 200, but the start may not pass the end.
    DragRange(v, RangeDrag::Start, 400, 200); // stops at the end
    EXPECT_EQ(v.start, 100);
    DragRange(v, RangeDrag::End, -1000, 200); // stops at the start
    EXPECT_EQ(v.end, 100);
    v.start = 10;
    v.end = 20;
    DragRange(v, RangeDrag::Start, -400, 200);
    EXPECT_EQ(v.start, 0);
    DragRange(v, RangeDrag::End, 1000, 200);
    EXPECT_EQ(v.end, 100);
}

TEST(RangeLayout, TheBarKeepsItsWidthAgainstEitherEnd)
{
    RangeValues v;
    v.start = 10;
    v.end = 40;
    // Only 10 values are free below the start, so the move is cut to -10 for both ends and the
    // width of 30 survives.
    DragRange(v, RangeDrag::Bar, -40, 200); // -20
    EXPECT_EQ(v.start, 0);
    EXPECT_EQ(v.end, 30);
    DragRange(v, RangeDrag::Bar, 400, 200); // +200
    EXPECT_EQ(v.start, 70);
    EXPECT_EQ(v.end, 100);
    DragRange(v, RangeDrag::Bar, -20, 200); // -10
    EXPECT_EQ(v.start, 60);
    EXPECT_EQ(v.end, 90);
}

TEST(RangeLayout, LimitsAndValues)
{
    RangeValues v;
    // A negative limit becomes the minimum with 0 as maximum; a positive one does the reverse.
    SetRangeLimit(v, -10);
    EXPECT_EQ(v.minimum, -10);
    EXPECT_EQ(v.maximum, 0);
    SetRangeLimit(v, 500);
    EXPECT_EQ(v.minimum, 0);
    EXPECT_EQ(v.maximum, 500);
    SetRangeValues(v, -5, 900);
    EXPECT_EQ(v.start, 0);
    EXPECT_EQ(v.end, 500);
    // Taken without reordering: the handles cross.
    SetRangeValues(v, 20, 10);
    EXPECT_EQ(v.start, 20);
    EXPECT_EQ(v.end, 10);
    // The track is 500 pixels for 500 values, which puts the start handle at 21 and the end handle
    // at 19.
    const RangeLayout l = ComputeRangeLayout(v, 520, 20);
    EXPECT_GT(l.startHandle.left, l.endHandle.left - 9);
}

TEST(RangeLayout, ExtremeRangesStayInBounds)
{
    RangeValues v;
    v.minimum = INT32_MIN;
    v.maximum = INT32_MAX;
    v.start = INT32_MIN;
    v.end = INT32_MAX;
    // The span of 4294967295 does not fit a 32-bit int, so the scaling needs wider arithmetic. The
    // bar already fills the range and cannot move.
    DragRange(v, RangeDrag::Bar, 1000, 1);
    EXPECT_EQ(v.end, INT32_MAX);
    EXPECT_EQ(v.start, INT32_MIN);
    // A track without width (a client narrower than 20 pixels) does not move.
    v.start = 0;
    // A track of 0 must be caught before it is used as a divisor.
    DragRange(v, RangeDrag::Start, 5, 0);
    DragRange(v, RangeDrag::Start, 5, -8);
    EXPECT_EQ(v.start, 0);
    const RangeLayout l = ComputeRangeLayout(v, 10, 10);
    EXPECT_EQ(l.startHandle.top, 1);
}

} // namespace
