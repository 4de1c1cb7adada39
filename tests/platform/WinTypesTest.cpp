#include "platform/WinTypes.h"
#include "platform/SystemError.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>

TEST(MulDiv, RoundsHalfAwayFromZeroAndFailsOnZeroOrOverflow)
{
    struct Case {
        int number, numerator, denominator, expected;
    };
    const Case cases[] = {
        {10, 1, 3, 3},
        {5, 1, 2, 3},
        {-5, 1, 2, -3},
        {5, -1, 2, -3},
        {7, 100, 7, 100},
        {1, 1, 0, -1},
        {INT_MAX, 2, 2, INT_MAX},
        {INT_MAX, 2, 1, -1},
        {INT_MIN, 1, 1, INT_MIN},
        {INT_MIN, -1, 1, -1},
        {0, 5, 7, 0},
        {50, 100, -200, -25},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " * " << c.numerator << " / " << c.denominator;
}

TEST(ColorRef, RedIsTheLowByte)
{
    EXPECT_EQ(RGB(0xFF, 0x80, 0x00), 0x000080FFu);
    EXPECT_EQ(GetRValue(0x000080FF), 0xFF);
    EXPECT_EQ(GetGValue(0x000080FF), 0x80);
    EXPECT_EQ(GetBValue(0x000080FF), 0x00);
}

TEST(FileTime, SplitsAndJoinsSixtyFourBits)
{
    const std::uint64_t v = 0x01D2'3456'789A'BCDEull;
    const FILETIME ft = U64ToFileTime(v);
    EXPECT_EQ(ft.dwHighDateTime, 0x01D23456u);
    EXPECT_EQ(ft.dwLowDateTime, 0x789ABCDEu);
    EXPECT_EQ(FileTimeToU64(ft), v);
}

TEST(Win32ErrorText, HexCodeCommaAndSystemText)
{
    EXPECT_EQ(Win32ErrorText(ENOENT).rfind("0x2, No such file or directory", 0), 0u);
    EXPECT_EQ(Win32ErrorText(0x80070005u).rfind("0x80070005, ", 0), 0u);
}
