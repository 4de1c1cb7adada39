/*
 * Scales a number by a fraction in wide arithmetic, on magnitudes with the sign put back at the
 * end.
 */
#include "platform/WinTypes.h"

#include <limits>

int MulDiv(int number, int numerator, int denominator)
{
    if (denominator == 0)
        return -1;
    const std::int64_t product = static_cast<std::int64_t>(number) * numerator;
    const bool negative = (product < 0) != (denominator < 0);
    // Magnitudes fit: |product| <= 2^62, |denominator| <= 2^31.
    const std::uint64_t p = product < 0 ? 0 - static_cast<std::uint64_t>(product) : static_cast<std::uint64_t>(product);
    const std::uint64_t d = denominator < 0 ? 0 - static_cast<std::uint64_t>(static_cast<std::int64_t>(denominator))
                                            : static_cast<std::uint64_t>(denominator);
    // Adding half the divisor to the magnitude rounds halves away from zero: 7 * 1 / 2 gives (7 +
    // 1) / 2 = 4, and -7 gives -4.
    const std::uint64_t q = (p + d / 2) / d;
    if (negative) {
        // The negative side reaches one further, to -2^31.
        if (q > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) + 1)
            return -1;
        return static_cast<int>(-static_cast<std::int64_t>(q));
    }
    if (q > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
        return -1;
    return static_cast<int>(q);
}
