#pragma once
// The arithmetic of the range control: where its handles and bar lie, and how dragging moves
// its values. No window is needed here.

#include "platform/WinTypes.h"

struct RangeValues {
    int minimum = 0;
    int maximum = 100;
    int start = 0;
    int end = 100;
};

struct RangeLayout {
    RECT startHandle;
    RECT endHandle;
    RECT bar;
};

enum class RangeDrag { None, Start, End, Bar };

// Track width: the client width less 20 pixels for the two handles.
inline int RangeTrackWidth(int clientWidth)
{
    return clientWidth - 20;
}

// Handle and bar rectangles for a client area. An empty range (maximum equal to minimum) puts
// both handles at the left end.
RangeLayout ComputeRangeLayout(const RangeValues& values, int clientWidth, int clientHeight);

// The part under a point: start handle, end handle or bar, tested in that order.
RangeDrag HitTestRange(const RangeLayout& layout, POINT point);

// Moves the dragged part by dx pixels on a track of trackWidth pixels.
void DragRange(RangeValues& values, RangeDrag part, int dx, int trackWidth);

// limit to 0 when limit is negative, else 0 to limit; the values stay.
void SetRangeLimit(RangeValues& values, int limit);

// start no lower than the minimum, end no higher than the maximum; not reordered.
void SetRangeValues(RangeValues& values, int start, int end);
