// The chart's layout arithmetic, without a window.

#include "core/chart/ChartLayout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

TEST(ChartLayoutTest, AxisMaximumIsTheNextTenthOfAPowerOfTen)
{
    const std::pair<double, double> cases[] = {{0, 1},   {1, 2},   {5, 6},     {9, 10},    {10, 10},
                                               {11, 20}, {37, 40}, {100, 100}, {101, 200}, {1234, 2000},
                                               {3, 4},   {0.5, 1}, {29.5, 30}, {-4, 1},    {999999, 1000000}};
    for (const auto& [maxValue, expected] : cases)
        EXPECT_DOUBLE_EQ(ComputeAxisMaximum(maxValue), expected) << maxValue;
    EXPECT_DOUBLE_EQ(ComputeAxisMaximum(std::numeric_limits<double>::infinity()), 1);
}

TEST(ChartLayoutTest, GroupedIntegers)
{
    const std::pair<int, const char*> cases[] = {{0, "0"},
                                                 {7, "7"},
                                                 {999, "999"},
                                                 {1000, "1,000"},
                                                 {-1234, "-1,234"},
                                                 {123456, "123,456"},
                                                 {1234567, "1,234,567"},
                                                 {std::numeric_limits<int>::min(), "-2,147,483,648"}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(GroupedInteger(value), expected);
    // Counts past 32 bits keep their digits.
    const std::pair<std::int64_t, const char*> wide[] = {
        {4294967296LL, "4,294,967,296"},
        {-3000000000LL, "-3,000,000,000"},
        {std::numeric_limits<std::int64_t>::max(), "9,223,372,036,854,775,807"},
        {std::numeric_limits<std::int64_t>::min(), "-9,223,372,036,854,775,808"}};
    for (const auto& [value, expected] : wide)
        EXPECT_EQ(GroupedInteger(value), expected);
    EXPECT_EQ(PercentText(0.125), "12.5%");
    EXPECT_EQ(PercentText(1), "100.0%");
}

TEST(ChartLayoutTest, PlotRectangleLeavesRoomForLabelsAndCaptions)
{
    const RECT client{0, 0, 400, 300};
    // Label of the axis maximum 30 wide, 12 high.
    ChartAxisLayout bare = ComputeAxisLayout(client, ChartBars, 30, 12, 0, false, false);
    EXPECT_EQ(bare.plot.left, 2);
    EXPECT_EQ(bare.plot.top, 32);
    EXPECT_EQ(bare.plot.right, 396);
    EXPECT_EQ(bare.plot.bottom, 286);

    ChartAxisLayout full = ComputeAxisLayout(client, 0x151, 30, 12, 12, true, true);
    EXPECT_EQ(full.plot.left, 34 + 20);
    EXPECT_EQ(full.plot.top, 32);
    EXPECT_EQ(full.plot.right, 396);
    EXPECT_EQ(full.plot.bottom, 270);
    EXPECT_EQ(full.categoryCaption.left, 34);
    EXPECT_EQ(full.categoryCaption.top, 282);
    EXPECT_EQ(full.categoryCaption.bottom, 296);
    EXPECT_EQ(full.valueCaption.left, 0);
    EXPECT_EQ(full.valueCaption.right, 14);
    EXPECT_EQ(full.valueCaption.top, 32);
    EXPECT_EQ(full.valueCaption.bottom, 270);

    const POINT origin = VerticalCaptionOrigin(full.valueCaption, 80, 12);
    EXPECT_EQ(origin.x, 7 - 6);
    EXPECT_EQ(origin.y, 151 + 40);
}

// The title sits above everything the axis puts at the plot's top: the top tick's label, its
// grid line and the value of a bar as high as the axis, whatever the axis (a count below 10
// has labels narrower than they are high), the title's lines and the chart's size.
TEST(ChartLayoutTest, TheTitleStaysClearOfTheTopLabels)
{
    struct Label {
        double maxValue; // the largest bar
        int width;       // of the axis maximum's label
    };
    const Label labels[] = {{1, 7}, {5, 7}, {9, 14}, {10, 14}, {37, 14}, {100, 21}, {999999, 70}};
    for (const Label& label : labels) {
        for (const int labelHeight : {12, 17, 24}) {
            for (const int titleHeight : {0, labelHeight, 2 * labelHeight}) {
                for (const POINT size : {POINT{120, 80}, POINT{300, 140}, POINT{640, 480}, POINT{1200, 900}}) {
                    const RECT client{0, 0, size.x, size.y};
                    const double axisMaximum = ComputeAxisMaximum(label.maxValue);
                    const RECT plot =
                        ComputeAxisLayout(client, 0x151, label.width, labelHeight, titleHeight, true, true).plot;
                    const std::string what = "maximum " + std::to_string(label.maxValue) + ", label " +
                                             std::to_string(label.width) + "x" + std::to_string(labelHeight) +
                                             ", title " + std::to_string(titleHeight) + ", client " +
                                             std::to_string(size.x) + "x" + std::to_string(size.y);
                    EXPECT_GE(plot.top, titleHeight) << what;
                    const std::vector<ChartValueTick> ticks = ComputeValueTicks(plot, axisMaximum);
                    if (!ticks.empty()) {
                        EXPECT_EQ(ticks.back().y, plot.top) << what;
                        EXPECT_GE(ComputeValueLabelRect(plot, ticks.back().y, labelHeight).top, titleHeight) << what;
                    }
                    // The highest bar, its value drawn above it.
                    const RECT bar = ComputeBarRect(plot, 4, 1, label.maxValue, axisMaximum);
                    EXPECT_GE(ComputeBarValueLabelRect(bar, labelHeight).top, titleHeight) << what;
                }
            }
        }
    }
    // A wide label keeps the room its width gives, title or not.
    EXPECT_EQ(ComputeAxisLayout(RECT{0, 0, 400, 300}, 0x151, 70, 17, 17, false, false).plot.top, 72);
}

TEST(ChartLayoutTest, ValueTicksAreElevenWholeTenths)
{
    const RECT plot{50, 20, 250, 220};
    const auto ticks = ComputeValueTicks(plot, 10);
    ASSERT_EQ(ticks.size(), 11u);
    for (int i = 0; i <= 10; ++i) {
        EXPECT_EQ(ticks[i].value, i) << i;
        EXPECT_EQ(ticks[i].y, 220 - 20 * i) << i;
    }
    EXPECT_EQ(ComputeValueTicks(plot, 2000)[3].value, 600);
    // A low plot gets none.
    EXPECT_TRUE(ComputeValueTicks(RECT{0, 0, 100, 29}, 10).empty());
    EXPECT_EQ(ComputeValueTicks(RECT{0, 0, 100, 30}, 10).size(), 11u);
}

// The labels of a count axis: distinct whole numbers, exact at any size.
TEST(ChartLayoutTest, ValueTicksOfSmallAndLargeAxesAreExact)
{
    const RECT plot{50, 20, 250, 200}; // 180 high
    const auto labels = [&](double axisMaximum) {
        std::vector<std::int64_t> values;
        for (const ChartValueTick& tick : ComputeValueTicks(plot, axisMaximum))
            values.push_back(tick.value);
        return values;
    };
    using Values = std::vector<std::int64_t>;
    // Below 10, one tick per whole number, evenly spread from the bottom to the top.
    EXPECT_EQ(labels(6), (Values{0, 1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(labels(1), (Values{0, 1}));
    EXPECT_EQ(labels(9), (Values{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    const auto six = ComputeValueTicks(plot, 6);
    for (std::size_t i = 0; i < six.size(); ++i)
        EXPECT_EQ(six[i].y, 200 - 30 * static_cast<int>(i)) << i;
    // A histogram of counts 1 to 5 gets the axis 6.
    EXPECT_EQ(labels(ComputeAxisMaximum(5)), (Values{0, 1, 2, 3, 4, 5, 6}));

    struct Case {
        double axisMaximum;
        std::int64_t third; // the fourth tick from the bottom, three tenths up
        std::int64_t top;
    };
    const Case large[] = {{20, 6, 20},
                          {200000000, 60000000, 200000000},
                          {7000000000.0, 2100000000, 7000000000},
                          {90000000000000.0, 27000000000000, 90000000000000}};
    for (const Case& c : large) {
        const Values values = labels(c.axisMaximum);
        ASSERT_EQ(values.size(), 11u) << c.axisMaximum;
        EXPECT_EQ(values[3], c.third) << c.axisMaximum;
        EXPECT_EQ(values.back(), c.top) << c.axisMaximum;
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(values[i] * 10, c.top * static_cast<std::int64_t>(i)) << c.axisMaximum << " tick " << i;
    }
    EXPECT_EQ(ChartLabelValue(1e300), std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ChartLabelValue(std::nan("")), 0);
    EXPECT_EQ(ChartLabelValue(-2.9), -2);
}

TEST(ChartLayoutTest, CategoryTicksAndBars)
{
    const RECT plot{10, 20, 110, 120}; // 100 x 100
    EXPECT_EQ(ComputeCategoryTicks(plot, 4), (std::vector<int>{35, 60, 85, 110}));
    EXPECT_TRUE(ComputeCategoryTicks(plot, 30).empty()); // 3.3 pixels each
    EXPECT_TRUE(ComputeCategoryTicks(plot, 0).empty());

    // Axis maximum 10: a value of 5 is half the height; bars overlap their neighbour by one pixel.
    const RECT bar0 = ComputeBarRect(plot, 4, 0, 5, 10);
    EXPECT_EQ(bar0.left, 10);
    EXPECT_EQ(bar0.right, 36);
    EXPECT_EQ(bar0.top, 121 - 50 - 1);
    EXPECT_EQ(bar0.bottom, 121);
    const RECT bar1 = ComputeBarRect(plot, 4, 1, 10, 10);
    EXPECT_EQ(bar1.left, 35);
    EXPECT_EQ(bar1.top, 20);
    EXPECT_EQ(ComputeBarRect(plot, 4, 2, 0, 10).top, 120);
}

TEST(ChartLayoutTest, HitTestFindsTheFirstBarThatHoldsThePoint)
{
    const RECT plot{10, 20, 110, 120};
    const std::vector<double> values{5, 10, 0, 2};
    RECT rect{};
    EXPECT_EQ(HitTestBars(plot, values, 10, POINT{20, 100}, &rect), 0);
    EXPECT_EQ(rect.left, 10);
    EXPECT_EQ(rect.right, 36);
    // The shared pixel column belongs to the left bar.
    EXPECT_EQ(HitTestBars(plot, values, 10, POINT{35, 110}, nullptr), 0);
    EXPECT_EQ(HitTestBars(plot, values, 10, POINT{36, 110}, nullptr), 1);
    // Above a short bar, beside the plot, on a zero bar's one pixel.
    EXPECT_EQ(HitTestBars(plot, values, 10, POINT{20, 60}, nullptr), -1);
    EXPECT_EQ(HitTestBars(plot, values, 10, POINT{5, 110}, nullptr), -1);
    EXPECT_EQ(HitTestBars(plot, values, 10, POINT{70, 120}, nullptr), 2);
    EXPECT_EQ(HitTestBars(plot, values, 10, POINT{70, 119}, nullptr), -1);
    EXPECT_EQ(HitTestBars(plot, {}, 10, POINT{20, 100}, nullptr), -1);
}

TEST(ChartLayoutTest, PieSlicesRunCounterClockwiseAndSkipEmptyItems)
{
    const PieGeometry pie = ComputePieGeometry(RECT{0, 0, 300, 220}, 20);
    EXPECT_EQ(pie.radius, 100);
    EXPECT_EQ(pie.centerX, 150);
    EXPECT_EQ(pie.centerY, 120);

    const std::vector<double> values{1, 0, 1, 2, 0.001};
    const auto slices = ComputePieSlices(pie, values, 4.001);
    ASSERT_EQ(slices.size(), 4u);
    EXPECT_EQ(slices[0].index, 0u);
    EXPECT_EQ(slices[1].index, 2u);
    EXPECT_EQ(slices[2].index, 3u);
    EXPECT_EQ(slices[3].index, 4u);
    // The first quarter closes straight up, a little beyond the circle; its middle points up-right.
    EXPECT_EQ(slices[0].closeEnd.x, 150);
    EXPECT_EQ(slices[0].closeEnd.y, 120 - 100);
    EXPECT_EQ(slices[0].fillPoint.x, 150 + 35);
    EXPECT_EQ(slices[0].fillPoint.y, 120 - 35);
    // Even positions put the label two thirds out, odd ones half way.
    EXPECT_EQ(slices[0].labelPoint.x, 150 + 47);
    EXPECT_EQ(slices[0].labelPoint.y, 120 - 47);
    EXPECT_NEAR(slices[2].startAngle, 3.14159, 1e-3);
    EXPECT_EQ(slices[2].labelPoint.x, 150);
    EXPECT_EQ(slices[2].labelPoint.y, 120 + 50 - 0); // index 3 is odd: half way, straight down
    EXPECT_TRUE(slices[2].hasLabel);
    EXPECT_FALSE(slices[3].hasLabel); // below 1%
}

TEST(ChartLayoutTest, PaletteColoursByPosition)
{
    EXPECT_EQ(ChartPaletteColor(0), 0xAA0000u);
    EXPECT_EQ(ChartPaletteColor(11), 0x00AAAAu);
    EXPECT_EQ(ChartPaletteColor(12), 0xAA0000u);
    EXPECT_EQ(ChartItemColor(0, 13), 0x00FF00u);
    EXPECT_EQ(ChartItemColor(0x123456, 13), 0x123456u);
}

} // namespace
