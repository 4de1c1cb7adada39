/*
 * Fixes how a text is parsed into a SYSTEMTIME, and written from one, under strptime-like
 * pictures. Tables of cases pin what the conversions read, how far they get, the failure texts and
 * the written form. Random tests then compare several ways to one answer: ParseSystemTimeGeneral
 * is the reference for ParseSystemTime and for a prepared SystemTimePicture, and Measure with a
 * memo carried from text to text must agree with Measure on a fresh memo. Their seeds are fixed,
 * so a failing round comes back on the next run.
 */
#include "core/SystemTimeText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <random>
#include <string>

namespace {

// A SYSTEMTIME as plain ints that a case can fill from the front, leaving the rest zero. The order
// is SYSTEMTIME's own, with the day of the week before the day: {2024, 3, 0, 5} is 5 March 2024
// with day of week 0.
struct Fields {
    int year = 0, month = 0, dayOfWeek = 0, day = 0, hour = 0, minute = 0, second = 0, ms = 0;
};

// The fields are unsigned 16-bit, so a parsed -1 arrives here as 65535, which the cases write as
// 0xFFFF.
Fields Of(const SYSTEMTIME& t)
{
    return {t.wYear, t.wMonth, t.wDayOfWeek, t.wDay, t.wHour, t.wMinute, t.wSecond, t.wMilliseconds};
}

bool operator==(const Fields& a, const Fields& b)
{
    return a.year == b.year && a.month == b.month && a.dayOfWeek == b.dayOfWeek && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute && a.second == b.second && a.ms == b.ms;
}

// gtest prints both sides of a failed comparison through this operator.
std::ostream& operator<<(std::ostream& os, const Fields& f)
{
    return os << f.year << '-' << f.month << '-' << f.day << " dow " << f.dayOfWeek << ' ' << f.hour << ':' << f.minute
              << ':' << f.second << '.' << f.ms;
}

std::string Format(const char* format, const SYSTEMTIME& t)
{
    std::string out;
    FormatSystemTime(out, format, t);
    return out;
}

// The failure text of a parse that must throw.
std::string ParseError(const char* text, const char* format, std::string* dump = nullptr)
{
    SYSTEMTIME t{};
    try {
        // A parse that returns, be it with an end or with null, falls through to "<no error>" and
        // leaves dump as it was.
        ParseSystemTime(text, format, t);
    } catch (const strsystime_error& e) {
        if (dump)
            *dump = e.HexDump();
        return e.what();
    }
    return "<no error>";
}

} // namespace

TEST(SystemTimeText, ParsesEveryConversion)
{
    struct Case {
        const char* text;
        const char* format;
        Fields expected;
        // Characters read from the start of the text. The parse ends with the picture, not with
        // the text: "Sundays" under %A stops after 6, before the "s".
        std::size_t consumed;
    };
    const Case cases[] = {
        {"2024-03-05", "%Y-%m-%d", {2024, 3, 0, 5}, 10},
        {"2024-03-05", "%F", {2024, 3, 0, 5}, 10},
        {"12:34:56.7", "%H:%M:%OS", {0, 0, 0, 0, 12, 34, 56, 700}, 10},
        {"56.05", "%OS", {0, 0, 0, 0, 0, 0, 56, 50}, 5},
        {"56.123456", "%OS", {0, 0, 0, 0, 0, 0, 56, 123}, 9},
        {"56", "%OS", {0, 0, 0, 0, 0, 0, 56, 0}, 2},
        {"05/13/06 01:22:01 pm", "%m/%d/%y %I:%M:%S %p", {2006, 5, 0, 13, 13, 22, 1}, 20},
        {"05/13/06 01:22:01 am", "%m/%d/%y %I:%M:%S %p", {2006, 5, 0, 13, 1, 22, 1}, 20},
        {"12 am", "%I %p", {0, 0, 0, 0, 0}, 5},
        {"12 PM", "%I %p", {0, 0, 0, 0, 12}, 5},
        {"1:2:3", "%H:%M:%S", {0, 0, 0, 0, 1, 2, 3}, 5},
        {"1:2:3", "%T", {0, 0, 0, 0, 1, 2, 3}, 5},
        {"Mar", "%b", {0, 3}, 3},
        {"MARS", "%B", {0, 3}, 4},
        {"March", "%B", {0, 3}, 5},
        {"march 2", "%B %d", {0, 3, 0, 2}, 7},
        {"september", "%B", {0, 9}, 9},
        {"Sundays", "%A", {0, 0, 0}, 6},
        {"fri", "%a", {0, 0, 5}, 3},
        {"20", "%C", {2000}, 2},
        {"69", "%y", {2069}, 2},
        {"70", "%y", {1970}, 2},
        {"1999", "%y", {1999}, 4},
        {"3", "%u", {0, 0, 2}, 1},
        {"6", "%w", {0, 0, 6}, 1},
        {"366", "%j", {}, 3},
        {"+0530", "%z", {}, 5},
        {"  -1", "%d", {0, 0, 0, 0xFFFF}, 4},
        {"100%", "%j%%", {}, 4},
        {"x", "%?", {}, 1},
        {"", "%?", {}, 0},
        {"7 z", "%d%Ox z", {0, 0, 0, 7}, 3},
        {"12:00 trailing", "%H:%M", {0, 0, 0, 0, 12}, 5},
        // Numbers beyond a long saturate as strtol does; sums and products keep the low 16 bits.
        {"99999999999999999999", "%d", {0, 0, 0, 0xFFFF}, 20},
        {"-99999999999999999999", "%d", {0, 0, 0, 0}, 21},
        {"99999999999999999999", "%C", {0xFF9C}, 20},
        {"-99999999999999999999", "%u", {0, 0, 0xFFFF}, 21},
    };
    for (const Case& c : cases) {
        // Zeroed for each case, so a field that a conversion should leave alone shows up as 0.
        SYSTEMTIME t{};
        const char* end = ParseSystemTime(c.text, c.format, t);
        ASSERT_NE(end, nullptr) << c.text << " / " << c.format;
        EXPECT_EQ(static_cast<std::size_t>(end - c.text), c.consumed) << c.text << " / " << c.format;
        // For the saturated numbers, with a 32-bit long: 2147483647 * 100 keeps 0xFF9C in its low
        // 16 bits, and -2147483648 - 1 keeps 0xFFFF.
        EXPECT_EQ(Of(t), c.expected) << c.text << " / " << c.format;
    }
}

TEST(SystemTimeText, FieldsTheFormatDoesNotNameKeepTheirValues)
{
    SYSTEMTIME t{};
    t.wYear = 2001;
    t.wMonth = 7;
    t.wDay = 9;
    t.wMilliseconds = 321;
    // %T sets hour, minute and second but not the milliseconds, so 321 has to survive.
    ASSERT_NE(ParseSystemTime("10:11:12", "%T", t), nullptr);
    EXPECT_EQ(Of(t), (Fields{2001, 7, 0, 9, 10, 11, 12, 321}));
}

TEST(SystemTimeText, WeekNumbersMoveADayBeforeTheFirstOfJanuary)
{
    // 1 January 2021 was a Friday.
    struct Case {
        const char* format;
        const char* week;
        // The day of the week that t holds before the parse. %U and %W work from the year and
        // weekday already in t, so both have to be there before the week number is read.
        int dayOfWeekBefore;
        int dayOfWeekAfter;
    };
    // Counted from Sunday, week 0 of 2021 runs from 27 December to 2 January. Its Monday is 28
    // December, before the year begins, so the weekday becomes that of 1 January, 5; its Saturday
    // is 2 January and stays. Counted from Monday, week 0 runs from 28 December to 3 January, so
    // Thursday moves to 5 and Sunday stays.
    const Case cases[] = {
        {"%U", "0", 1, 5}, // week 0, Monday: before Friday 1 January
        {"%U", "0", 6, 6}, // week 0, Saturday: after it
        {"%U", "1", 0, 0},
        {"%W", "0", 4, 5}, // Thursday of week 0 counted from Monday lies before Friday
        {"%W", "0", 0, 0}, // Sunday is the last day of a Monday week
        {"%U", "99999999999999999999", 1, 1},
        {"%W", "-99999999999999999999", 0, 5},
    };
    for (const Case& c : cases) {
        SYSTEMTIME t{};
        t.wYear = 2021;
        t.wDayOfWeek = static_cast<WORD>(c.dayOfWeekBefore);
        ASSERT_NE(ParseSystemTime(c.week, c.format, t), nullptr);
        EXPECT_EQ(t.wDayOfWeek, c.dayOfWeekAfter) << c.format << ' ' << c.week << ' ' << c.dayOfWeekBefore;
        // Even when the day falls in the year before, the year itself is not changed.
        EXPECT_EQ(t.wYear, 2021);
    }
}

TEST(SystemTimeText, FailuresThrowTheConversionsText)
{
    struct Case {
        const char* text;
        const char* format;
        // Compared whole, with brackets and spacing as they stand, so any rewording fails here.
        const char* message;
    };
    // %F and %T report the part that failed: "2024/03" stops at the separator, "2024-x" at the
    // month. The first number of %T is reported as the whole time format, the later ones as minute
    // and second.
    const Case cases[] = {
        {"y", "x", "Can't match literal character 'x' with next buffer character."},
        {"", "x", "Can't match literal character 'x' with next buffer character."},
        {"12", "12:", "Can't match literal character ':' with next buffer character."},
        {"a", "%%", "can't match literal % character"},
        {"Xyz", "%a", "expected abbreviated weekday name"},
        {"Mon", "%A", "expected full weekday name"},
        {"Mxr", "%b", "expected abbreviated month name"},
        {"Marc", "%B", "expected full month name"},
        {"", "%c", "expects date and time representation appropriate for locale (NOT SUPPORTED)"},
        {"x", "%C", "expected century as decimal number (01 - 99"},
        {"x", "%d", "expected day of month as decimal number (01 - 31"},
        {"x", "%F", "expected numeric year in ISO style date (%F equivalent to %Y-%m-%d)"},
        {"2024/03", "%F", "expected separator in ISO style date (%F equivalent to %Y-%m-%d)"},
        {"2024-x", "%F", "expected numeric month in ISO style date (%F equivalent to %Y-%m-%d)"},
        {"2024-03", "%F", "expected separator in ISO style date (%F equivalent to %Y-%m-%d)"},
        {"2024-03-", "%F", "expected numeric day in ISO style date (%F equivalent to %Y-%m-%d)"},
        {"-", "%H", "expected numeric hour in 24-hour format (00 - 23)"},
        {"", "%I", "expected numeric hour in 12-hour format (01 - 12)"},
        {"x", "%j", "expected numeric day of year as decimal number (001 - 366)"},
        {"x", "%m", "expected numeric month as decimal number (01 - 12)"},
        {"x", "%M", "expected numeric minute as decimal number (00 - 59)"},
        {"x", "%OS", "expected numeric optional second format"},
        {"12.x", "%OS", "expected numeric optional second format with fraction (00.000 - 59.999)"},
        {"xm", "%p", "expected am/pm indicator for 12-hour clock"},
        {"x", "%S", "expected numeric second as decimal number (00 - 59)"},
        {"x", "%T", "expected numeric time format equivalent to %H:%M:%S"},
        {"1:x", "%T", "expected numeric minute"},
        {"1:2:x", "%T", "expected numeric second"},
        {"x", "%u", "expected numeric weekday as decimal number (1 - 7; Sunday is 1)"},
        {"x", "%U", "expected numeric week of year as decimal number, with Sunday as first day of week (00 - 53)"},
        {"x", "%w", "expected numeric weekday as decimal number (0 - 6; Sunday is 0)"},
        {"x", "%W", "expected numeric week of year, with Monday as first day of week(00 - 53)"},
        {"x", "%y", "expected numeric year without century"},
        {"x", "%Y", "expected numeric year with century"},
        {"x", "%z", "expected numeric ISO 8601 standard time zone (example +500)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseError(c.text, c.format), c.message) << c.text << " / " << c.format;
}

TEST(SystemTimeText, TheErrorCarriesADumpOfTheRestOfTheInput)
{
    std::string dump;
    // "12" and ":" are matched before the minute fails, so the dump starts at "ab". It must show
    // the bytes in hex, 61 62, as well as the characters.
    EXPECT_EQ(ParseError("12:ab", "%H:%M", &dump), "expected numeric minute as decimal number (00 - 59)");
    EXPECT_NE(dump.find("6162"), std::string::npos) << dump;
    EXPECT_NE(dump.find("ab"), std::string::npos) << dump;

    // At most 48 bytes: three lines of sixteen.
    const std::string longText(100, 'z');
    ParseError(longText.c_str(), "%d", &dump);
    // Lines are labelled with their offset, so the third starts at 0x0020 (32). A fourth would
    // start at 0x0030 (48), where the dump has to end although 100 bytes are left.
    EXPECT_NE(dump.find("0x0020"), std::string::npos) << dump;
    EXPECT_EQ(dump.find("0x0030"), std::string::npos) << dump;
}

TEST(SystemTimeText, TheParserKeepsWhatItSetBeforeAFailure)
{
    SYSTEMTIME t{};
    // Each field is stored as soon as its conversion succeeds, so year and month are already in t
    // when the day throws. A caller that must not see half a date has to parse into a copy.
    EXPECT_THROW(ParseSystemTime("2024-07-x", "%Y-%m-%d", t), strsystime_error);
    EXPECT_EQ(t.wYear, 2024);
    EXPECT_EQ(t.wMonth, 7);
}

TEST(SystemTimeText, UnknownConversionsAndAShortTimeGiveNull)
{
    SYSTEMTIME t{};
    // Null is a second way to fail, beside the exception, and callers must handle both. Under %T,
    // a text that ends where a colon is due gives null, while a wrong character after the colon,
    // as in "1:x", throws.
    EXPECT_EQ(ParseSystemTime("5", "%e", t), nullptr);
    EXPECT_EQ(ParseSystemTime("12:34", "%T", t), nullptr);
    EXPECT_EQ(ParseSystemTime("12", "%T", t), nullptr);
}

TEST(SystemTimeText, FormatsEveryConversion)
{
    // 5 March 2024, a Tuesday. The values all differ, so a conversion that writes the wrong field
    // is noticed.
    SYSTEMTIME t{};
    t.wYear = 2024;
    t.wMonth = 3;
    t.wDay = 5;
    t.wDayOfWeek = 2;
    t.wHour = 13;
    t.wMinute = 4;
    t.wSecond = 9;
    t.wMilliseconds = 7;
    struct Case {
        const char* format;
        const char* expected;
    };
    const Case cases[] = {
        {"%F", "2024-03-05"},
        {"%Y-%m-%d %H:%M:%S", "2024-03-05 13:04:09"},
        {"%H:%M:%OS", "13:04:09.007"},
        {"%T", "13:04:09"},
        {"%a %A", "Tue Tuesday"},
        {"%b %B", "Mar March"},
        {"%C %y", "20 24"},
        {"%I %p", "01 pm"},
        {"%u %w", "03 02"},
        {"100%%", "100%"},
        {"%c|", "|"},
        {"%Oy|", "|"},
        {"%j %U %W %z %e", "?? ?? ?? ?? ??"},
        {"end%", "end%"},
        {"plain", "plain"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.format, t), c.expected) << c.format;
}

TEST(SystemTimeText, FormattingEdgeValues)
{
    SYSTEMTIME t{};
    // Hour 0 is written as 12 on the 12-hour clock.
    EXPECT_EQ(Format("%I %p", t), "12 am");
    t.wYear = 5;
    EXPECT_EQ(Format("%Y", t), "0005");
    EXPECT_EQ(Format("%C", t), "00");
    // %F writes the year in at least two digits, %Y in at least four: year 5 is "05" here and
    // "0005" above.
    EXPECT_EQ(Format("%F", t), "05-00-00");
    t.wMonth = 13;
    t.wDayOfWeek = 7;
    EXPECT_EQ(Format("%b %B %a %A", t), "?? ?? ?? ??");
    t.wYear = 12345;
    EXPECT_EQ(Format("%Y", t), "12345");

    std::string out = "kept:";
    FormatSystemTime(out, "%H", t);
    EXPECT_EQ(out, "kept:00") << "the text is appended";
}

TEST(SystemTimeText, FormattedTextsParseBack)
{
    SYSTEMTIME t{};
    t.wYear = 2024;
    for (WORD month = 1; month <= 12; ++month) {
        t.wMonth = month;
        // With both names in one text, %B has to stop at the end of the full name and leave the
        // space and the short name to the rest of the picture.
        const std::string text = Format("%B %b", t);
        SYSTEMTIME back{};
        ASSERT_NE(ParseSystemTime(text.c_str(), "%B %b", back), nullptr) << text;
        EXPECT_EQ(back.wMonth, month) << text;
    }
    SYSTEMTIME a{};
    ASSERT_NE(ParseSystemTime("2024-03-05", "%Y-%m-%d", a), nullptr);
    EXPECT_EQ(Format("%F", a), "2024-03-05");
    SYSTEMTIME b{};
    ASSERT_NE(ParseSystemTime("12:34:56.7", "%H:%M:%OS", b), nullptr);
    // The round trip keeps the time but not always the spelling: ".7" is read as 700 milliseconds
    // and written back as three digits.
    EXPECT_EQ(Format("%H:%M:%OS", b), "12:34:56.700");
    SYSTEMTIME c{};
    ASSERT_NE(ParseSystemTime("1:2:3", "%H:%M:%S", c), nullptr);
    EXPECT_EQ(Format("%H:%M:%S", c), "01:02:03");
}

// The shortcut for numeric pictures, taken by each call or worked out once for a picture, must
// answer exactly what the general reader does: the same end, fields, failure text and dump,
// over random pictures and texts near them.
TEST(SystemTimeText, TheNumericShortcutAgreesWithTheGeneralReader)
{
    // The list goes beyond the plain numeric pieces on purpose. Pieces also join into new
    // conversions: "%" before "T" makes %T, and "%" before "%Y" makes a literal percent sign
    // followed by a "Y".
    const char* const pieces[] = {"%Y", "%m", "%d", "%H", "%M", "%S", "%OS", "%y", "%T", "%b", "%%",
                                  "-",  ":",  " ",  ".",  "T",  "/",  "%",   "%j", "%O", "%Ox"};
    const char* const noise[] = {"", " ", "+", "-", "x", ".", ":", "0", "1234567890123", "12", "Jan", "%", "\t"};
    std::mt19937 random(20241214);
    // Gives 0 to n - 1, so n must not be 0. Every call moves the one generator on, so adding or
    // removing a call changes all the rounds after it.
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    for (int round = 0; round < 20000; ++round) {
        std::string format;
        const std::size_t parts = 1 + pick(7);
        for (std::size_t i = 0; i < parts; ++i)
            format += pieces[pick(std::size(pieces))];
        // A text written under the picture from a random date, then perhaps spoilt.
        SYSTEMTIME source{};
        source.wYear = static_cast<WORD>(pick(3000));
        source.wMonth = static_cast<WORD>(pick(14));
        source.wDay = static_cast<WORD>(pick(33));
        source.wHour = static_cast<WORD>(pick(25));
        source.wMinute = static_cast<WORD>(pick(61));
        source.wSecond = static_cast<WORD>(pick(61));
        source.wMilliseconds = static_cast<WORD>(pick(1000));
        std::string text;
        FormatSystemTime(text, format.c_str(), source);
        if (pick(3) == 0 && !text.empty()) {
            // The position may equal the size: an insert then appends, and an erase removes
            // nothing.
            const std::size_t at = pick(text.size() + 1);
            if (pick(2) == 0)
                text.insert(at, noise[pick(std::size(noise))]);
            else
                text.erase(at, 1 + pick(3));
        }
        // What one parser did, in a form that can be compared. An end of -1 with the error "none"
        // means null was returned; after a throw the end stays -1 and error and dump are filled
        // in.
        struct Answer {
            std::ptrdiff_t end = -1;
            std::string error = "none", dump;
            Fields fields;
        };
        auto answer = [&text](auto parse) {
            Answer a;
            SYSTEMTIME t{};
            // Starts from a value other than zero, so a parser that clears a field the picture
            // does not name is found out.
            t.wDayOfWeek = 3;
            try {
                if (const char* end = parse(text.c_str(), t))
                    a.end = end - text.c_str();
            } catch (const strsystime_error& e) {
                a.error = e.what();
                a.dump = e.HexDump();
            }
            // Taken after the catch, so the fields stored before a failure have to agree too.
            a.fields = Of(t);
            return a;
        };
        const SystemTimePicture picture(format);
        const Answer general =
            answer([&](const char* s, SYSTEMTIME& t) { return ParseSystemTimeGeneral(s, format.c_str(), t); });
        const Answer shortcut =
            answer([&](const char* s, SYSTEMTIME& t) { return ParseSystemTime(s, format.c_str(), t); });
        const Answer compiled = answer([&](const char* s, SYSTEMTIME& t) { return picture.Parse(s, t); });
        for (const Answer* a : {&shortcut, &compiled}) {
            ASSERT_EQ(a->end, general.end) << '"' << text << "\" under \"" << format << '"';
            ASSERT_EQ(a->error, general.error) << '"' << text << "\" under \"" << format << '"';
            ASSERT_EQ(a->dump, general.dump) << '"' << text << "\" under \"" << format << '"';
            ASSERT_EQ(a->fields, general.fields) << '"' << text << "\" under \"" << format << '"';
        }
    }
}

TEST(SystemTimeText, MeasuringFromTheFirstDifferenceAgreesWithAFreshRead)
{
    // Runs of dates that follow each other, as a log's do, under numeric pictures that share
    // one memo, each measured again with a fresh memo and parsed whole.
    const char* const pieces[] = {"%Y", "%m", "%d", "%H", "%M", "%S", "%OS", "-", ":", " ", ".", "T", "/", "%y"};
    const char* const noise[] = {" ", "x", ".", ":", "0", "1234567890123", "5", "\t"};
    std::mt19937 random(1214);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    // Lives across all the pictures below, so what it remembers from one picture must not mislead
    // another.
    SystemTimePicture::Memo shared;
    // Texts after one another: a difference at the character that ended a number, one in the
    // last digit, one in a literal, the same text again, and a text that no longer fits.
    const SystemTimePicture fixed("%Y-%m-%d %H:%M:%S.");
    // From the first text to the second, the "." that ended the seconds turns into a 5. The number
    // now goes on, so reading from the difference alone would miss that it began two characters
    // earlier.
    for (const char* text : {"2024-03-05 10:00:00. a", "2024-03-05 10:00:005. a", "2024-03-05 10:00:01. a",
                             "2024-03-05 10:00:01. b", "2024-03-05 10:00:01. b", "2024-03-05 10:00:01x",
                             "2024-03-05 10:00:01.", "2024-03-0 10:00:01.", "2024-03-05 10:00:01."}) {
        // The extra byte and the zero fill keep the copy terminated. The texts above must fit in
        // kMaxText, as the copy below takes their full length.
        char copy[SystemTimePicture::Memo::kMaxText + 1] = {};
        std::memcpy(copy, text, std::strlen(text));
        SystemTimePicture::Memo fresh;
        // Measure answers with a pointer into the text it was given, so both calls need the same
        // buffer for their results to be comparable.
        EXPECT_EQ(fixed.Measure(copy, shared), fixed.Measure(copy, fresh)) << text;
    }
    int measured = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string format;
        const std::size_t parts = 1 + pick(9);
        for (std::size_t i = 0; i < parts; ++i)
            format += pieces[pick(std::size(pieces))];
        const SystemTimePicture picture(format);
        SYSTEMTIME date{};
        date.wYear = static_cast<WORD>(1990 + pick(40));
        date.wMonth = static_cast<WORD>(1 + pick(12));
        date.wDay = static_cast<WORD>(1 + pick(28));
        date.wHour = static_cast<WORD>(pick(24));
        date.wMinute = static_cast<WORD>(pick(60));
        date.wSecond = static_cast<WORD>(pick(60));
        for (int line = 0; line < 20; ++line) {
            // Small steps keep most of the text equal to the line before, which gives the memo
            // something to reuse. The milliseconds wrap without a carry: 900 + 250 becomes 150,
            // and the second moves on by its own chance.
            date.wMilliseconds = static_cast<WORD>((date.wMilliseconds + pick(400)) % 1000);
            if (pick(3) == 0)
                date.wSecond = static_cast<WORD>((date.wSecond + 1) % 60);
            if (pick(8) == 0)
                date.wMinute = static_cast<WORD>((date.wMinute + 1) % 60);
            std::string text;
            FormatSystemTime(text, format.c_str(), date);
            if (pick(4) == 0) {
                const std::size_t at = pick(text.size() + 1);
                if (pick(2) == 0)
                    text.insert(at, noise[pick(std::size(noise))]);
                else
                    text.erase(at, 1 + pick(3));
            }
            // A 7 straight after the date can lengthen its last number, while a space ends it.
            text += pick(2) ? " rest of the line" : "7";
            // The form the date field gives it: a zero-terminated copy of at most 64 bytes.
            char copy[SystemTimePicture::Memo::kMaxText + 1] = {};
            std::memcpy(copy, text.data(), std::min(text.size(), SystemTimePicture::Memo::kMaxText));
            SystemTimePicture::Memo fresh;
            // This call also leaves the text in the shared memo for the next line, so the order of
            // the lines is part of the test.
            const char* again = picture.Measure(copy, shared);
            ASSERT_EQ(again, picture.Measure(copy, fresh)) << '"' << copy << "\" under \"" << format << '"';
            if (!again)
                continue;
            ++measured;
            SYSTEMTIME t{};
            // An end from Measure promises that Parse takes the same text and stops at the same
            // place.
            ASSERT_EQ(again, picture.Parse(copy, t)) << '"' << copy << "\" under \"" << format << '"';
        }
    }
    // Guards against an empty success: if nearly all of the 60000 lines failed to fit, the
    // comparisons would be null against null.
    EXPECT_GT(measured, 10000);
}

TEST(SystemTimeText, ATextOfTheRememberedShapeMeasuresAsAFreshRead)
{
    // A text that keeps the last one's bytes but for digits is taken at the remembered length.
    // Literal digits, a '.' or a digit after the date, and digits moved in or out of a number
    // must still be read afresh.
    const char* const pieces[] = {"%Y", "%m", "%d", "%H", "%M", "%S", "%OS", "-", ":", ".", "0", "9", " "};
    // The final 0 cuts the text short in the middle, since the parser sees a terminated string.
    const char replacements[] = {'0', '5', '9', '.', ':', ' ', 'x', 0};
    std::mt19937 random(2612);
    auto pick = [&random](std::size_t n) { return static_cast<std::size_t>(random() % n); };
    SystemTimePicture::Memo shared;
    int measured = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string format;
        const std::size_t parts = 1 + pick(8);
        for (std::size_t i = 0; i < parts; ++i)
            format += pieces[pick(std::size(pieces))];
        const SystemTimePicture picture(format);
        std::string text;
        // In SYSTEMTIME's order, so 2 is the weekday and 5 the day: Tuesday, 5 March 2024,
        // 10:20:30.456.
        SYSTEMTIME date{2024, 3, 2, 5, 10, 20, 30, 456};
        FormatSystemTime(text, format.c_str(), date);
        // Gives the changes below somewhere to land after the date as well as inside it.
        text += " tail";
        for (int line = 0; line < 20; ++line) {
            std::string next = text;
            // Changes one to three characters, two times in three to a random digit. Such texts
            // keep the remembered shape; the other replacements may break it.
            for (std::size_t n = 1 + pick(3); n > 0 && !next.empty(); --n)
                next[pick(next.size())] =
                    pick(3) ? static_cast<char>('0' + pick(10)) : replacements[pick(std::size(replacements))];
            // One text in five is also cut at a random length, down to nothing at times.
            if (pick(5) == 0)
                next = next.substr(0, pick(next.size() + 1));
            char copy[SystemTimePicture::Memo::kMaxText + 1] = {};
            std::memcpy(copy, next.data(), std::min(next.size(), SystemTimePicture::Memo::kMaxText));
            SystemTimePicture::Memo fresh;
            const char* again = picture.Measure(copy, shared);
            // A remembered length used where the shape no longer holds would differ here from the
            // fresh read.
            ASSERT_EQ(again, picture.Measure(copy, fresh)) << '"' << next << "\" under \"" << format << '"';
            if (again) {
                ++measured;
                SYSTEMTIME t{};
                ASSERT_EQ(again, picture.Parse(copy, t)) << '"' << next << "\" under \"" << format << '"';
            }
            // Half the time the changed text becomes the base, so changes pile up. Otherwise the
            // next text goes back to the old base, and differs from the remembered one by the
            // undone changes as well as its own.
            if (pick(2) == 0)
                text = next;
        }
    }
    // Out of 60000 lines, enough must fit for the remembered length to be put to the test.
    EXPECT_GT(measured, 3000);
}
