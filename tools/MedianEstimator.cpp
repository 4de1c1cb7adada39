#include "tools/MedianEstimator.h"

#include <algorithm>
#include <numeric>
#include <utility>

namespace {

// The first samples sorted by insertion: std::sort over a count the compiler cannot bound
// draws a false out-of-bounds warning.
template <class T>
std::array<T, 4> SortedFirst(const std::array<T, 4>& first, std::size_t count)
{
    std::array<T, 4> sorted = first;
    for (std::size_t i = 1; i < count; ++i)
        for (std::size_t j = i; j > 0 && sorted[j] < sorted[j - 1]; --j)
            std::swap(sorted[j], sorted[j - 1]);
    return sorted;
}

} // namespace

void PSquareMarkers::Start(const std::array<long double, 5>& sorted)
{
    m_heights = sorted;
    m_positions = {1, 2, 3, 4, 5};
    // The desired positions of the quantiles 0, 1/4, 1/2, 3/4 and 1 among five samples.
    m_desired = {1, 2, 3, 4, 5};
}

void PSquareMarkers::Add(long double x)
{
    // The desired positions move by the marker's quantile with every sample.
    constexpr std::array<double, 5> increments{0, 0.25, 0.5, 0.75, 1};
    std::size_t cell = 1;
    if (x < m_heights[0]) {
        m_heights[0] = x;
    } else if (x >= m_heights[4]) {
        m_heights[4] = x;
        cell = 4;
    } else {
        cell = static_cast<std::size_t>(std::upper_bound(m_heights.begin(), m_heights.end(), x) - m_heights.begin());
    }
    for (std::size_t i = cell; i < 5; ++i)
        m_positions[i] += 1;
    for (std::size_t i = 0; i < 5; ++i)
        m_desired[i] += increments[i];
    for (std::size_t i = 1; i <= 3; ++i) {
        const double d = m_desired[i] - m_positions[i];
        const double toNext = m_positions[i + 1] - m_positions[i];
        const double toPrev = m_positions[i - 1] - m_positions[i];
        if ((d >= 1 && toNext > 1) || (d <= -1 && toPrev < -1)) {
            const double s = d > 0 ? 1 : -1;
            const long double slopeNext = (m_heights[i + 1] - m_heights[i]) / toNext;
            const long double slopePrev = (m_heights[i] - m_heights[i - 1]) / -toPrev;
            // The positions' differences are whole numbers, exact in double; their quotients are
            // taken in long double like the heights'.
            const long double parabolic = m_heights[i] + static_cast<long double>(s) / (toNext - toPrev) *
                                                             ((s - toPrev) * slopeNext + (toNext - s) * slopePrev);
            if (m_heights[i - 1] < parabolic && parabolic < m_heights[i + 1])
                m_heights[i] = parabolic;
            else
                m_heights[i] += s > 0 ? slopeNext : -slopePrev;
            m_positions[i] += s;
        }
    }
}

template <class T>
void MedianEstimator<T>::Add(T x)
{
    if (m_count < 4) {
        m_first[m_count++] = x;
        return;
    }
    if (m_count++ == 4) {
        // Every sample converts exactly.
        std::array<long double, 5> sorted;
        for (std::size_t i = 0; i < 4; ++i)
            sorted[i] = static_cast<long double>(m_first[i]);
        sorted[4] = static_cast<long double>(x);
        std::sort(sorted.begin(), sorted.end());
        m_markers.Start(sorted);
        return;
    }
    m_markers.Add(static_cast<long double>(x));
}

template <class T>
double MedianEstimator<T>::Value() const
{
    if (m_count >= 5)
        return static_cast<double>(m_markers.Middle());
    if (m_count == 0)
        return 0;
    const std::array<T, 4> sorted = SortedFirst(m_first, m_count);
    const std::size_t half = m_count / 2;
    if (m_count % 2 != 0)
        return static_cast<double>(sorted[half]);
    if constexpr (std::is_floating_point_v<T>) {
        // Rounded once, and halved before adding where the sum would overflow.
        return std::midpoint(sorted[half - 1], sorted[half]);
    } else {
        // A long double holds the sum of two signed 64-bit integers exactly; that of two unsigned
        // ones it may round by a unit, well below a double's precision there.
        return static_cast<double>(static_cast<long double>(static_cast<__int128>(sorted[half - 1]) + sorted[half]) /
                                   2);
    }
}

template <class T>
T MedianEstimator<T>::WholeValue() const requires std::is_integral_v<T>
{
    // The estimate never leaves the samples' range, so it converts without overflow.
    if (m_count >= 5)
        return static_cast<T>(m_markers.Middle());
    if (m_count == 0)
        return 0;
    const std::array<T, 4> sorted = SortedFirst(m_first, m_count);
    const std::size_t half = m_count / 2;
    if (m_count % 2 != 0)
        return sorted[half];
    return static_cast<T>((static_cast<__int128>(sorted[half - 1]) + sorted[half]) / 2);
}

template class MedianEstimator<double>;
template class MedianEstimator<std::int64_t>;
template class MedianEstimator<std::uint64_t>;
