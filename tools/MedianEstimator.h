#pragma once
// The median of a stream of samples in a fixed amount of memory, for the profiler's durations
// and the numeric statistics. Up to four samples are kept and their median is exact: the middle
// one sorted, or the mean of the two middle ones. From the fifth sample on it is the P-square
// estimate: five markers whose heights follow the minimum, the quartiles, the median and the
// maximum. The heights are long double, which holds every 64-bit integer and every double
// exactly and whose range the differences of samples within the double range never leave;
// in double, samples near both ends of its range (±1.7e308) overflow to an undefined estimate.

#include <array>
#include <cstdint>
#include <type_traits>

// The P-square markers, started with the first five samples.
class PSquareMarkers {
public:
    // The first five samples, sorted.
    void Start(const std::array<long double, 5>& sorted);
    void Add(long double x);
    // Within the smallest and the largest sample.
    long double Middle() const { return m_heights[2]; }

private:
    std::array<long double, 5> m_heights{};
    std::array<double, 5> m_positions{1, 2, 3, 4, 5};
    std::array<double, 5> m_desired{1, 2, 3, 4, 5};
};

// Samples of type T: double, or signed or unsigned 64-bit integers.
template <class T>
class MedianEstimator {
    static_assert(std::is_same_v<T, double> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, std::uint64_t>);

public:
    void Add(T x);
    // 0 without samples.
    double Value() const;
    // Integer samples: the median cut toward zero to a whole number, exact also where the mean
    // of two middle samples lies beyond 2^63, whose half no long double keeps.
    T WholeValue() const requires std::is_integral_v<T>;

private:
    std::uint64_t m_count = 0;
    std::array<T, 4> m_first{};
    PSquareMarkers m_markers;
};

extern template class MedianEstimator<double>;
extern template class MedianEstimator<std::int64_t>;
extern template class MedianEstimator<std::uint64_t>;
