// The median that the profiler and the numeric statistics share: exact for up to four samples
// in every order, the P-square estimate from five on, and that estimate finite and as exact
// arithmetic gives it for samples anywhere in the double and 64-bit ranges.

#include "tools/MedianEstimator.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <random>
#include <vector>

namespace {

constexpr std::int64_t I64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t I64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::uint64_t U64Max = std::numeric_limits<std::uint64_t>::max();
constexpr double DoubleMax = std::numeric_limits<double>::max();

// Runs check on an estimator fed the samples in each of their orders.
template <class T, class Check>
void ForEveryOrder(const std::vector<T>& samples, Check check)
{
    std::vector<std::size_t> order(samples.size());
    std::iota(order.begin(), order.end(), std::size_t(0));
    do {
        MedianEstimator<T> m;
        for (std::size_t i : order)
            m.Add(samples[i]);
        check(m);
    } while (std::next_permutation(order.begin(), order.end()));
}

template <class T>
MedianEstimator<T> Fed(const std::vector<T>& samples)
{
    MedianEstimator<T> m;
    for (T x : samples)
        m.Add(x);
    return m;
}

TEST(MedianEstimator, FewRealSamplesGiveTheMiddleOfTheSortedSamples)
{
    struct Case {
        std::vector<double> samples;
        double median;
    };
    const double big = 1.7e308;
    const double tiny = std::numeric_limits<double>::denorm_min();
    const Case cases[] = {
        {{}, 0},
        {{7}, 7},
        {{5, 7}, 6},
        {{9, 5, 1}, 5},
        {{5, 10, 40}, 10},
        {{4, 1, 3, 2}, 2.5},
        {{1.5, 2.25, -3, 8}, 1.875},
        {{-0.5, 7, -2}, -0.5},
        {{big, big}, big}, // their sum overflows
        {{-big, -big}, -big},
        {{DoubleMax, DoubleMax, DoubleMax, -DoubleMax}, DoubleMax},
        {{-DoubleMax, DoubleMax}, 0},
        {{-big, big, big, -big}, 0},
        {{tiny, tiny}, tiny}, // their halves vanish
        {{tiny, 3 * tiny}, 2 * tiny},
    };
    for (const Case& c : cases)
        ForEveryOrder(c.samples, [&](const MedianEstimator<double>& m) {
            EXPECT_EQ(m.Value(), c.median) << c.samples.size() << " samples, median " << c.median;
        });
}

template <class T>
struct IntegerCase {
    std::vector<T> samples;
    double median;
    T whole; // cut toward zero
};

template <class T>
void CheckIntegerCases(const std::vector<IntegerCase<T>>& cases)
{
    for (const IntegerCase<T>& c : cases)
        ForEveryOrder(c.samples, [&](const MedianEstimator<T>& m) {
            EXPECT_EQ(m.Value(), c.median) << c.samples.size() << " samples, median " << c.median;
            EXPECT_EQ(m.WholeValue(), c.whole) << c.samples.size() << " samples, median " << c.median;
        });
}

TEST(MedianEstimator, FewSignedIntegerSamplesGiveTheMiddleOfTheSortedSamples)
{
    CheckIntegerCases<std::int64_t>({
        {{}, 0, 0},
        {{7}, 7, 7},
        {{5, 7}, 6, 6},
        {{9, 5, 1}, 5, 5},
        {{5, 10, 40}, 10, 10},
        {{4, 1, 3, 2}, 2.5, 2},
        {{-1, -2}, -1.5, -1},
        {{-7, 3, 1, -9}, -3, -3},
        // The sums leave 64 bits; the means are the doubles nearest them.
        {{I64Max, I64Max - 2}, 9223372036854775808.0, I64Max - 1},
        {{I64Min, I64Min + 1}, -9223372036854775808.0, I64Min + 1},
        {{I64Min, I64Max}, -0.5, 0},
        {{I64Max, I64Min, I64Max, I64Min}, -0.5, 0},
        {{I64Max, I64Max, I64Max}, 9223372036854775808.0, I64Max},
    });
}

TEST(MedianEstimator, FewDurationsGiveTheMiddleOfTheSortedDurations)
{
    CheckIntegerCases<std::uint64_t>({
        {{}, 0, 0},
        {{30000000, 50000000}, 40000000, 40000000},
        {{50000000, 10000000, 90000000, 20000000}, 35000000, 35000000},
        {{1, 2}, 1.5, 1},
        {{U64Max, U64Max - 2}, 18446744073709551616.0, U64Max - 1},
        // Half a tick below a whole number that a long double cannot hold with its half.
        {{U64Max - 3, U64Max - 2}, 18446744073709551616.0, U64Max - 3},
        {{0, U64Max}, 9223372036854775808.0, 9223372036854775807u},
    });
}

// The fifth sample sorts the five into the markers; later ones move them.
TEST(MedianEstimator, FromFiveSamplesTheMarkersFollowThePSquareSteps)
{
    MedianEstimator<double> m;
    for (double x : {7.0, 1.0, 9.0, -4.0, 3.0})
        m.Add(x);
    EXPECT_EQ(m.Value(), 3); // -4 1 3 7 9
    // The sixth: 10 falls in the top cell, the middle marker's desired position becomes 3.5,
    // which is not a whole step away, so it stays.
    m.Add(10);
    EXPECT_EQ(m.Value(), 3);
    // The seventh moves only the fourth marker (the third is one position from the fourth);
    // the eighth moves the middle marker a step by the parabolic formula:
    // 3 + 1/3 * ((2 - 1 + 1) * (29/3 - 3) / 2 + (3 - 2 - 1 + 1) * (3 - 1) / 1) = 3 + 26/9.
    m.Add(11);
    EXPECT_EQ(m.Value(), 3);
    m.Add(12);
    EXPECT_NEAR(m.Value(), 3 + 26.0 / 9, 1e-12);
}

// Samples of -1, 0 and 1 times a unit: every step of the estimator is linear in the heights, so
// the estimate is the unit times the estimate for the unit 1; the factors are those the steps
// give in rational arithmetic. Near the ends of the double range the differences of the
// heights overflow a double; they must not overflow here.
TEST(MedianEstimator, SamplesAtTheEndsOfTheDoubleRangeGiveTheEstimateOfExactArithmetic)
{
    struct Case {
        const char* name;
        std::vector<int> signs;
        double factor;
    };
    const Case cases[] = {
        {"five low then five high", {-1, -1, -1, -1, -1, 1, 1, 1, 1, 1}, -107.0 / 162},
        {"five high then five low", {1, 1, 1, 1, 1, -1, -1, -1, -1, -1}, 301.0 / 450},
        {"alternating", {-1, 1, -1, 1, -1, 1, -1, 1, -1, 1}, -1.0 / 3},
        {"three low, three high, a zero", {-1, -1, -1, 1, 1, 1, 0}, -1.0 / 3},
    };
    for (const Case& c : cases) {
        for (const double unit : {1.0, 1e300, 1.7e308, DoubleMax}) {
            MedianEstimator<double> m;
            for (int sign : c.signs)
                m.Add(sign * unit);
            EXPECT_TRUE(std::isfinite(m.Value())) << c.name << " unit " << unit;
            EXPECT_NEAR(m.Value(), c.factor * unit, 1e-15 * unit) << c.name << " unit " << unit;
        }
    }

    // Longer generated runs at the unit 2^1023, the largest power of two: scaling by a power of
    // two rounds nothing, so the estimate is exactly the one at the unit 1 scaled.
    const double topUnit = std::ldexp(1.0, 1023);
    std::mt19937 random(3);
    for (int run = 0; run < 500; ++run) {
        std::vector<int> signs(5 + random() % 60);
        for (int& s : signs)
            s = int(random() % 3) - 1;
        MedianEstimator<double> one, top;
        for (int s : signs) {
            one.Add(s);
            top.Add(s * topUnit);
        }
        ASSERT_EQ(top.Value(), one.Value() * topUnit) << run;
    }
}

// Integers at the ends of their range: the heights hold them exactly.
TEST(MedianEstimator, IntegersAtTheEndsOfTheirRangeGiveTheEstimateOfExactArithmetic)
{
    std::vector<std::int64_t> signedEnds;
    std::vector<std::uint64_t> durations;
    for (int i = 0; i < 5; ++i) {
        signedEnds.insert(signedEnds.end(), {I64Max, I64Min});
        durations.insert(durations.end(), {0, U64Max});
    }
    EXPECT_EQ(Fed(signedEnds).WholeValue(), I64Max);
    EXPECT_EQ(Fed(signedEnds).Value(), 9223372036854775808.0);
    // A third of the largest duration, which divides by three.
    EXPECT_EQ(Fed(durations).WholeValue(), U64Max / 3);
    std::reverse(durations.begin(), durations.end());
    EXPECT_EQ(Fed(durations).WholeValue(), U64Max);
}

} // namespace
