// The three comparers of a sorted list and the sort buffers.

#include "controls/ColumnSort.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// Checks how sorted columns read and compare their cells: as whole numbers, as reals or as plain
// UTF-16 text. The two numeric comparers order cells by the value read from their start, so text
// without a number counts as 0. Cells pass through a fixed buffer that cuts long text, and
// ComparerForSortType picks the comparer.
TEST(ColumnSort, NumbersReadWithSeparatorsAndBases)
{
    // Commas are dropped before the base is chosen, so "0,x10" reads as 0x10, which is 16. A
    // leading 0 means octal: "010" is 8, while "08" stops at the 8 and reads 0. Values out of
    // range saturate at the 64-bit limits instead of wrapping.
    const std::pair<const char16_t*, std::int64_t> cases[] = {
        {u"1,200", 1200},
        {u"30", 30},
        {u"0x10", 16},
        {u"0X1f", 31},
        {u"010", 8},
        {u"08", 0},
        {u"0x", 0},
        {u"0xg", 0},
        {u"", 0},
        {u"abc", 0},
        {u"  -42abc", -42},
        {u"+7", 7},
        {u"-0x10", -16},
        {u"1,2,3,4", 1234},
        {u"0,x10", 16},
        {u"99999999999999999999", std::numeric_limits<std::int64_t>::max()},
        {u"-99999999999999999999", std::numeric_limits<std::int64_t>::min()},
        {u"-9223372036854775808", std::numeric_limits<std::int64_t>::min()},
        {u"9223372036854775807", std::numeric_limits<std::int64_t>::max()},
        {u"0xFFFFFFFFFFFFFFFFFF", std::numeric_limits<std::int64_t>::max()},
    };
    // The message gives the text's length, since a char stream does not print char16_t text.
    for (const auto& [text, value] : cases)
        EXPECT_EQ(ReadColumnNumber(text), value) << std::u16string_view(text).size();
}

// The cells order as 16, 30, 1200; as text, "1,200" would come before "30".
TEST(ColumnSort, NumberOrderOfMixedCells)
{
    EXPECT_LT(CompareColumnNumber(u"0x10", u"30"), 0);
    EXPECT_LT(CompareColumnNumber(u"30", u"1,200"), 0);
    EXPECT_GT(CompareColumnNumber(u"1,200", u"0x10"), 0);
    EXPECT_EQ(CompareColumnNumber(u"010", u"8"), 0);
    EXPECT_EQ(CompareColumnNumber(u"", u"junk"), 0);
}

// Reading stops at the first character that does not fit: "1e" drops its unfinished exponent, and
// "1,5" gives 1 because commas are not skipped here, unlike in whole numbers.
TEST(ColumnSort, RealsReadLikeTheCLibrary)
{
    const std::pair<const char16_t*, double> cases[] = {
        {u"1.5", 1.5},    {u"  -2.25e2xyz", -225.0},
        {u"+.5", 0.5},    {u"3.", 3.0},
        {u"1e", 1.0},     {u"1e+", 1.0},
        {u".", 0.0},      {u"", 0.0},
        {u"x1", 0.0},     {u"1,5", 1.0},
        {u"1e-400", 0.0}, {u"0.000", 0.0},
    };
    for (const auto& [text, value] : cases)
        EXPECT_DOUBLE_EQ(ReadColumnReal(text), value);
    EXPECT_TRUE(std::isinf(ReadColumnReal(u"1e999")));
    EXPECT_LT(ReadColumnReal(u"-1e999"), 0.0);
    EXPECT_LT(CompareColumnReal(u"-1", u"0.5"), 0);
    EXPECT_GT(CompareColumnReal(u"2.5e1", u"24"), 0);
    EXPECT_EQ(CompareColumnReal(u"abc", u"0"), 0);
}

TEST(ColumnSort, TextComparesCodeUnits)
{
    EXPECT_LT(CompareColumnText(u"B", u"a"), 0); // case-sensitive, no locale
    EXPECT_GT(CompareColumnText(u"b", u"B"), 0);
    EXPECT_EQ(CompareColumnText(u"x", u"x"), 0);
    EXPECT_LT(CompareColumnText(u"", u"a"), 0);
    // UTF-16 order: a character beyond U+FFFF (a surrogate pair) sorts before U+FFFD.
    char16_t a[SortBufferSize];
    char16_t b[SortBufferSize];
    const std::size_t na = CopyToSortBuffer(L"\U0001F600", a);
    const std::size_t nb = CopyToSortBuffer(L"\uFFFD", b);
    EXPECT_EQ(na, 2u);
    // The pair starts with 0xD83D, which is below 0xFFFD, although its code point is higher.
    EXPECT_LT(CompareColumnText({a, na}, {b, nb}), 0);
}

TEST(ColumnSort, BufferHoldsAtMost255CodeUnits)
{
    char16_t buffer[SortBufferSize];
    const std::wstring longText(400, L'x');
    // The last of the 256 places is kept for the terminating zero.
    EXPECT_EQ(CopyToSortBuffer(longText, buffer), 255u);
    EXPECT_EQ(buffer[255], 0);
    // A pair cut at the limit keeps its first half.
    std::wstring cut(254, L'y');
    cut += L"\U0001F600";
    // 254 letters and a pair make 256 code units, one too many, so the second half is dropped.
    EXPECT_EQ(CopyToSortBuffer(cut, buffer), 255u);
    EXPECT_EQ(buffer[254], 0xD83D);
}

TEST(ColumnSort, ComparersBySortType)
{
    EXPECT_EQ(ComparerForSortType(SortText), &CompareColumnText);
    EXPECT_EQ(ComparerForSortType(SortNumber), &CompareColumnNumber);
    EXPECT_EQ(ComparerForSortType(SortReal), &CompareColumnReal);
    // Unsorted and unknown types give null, so a caller must check before calling the comparer.
    EXPECT_EQ(ComparerForSortType(SortNone), nullptr);
    EXPECT_EQ(ComparerForSortType(7), nullptr);
}

} // namespace
