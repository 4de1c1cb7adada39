/*
 * Checks the conversions between FILETIME, SYSTEMTIME, Unix time and local time, and the short
 * texts made from them. FILETIME counts 100-nanosecond ticks from the start of 1601, so most
 * expectations are tick sums with 10,000,000 ticks to the second. Civil and Ticks build the
 * inputs, and ScopedTz pins the zone where local time matters.
 */
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

namespace {

// Leaves wDayOfWeek unset; the round trip below expects the conversion back from ticks to supply
// it.
SYSTEMTIME Civil(WORD y, WORD mo, WORD d, WORD h = 0, WORD mi = 0, WORD s = 0, WORD ms = 0)
{
    SYSTEMTIME st;
    st.wYear = y;
    st.wMonth = mo;
    st.wDay = d;
    st.wHour = h;
    st.wMinute = mi;
    st.wSecond = s;
    st.wMilliseconds = ms;
    return st;
}

// Sets TZ for a scope (POSIX rules, so no time-zone database is needed).
struct ScopedTz {
    // A copy, since the setenv that follows may invalidate the pointer from getenv. had keeps an
    // unset TZ apart from an empty one, so that the destructor restores the right state.
    std::string old;
    bool had;
    explicit ScopedTz(const char* tz)
    {
        const char* o = std::getenv("TZ");
        had = o != nullptr;
        if (o)
            old = o;
        ::setenv("TZ", tz, 1);
        ::tzset();
    }
    ~ScopedTz()
    {
        if (had)
            ::setenv("TZ", old.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
};

// EXPECT is used because ASSERT returns without a value and so compiles only in void functions.
std::uint64_t Ticks(const SYSTEMTIME& st)
{
    FILETIME ft;
    EXPECT_TRUE(SystemTimeToFileTime(st, ft));
    return FileTimeToU64(ft);
}

} // namespace

TEST(FileTime, ConvertsToCivilTimeAndBack)
{
    SYSTEMTIME st;
    ASSERT_TRUE(FileTimeToSystemTime(FILETIME{}, st));
    EXPECT_EQ(st.wYear, 1601);
    EXPECT_EQ(st.wMonth, 1);
    EXPECT_EQ(st.wDay, 1);
    EXPECT_EQ(st.wDayOfWeek, 1); // a Monday

    ASSERT_TRUE(FileTimeToSystemTime(U64ToFileTime(kUnixEpochTicks), st));
    EXPECT_EQ(st.wYear, 1970);
    EXPECT_EQ(st.wDayOfWeek, 4); // a Thursday

    // 23:59:58 is 86398 seconds into the day and 999 ms are 9,990,000 ticks, the terms of the tick
    // sum at the end of this test.
    const SYSTEMTIME leap = Civil(2024, 2, 29, 23, 59, 58, 999);
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(leap, ft));
    ASSERT_TRUE(FileTimeToSystemTime(ft, st));
    EXPECT_EQ(st.wYear, 2024);
    EXPECT_EQ(st.wMonth, 2);
    EXPECT_EQ(st.wDay, 29);
    EXPECT_EQ(st.wHour, 23);
    EXPECT_EQ(st.wMinute, 59);
    EXPECT_EQ(st.wSecond, 58);
    EXPECT_EQ(st.wMilliseconds, 999);
    EXPECT_EQ(st.wDayOfWeek, 4);
    // 2024-02-29 is 19782 days after 1970-01-01.
    EXPECT_EQ(FileTimeToU64(ft), kUnixEpochTicks + (19782ull * 86400 + 86398) * 10000000 + 9990000);
}

TEST(FileTime, RefusesWhatThePlatformRefuses)
{
    SYSTEMTIME st;
    // The smallest value with the top bit set, negative if read as signed, is refused.
    EXPECT_FALSE(FileTimeToSystemTime(U64ToFileTime(0x8000000000000000ull), st));
    FILETIME ft;
    EXPECT_FALSE(SystemTimeToFileTime(Civil(2023, 2, 29), ft));
    // One day before the epoch, which an unsigned tick count can't express.
    EXPECT_FALSE(SystemTimeToFileTime(Civil(1600, 12, 31), ft));
    EXPECT_FALSE(SystemTimeToFileTime(Civil(2023, 13, 1), ft));
    EXPECT_FALSE(SystemTimeToFileTime(Civil(2023, 1, 1, 24), ft));
}

TEST(FileTime, UnixTimesBecomeTicks)
{
    EXPECT_EQ(FileTimeToU64(UnixTimeToFileTime(0, 0)), kUnixEpochTicks);
    // 999 nanoseconds hold nine whole ticks; the remaining 99 are dropped.
    EXPECT_EQ(FileTimeToU64(UnixTimeToFileTime(1, 999)), kUnixEpochTicks + 10000000 + 9);
    // 1601 lies 11644473600 seconds before 1970, so this is one second too early and must give 0
    // rather than wrap to a huge value.
    EXPECT_EQ(FileTimeToU64(UnixTimeToFileTime(-11644473601LL, 0)), 0u);
}

TEST(FileTime, LocalTimeUsesTheOffsetOfThatMoment)
{
    {
        ScopedTz tz("IST-5:30");
        FILETIME local;
        const std::uint64_t utc = Ticks(Civil(2024, 1, 15, 12));
        ASSERT_TRUE(FileTimeToLocalFileTime(U64ToFileTime(utc), local));
        EXPECT_EQ(FileTimeToU64(local), utc + (5 * 3600ull + 1800) * 10000000);
    }
    {
        // Summer time runs from the last Sunday of March to the last Sunday of October. Both
        // moments are converted under the same TZ, so January must gain one hour and July two,
        // whatever the date of the test run.
        ScopedTz tz("CET-1CEST,M3.5.0,M10.5.0/3");
        FILETIME local;
        const std::uint64_t winter = Ticks(Civil(2024, 1, 15, 12));
        const std::uint64_t summer = Ticks(Civil(2024, 7, 15, 12));
        ASSERT_TRUE(FileTimeToLocalFileTime(U64ToFileTime(winter), local));
        EXPECT_EQ(FileTimeToU64(local), winter + 3600ull * 10000000);
        ASSERT_TRUE(FileTimeToLocalFileTime(U64ToFileTime(summer), local));
        EXPECT_EQ(FileTimeToU64(local), summer + 7200ull * 10000000);
    }
}

TEST(FileTime, TextsOfDateAndTime)
{
    const SYSTEMTIME st = Civil(2024, 3, 5, 7, 8, 9, 10);
    EXPECT_EQ(FormatShortDate(st), "03/05/24"); // the C locale's short date
    EXPECT_EQ(FormatTime24(st), "07:08:09");
    EXPECT_EQ(FormatTime24(Civil(2024, 3, 5, 23, 0, 0)), "23:00:00");
}
