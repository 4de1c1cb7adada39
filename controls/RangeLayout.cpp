/*
 * Places the two handles of a range control and the bar between them, tells which one a point
 * hits, and turns a drag into new values. ComputeRangeLayout goes from values to pixels along the
 * track, DragRange goes back from pixels to values, and both scale by the same span. The functions
 * that alter values write into the caller's RangeValues.
 */
#include "controls/RangeLayout.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace {

// Right and bottom edges are outside, so the edge shared by a handle and the bar belongs to one of
// them.
bool PointIn(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

int Clamp32(std::int64_t v)
{
    return static_cast<int>(std::clamp<std::int64_t>(v, INT_MIN, INT_MAX));
}

// Offset of a value on the track, truncated towards zero.
int TrackOffset(int value, int minimum, double span, int trackWidth)
{
    if (span == 0.0)
        return 0;
    // Values outside the range (they are not clamped) stay far outside the window, not beyond int.
    const double offset = (static_cast<double>(value) - minimum) / span * trackWidth;
    // Limited before the cast, because converting a double beyond int's range is undefined; it
    // also leaves room for the pixels added later.
    return static_cast<int>(std::clamp(offset, -1.0e7, 1.0e7));
}

} // namespace

RangeLayout ComputeRangeLayout(const RangeValues& v, int clientWidth, int clientHeight)
{
    const int w = RangeTrackWidth(clientWidth);
    const int h = clientHeight;
    const double span = static_cast<double>(v.maximum) - v.minimum;
    const int s = TrackOffset(v.start, v.minimum, span, w);
    const int e = TrackOffset(v.end, v.minimum, span, w);
    RangeLayout layout;
    // On a track 200 wide for 0 to 100, values 25 and 75 give offsets 50 and 150: handles at 51-61
    // and 159-169, the bar at 61-159.
    layout.startHandle = RECT{s + 1, 1, s + 11, h - 1};
    layout.endHandle = RECT{e + 9, 1, e + 19, h - 1};
    layout.bar = RECT{s + 11, 1, e + 9, h - 1};
    return layout;
}

RangeDrag HitTestRange(const RangeLayout& layout, POINT point)
{
    // With equal values the handles overlap by two pixels and the bar is empty; the start handle
    // wins there.
    if (PointIn(layout.startHandle, point))
        return RangeDrag::Start;
    if (PointIn(layout.endHandle, point))
        return RangeDrag::End;
    if (PointIn(layout.bar, point))
        return RangeDrag::Bar;
    return RangeDrag::None;
}

void DragRange(RangeValues& v, RangeDrag part, int dx, int trackWidth)
{
    // A track without width cannot be dragged along.
    if (trackWidth <= 0 || part == RangeDrag::None)
        return;
    const double span = static_cast<double>(v.maximum) - v.minimum;
    // Truncates towards zero: on a track 200 wide with a span of 100, 10 pixels move 5 units and 1
    // pixel none.
    const auto d = static_cast<std::int64_t>(static_cast<double>(dx) / trackWidth * span);
    std::int64_t start = v.start;
    std::int64_t end = v.end;
    switch (part) {
    case RangeDrag::Start:
        start += d;
        if (start > end)
            start = end;
        if (start < v.minimum)
            start = v.minimum;
        break;
    case RangeDrag::End:
        end += d;
        if (end < start)
            end = start;
        if (end > v.maximum)
            end = v.maximum;
        break;
    case RangeDrag::Bar:
        start += d;
        end += d;
        // The bar keeps its width against either end.
        if (start <= v.minimum) {
            // In a range 0 to 100, dragging 20-50 by -30 gives -10 and 20, shifted back to 0 and
            // 30.
            end += v.minimum - start;
            start = v.minimum;
        }
        if (end >= v.maximum) {
            start -= end - v.maximum;
            end = v.maximum;
        }
        break;
    case RangeDrag::None:
        break;
    }
    v.start = Clamp32(start);
    v.end = Clamp32(end);
}

void SetRangeLimit(RangeValues& v, int limit)
{
    // A negative limit becomes the minimum with 0 on top, so minimum never exceeds maximum.
    if (limit < 0) {
        v.minimum = limit;
        v.maximum = 0;
    } else {
        v.minimum = 0;
        v.maximum = limit;
    }
}

void SetRangeValues(RangeValues& v, int start, int end)
{
    v.start = std::max(start, v.minimum);
    v.end = std::min(end, v.maximum);
}
