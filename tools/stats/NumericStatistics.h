#pragma once
// Statistics of numbers captured from a column: count, sum, minimum, maximum, average, median
// (MedianEstimator), standard deviation, skewness and kurtosis, and the result text.
// Integer samples keep their minimum and maximum in 64 bits and their sum exact in 128 bits; real
// samples sum with a compensation term in long double, whose range no sum of doubles leaves, so
// that the average of huge values and a sum that comes back within range stay finite. The
// spread (variance, skewness, kurtosis) comes from central moments updated sample by sample
// about the first sample, in long double: sums of raw powers cancel to noise when the values are
// large next to their spread (epoch times), while differences from the first sample are exact
// for integers and for reals of one magnitude, so shifting every sample by the same amount
// changes none of the three.

#include "tools/MedianEstimator.h"

#include <cstdint>
#include <string>
#include <string_view>

enum class NumberType : int { AutoBase = 0, Decimal = 1, Hexadecimal = 2, Real = 3 };

// The captured text as the C library converts it in the "C" locale: leading blanks and a sign,
// the base's prefixes, stopping at the first foreign character, 0 without digits, the nearest
// 64-bit limit beyond the range.
std::int64_t ConvertCapturedInteger(std::string_view text, NumberType type);
double ConvertCapturedReal(std::string_view text);

// One run's accumulator; integer or real samples, fixed at construction.
class StatisticsAccumulator {
public:
    explicit StatisticsAccumulator(bool realSamples) : m_real(realSamples) {}

    void AddInteger(std::int64_t x);
    void AddReal(double x);

    bool IsReal() const { return m_real; }
    std::uint64_t Count() const { return m_count; }
    __int128 IntegerSum() const { return m_intSum; }
    std::int64_t IntegerMin() const { return m_intMin; }
    std::int64_t IntegerMax() const { return m_intMax; }
    double RealSum() const;
    double RealMin() const { return m_realMin; }
    double RealMax() const { return m_realMax; }
    double Average() const;
    double Median() const { return m_real ? m_realMedian.Value() : m_intMedian.Value(); }
    // The population variance and its square root (taken before narrowing to double, so that a
    // spread beyond 1e154 keeps its deviation).
    double Variance() const;
    double StandardDeviation() const;
    // Both are NaN, undefined, while the samples have no spread (all equal, or one).
    double Skewness() const;
    // Excess kurtosis.
    double Kurtosis() const;

private:
    bool HasSpread() const;
    // The compensated sum of real samples before it is narrowed to a double.
    long double WideRealSum() const;
    // One more sample, as its difference from the first.
    void AddMoments(long double offset);

    bool m_real;
    std::uint64_t m_count = 0;
    __int128 m_intSum = 0;
    std::int64_t m_intMin = 0;
    std::int64_t m_intMax = 0;
    std::int64_t m_intFirst = 0;
    long double m_realSum = 0;
    long double m_realSumError = 0; // what the rounded additions to m_realSum lost
    double m_realMin = 0;
    double m_realMax = 0;
    double m_realFirst = 0;
    // The mean of the differences from the first sample and the sums of their 2nd to 4th
    // powers about that mean.
    long double m_offsetMean = 0;
    long double m_central2 = 0;
    long double m_central3 = 0;
    long double m_central4 = 0;
    MedianEstimator<double> m_realMedian;
    MedianEstimator<std::int64_t> m_intMedian;
};

// The text of the results box for a column, "Calculation interrupted" first when the scan
// stopped early.
std::string StatisticsResultText(const StatisticsAccumulator& acc, std::string_view columnName, bool interrupted);

// Decimal digits of a 128-bit value with "," between groups of three.
std::string GroupedInt128(__int128 value);
