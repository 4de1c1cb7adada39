// Numeric statistics against an independent two-pass computation, the conversions of captured
// text and the result text.

#include "tools/stats/NumericStatistics.h"

#include "core/Formatting.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Reference {
    long double mean = 0, variance = 0, skewness = 0, kurtosis = 0;
};

// Central moments over the samples in a second pass.
Reference TwoPass(const std::vector<long double>& xs)
{
    Reference r;
    const long double n = static_cast<long double>(xs.size());
    for (long double x : xs)
        r.mean += x;
    r.mean /= n;
    long double c2 = 0, c3 = 0, c4 = 0;
    for (long double x : xs) {
        const long double d = x - r.mean;
        c2 += d * d;
        c3 += d * d * d;
        c4 += d * d * d * d;
    }
    c2 /= n;
    c3 /= n;
    c4 /= n;
    r.variance = c2;
    r.skewness = c3 / std::pow(c2, 1.5L);
    r.kurtosis = c4 / (c2 * c2) - 3;
    return r;
}

TEST(NumericStatisticsTest, IntegerSamplesMatchATwoPassComputation)
{
    // Values near a billion: their cubes and fourth powers leave the 64-bit range.
    std::mt19937_64 random(29);
    std::uniform_int_distribution<std::int64_t> dist(-2'000'000'000, 3'000'000'000);
    StatisticsAccumulator acc(false);
    std::vector<long double> xs;
    __int128 sum = 0;
    std::int64_t lo = std::numeric_limits<std::int64_t>::max(), hi = std::numeric_limits<std::int64_t>::min();
    for (int i = 0; i < 20000; ++i) {
        const std::int64_t x = dist(random) * (i % 7 == 0 ? 3 : 1);
        acc.AddInteger(x);
        xs.push_back(static_cast<long double>(x));
        sum += x;
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    const Reference ref = TwoPass(xs);
    EXPECT_EQ(acc.Count(), 20000u);
    EXPECT_TRUE(acc.IntegerSum() == sum);
    EXPECT_EQ(acc.IntegerMin(), lo);
    EXPECT_EQ(acc.IntegerMax(), hi);
    EXPECT_NEAR(acc.Average(), static_cast<double>(ref.mean), 1e-6 * std::abs(static_cast<double>(ref.mean)));
    EXPECT_NEAR(acc.Variance(), static_cast<double>(ref.variance), 1e-9 * static_cast<double>(ref.variance));
    EXPECT_NEAR(acc.Skewness(), static_cast<double>(ref.skewness), 1e-6);
    EXPECT_NEAR(acc.Kurtosis(), static_cast<double>(ref.kurtosis), 1e-6);
    // Many samples: the estimate lies near the exact median.
    std::vector<long double> sorted = xs;
    std::sort(sorted.begin(), sorted.end());
    const double exact = static_cast<double>(sorted[sorted.size() / 2]);
    EXPECT_NEAR(acc.Median(), exact, 0.01 * (static_cast<double>(hi) - static_cast<double>(lo)));
}

TEST(NumericStatisticsTest, RealSamplesMatchATwoPassComputation)
{
    std::mt19937_64 random(7);
    std::lognormal_distribution<double> dist(0, 1);
    StatisticsAccumulator acc(true);
    std::vector<long double> xs;
    for (int i = 0; i < 10001; ++i) {
        const double x = dist(random);
        acc.AddReal(x);
        xs.push_back(x);
    }
    const Reference ref = TwoPass(xs);
    EXPECT_NEAR(acc.Average(), static_cast<double>(ref.mean), 1e-9);
    EXPECT_NEAR(acc.Variance(), static_cast<double>(ref.variance), 1e-9);
    EXPECT_NEAR(acc.Skewness(), static_cast<double>(ref.skewness), 1e-6);
    EXPECT_NEAR(acc.Kurtosis(), static_cast<double>(ref.kurtosis), 1e-5);
    std::sort(xs.begin(), xs.end());
    EXPECT_NEAR(acc.Median(), static_cast<double>(xs[5000]), 0.02); // lognormal median 1
}

// Ten samples with one far above the rest, shifted as epoch seconds or milliseconds are: the
// deviation, skewness and kurtosis are those of the unshifted samples, for integers and reals,
// in either order. Sums of raw powers cancel there to noise (an excess kurtosis of -2,256,106
// around 1.7e9).
TEST(NumericStatisticsTest, ShiftedSamplesKeepTheirSpreadSkewnessAndKurtosis)
{
    const std::vector<std::int64_t> spread = {0, 1, 2, 3, 4, 5, 6, 7, 8, 349};
    const Reference ref = TwoPass(std::vector<long double>(spread.begin(), spread.end()));
    ASSERT_NEAR(static_cast<double>(ref.skewness), 2.664, 5e-4);
    ASSERT_NEAR(static_cast<double>(ref.kurtosis), 5.102, 5e-4);
    const double deviation = std::sqrt(static_cast<double>(ref.variance));

    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    // Integers up to both ends of the 64-bit range; reals up to where a double still holds
    // neighbouring whole numbers (2^52).
    const std::int64_t integerShifts[] = {0,         1'000'000, 1'700'000'000, 1'700'000'000'000, -1'700'000'000'000,
                                          top - 349, bottom};
    const double realShifts[] = {0, 1e6, 1.7e9, 1.7e12, -1.7e12, 1.7e15, 4503599627370496.0};
    const auto expectSame = [&](const StatisticsAccumulator& acc, const std::string& what) {
        const auto relative = [](double value, double expected) { return std::abs(value / expected - 1); };
        EXPECT_LT(relative(acc.StandardDeviation(), deviation), 1e-9) << what << ' ' << acc.StandardDeviation();
        EXPECT_LT(relative(acc.Skewness(), static_cast<double>(ref.skewness)), 1e-9) << what << ' ' << acc.Skewness();
        EXPECT_LT(relative(acc.Kurtosis(), static_cast<double>(ref.kurtosis)), 1e-9) << what << ' ' << acc.Kurtosis();
        const std::string text = StatisticsResultText(acc, "T", false);
        EXPECT_NE(text.find("\n    skewness = 2.664\n    kurtosis = 5.102"), std::string::npos) << what << '\n' << text;
    };
    for (const bool farFirst : {false, true}) {
        std::vector<std::int64_t> order = spread;
        if (farFirst)
            std::reverse(order.begin(), order.end());
        for (const std::int64_t shift : integerShifts) {
            StatisticsAccumulator acc(false);
            for (const std::int64_t x : order)
                acc.AddInteger(shift + x);
            expectSame(acc, "integers from " + std::to_string(shift) + (farFirst ? ", far one first" : ""));
        }
        for (const double shift : realShifts) {
            StatisticsAccumulator acc(true);
            for (const std::int64_t x : order)
                acc.AddReal(shift + static_cast<double>(x));
            expectSame(acc, "reals from " + std::to_string(shift) + (farFirst ? ", far one first" : ""));
        }
    }
}

// The moments stay right where the first sample, about which they are taken, lies far from
// the rest, and at the ends of the 64-bit range.
TEST(NumericStatisticsTest, MomentsOfAFarFirstSampleAndOfTheRangesEnds)
{
    // 0, then nine samples around 1.7e12: the same moments as -1.7e12 before nine around 0.
    StatisticsAccumulator far(false);
    std::vector<long double> nearZero = {-1'700'000'000'000.0L};
    far.AddInteger(0);
    for (std::int64_t x = 1; x <= 9; ++x) {
        far.AddInteger(1'700'000'000'000 + x * x);
        nearZero.push_back(static_cast<long double>(x * x));
    }
    const Reference ref = TwoPass(nearZero);
    EXPECT_NEAR(far.StandardDeviation() / std::sqrt(static_cast<double>(ref.variance)), 1, 1e-12);
    EXPECT_NEAR(far.Skewness(), static_cast<double>(ref.skewness), 1e-9);
    EXPECT_NEAR(far.Kurtosis(), static_cast<double>(ref.kurtosis), 1e-9);

    // The two ends: 2^64 - 1 apart, which no 64-bit difference holds.
    constexpr std::int64_t top = std::numeric_limits<std::int64_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int64_t>::min();
    StatisticsAccumulator ends(false);
    ends.AddInteger(top);
    ends.AddInteger(bottom);
    EXPECT_TRUE(ends.IntegerSum() == -1);
    EXPECT_EQ(ends.Average(), -0.5);
    EXPECT_EQ(ends.StandardDeviation(), 9223372036854775808.0); // (2^64 - 1) / 2 as a double
    EXPECT_EQ(ends.Skewness(), 0);
    EXPECT_EQ(ends.Kurtosis(), -2);

    // Two neighbours at the top: a deviation of one half, whatever the magnitude.
    StatisticsAccumulator two(false);
    two.AddInteger(top - 1);
    two.AddInteger(top);
    EXPECT_EQ(two.StandardDeviation(), 0.5);
    EXPECT_EQ(two.Kurtosis(), -2);
    StatisticsAccumulator twoReals(true);
    twoReals.AddReal(-1.7e12);
    twoReals.AddReal(-1.7e12 + 1);
    EXPECT_EQ(twoReals.StandardDeviation(), 0.5);
    EXPECT_EQ(twoReals.Skewness(), 0);

    // One sample, however large: no spread.
    StatisticsAccumulator one(false);
    one.AddInteger(bottom);
    EXPECT_EQ(one.StandardDeviation(), 0);
    EXPECT_TRUE(std::isnan(one.Skewness()));
    EXPECT_TRUE(std::isnan(one.Kurtosis()));

    // Reals far apart: a deviation beyond what a double variance holds.
    StatisticsAccumulator wide(true);
    wide.AddReal(-1e200);
    wide.AddReal(1e200);
    EXPECT_TRUE(std::isinf(wide.Variance()));
    EXPECT_NEAR(wide.StandardDeviation() / 1e200, 1, 1e-15);
    EXPECT_EQ(wide.Kurtosis(), -2);
}

// Reals near 1.7e12 with fractions: the sum, and so the average, is the exact sum rounded once;
// adding in doubles loses up to half a unit of the sum's last place at every step.
TEST(NumericStatisticsTest, RealSumsAreCompensated)
{
    StatisticsAccumulator acc(true);
    long double offsets = 0; // exact: below 2^27 with 12 bits of fraction
    std::mt19937_64 random(5);
    constexpr int count = 100000;
    for (int i = 0; i < count; ++i) {
        const double x = 1.7e12 + static_cast<double>(random() % 4'096'000) / 4096;
        acc.AddReal(x);
        offsets += static_cast<long double>(x) - 1.7e12L;
    }
    const long double sum = offsets + 1.7e12L * count;
    // Within one unit of the last place of a sum near 1.7e17 (32).
    EXPECT_LE(std::abs(static_cast<long double>(acc.RealSum()) - sum), 32) << acc.RealSum();
    EXPECT_NEAR(acc.Average(), static_cast<double>(sum / count), 1e-3);
    StatisticsAccumulator lost(true);
    for (const double x : {1e16, 1.0, -1e16})
        lost.AddReal(x);
    EXPECT_EQ(lost.RealSum(), 1);
    // An overflowing sum stays infinite rather than undefined.
    StatisticsAccumulator huge(true);
    huge.AddReal(1e308);
    huge.AddReal(1e308);
    EXPECT_TRUE(std::isinf(huge.RealSum()));
}

// Reals whose running sum leaves the range of a double: the average, the sum where it is within
// that range, and the spread are those of the exact values, never infinite.
TEST(NumericStatisticsTest, HugeRealsKeepTheirAverageSumAndSpread)
{
    constexpr double top = std::numeric_limits<double>::max();
    constexpr double inf = std::numeric_limits<double>::infinity();
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* what;
        std::vector<double> samples;
        double average;
        double sum;       // inf where the exact sum is beyond a double
        double deviation; // NaN: not checked
    };
    const std::vector<double> nearTop(1000, top);
    std::vector<double> aroundTop;
    for (int i = 0; i < 1000; ++i)
        aroundTop.push_back(i % 2 ? top : -top);
    const Case cases[] = {
        {"two of 1.7e308", {1.7e308, 1.7e308}, 1.7e308, inf, 0},
        {"two of -1.7e308", {-1.7e308, -1.7e308}, -1.7e308, -inf, 0},
        {"1.7e308 and -1.7e308", {1.7e308, -1.7e308}, 0, 0, 1.7e308},
        {"back below the top", {1.7e308, 1.7e308, -1.7e308}, 1.7e308 / 3, 1.7e308, nan},
        {"a thousand of the largest", nearTop, top, inf, 0},
        {"the largest of both signs", aroundTop, 0, 0, top},
        {"huge and tiny", {1.7e308, 1e-300, 1.7e308, 4.9e-324}, 8.5e307, inf, 8.5e307},
        {"huge ones cancel to a tiny one", {top, 1e-310, -top}, 1e-310 / 3, 1e-310, nan},
    };
    // Within a few units of the last place, and finite exactly where the expected value is (the
    // largest double is one unit from infinity).
    const auto expectNear = [](double value, double expected) {
        EXPECT_EQ(std::isfinite(value), std::isfinite(expected)) << value;
        EXPECT_DOUBLE_EQ(value, expected);
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        StatisticsAccumulator acc(true);
        for (const double x : c.samples)
            acc.AddReal(x);
        expectNear(acc.Average(), c.average);
        expectNear(acc.RealSum(), c.sum);
        expectNear(acc.StandardDeviation(), std::isnan(c.deviation) ? acc.StandardDeviation() : c.deviation);
        EXPECT_TRUE(std::isfinite(acc.StandardDeviation())) << acc.StandardDeviation();
        // What the results box shows.
        std::ostringstream average;
        WriteRealThousands(c.average, average, 3);
        const std::string text = StatisticsResultText(acc, "R", false);
        EXPECT_NE(text.find("\n    average = " + average.str() + "\n"), std::string::npos) << text;
    }
    // A spread beyond the range of a double: two samples 2 * 1.7e308 apart keep their moments.
    StatisticsAccumulator apart(true);
    apart.AddReal(-1.7e308);
    apart.AddReal(1.7e308);
    EXPECT_EQ(apart.Skewness(), 0);
    EXPECT_EQ(apart.Kurtosis(), -2);

    // Integers at the ends of the 64-bit range average as exactly as a double holds them.
    StatisticsAccumulator integers(false);
    for (int i = 0; i < 3; ++i)
        integers.AddInteger(std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(integers.Average(), 9223372036854775807.0);
    StatisticsAccumulator lowest(false);
    for (int i = 0; i < 3; ++i)
        lowest.AddInteger(std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(lowest.Average(), -9223372036854775808.0);
}

// The median line of the results: the middle of the sorted samples below five samples, integer
// and real; the estimate of samples at both ends of the double range stays a number.
TEST(NumericStatisticsTest, MedianLineOfFewAndOfHugeSamples)
{
    const auto medianLine = [](const StatisticsAccumulator& acc) {
        const std::string text = StatisticsResultText(acc, "C", false);
        const std::size_t at = text.find("\n    median = ") + 14;
        return text.substr(at, text.find('\n', at) - at);
    };
    struct Case {
        std::vector<std::int64_t> samples;
        const char* median;
    };
    const Case cases[] = {
        {{7}, "7.000"},
        {{5, 7}, "6.000"},
        {{9, 5, 1}, "5.000"},
        {{5, 10, 40}, "10.000"},
        {{4, 1, 3, 2}, "2.500"},
        {{-3, 4}, "0.500"},
        {{std::numeric_limits<std::int64_t>::max(), std::numeric_limits<std::int64_t>::max() - 2},
         "9,223,372,036,854,775,808.000"},
    };
    for (const Case& c : cases) {
        StatisticsAccumulator integers(false), reals(true);
        for (std::int64_t x : c.samples) {
            integers.AddInteger(x);
            reals.AddReal(static_cast<double>(x));
        }
        EXPECT_EQ(medianLine(integers), c.median) << c.samples.size() << " samples";
        EXPECT_EQ(medianLine(reals), c.median) << c.samples.size() << " samples";
    }

    StatisticsAccumulator twoHuge(true);
    twoHuge.AddReal(1.7e308);
    twoHuge.AddReal(1.7e308);
    std::ostringstream huge;
    WriteRealThousands(1.7e308, huge, 3);
    EXPECT_EQ(medianLine(twoHuge), huge.str());

    // Five at each end: the estimator's value in exact arithmetic is -107/162 of 1.7e308.
    StatisticsAccumulator ends(true);
    for (double x : {-1.7e308, -1.7e308, -1.7e308, -1.7e308, -1.7e308, 1.7e308, 1.7e308, 1.7e308, 1.7e308, 1.7e308})
        ends.AddReal(x);
    EXPECT_NEAR(ends.Median(), -107.0 / 162 * 1.7e308, 1e-15 * 1.7e308);
    EXPECT_EQ(medianLine(ends).rfind("-112,283,950,617,283,9", 0), 0u) << medianLine(ends);
}

TEST(NumericStatisticsTest, CapturedTextConvertsAsTheCLibraryDoes)
{
    struct Case {
        const char* text;
        NumberType type;
        std::int64_t value;
    };
    const Case cases[] = {
        {"  42", NumberType::Decimal, 42},
        {"-17abc", NumberType::Decimal, -17},
        {"word", NumberType::Decimal, 0},
        {"0x1F", NumberType::AutoBase, 31},
        {"017", NumberType::AutoBase, 15},
        {"17", NumberType::AutoBase, 17},
        {"0x1f", NumberType::Hexadecimal, 31},
        {"ff", NumberType::Hexadecimal, 255},
        {"0x1F", NumberType::Decimal, 0},
        {"99999999999999999999", NumberType::Decimal, std::numeric_limits<std::int64_t>::max()},
        {"-99999999999999999999", NumberType::Decimal, std::numeric_limits<std::int64_t>::min()},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertCapturedInteger(c.text, c.type), c.value) << c.text;
    EXPECT_DOUBLE_EQ(ConvertCapturedReal(" 2.5e3x"), 2500);
    EXPECT_DOUBLE_EQ(ConvertCapturedReal("-0.125"), -0.125);
    EXPECT_DOUBLE_EQ(ConvertCapturedReal("none"), 0);
    EXPECT_DOUBLE_EQ(ConvertCapturedReal("1,5"), 1); // the "C" locale's decimal point only
}

// Generated texts of digits, prefixes, signs, blanks, NULs and other characters, long digit
// runs around the 64-bit limits among them: every conversion answers what strtoll does on the
// same bytes in the "C" locale.
TEST(NumericStatisticsTest, IntegerConversionAgreesWithTheCLibraryOnGeneratedTexts)
{
    const std::string alphabet = std::string("0123456789abcdefABCDEFxX+- \t\nzZ.") + '\0';
    std::mt19937 random(29);
    const NumberType types[] = {NumberType::AutoBase, NumberType::Decimal, NumberType::Hexadecimal};
    const std::vector<std::string> limits = {"999999999999999999",  "1000000000000000000", "9223372036854775807",
                                             "9223372036854775808", "fffffffffffffff",     "7fffffffffffffff",
                                             "8000000000000000",    "123456789012345678x"};
    for (int n = 0; n < 200000; ++n) {
        std::string text = n < int(limits.size()) ? limits[std::size_t(n)] : std::string();
        const unsigned length = n < int(limits.size()) ? 0 : random() % 24;
        const bool digits = random() % 2 == 0;
        for (unsigned k = 0; k < length; ++k)
            text += digits && random() % 8 != 0 ? alphabet[random() % (random() % 3 == 0 ? 22 : 10)]
                                                : alphabet[random() % alphabet.size()];
        for (const NumberType type : types) {
            const int base = type == NumberType::AutoBase ? 0 : type == NumberType::Hexadecimal ? 16 : 10;
            const std::string copy(text);
            const long long expected = std::strtoll(copy.c_str(), nullptr, base);
            ASSERT_EQ(ConvertCapturedInteger(text, type), expected) << '"' << text << "\" base " << base;
        }
    }
}

// Sums beyond 53 bits, within and beyond 64 bits, round to the same average whichever way the
// sum is converted.
TEST(NumericStatisticsTest, AverageOfLargeSumsRoundsAsThe128BitSum)
{
    std::mt19937_64 random(31);
    for (int n = 0; n < 20000; ++n) {
        StatisticsAccumulator acc(false);
        const int samples = 1 + int(random() % 3);
        __int128 sum = 0;
        for (int k = 0; k < samples; ++k) {
            const std::int64_t x = std::int64_t(random() >> (random() % 12)) * (random() % 2 ? 1 : -1);
            acc.AddInteger(x);
            sum += x;
        }
        ASSERT_EQ(acc.Average(), static_cast<double>(sum) / samples) << static_cast<double>(sum);
    }
}

TEST(NumericStatisticsTest, ResultTexts)
{
    StatisticsAccumulator three(false);
    for (std::int64_t x : {5, 10, 40})
        three.AddInteger(x);
    const std::string text = StatisticsResultText(three, "Size", false);
    EXPECT_EQ(text.substr(0, text.find("\n    median")), "Results of column \"Size\":\n    count = 3\n    sum = 55\n"
                                                         "    min = 5(0x5)\n    max = 40(0x28)\n    average = 18.333");
    EXPECT_NE(text.find("\n    median = 10.000\n"), std::string::npos);

    StatisticsAccumulator one(false);
    one.AddInteger(-5);
    const std::string single = StatisticsResultText(one, "A", true);
    EXPECT_EQ(single.rfind("Calculation interrupted\nResults of column \"A\":", 0), 0u);
    EXPECT_NE(single.find("min = -5(0xfffffffffffffffb)"), std::string::npos);
    EXPECT_NE(single.find("standard deviation = 0.000"), std::string::npos);
    EXPECT_NE(single.find("median = -5.000"), std::string::npos);

    // The exact sum of large values, grouped.
    StatisticsAccumulator big(false);
    big.AddInteger(std::numeric_limits<std::int64_t>::max());
    big.AddInteger(std::numeric_limits<std::int64_t>::max());
    EXPECT_NE(StatisticsResultText(big, "B", false).find("sum = 18,446,744,073,709,551,614\n"), std::string::npos);
    EXPECT_EQ(GroupedInt128(-1234), "-1,234");
    EXPECT_EQ(GroupedInt128(0), "0");

    // Samples without spread have no skewness or kurtosis: the text says so, never "nan" or a
    // quotient of rounding noise.
    StatisticsAccumulator sameIntegers(false);
    for (int i = 0; i < 4; ++i)
        sameIntegers.AddInteger(7);
    StatisticsAccumulator sameReals(true);
    for (int i = 0; i < 3; ++i)
        sameReals.AddReal(0.1);
    StatisticsAccumulator oneReal(true);
    oneReal.AddReal(2.5);
    for (const StatisticsAccumulator* acc : {&sameIntegers, &sameReals, &oneReal, &one}) {
        EXPECT_TRUE(std::isnan(acc->Skewness()));
        EXPECT_TRUE(std::isnan(acc->Kurtosis()));
        const std::string same = StatisticsResultText(*acc, "D", false);
        EXPECT_NE(same.find("\n    skewness = undefined\n    kurtosis = undefined"), std::string::npos) << same;
        EXPECT_EQ(same.find("nan"), std::string::npos) << same;
    }
    // Two values apart keep their moments.
    StatisticsAccumulator two(false);
    two.AddInteger(1);
    two.AddInteger(3);
    EXPECT_EQ(two.Skewness(), 0);
    EXPECT_EQ(two.Kurtosis(), -2);

    EXPECT_EQ(StatisticsResultText(StatisticsAccumulator(true), "C", false),
              "Results of column \"C\":\nNo matches found!");
}

} // namespace
