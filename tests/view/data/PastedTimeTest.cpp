// A text pasted into Go To Time's box: a date and a time of day as logs and the system write
// them, a time of day alone, digits typed place by place, or a text that changes nothing.

#include "view/data/PastedTime.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Kind = PastedTime::Kind;

struct Case {
    const char* text;
    Kind kind;
    int year = 0, month = 0, day = 0; // of a date and time
    int hour = 0, minute = 0, second = 0, milliseconds = 0;
};

std::string KindName(Kind kind)
{
    switch (kind) {
    case Kind::Typed:
        return "typed";
    case Kind::TimeOfDay:
        return "time of day";
    case Kind::DateAndTime:
        return "date and time";
    case Kind::Refused:
        return "refused";
    }
    return "?";
}

void Check(const Case& c, const PastedTimeFormats& formats)
{
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    const PastedTime t = ReadPastedTime(c.text, formats);
    ASSERT_EQ(KindName(t.kind), KindName(c.kind));
    if (c.kind == Kind::DateAndTime) {
        EXPECT_EQ(t.year, c.year);
        EXPECT_EQ(t.month, c.month);
        EXPECT_EQ(t.day, c.day);
    }
    if (c.kind == Kind::DateAndTime || c.kind == Kind::TimeOfDay) {
        EXPECT_EQ(t.hour, c.hour);
        EXPECT_EQ(t.minute, c.minute);
        EXPECT_EQ(t.second, c.second);
        EXPECT_EQ(t.milliseconds, c.milliseconds);
    }
}

constexpr Kind Typed = Kind::Typed;
constexpr Kind Time = Kind::TimeOfDay;
constexpr Kind Both = Kind::DateAndTime;
constexpr Kind Refused = Kind::Refused;

TEST(PastedTimeTest, DatesAndTimesAsLogsWriteThem)
{
    const PastedTimeFormats formats{"%m/%d/%y", "AM", "PM"};
    const Case cases[] = {
        // A log's time with its date, with "-", "/" or "." and a blank or "T" between.
        {"2024-05-02 13:14:15.123", Both, 2024, 5, 2, 13, 14, 15, 123},
        {"2024/05/02 13:14:15", Both, 2024, 5, 2, 13, 14, 15, 0},
        {"2024.5.2 7:08", Both, 2024, 5, 2, 7, 8, 0, 0},
        {"2024-05-02T13:14:15.5Z", Both, 2024, 5, 2, 13, 14, 15, 500},
        {"2024-05-02T13:14:15,123456Z", Both, 2024, 5, 2, 13, 14, 15, 123},
        {"  2024-05-02   23:59:59.999\n", Both, 2024, 5, 2, 23, 59, 59, 999},
        {"2024-02-29 00:00", Both, 2024, 2, 29, 0, 0, 0, 0},
        {"2024-05-02 01:14:15 PM", Both, 2024, 5, 2, 13, 14, 15, 0},
        // The system's short date.
        {"05/02/24 13:14:15", Both, 2024, 5, 2, 13, 14, 15, 0},
        {"12/31/99 12:00:00 AM", Both, 1999, 12, 31, 0, 0, 0, 0},
        // A time of day alone, on either clock.
        {"13:14:15.123", Time, 0, 0, 0, 13, 14, 15, 123},
        {"08:15:00.250", Time, 0, 0, 0, 8, 15, 0, 250},
        {"9:05", Time, 0, 0, 0, 9, 5, 0, 0},
        {"13:14:15Z", Time, 0, 0, 0, 13, 14, 15, 0},
        {"1:14:15 pm", Time, 0, 0, 0, 13, 14, 15, 0},
        {"12:30 PM", Time, 0, 0, 0, 12, 30, 0, 0},
        {"12:30:01.7 a.m.", Time, 0, 0, 0, 0, 30, 1, 700},
        // Digits and pieces of the box are typed place by place, as before.
        {"10", Typed},
        {"131415123", Typed},
        {"__:10", Typed},
        {"10:0", Typed},
        {"13:60", Typed},
        {"13:14:15.", Typed},
        {"1314:15", Typed},
        // Anything else changes nothing.
        {"", Refused},
        {"noon", Refused},
        {"2024-05-02", Refused},
        {"2024-05-02 13:14:15+02:00", Refused},
        {"2024-05-02 13:14:15 -0500", Refused},
        {"2024-13-02 13:14", Refused},
        {"2023-02-29 13:14", Refused},
        {"2024-05-02 24:00", Refused},
        {"13:14 PM", Refused},
        {"0:14 AM", Refused},
        {"2024-05/02 13:14", Refused},
        {"20240-05-02 13:14", Refused},
        {"2024-05-02  13:14 extra", Refused},
        {"1200-05-02 13:14", Refused},
    };
    for (const Case& c : cases)
        Check(c, formats);
}

// The system's own short date and markers: a day-first date, a marker of its language.
TEST(PastedTimeTest, TheSystemsShortDateAndMarkers)
{
    const PastedTimeFormats german{"%d.%m.%Y", "", ""};
    const Case germanCases[] = {
        {"02.05.2024 13:14:15", Both, 2024, 5, 2, 13, 14, 15, 0},
        {"2.5.2024 7:00", Both, 2024, 5, 2, 7, 0, 0, 0},
        // Year first is read as the log writes it, whatever the system's order.
        {"2024.05.02 13:14", Both, 2024, 5, 2, 13, 14, 0, 0},
        {"31.02.2024 13:14", Refused},
        {"1:14 PM", Time, 0, 0, 0, 13, 14, 0, 0},
    };
    for (const Case& c : germanCases)
        Check(c, german);

    const PastedTimeFormats spanish{"%e/%m/%y", "a. m.", "p. m."};
    const Case spanishCases[] = {
        {" 2/05/24 1:14 p. m.", Both, 2024, 5, 2, 13, 14, 0, 0},
        {"2/05/24 11:14 a. m.", Both, 2024, 5, 2, 11, 14, 0, 0},
    };
    for (const Case& c : spanishCases)
        Check(c, spanish);

    const PastedTimeFormats iso{"%F", "", ""};
    Check({"2024-05-02 13:14", Both, 2024, 5, 2, 13, 14, 0, 0}, iso);
    const PastedTimeFormats named{"%b %d %Y", "", ""};
    Check({"May 02 2024 13:14", Refused}, named);
}

// The date as Go To Time's Date field shows it, with a two- or four-digit year; its own order of
// day and month, which need not be the system's. A date the program writes in its rows (the
// system's short date) keeps its meaning where the two orders differ.
TEST(PastedTimeTest, TheDateAsTheDateFieldShowsIt)
{
    const PastedTimeFormats c{"%m/%d/%y", "AM", "PM", "%m/%d/%Y"};
    const Case cases[] = {
        {"12/16/2026 10:09:10", Both, 2026, 12, 16, 10, 9, 10, 0},
        {"12/16/2026 10:09:10.000", Both, 2026, 12, 16, 10, 9, 10, 0},
        {"12/16/2026T10:09:10.250Z", Both, 2026, 12, 16, 10, 9, 10, 250},
        {"12/16/2026 1:09 PM", Both, 2026, 12, 16, 13, 9, 0, 0},
        {"12/16/26 10:09:10", Both, 2026, 12, 16, 10, 9, 10, 0},
        {"1/2/1999 0:00", Both, 1999, 1, 2, 0, 0, 0, 0},
        {"02/29/2024 23:59:59.999", Both, 2024, 2, 29, 23, 59, 59, 999},
        // Not a date, or not of the field's order.
        {"02/29/2023 10:00", Refused},
        {"02/31/2026 10:00", Refused},
        {"13/01/2026 10:00", Refused},
        {"16/12/2026 10:09:10", Refused},
        {"12/16/0000 10:00", Refused},
        {"12/16/0 10:00", Refused},
        {"12/16/202 10:00", Refused},
        {"12/16/02026 10:00", Refused},
        {"12/16/2026", Refused},
        {"12/16/2026 10:60", Refused},
        {"12.16.2026 10:00", Refused},
    };
    for (const Case& c1 : cases)
        Check(c1, c);

    // A field that shows the day first.
    const PastedTimeFormats british{"%d/%m/%y", "am", "pm", "%d/%m/%Y"};
    const Case britishCases[] = {
        {"16/12/2026 10:09:10", Both, 2026, 12, 16, 10, 9, 10, 0},
        {"16/12/26 10:09:10.5", Both, 2026, 12, 16, 10, 9, 10, 500},
        {"12/16/2026 10:09:10", Refused},
        {"31/02/2026 10:09:10", Refused},
    };
    for (const Case& c1 : britishCases)
        Check(c1, british);
    const PastedTimeFormats german{"%d.%m.%Y", "", "", "%d.%m.%Y"};
    Check({"16.12.26 10:09", Both, 2026, 12, 16, 10, 9, 0, 0}, german);
    Check({"16.12.2026 10:09", Both, 2026, 12, 16, 10, 9, 0, 0}, german);

    // The system writes the day first, the field shows the month first: a date as the rows write
    // it is the system's, a date as the field shows it (a four-digit year) the field's, and one
    // only either can read is read so.
    const PastedTimeFormats mixed{"%d/%m/%y", "", "", "%m/%d/%Y"};
    const Case mixedCases[] = {
        {"05/02/26 10:00", Both, 2026, 2, 5, 10, 0, 0, 0},
        {"05/02/2026 10:00", Both, 2026, 5, 2, 10, 0, 0, 0},
        {"12/16/26 10:00", Both, 2026, 12, 16, 10, 0, 0, 0},
        {"16/12/26 10:00", Both, 2026, 12, 16, 10, 0, 0, 0},
        {"16/12/2026 10:00", Refused},
    };
    for (const Case& c1 : mixedCases)
        Check(c1, mixed);
}

} // namespace
