#pragma once
// The comparisons of a list sorted on a header click. Cell texts are compared as UTF-16, as
// at most 255 code units of each cell, read into fixed buffers (no allocation per comparison).

#include <cstddef>
#include <cstdint>
#include <string_view>

// Argument of CListCtrlEx::SetColumnSortType; any other value removes the column's comparer.
enum ColumnSortType : int {
    SortNone = 0,
    SortText = 1,
    SortNumber = 2,
    SortReal = 3,
};

// A comparer answers -1, 0 or 1 for ascending order.
using ColumnComparer = int (*)(std::u16string_view a, std::u16string_view b);

// Code unit by code unit: case-sensitive, no locale.
int CompareColumnText(std::u16string_view a, std::u16string_view b);
// Integers written with "," separators, in decimal, hexadecimal ("0x") or octal (leading "0").
int CompareColumnNumber(std::u16string_view a, std::u16string_view b);
// Real numbers (leading blanks, sign, digits, decimal point, exponent).
int CompareColumnReal(std::u16string_view a, std::u16string_view b);

// The comparer of a sort type, null for SortNone and unknown types.
ColumnComparer ComparerForSortType(int type);

// The number a SortNumber cell reads as: "," removed, then a signed 64-bit integer with the base
// taken from the text; reading stops at the first character that does not fit; an empty or
// unreadable text is 0; out-of-range values saturate.
std::int64_t ReadColumnNumber(std::u16string_view text);
// The number a SortReal cell reads as (0 when nothing is readable).
double ReadColumnReal(std::u16string_view text);

// Size of a sort buffer: 255 code units and a terminating zero.
constexpr std::size_t SortBufferSize = 256;

// Copies a wide text (code points) into a sort buffer as UTF-16, cut after 255 code units;
// answers the number of code units.
std::size_t CopyToSortBuffer(std::wstring_view text, char16_t (&buffer)[SortBufferSize]);
