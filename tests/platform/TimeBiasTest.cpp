/*
 * Checks the time zone bias under several TZ settings, then how date pictures expand into numbers,
 * names and quoted text.
 */
#include "platform/Time.h"

#include "helpers/ScopedEnv.h"

#include <gtest/gtest.h>

#include <ctime>

namespace {

// TZ for a scope, with POSIX rules so that no zone database is needed.
struct ZoneForScope {
    ScopedEnv env;
    explicit ZoneForScope(const char* tz) : env("TZ", tz) { ::tzset(); }
    ~ZoneForScope() { ::tzset(); }
};

} // namespace

TEST(TimeZoneBias, UtcMinusLocalInMinutes)
{
    {
        ZoneForScope zone("EST5");
        EXPECT_EQ(300, GetCurrentTimeZoneBias());
    }
    {
        // POSIX TZ offsets are positive west of Greenwich, so -5:30 lies east and UTC minus local
        // is -330 minutes.
        ZoneForScope zone("IST-5:30");
        EXPECT_EQ(-330, GetCurrentTimeZoneBias());
    }
    {
        ZoneForScope zone("UTC0");
        EXPECT_EQ(0, GetCurrentTimeZoneBias());
    }
}

TEST(DatePicture, NumbersNamesAndQuotedText)
{
    SYSTEMTIME st;
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wDayOfWeek = 2;
    EXPECT_EQ("Tuesday, March 05, 2024", FormatDatePicture(st, "dddd',' MMMM dd',' yyyy"));
    // Each doubled quote yields one literal quote.
    EXPECT_EQ("5/3/24 Tue Mar 'x' -", FormatDatePicture(st, "d/M/yy ddd MMM ''x'' -"));
    // A quote left open takes the rest of the picture as text.
    EXPECT_EQ("05.03.2024 open", FormatDatePicture(st, "dd.MM.yyyy 'open"));
    // A month without a name gives an empty result.
    st.wMonth = 13;
    EXPECT_EQ("", FormatDatePicture(st, "MMMM"));
}
