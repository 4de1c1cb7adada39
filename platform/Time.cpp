/*
 * Converts between 100-nanosecond ticks since 1601, calendar fields and POSIX seconds, and turns
 * calendar fields into text. A tick count is divided into whole days and a rest: the days pass
 * through two calendar functions that count from 1970, hence the shift by kDaysTo1970, and the
 * rest gives the time of day. Zone offsets come from localtime_r and are applied by plain
 * arithmetic. The locale texts share one locale object, made on first use and kept from then on.
 */
#include "platform/Time.h"

#include <clocale>
#include <cstdio>
#include <langinfo.h>
#include <locale.h>

namespace {

constexpr std::uint64_t kTicksPerSecond = 10000000ull;
constexpr std::uint64_t kTicksPerDay = kTicksPerSecond * 86400ull;

// Days since 1970-01-01 of a proleptic Gregorian date, and back (Hinnant's algorithms).
std::int64_t DaysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    // January and February are counted as months 10 and 11 of the year before, so that the leap
    // day falls at the year's end. 1970-01-01 becomes year 1969 with doy 306, doe 135080 in era 4,
    // and 4 * 146097 + 135080 - 719468 is 0.
    y -= m <= 2;
    // Division truncates towards zero, so a negative year is first moved down by 399: year -1
    // belongs to era -1, not 0.
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void CivilFromDays(std::int64_t z, std::int64_t& y, unsigned& m, unsigned& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    // Takes out the leap days before dividing by 365; the last term keeps day 146096, the last of
    // an era, in year 399 instead of 400.
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

// Days from 1601-01-01 to 1970-01-01.
constexpr std::int64_t kDaysTo1970 = 134774;

bool IsLeap(unsigned y)
{
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

unsigned DaysInMonth(unsigned y, unsigned m)
{
    static const unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && IsLeap(y) ? 29 : days[m - 1];
}

// The system's locale as the environment names it, whatever the program set for itself.
locale_t SystemTimeLocale()
{
    static const locale_t systemLocale = [] {
        locale_t l = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
        // A locale that cannot be loaded gives a null handle; the C locale then serves instead.
        return l ? l : newlocale(LC_TIME_MASK, "C", static_cast<locale_t>(0));
    }();
    return systemLocale;
}

} // namespace

bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& systemTime)
{
    const std::uint64_t ticks = FileTimeToU64(fileTime);
    if (ticks >= 0x8000000000000000ull)
        return false;
    const std::uint64_t days = ticks / kTicksPerDay;
    const std::uint64_t rest = ticks % kTicksPerDay;
    std::int64_t year;
    unsigned month, day;
    CivilFromDays(static_cast<std::int64_t>(days) - kDaysTo1970, year, month, day);
    systemTime.wYear = static_cast<WORD>(year);
    systemTime.wMonth = static_cast<WORD>(month);
    systemTime.wDay = static_cast<WORD>(day);
    // 1601-01-01 was a Monday.
    systemTime.wDayOfWeek = static_cast<WORD>((days + 1) % 7);
    const std::uint64_t seconds = rest / kTicksPerSecond;
    systemTime.wHour = static_cast<WORD>(seconds / 3600);
    systemTime.wMinute = static_cast<WORD>(seconds / 60 % 60);
    systemTime.wSecond = static_cast<WORD>(seconds % 60);
    systemTime.wMilliseconds = static_cast<WORD>(rest % kTicksPerSecond / 10000);
    return true;
}

bool SystemTimeToFileTime(const SYSTEMTIME& st, FILETIME& fileTime)
{
    // The order matters: the month is checked before DaysInMonth uses it as an index. Years from
    // 1601 keep the day count from going negative, and the upper year keeps the ticks below 2^63,
    // which FileTimeToSystemTime accepts.
    if (st.wYear < 1601 || st.wYear > 30827 || st.wMonth < 1 || st.wMonth > 12 || st.wDay < 1 ||
        st.wDay > DaysInMonth(st.wYear, st.wMonth) || st.wHour > 23 || st.wMinute > 59 || st.wSecond > 59 ||
        st.wMilliseconds > 999)
        return false;
    const std::int64_t days = DaysFromCivil(st.wYear, st.wMonth, st.wDay) + kDaysTo1970;
    const std::uint64_t ticks = static_cast<std::uint64_t>(days) * kTicksPerDay +
                                (st.wHour * 3600ull + st.wMinute * 60ull + st.wSecond) * kTicksPerSecond +
                                st.wMilliseconds * 10000ull;
    fileTime = U64ToFileTime(ticks);
    return true;
}

bool FileTimeToLocalFileTime(const FILETIME& utc, FILETIME& local)
{
    const std::uint64_t ticks = FileTimeToU64(utc);
    const std::int64_t unixSeconds = static_cast<std::int64_t>(ticks / kTicksPerSecond) -
                                     static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
    const std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm tm{};
    if (!localtime_r(&t, &tm))
        return false;
    // The offset is added to the ticks, so fractions of a second survive; two hours east is 7200
    // s, or 72000000000 ticks. A moment just after the start of 1601 in a zone west of Greenwich
    // goes below zero and is refused.
    const std::int64_t shifted = static_cast<std::int64_t>(ticks) +
                                 static_cast<std::int64_t>(tm.tm_gmtoff) * static_cast<std::int64_t>(kTicksPerSecond);
    if (shifted < 0)
        return false;
    local = U64ToFileTime(static_cast<std::uint64_t>(shifted));
    return true;
}

FILETIME UnixTimeToFileTime(std::int64_t seconds, std::uint32_t nanoseconds)
{
    const std::int64_t minSeconds = -static_cast<std::int64_t>(kUnixEpochTicks / kTicksPerSecond);
    if (seconds < minSeconds)
        return FILETIME{};
    // Parts finer than 100 nanoseconds are cut off: 0 s and 150 ns give kUnixEpochTicks + 1.
    const std::uint64_t ticks = static_cast<std::uint64_t>(seconds - minSeconds) * kTicksPerSecond + nanoseconds / 100;
    return U64ToFileTime(ticks);
}

std::string FormatShortDate(const SYSTEMTIME& st)
{
    std::tm tm{};
    tm.tm_year = st.wYear - 1900;
    tm.tm_mon = st.wMonth - 1;
    tm.tm_mday = st.wDay;
    tm.tm_wday = st.wDayOfWeek;
    tm.tm_hour = st.wHour;
    tm.tm_min = st.wMinute;
    tm.tm_sec = st.wSecond;
    char buffer[128];
    const std::size_t n = strftime_l(buffer, sizeof buffer, "%x", &tm, SystemTimeLocale());
    return std::string(buffer, n);
}

std::string ShortDatePicture()
{
    const char* picture = nl_langinfo_l(D_FMT, SystemTimeLocale());
    return picture ? picture : "";
}

std::string TimeOfDayMarker(bool afternoon)
{
    const char* marker = nl_langinfo_l(afternoon ? PM_STR : AM_STR, SystemTimeLocale());
    return marker ? marker : "";
}

std::string FormatTime24(const SYSTEMTIME& st)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u", static_cast<unsigned>(st.wHour) % 100u,
                  static_cast<unsigned>(st.wMinute) % 100u, static_cast<unsigned>(st.wSecond) % 100u);
    return buffer;
}

LONG GetCurrentTimeZoneBias()
{
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    if (!localtime_r(&now, &tm))
        return 0;
    // tm_gmtoff is in seconds east of UTC while the bias counts west: 3600 gives -60.
    return static_cast<LONG>(-tm.tm_gmtoff / 60);
}

std::string FormatDatePicture(const SYSTEMTIME& st, std::string_view picture)
{
    const locale_t locale = SystemTimeLocale();
    auto name = [&](nl_item item) { return std::string(nl_langinfo_l(item, locale)); };
    auto number = [](unsigned value, int width) {
        char buffer[16];
        std::snprintf(buffer, sizeof buffer, "%0*u", width, value);
        return std::string(buffer);
    };
    std::string out;
    std::size_t i = 0;
    while (i < picture.size()) {
        const char c = picture[i];
        if (c == '\'') {
            const std::size_t close = picture.find('\'', i + 1);
            if (close == i + 1) {
                out += '\'';
                i += 2;
                continue;
            }
            // An apostrophe without a partner quotes the rest of the picture. In "dddd',' MMMM" i
            // is 4 and close is 6, so one character, the comma, is copied and reading goes on at
            // 7.
            out.append(picture.substr(i + 1, (close == std::string_view::npos ? picture.size() : close) - i - 1));
            i = close == std::string_view::npos ? picture.size() : close + 1;
            continue;
        }
        std::size_t run = 1;
        while (i + run < picture.size() && picture[i + run] == c)
            ++run;
        const unsigned day = st.wDay, month = st.wMonth, year = st.wYear;
        const bool validMonth = month >= 1 && month <= 12;
        switch (c) {
        // The weekday items run on from Sunday, as wDayOfWeek does from 0; the remainder keeps a
        // bad value inside the seven names.
        case 'd':
            if (run <= 2)
                out += number(day, static_cast<int>(run));
            else
                out += name(static_cast<nl_item>((run == 3 ? ABDAY_1 : DAY_1) + st.wDayOfWeek % 7));
            break;
        // A month outside 1 to 12 is still written as a number but gives no name, since the item
        // would lie outside the month names.
        case 'M':
            if (run <= 2)
                out += number(month, static_cast<int>(run));
            else if (validMonth)
                out += name(static_cast<nl_item>((run == 3 ? ABMON_1 : MON_1) + month - 1));
            break;
        // For 2005, y gives 5, yy gives 05 and longer runs give 2005.
        case 'y':
            if (run <= 2)
                out += number(year % 100, static_cast<int>(run));
            else
                out += number(year, 4);
            break;
        default:
            out.append(run, c);
            break;
        }
        i += run;
    }
    return out;
}
