#pragma once
// Layout of the chart control: the value axis's top, the plot rectangle inside the client
// area, the ticks, the bars and the pie's slices. Painting and hit testing both use these
// functions, so that a click finds exactly the bar that was drawn.

#include "platform/WinTypes.h"

#include <cstddef>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

enum ChartStyle : int {
    ChartBars = 0x1,
    ChartPie = 0x2, // only when ChartBars is clear
    ChartValueGrid = 0x10,
    ChartCategoryGrid = 0x20,
    ChartValueLabels = 0x40,
    ChartDataTips = 0x100,
};

// The twelve colours of items that bring none (colour 0), by position.
COLORREF ChartPaletteColor(std::size_t index);
inline COLORREF ChartItemColor(COLORREF color, std::size_t index)
{
    return color != 0 ? color : ChartPaletteColor(index);
}

// The top of the value axis: the first tenth of the next power of ten (at least ten) above the
// largest value, or that power itself (0 gives 1, 10 gives 10, 11 gives 20, 1234 gives 2000).
double ComputeAxisMaximum(double maxValue);

// Decimal digits with "," between groups of three (-1234 gives "-1,234").
void FormatGroupedInteger(std::int64_t value, std::ostream& out);
std::string GroupedInteger(std::int64_t value);
// A value as the whole number its label shows (towards zero), held within 64 bits; NaN gives 0.
std::int64_t ChartLabelValue(double value);

// "12.5%" for a fraction of 0.125.
std::string PercentText(double fraction);

inline bool RectContains(const RECT& r, POINT pt)
{
    return pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom;
}

// The plot and the captions' rectangles for a client rectangle. labelWidth and labelHeight are
// the size of the axis maximum's label in the chart font; titleHeight is the height of the title
// drawn at the top (0 without one). Above the plot there is room for the title and, below it, a
// line of labels: the top tick's and that of a bar as high as the axis.
struct ChartAxisLayout {
    RECT plot{};
    RECT categoryCaption{};
    RECT valueCaption{}; // meaningful only with a value caption
};
ChartAxisLayout ComputeAxisLayout(const RECT& client, int style, int labelWidth, int labelHeight, int titleHeight,
                                  bool hasValueCaption, bool hasCategoryCaption);

// Where a value-axis tick's label is drawn (right-aligned, vertically centred on the tick).
RECT ComputeValueLabelRect(const RECT& plot, int tickY, int labelHeight);
// Where a bar's value is drawn (centred, just above the bar).
RECT ComputeBarValueLabelRect(const RECT& bar, int labelHeight);

// The vertical caption's text origin (its top-left corner before the quarter turn to the left)
// so that a text of the given size is centred in the rectangle.
POINT VerticalCaptionOrigin(const RECT& rect, int textWidth, int textHeight);

// Width of one category in single precision, as painting accumulates it; 0 without items.
float CategoryWidth(const RECT& plot, std::size_t itemCount);

struct ChartValueTick {
    int y = 0;
    std::int64_t value = 0; // the label's number
};
// The ticks of the value axis from the bottom up: one per whole number up to an axis maximum
// below 10 (so a count's labels are distinct), else eleven at its tenths; none when the plot
// is below 30 pixels.
std::vector<ChartValueTick> ComputeValueTicks(const RECT& plot, double axisMaximum);

// x of the category axis's ticks (one at the right end of each item); none when the items are
// narrower than 4 pixels.
std::vector<int> ComputeCategoryTicks(const RECT& plot, std::size_t itemCount);

// The rectangle of bar `index`; neighbours overlap by one pixel.
RECT ComputeBarRect(const RECT& plot, std::size_t itemCount, std::size_t index, double value, double axisMaximum);

// The first bar that contains the point and its rectangle, or -1.
int HitTestBars(const RECT& plot, const std::vector<double>& values, double axisMaximum, POINT pt, RECT* itemRect);

struct PieGeometry {
    int centerX = 0;
    int centerY = 0;
    int radius = 0;
};
// The circle inside the client area below a title of the given height.
PieGeometry ComputePieGeometry(const RECT& client, int titleHeight);

struct PieSlice {
    std::size_t index = 0; // the item's position
    double startAngle = 0; // radians, counter-clockwise from the positive x axis, y upwards
    double sweep = 0;
    double fraction = 0;   // of the total
    POINT closeEnd{};      // end of the radius that closes the slice, a little beyond the circle
    POINT fillPoint{};     // halfway out along the slice's middle
    POINT labelPoint{};    // centre of the percentage label
    bool hasLabel = false; // a label only for a slice of at least 1%
};
// Slices of the items with a value above 0, in order; the others keep their position.
std::vector<PieSlice> ComputePieSlices(const PieGeometry& pie, const std::vector<double>& values, double total);
