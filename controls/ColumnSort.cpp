#include "controls/ColumnSort.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace {

bool IsBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r');
}

bool IsDigit(char16_t c)
{
    return c >= u'0' && c <= u'9';
}

int DigitValue(char16_t c)
{
    if (c >= u'0' && c <= u'9')
        return c - u'0';
    if (c >= u'a' && c <= u'z')
        return c - u'a' + 10;
    if (c >= u'A' && c <= u'Z')
        return c - u'A' + 10;
    return 99;
}

template <typename T>
int Compare(T a, T b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

} // namespace

int CompareColumnText(std::u16string_view a, std::u16string_view b)
{
    const int c = a.compare(b);
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

std::int64_t ReadColumnNumber(std::u16string_view text)
{
    // The text without its "," separators, in a buffer of the call.
    char16_t digits[SortBufferSize];
    std::size_t n = 0;
    for (char16_t c : text) {
        if (c == u',')
            continue;
        if (n == SortBufferSize)
            break;
        digits[n++] = c;
    }
    std::size_t i = 0;
    while (i < n && IsBlank(digits[i]))
        ++i;
    bool negative = false;
    if (i < n && (digits[i] == u'+' || digits[i] == u'-')) {
        negative = digits[i] == u'-';
        ++i;
    }
    int base = 10;
    if (i < n && digits[i] == u'0') {
        if (i + 2 < n && (digits[i + 1] == u'x' || digits[i + 1] == u'X') && DigitValue(digits[i + 2]) < 16) {
            base = 16;
            i += 2;
        } else {
            base = 8;
        }
    }
    // The magnitude saturates at the largest value of its sign.
    const std::uint64_t limit = negative ? static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()) + 1
                                         : static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    std::uint64_t value = 0;
    for (; i < n; ++i) {
        const int digit = DigitValue(digits[i]);
        if (digit >= base)
            break;
        const auto d = static_cast<std::uint64_t>(digit);
        const auto b = static_cast<std::uint64_t>(base);
        value = value > (limit - d) / b ? limit : value * b + d;
    }
    if (negative)
        return value == limit ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(value);
    return static_cast<std::int64_t>(value);
}

double ReadColumnReal(std::u16string_view text)
{
    // The readable prefix, copied as ASCII into a buffer of the call.
    char ascii[SortBufferSize + 16];
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < text.size() && IsBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == u'+' || text[i] == u'-')) {
        negative = text[i] == u'-';
        ++i;
    }
    if (negative)
        ascii[n++] = '-';
    bool anyDigit = false;
    int leadingIntegerDigits = 0; // significant digits before the point
    int zerosAfterPoint = 0;      // zeros between the point and the first significant digit
    bool significant = false;
    for (; i < text.size() && IsDigit(text[i]) && n < SortBufferSize; ++i) {
        anyDigit = true;
        if (text[i] != u'0' || significant) {
            significant = true;
            ++leadingIntegerDigits;
        }
        ascii[n++] = static_cast<char>(text[i]);
    }
    if (i < text.size() && text[i] == u'.') {
        ascii[n++] = '.';
        ++i;
        for (; i < text.size() && IsDigit(text[i]) && n < SortBufferSize; ++i) {
            anyDigit = true;
            if (!significant) {
                if (text[i] == u'0')
                    ++zerosAfterPoint;
                else
                    significant = true;
            }
            ascii[n++] = static_cast<char>(text[i]);
        }
    }
    if (!anyDigit)
        return 0.0;
    long long exponent = 0;
    if (i < text.size() && (text[i] == u'e' || text[i] == u'E')) {
        std::size_t j = i + 1;
        bool expNegative = false;
        if (j < text.size() && (text[j] == u'+' || text[j] == u'-')) {
            expNegative = text[j] == u'-';
            ++j;
        }
        if (j < text.size() && IsDigit(text[j])) {
            for (; j < text.size() && IsDigit(text[j]); ++j) {
                if (exponent < 100000)
                    exponent = exponent * 10 + (text[j] - u'0');
            }
            if (expNegative)
                exponent = -exponent;
            const std::string e = "e" + std::to_string(exponent);
            for (char c : e)
                ascii[n++] = c;
        }
    }
    if (!significant)
        return negative ? -0.0 : 0.0;
    double value = 0.0;
    const auto result = std::from_chars(ascii, ascii + n, value, std::chars_format::general);
    if (result.ec == std::errc::result_out_of_range) {
        // Decimal magnitude of the number decides between overflow and underflow.
        const long long magnitude = (leadingIntegerDigits > 0 ? leadingIntegerDigits : -zerosAfterPoint) + exponent;
        value = magnitude > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -value : value;
    }
    return value;
}

int CompareColumnNumber(std::u16string_view a, std::u16string_view b)
{
    return Compare(ReadColumnNumber(a), ReadColumnNumber(b));
}

int CompareColumnReal(std::u16string_view a, std::u16string_view b)
{
    return Compare(ReadColumnReal(a), ReadColumnReal(b));
}

ColumnComparer ComparerForSortType(int type)
{
    switch (type) {
    case SortText:
        return &CompareColumnText;
    case SortNumber:
        return &CompareColumnNumber;
    case SortReal:
        return &CompareColumnReal;
    default:
        return nullptr;
    }
}

std::size_t CopyToSortBuffer(std::wstring_view text, char16_t (&buffer)[SortBufferSize])
{
    constexpr std::size_t limit = SortBufferSize - 1;
    std::size_t n = 0;
    for (wchar_t wc : text) {
        const auto c = static_cast<char32_t>(wc);
        if (c >= 0x10000 && c <= 0x10FFFF) {
            // A pair cut at the limit leaves its high half, as a cut UTF-16 buffer would.
            const char32_t v = c - 0x10000;
            if (n < limit)
                buffer[n++] = static_cast<char16_t>(0xD800 + (v >> 10));
            if (n < limit)
                buffer[n++] = static_cast<char16_t>(0xDC00 + (v & 0x3FF));
        } else if (n < limit) {
            buffer[n++] = c > 0x10FFFF ? u'\xFFFD' : static_cast<char16_t>(c);
        }
        if (n >= limit)
            break;
    }
    buffer[n] = 0;
    return n;
}
