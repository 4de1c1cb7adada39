/*
 * Writes unsigned numbers as digits with leading zeros into the caller's buffer, which must have
 * room for them.
 */
#include "vendorplugin/PaddedNumbers.h"

char* FormatPaddedDigits(std::uint32_t value, char* out, std::uint32_t minDigits, std::uint32_t radix)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    if (radix < 2 || radix > 16)
        radix = 10;
    // Radix 2 needs the most digits, 32 for a 32-bit value.
    char reversed[32];
    std::uint32_t n = 0;
    do {
        reversed[n++] = kDigits[value % radix];
        value /= radix;
    } while (value != 0);
    // 255 in radix 16 with minDigits 4: n is 2, two zeros go first, giving "00ff".
    for (std::uint32_t i = n; i < minDigits; ++i)
        *out++ = '0';
    while (n > 0)
        *out++ = reversed[--n];
    return out;
}

char* FormatPaddedDecimal(std::uint32_t value, char* out, std::uint32_t minDigits)
{
    *FormatPaddedDigits(value, out, minDigits, 10) = '\0';
    return out;
}

char* FormatPaddedHex(std::uint32_t value, char* out, std::uint32_t minDigits)
{
    *FormatPaddedDigits(value, out, minDigits, 16) = '\0';
    return out;
}
