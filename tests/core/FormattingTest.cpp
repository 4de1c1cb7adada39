/*
 * Checks the text formatting functions: escaping, hex dumps, sizes, numbers, durations, regex
 * error texts, colours, identifiers and paths. Most tests walk a table of inputs and expected
 * texts, and stream writers run through Written, which hands back what they wrote. Where a
 * writer's effect on the stream itself matters, the test keeps its own stream and writes to it
 * again afterwards. The tests share no state, so they can run in any order.
 */
#include "core/Formatting.h"

#include <boost/regex.hpp>
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <locale>
#include <sstream>
#include <string>

using namespace std::string_literals;

namespace {

// Each call gets a fresh stream, so format flags left behind by one writer cannot change the text
// of the next case.
std::string Written(const std::function<void(std::ostream&)>& write)
{
    std::ostringstream os;
    write(os);
    return os.str();
}

// A locale that groups digits with "." and writes "," as decimal point, as a process locale
// set by the user interface might.
struct GroupingPunct : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    // The string holds the byte value 3, not the digit, and means groups of three digits.
    std::string do_grouping() const override { return "\3"; }
};

} // namespace

TEST(Formatting, EscapingWritersReplaceOnlyTheirCharacters)
{
    struct Case {
        const char* what;
        void (*write)(std::ostream&, const char*);
        const char* input;
        const char* expected;
    };
    // A lambda without captures converts to the plain function pointer that the table stores.
    auto xml = [](std::ostream& os, const char* t) { WriteXmlEscaped(os, t); };
    // The line break rows differ by format: XML drops the carriage return and encodes the line
    // feed, while HTML and RTF turn the pair into one break. In C-style CSV a backslash alone
    // changes nothing, but once a comma forces quotes the backslash is doubled too.
    const Case cases[] = {
        {"xml", xml, "a&b<c>d\"e'f\ng\rh", "a&amp;b&lt;c&gt;d&quot;e&apos;f&#10;gh"},
        {"html keeps & and quotes", WriteHtmlEscaped, "a&b\"'<i>\r\nx", "a&b\"'&lt;i&gt;</br>x"},
        {"rtf", WriteRtfEscaped, "a\\b{c}\r\nd", "a\\\\b\\{c\\}\\par d"},
        {"csv c-style without specials", WriteCsvCStyle, "C:\\dir\\file", "C:\\dir\\file"},
        {"csv c-style with a comma", WriteCsvCStyle, "a\\b,c", "\"a\\\\b,c\""},
        {"csv c-style line breaks and quote", WriteCsvCStyle, "x\r\n\"y\"", "\"x\\r\\n\\\"y\\\"\""},
        {"csv quoted", WriteCsvQuoted, "say \"hi\"", "\"say \"\"hi\"\"\""},
        {"csv quoted empty", WriteCsvQuoted, "", "\"\""},
        {"null text", WriteHtmlEscaped, nullptr, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written([&](std::ostream& os) { c.write(os, c.input); }), c.expected) << c.what;
}

TEST(Formatting, HexDumpWritesSixteenBytesALineAndLeavesTheStreamInHex)
{
    unsigned char bytes[32];
    for (int i = 0; i < 16; ++i)
        bytes[i] = static_cast<unsigned char>(0xF0 + i);
    // Twelve characters, CR, LF and two zeros fill the second row exactly, so its text column must
    // show four dots for the unprintable bytes.
    std::memcpy(bytes + 16, "Hello, world\r\n\0\0", 16);

    std::ostringstream os;
    WriteHexDump(os, bytes, bytes + 32);
    EXPECT_EQ(os.str(), "0x0000:  F0F1F2F3 F4F5F6F7 F8F9FAFB FCFDFEFF   ................\n"
                        "0x0010:  48656C6C 6F2C2077 6F726C64 0D0A0000   Hello, world....\n");
    // 255 comes out as FF only if both the hex and the uppercase flag are still set on the stream.
    os << 255;
    EXPECT_TRUE(os.str().ends_with("FF"));

    // A short last line pads the missing slots; the range may come reversed.
    const std::string dump = Written([&](std::ostream& o) { WriteHexDump(o, bytes + 20, bytes); });
    // The second row holds 4 of 16 bytes: 12 missing slots of two digits give 24 spaces, then come
    // 3 gaps between the groups and 3 spaces before the text.
    EXPECT_EQ(dump.substr(dump.find('\n') + 1), "0x0010:  48656C6C" + std::string(24 + 3 + 3, ' ') + "Hell\n");
    EXPECT_EQ(Written([&](std::ostream& o) { WriteHexDump(o, bytes, bytes); }), "");
}

TEST(Formatting, ByteSizesSwitchUnitsPast1024)
{
    struct Case {
        std::uint32_t bytes;
        const char* expected;
    };
    // A unit is left only above 1024 of it: 1048576 is exactly 1024 KB and stays in KB, while
    // 1049600 is 1025 KB and becomes 1.00 MB.
    const Case cases[] = {
        {0, "0 bytes"},       {1024, "1024 bytes"},       {1025, "1.00 KB"},       {1048576, "1024.00 KB"},
        {1049600, "1.00 MB"}, {1073741824, "1024.00 MB"}, {1074790400, "1.00 GB"}, {0xFFFFFFFF, "4.00 GB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written([&](std::ostream& os) { WriteByteSize(c.bytes, os); }), c.expected) << c.bytes;

    std::ostringstream os;
    WriteByteSize(1, os);
    // Even the plain byte form leaves fixed notation with two decimals on the stream, so 1.5
    // prints as 1.50.
    os << 1.5;
    EXPECT_EQ(os.str(), "1 bytes1.50");
}

TEST(Formatting, ThousandsSeparateGroupsOfThreeDigits)
{
    struct Case {
        std::int64_t value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {999, "999"},
        {1000, "1,000"},
        {-1234, "-1,234"},
        {-1234567, "-1,234,567"},
        {-2147483648LL, "-2,147,483,648"},
        {4294967295LL, "4,294,967,295"},
    };
    for (const Case& c : cases) {
        const std::string text = Written([&](std::ostream& os) {
            // Values beyond the signed 32-bit range take the unsigned overload. The rest take the
            // signed one, including the lowest value, whose negation would not fit in 32 bits.
            if (c.value > 2147483647)
                WriteThousands(static_cast<std::uint32_t>(c.value), os);
            else
                WriteThousands(static_cast<std::int32_t>(c.value), os);
        });
        EXPECT_EQ(text, c.expected) << c.value;
    }
}

TEST(Formatting, RealThousandsGroupTheIntegerDigitsOnly)
{
    struct Case {
        double value;
        int precision;
        const char* expected;
    };
    // Grouping has to follow rounding: 999.999 with two decimals becomes 1000.00 and only then
    // needs a separator. The minus sign is no digit, so -123.450 gets none, and infinity is
    // written as a bare word.
    const Case cases[] = {
        {1234567.891, 2, "1,234,567.89"},
        {-123.45, 3, "-123.450"},
        {-1234.5, 1, "-1,234.5"},
        {999.999, 2, "1,000.00"},
        {0.5, 0, "0"},
        {1234567.0, 0, "1,234,567"},
        {1e300 * 1e300, 2, "inf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Written([&](std::ostream& os) { WriteRealThousands(c.value, os, c.precision); }), c.expected)
            << c.value;
}

TEST(Formatting, NumbersIgnoreTheStreamsLocale)
{
    std::ostringstream os;
    // The locale owns the facet and deletes it, so the new needs no matching delete.
    os.imbue(std::locale(std::locale::classic(), new GroupingPunct));
    WriteThousands(1234567u, os);
    os << ' ';
    WriteRealThousands(1234.5, os, 1);
    os << ' ';
    WriteByteSize(2048, os);
    os << ' ';
    // 12,345 seconds are 3 hours (10,800), 25 minutes (1,500) and 45 seconds. The short form ends
    // in a space of its own, hence the two spaces before the dump.
    WriteDurationShort(12'345ull * 10'000'000, os);
    os << ' ';
    const unsigned char bytes[] = {1};
    WriteHexDump(os, bytes, bytes + 1);
    EXPECT_EQ(os.str(), "1,234,567 1,234.5 2.00 KB 3h 25m 45s  0x0000:  01" + std::string(30 + 3 + 3, ' ') + ".\n");
}

TEST(Formatting, PaddedDigitsInAnyBaseAreNeverCut)
{
    struct Case {
        std::uint32_t value;
        int width;
        int base;
        const char* expected;
    };
    // The width is a minimum, and zero or a negative width still yields one digit. The widest
    // result, 32 binary digits, leaves room in the buffer for the check behind the end.
    const Case cases[] = {
        {7, 3, 10, "007"},
        {12345, 3, 10, "12345"},
        {5, 0, 2, "101"},
        {0, 1, 10, "0"},
        {0, -4, 10, "0"},
        {8, 6, 8, "000010"},
        {4294967295u, 0, 2, "11111111111111111111111111111111"},
    };
    for (const Case& c : cases) {
        char buffer[40];
        // The filler shows whether anything is written at the returned end pointer.
        std::memset(buffer, 'x', sizeof buffer);
        char* end = FormatUnsignedPadded(c.value, buffer, c.width, c.base);
        EXPECT_EQ(std::string(buffer, end), c.expected) << c.value;
        EXPECT_EQ(*end, 'x') << "nothing is terminated";
    }

    char buffer[16];
    // Unlike FormatUnsignedPadded, this one terminates its text and returns the start of the
    // buffer.
    EXPECT_STREQ(FormatThreeDigits(0, buffer), "000");
    EXPECT_STREQ(FormatThreeDigits(45, buffer), "045");
    EXPECT_STREQ(FormatThreeDigits(999, buffer), "999");
    EXPECT_EQ(FormatThreeDigits(1000, buffer), buffer);
    EXPECT_STREQ(buffer, "1000");
}

TEST(Formatting, DurationsNameTheirNonZeroParts)
{
    // Durations count ticks of 100 nanoseconds, so a millisecond is 10,000 ticks.
    constexpr std::uint64_t Second = 10'000'000;
    constexpr std::uint64_t Hour = 3600 * Second;
    constexpr std::uint64_t Day = 24 * Hour;
    struct Case {
        std::uint64_t ticks;
        const char* shortText;
        const char* longText;
    };
    // 9,999 ticks fall just short of a millisecond and are cut to zero, which both forms word
    // alike. In the short form each unit but milliseconds is followed by a space, even at the end.
    const Case cases[] = {
        {0, "0 milliseconds.", "0 milliseconds."},
        {9'999, "0 milliseconds.", "0 milliseconds."},
        {Hour, "1h ", "1 hour."},
        {Hour + 5 * Second, "1h 5s ", "1 hour and 5 seconds."},
        {2 * Second + 400'000, "2s 40ms", "2 seconds and 40 milliseconds."},
        {Day + 2 * Hour + Second, "1d 2h 1s ", "1 day, 2 hours and 1 second."},
        {180 * Second, "3m ", "3 minutes."},
        {2 * Day + Hour + 60 * Second + 1 * Second + 10'000, "2d 1h 1m 1s 1ms",
         "2 days, 1 hour, 1 minute, 1 second and 1 millisecond."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Written([&](std::ostream& os) { WriteDurationShort(c.ticks, os); }), c.shortText) << c.ticks;
        EXPECT_EQ(Written([&](std::ostream& os) { WriteDurationLong(c.ticks, os); }), c.longText) << c.ticks;
    }
}

TEST(Formatting, RegexErrorTextsByCodeAndFromBoost)
{
    EXPECT_STREQ(RegexErrorText(0), "An invalid collating element was specified in a [[.name.]] block.");
    EXPECT_STREQ(RegexErrorText(3), "A back-reference to a non-existant marked sub-expression was encountered.");
    EXPECT_STREQ(RegexErrorText(14), "Syntax error.");
    EXPECT_STREQ(RegexErrorText(15), "Unrecognized error.");
    EXPECT_STREQ(RegexErrorText(-1), "Unrecognized error.");
    EXPECT_STREQ(RegexErrorTextW(10), L"An attempt to repeat something that can not be repeated - for example a*+");
    EXPECT_STREQ(RegexErrorTextW(99), L"Unrecognized error.");

    struct Case {
        const char* pattern;
        int code;
    };
    const Case cases[] = {{"(a", 5}, {"a{2,1}", 7}, {"*a", 10}, {"[[:nope:]]", 1}};
    for (const Case& c : cases) {
        try {
            boost::regex re(c.pattern, boost::regex::ECMAScript);
            // A pattern that compiles throws nothing, so without this line the case would pass
            // unchecked.
            ADD_FAILURE() << c.pattern << " compiled";
        } catch (const boost::regex_error& e) {
            // The numbers are those RegexErrorText takes: "*a" gives 10, the code of the text
            // about repeating something that cannot be repeated.
            EXPECT_EQ(RegexErrorCode(e.code()), c.code) << c.pattern;
        }
    }
    EXPECT_EQ(RegexErrorCode(boost::regex_constants::error_range), 8);
    EXPECT_EQ(RegexErrorCode(boost::regex_constants::error_stack), 12);
    EXPECT_EQ(RegexErrorCode(boost::regex_constants::error_empty), 14);
}

TEST(Formatting, HtmlColorsReadAndWriteRedFirst)
{
    // Red sits in the lowest byte: ff, 80, 00 become 0x0080FF.
    EXPECT_EQ(ParseHtmlColor("#ff8000"), 0x000080FFu);
    EXPECT_EQ(ParseHtmlColor("xFF8000"), 0x000080FFu); // the first character is not examined
    // Only the pair "1g" is cut short, giving 01; the pairs 23 and 45 are still read.
    EXPECT_EQ(ParseHtmlColor("#1g2345"), 0x00452301u); // reading stops at g
    // The lone c reads as 0C and becomes green, and blue is 0.
    EXPECT_EQ(ParseHtmlColor("#abc"), 0x00000CABu);    // missing pairs read as 0
    EXPECT_EQ(ParseHtmlColor(""), 0u);
    EXPECT_EQ(ParseHtmlColor(nullptr), 0u);
    EXPECT_EQ(FormatHtmlColor(0x000080FF), "#ff8000");
    EXPECT_EQ(FormatHtmlColor(0x00010203), "#030201");
}

TEST(Formatting, UnescapeResolvesKnownEscapesAndKeepsTheRest)
{
    struct Case {
        std::string input;
        std::string expected;
    };
    // Unknown escapes, an escaped double quote and a lone backslash at the end all keep their
    // backslash.
    const Case cases[] = {
        {"a\\tb\\q", "a\tb\\q"},
        {"\\'\\\\\\a\\b\\f\\n\\r\\t\\v", "'\\\a\b\f\n\r\t\v"},
        {"say \\\"x\\\"", "say \\\"x\\\""},
        {"end\\", "end\\"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UnescapeC(c.input), c.expected) << c.input;

    EXPECT_EQ(EscapeQuotes("a \"b\" c"), "a \\\"b\\\" c");
    EXPECT_EQ(EscapeQuotes("plain"), "plain");
}

TEST(Formatting, IdentifiersAreAsciiWordsNotStartingWithADigit)
{
    EXPECT_TRUE(IsIdentifier("_a1"));
    EXPECT_TRUE(IsIdentifier("Abc_9"));
    // Empty text passes, so a caller that needs a real name has to test for that itself.
    EXPECT_TRUE(IsIdentifier(""));
    EXPECT_FALSE(IsIdentifier("1a"));
    EXPECT_FALSE(IsIdentifier("a-b"));
    // The last two bytes are one accented letter in UTF-8, which does not count as a letter here.
    EXPECT_FALSE(IsIdentifier("caf\xC3\xA9"));
}

TEST(Formatting, PathsHaveNoShortFormHere)
{
    // The tilde is an ordinary character here, so the name comes back unchanged.
    EXPECT_EQ(GetLongPathA("/var/log/PROGRA~1.LOG"), "/var/log/PROGRA~1.LOG");
    EXPECT_EQ(GetLongPathW(L"/tmp/x"), L"/tmp/x");
    EXPECT_TRUE(IsWindowsVistaOrLater());
}
