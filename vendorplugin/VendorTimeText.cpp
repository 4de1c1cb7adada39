/*
 * Formats a file time, shifted by the bias, as a short date followed by the clock in the C
 * locale's time format; a time that cannot be converted gives an empty string.
 */
#include "vendorplugin/VendorTimeText.h"

#include "platform/Time.h"

#include <cstdint>
#include <ctime>

std::string PrefixDateTime(std::uint64_t fileTime, std::int32_t biasMinutes)
{
    SYSTEMTIME st;
    if (!FileTimeToSystemTime(U64ToFileTime(LocalTicks(fileTime, biasMinutes)), st))
        return "";
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: March 2024 is stored as 124 and 2.
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    char clock[64];
    if (std::strftime(clock, sizeof clock, "%X", &tm) == 0)
        clock[0] = '\0';
    return FormatShortDate(st) + " " + clock;
}
