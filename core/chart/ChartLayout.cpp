#include "core/chart/ChartLayout.h"

#include "core/Formatting.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <limits>
#include <sstream>

namespace {

constexpr std::array<COLORREF, 12> kPalette = {0xAA0000, 0x00FF00, 0x0000AA, 0xFFFF00, 0xAA00AA, 0x00FFFF,
                                               0xFF0000, 0x00AA00, 0x0000FF, 0xAAAA00, 0xFF00FF, 0x00AAAA};

constexpr double kPi = 3.14159265358979323846;

} // namespace

COLORREF ChartPaletteColor(std::size_t index)
{
    return kPalette[index % kPalette.size()];
}

double ComputeAxisMaximum(double maxValue)
{
    if (!std::isfinite(maxValue))
        return 1; // an infinite value would never shrink below 1
    double v = maxValue;
    int k = 0;
    while (v > 1) {
        v *= 0.1;
        ++k;
    }
    if (k < 1)
        k = 1;
    const double p = std::pow(10.0, k);
    // Whole tenths of p, computed exactly so that a maximum of 3 gives 4 and not a rounded 3.
    for (int tenth = 1; tenth <= 9; ++tenth) {
        const double candidate = p * tenth / 10;
        if (candidate > maxValue)
            return candidate;
    }
    return p;
}

void FormatGroupedInteger(std::int64_t value, std::ostream& out)
{
    if (value < 0)
        out << '-';
    // The magnitude of the lowest value does not fit its own type.
    const std::uint64_t magnitude =
        value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    out << Thousands(magnitude);
}

std::int64_t ChartLabelValue(double value)
{
    if (std::isnan(value))
        return 0;
    // 2^63 is exact in a double; anything from there on is held at the ends.
    constexpr double limit = 9223372036854775808.0;
    if (value >= limit)
        return std::numeric_limits<std::int64_t>::max();
    if (value <= -limit)
        return std::numeric_limits<std::int64_t>::min();
    return static_cast<std::int64_t>(value);
}

std::string GroupedInteger(std::int64_t value)
{
    std::ostringstream out;
    FormatGroupedInteger(value, out);
    return out.str();
}

std::string PercentText(double fraction)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.1f%%", fraction * 100);
    return text;
}

ChartAxisLayout ComputeAxisLayout(const RECT& client, int style, int labelWidth, int labelHeight, int titleHeight,
                                  bool hasValueCaption, bool hasCategoryCaption)
{
    ChartAxisLayout layout;
    RECT& r = layout.plot;
    r = client;
    r.left += (style & ChartValueLabels) ? labelWidth + 4 : 2;
    // The label's width leaves room enough above a wide label; a narrow one (a count below 10)
    // needs the title's height and a label's line, or the title runs into the top tick's label
    // and the value of a bar that reaches the top.
    r.top += std::max(labelWidth + 2, std::max(titleHeight, 0) + labelHeight + 2);
    r.right -= 4;
    r.bottom -= labelHeight + 2;
    if (hasCategoryCaption)
        r.bottom -= labelHeight + 4;
    // A chart too small for its texts keeps a plot of no height below the title; what does not
    // fit is cut off at the bottom rather than drawn upwards over the title.
    r.bottom = std::max(r.bottom, r.top);
    layout.categoryCaption = RECT{r.left, r.bottom + labelHeight, r.right, r.bottom + 2 * labelHeight + 2};
    if (hasValueCaption) {
        layout.valueCaption = RECT{0, r.top, labelHeight + 2, r.bottom};
        r.left += labelHeight + 8;
    }
    r.right = std::max(r.right, r.left);
    return layout;
}

RECT ComputeValueLabelRect(const RECT& plot, int tickY, int labelHeight)
{
    return RECT{0, tickY - labelHeight / 2, plot.left - 4, tickY + labelHeight / 2 + 1};
}

RECT ComputeBarValueLabelRect(const RECT& bar, int labelHeight)
{
    return RECT{bar.left, bar.top - labelHeight - 2, bar.right, bar.top - 1};
}

POINT VerticalCaptionOrigin(const RECT& rect, int textWidth, int textHeight)
{
    // Turned a quarter to the left, the text runs upwards from its origin and its top faces left.
    const int centerX = (rect.left + rect.right) / 2;
    const int centerY = (rect.top + rect.bottom) / 2;
    return POINT{centerX - textHeight / 2, centerY + textWidth / 2};
}

float CategoryWidth(const RECT& plot, std::size_t itemCount)
{
    if (itemCount == 0)
        return 0;
    return static_cast<float>(plot.right - plot.left) / static_cast<float>(itemCount);
}

std::vector<ChartValueTick> ComputeValueTicks(const RECT& plot, double axisMaximum)
{
    std::vector<ChartValueTick> ticks;
    const int height = plot.bottom - plot.top;
    if (height < 30)
        return ticks;
    if (!(axisMaximum > 0) || !std::isfinite(axisMaximum))
        return ticks;
    // Tenths of a maximum below 10 would repeat whole numbers (0, 1, 1, 2 ...).
    const bool wholeSteps = axisMaximum < 10 && axisMaximum >= 1 && axisMaximum == std::floor(axisMaximum);
    const int steps = wholeSteps ? static_cast<int>(axisMaximum) : 10;
    for (int i = 0; i <= steps; ++i) {
        // Each tick's value is worked out from its own index, never summed, so it stays exact.
        const double value = wholeSteps ? i : axisMaximum * i / 10;
        const double fraction = static_cast<double>(i) / steps;
        ticks.push_back(
            ChartValueTick{plot.bottom - static_cast<int>(height * fraction + 0.5), ChartLabelValue(value)});
    }
    return ticks;
}

std::vector<int> ComputeCategoryTicks(const RECT& plot, std::size_t itemCount)
{
    std::vector<int> ticks;
    const float w = CategoryWidth(plot, itemCount);
    if (w < 4 || itemCount == 0)
        return ticks;
    for (std::size_t j = 1; j <= itemCount; ++j)
        ticks.push_back(plot.left + static_cast<int>(static_cast<float>(j) * w + 0.5f));
    return ticks;
}

RECT ComputeBarRect(const RECT& plot, std::size_t itemCount, std::size_t index, double value, double axisMaximum)
{
    const float w = CategoryWidth(plot, itemCount);
    const int base = plot.bottom + 1;
    const double scale = (plot.bottom - plot.top) / axisMaximum;
    return RECT{plot.left + static_cast<int>(static_cast<float>(index) * w + 0.5f),
                base - static_cast<int>(scale * value + 0.5) - 1,
                plot.left + static_cast<int>(static_cast<float>(index + 1) * w + 1.5f), base};
}

int HitTestBars(const RECT& plot, const std::vector<double>& values, double axisMaximum, POINT pt, RECT* itemRect)
{
    for (std::size_t i = 0; i < values.size(); ++i) {
        const RECT bar = ComputeBarRect(plot, values.size(), i, values[i], axisMaximum);
        if (RectContains(bar, pt)) {
            if (itemRect)
                *itemRect = bar;
            return static_cast<int>(i);
        }
    }
    return -1;
}

PieGeometry ComputePieGeometry(const RECT& client, int titleHeight)
{
    RECT r = client;
    r.top += titleHeight;
    PieGeometry pie;
    pie.radius = std::min((r.right - r.left) / 2, (r.bottom - r.top) / 2);
    pie.centerX = (r.left + r.right) / 2;
    pie.centerY = (r.top + r.bottom) / 2;
    return pie;
}

std::vector<PieSlice> ComputePieSlices(const PieGeometry& pie, const std::vector<double>& values, double total)
{
    std::vector<PieSlice> slices;
    const double r = pie.radius;
    const auto at = [&](double angle, double radius) {
        return POINT{static_cast<int>(std::cos(angle) * radius + pie.centerX + 0.5),
                     static_cast<int>(pie.centerY - std::sin(angle) * radius + 0.5)};
    };
    double angle = 0;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (!(values[i] > 0))
            continue;
        PieSlice slice;
        slice.index = i;
        slice.fraction = values[i] / total;
        slice.startAngle = angle;
        slice.sweep = slice.fraction * 2 * kPi;
        const double mid = angle + slice.sweep / 2;
        angle += slice.sweep;
        slice.closeEnd = POINT{pie.centerX + static_cast<int>(1.005 * r * std::cos(angle)),
                               pie.centerY - static_cast<int>(1.005 * r * std::sin(angle))};
        slice.fillPoint = at(mid, r * 0.5);
        // Labels of neighbours sit at two distances so that small slices' labels overlap less.
        slice.labelPoint = at(mid, (i % 2 == 1) ? r * 0.5 : r * 2 * (1.0 / 3));
        slice.hasLabel = slice.fraction >= 0.01;
        slices.push_back(slice);
    }
    return slices;
}
