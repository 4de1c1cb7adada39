#pragma once
// Statistics of numbers captured from a column: count, sum, minimum, maximum, average, median
// (the P-square estimator), standard deviation, skewness and kurtosis, and the result text.
// Integer samples keep their minimum and maximum in 64 bits and their sum exact in 128 bits; the
// moments behind skewness and kurtosis are sums of powers in long double, which ordinary values
// would overflow in 64-bit integers.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

enum class NumberType : int { AutoBase = 0, Decimal = 1, Hexadecimal = 2, Real = 3 };

// The captured text as the C library converts it in the "C" locale: leading blanks and a sign,
// the base's prefixes, stopping at the first foreign character, 0 without digits, the nearest
// 64-bit limit beyond the range.
std::int64_t ConvertCapturedInteger(std::string_view text, NumberType type);
double ConvertCapturedReal(std::string_view text);

// The P-square estimate of the median: five markers moved as samples arrive. With fewer than
// five samples the middle marker is the third sample stored (0 with fewer than three).
class PSquareMedian {
public:
    void Add(double x);
    double Value() const { return m_heights[2]; }

private:
    std::uint64_t m_count = 0;
    std::array<double, 5> m_heights{};
    std::array<double, 5> m_positions{1, 2, 3, 4, 5};
    std::array<double, 5> m_desired{1, 2, 3, 4, 5};
};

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
    double RealSum() const { return m_realSum; }
    double RealMin() const { return m_realMin; }
    double RealMax() const { return m_realMax; }
    double Average() const;
    double Median() const { return m_median.Value(); }
    // The population variance, updated sample by sample.
    double Variance() const { return m_variance; }
    // Both are NaN, undefined, while the samples have no spread (all equal, or one).
    double Skewness() const;
    // Excess kurtosis.
    double Kurtosis() const;

private:
    // The mean and the raw moments 2 to 4.
    struct Moments {
        long double m, m2, m3, m4;
    };
    Moments RawMoments() const;
    bool HasSpread() const;
    void AddMoments(long double x, double mean);

    bool m_real;
    std::uint64_t m_count = 0;
    __int128 m_intSum = 0;
    std::int64_t m_intMin = 0;
    std::int64_t m_intMax = 0;
    double m_realSum = 0;
    double m_realMin = 0;
    double m_realMax = 0;
    double m_variance = 0;
    long double m_power2 = 0;
    long double m_power3 = 0;
    long double m_power4 = 0;
    PSquareMedian m_median;
};

// The text of the results box for a column, "Calculation interrupted" first when the scan
// stopped early.
std::string StatisticsResultText(const StatisticsAccumulator& acc, std::string_view columnName, bool interrupted);

// Decimal digits of a 128-bit value with "," between groups of three.
std::string GroupedInt128(__int128 value);
