#pragma once
// Zero-padded number texts of the vendor sources.

#include <cstdint>

// The digits of value in radix 2 to 16 (lower case), '0' in front up to minDigits digits;
// never cut; no NUL. Answers the position behind the last digit.
char* FormatPaddedDigits(std::uint32_t value, char* out, std::uint32_t minDigits, std::uint32_t radix);
// The same in radix 10 and 16, followed by a NUL; answer out.
char* FormatPaddedDecimal(std::uint32_t value, char* out, std::uint32_t minDigits);
char* FormatPaddedHex(std::uint32_t value, char* out, std::uint32_t minDigits);
