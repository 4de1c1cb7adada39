#pragma once
// FILETIME and SYSTEMTIME against civil time, UTC and local (through the tz database), and
// the few locale texts of times that the sources show.

#include "platform/WinTypes.h"

#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

// 100-nanosecond ticks between 1601-01-01 and 1970-01-01.
constexpr std::uint64_t kUnixEpochTicks = 116444736000000000ull;

// Civil UTC time of a FILETIME; false for values at or above 2^63, as on the original platform.
bool FileTimeToSystemTime(const FILETIME& fileTime, SYSTEMTIME& systemTime);
// The FILETIME of a civil time; false when a field is out of range (the day of week is ignored).
bool SystemTimeToFileTime(const SYSTEMTIME& systemTime, FILETIME& fileTime);
// Shifts a UTC FILETIME by the local zone's offset at that moment (daylight saving included).
bool FileTimeToLocalFileTime(const FILETIME& utc, FILETIME& local);

// A POSIX time (seconds and nanoseconds since 1970) as a FILETIME; times before 1601 give 0.
FILETIME UnixTimeToFileTime(std::int64_t seconds, std::uint32_t nanoseconds);

// The date in the short form of the system's locale (LC_TIME of the environment, "%x").
std::string FormatShortDate(const SYSTEMTIME& systemTime);
// "HH:mm:ss" on the 24-hour clock.
std::string FormatTime24(const SYSTEMTIME& systemTime);
// The picture of that short date in strftime's terms, such as "%m/%d/%y" or "%d.%m.%Y".
std::string ShortDatePicture();
// The system's marker of a time before noon (false) or after it (true) on the 12-hour clock,
// such as "AM" and "PM"; empty where the locale has none.
std::string TimeOfDayMarker(bool afternoon);

// The local zone's bias now: UTC minus local time in minutes, daylight saving included (the
// sum the original platform gives as its bias plus the standard or daylight bias in force).
LONG GetCurrentTimeZoneBias();

// A date written by a date picture of the original platform, such as "dddd',' MMMM dd',' yyyy":
// d, dd (day), ddd, dddd (day name), M, MM (month), MMM, MMMM (month name), y, yy, yyyy (year);
// text between apostrophes stands as it is ('' is one apostrophe), other characters too. The
// names come from the system's locale (LC_TIME of the environment).
std::string FormatDatePicture(const SYSTEMTIME& systemTime, std::string_view picture);
