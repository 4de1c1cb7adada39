/*
 * Checks message formatting at two levels: expanding a pattern with its inserts, and finding a
 * message by id before expanding it. The pattern tests go through one helper that turns the
 * out-parameters into a value, so a table row needs little more than a pattern and the expected
 * ASCII text. Text and number inserts are tested apart, because the same format letter treats them
 * differently. The last test builds a module image in memory and follows ids through its table and
 * on to the system's.
 */
#include "platform/MessageFormatter.h"

#include "platform/MessageModule.h"

#include "helpers/PeMessageFileWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Units from 0x80 up become one question mark each, so the expected texts can be plain literals; a
// surrogate pair gives two marks.
std::string Narrow(const std::u16string& s)
{
    std::string out;
    for (char16_t c : s)
        out += c < 0x80 ? static_cast<char>(c) : '?';
    return out;
}

struct Result {
    bool ok;
    std::string text;
    DWORD error;
};

// On success the error is reported as 0 whatever the call left in it. On failure the text is
// passed on as the call left it, so the failure tests look at the error alone.
Result Format(std::u16string_view text, const std::vector<MessageInsert>& inserts, MessageFormatOptions options = {})
{
    std::u16string out;
    DWORD error = 0;
    const bool ok = FormatMessageText(text, inserts, options, out, error);
    return {ok, Narrow(out), ok ? 0 : error};
}

std::vector<MessageInsert> Texts(const std::vector<std::u16string_view>& texts)
{
    std::vector<MessageInsert> inserts;
    for (auto t : texts)
        inserts.push_back(MessageInsert::Text(t));
    return inserts;
}

} // namespace

TEST(MessageFormatter, EscapesAndInsertsOfTextArguments)
{
    const auto args = Texts({u"one", u"two", u"three", u"12", u"4"});
    struct Case {
        const char16_t* pattern;
        const char* expected;
    };
    // In %3!5.3s! the precision 3 first cuts "three" to "thr", then the width 5 pads it to "
    // thr". A zero flag pads text with zeros too, and a minus puts the padding on the right. The
    // second exclamation mark closes the format, so a third one is literal.
    const Case cases[] = {
        {u"plain text", "plain text"},
        {u"%1 and %2, %1 again", "one and two, one again"},
        {u"%1!s!|%2!10s!|%3!-7s!|", "one|       two|three  |"},
        {u"[%1!.2s!] [%3!5.3s!]", "[on] [  thr]"},
        {u"%1!05s!", "00one"},
        {u"%% %. %! % x %q", "% . !  x q"},
        {u"a%tb%rc%nd%be", "a\tb\rc\r\nd e"},
        {u"stop here%0 not this", "stop here"},
        {u"ends with a lone %", "ends with a lone "},
        {u"%1%2", "onetwo"},
        {u"%1!s!!", "one!"},
        // Inserts beyond those given write nothing, not even their padding.
        {u"[%10] [%11!20s!]", "[] []"},
        // Width from %4 ("12"), precision from %5 ("4"), text from %6, which is missing.
        {u"%4!*.*s!|", "|"},
        // Two digits at most: %12 (missing) and a literal "3".
        {u"%123", "3"},
        // A text is written as text under a numeric format.
        {u"%1!lu bytes!", "one bytes"},
        {u"%1!d!", "one"},
        {u"%1!!", "one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        const Result r = Format(c.pattern, args);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(c.expected, r.text);
    }
}

TEST(MessageFormatter, StarsTakeTheFollowingInserts)
{
    const auto args = Texts({u"8", u"3", u"abcdef", u"-6", u"xy"});
    // The stars use up inserts in order: width 8 from %1, precision 3 from %2, and the text then
    // comes from %3, "abc" after five spaces.
    EXPECT_EQ("     abc|", Format(u"%1!*.*s!|", args).text);
    // A negative width from an insert means left-aligned: -6 gives "xy" followed by four spaces.
    EXPECT_EQ("xy    |", Format(u"%4!*s!|", args).text);
    std::vector<MessageInsert> numbers{MessageInsert::Number(6), MessageInsert::Number(2),
                                       MessageInsert::Text(u"hello")};
    EXPECT_EQ("    he|", Format(u"%1!*.*s!|", numbers).text);
}

TEST(MessageFormatter, NumberInsertsTakeThePlatformSizes)
{
    const std::vector<MessageInsert> args{
        MessageInsert::Number(255), MessageInsert::Number(0xFFFFFFFFu), MessageInsert::Number(0x1234567890ull),
        MessageInsert::Number(0),   MessageInsert::Number('A'),
    };
    struct Case {
        const char16_t* pattern;
        const char* expected;
    };
    const Case cases[] = {
        {u"%1!d! %1!x! %1!X! %1!o! %1!#x! %1!#o!", "255 ff FF 377 0xff 0377"},
        {u"%2!d! %2!u! %2!hd! %2!hhu!", "-1 4294967295 -1 255"},
        {u"%3!x! %3!I64x! %3!llu! %3!Ix!", "34567890 1234567890 78187493520 1234567890"},
        {u"[%1!5d!] [%1!-5d!] [%1!05d!] [%1!+d!] [%1! d!] [%1!.5d!]", "[  255] [255  ] [00255] [+255] [ 255] [00255]"},
        {u"[%4!.0d!] [%4!#x!] [%4!d!]", "[] [0] [0]"},
        {u"%5!c! %5!s! %1!p!", "A 65 00000000000000FF"},
        {u"%1!f!", "255"},
        {u"%2!-+08d!|", "-1      |"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.pattern));
        const Result r = Format(c.pattern, args);
        EXPECT_TRUE(r.ok);
        EXPECT_EQ(c.expected, r.text);
    }
}

TEST(MessageFormatter, LineBreaksUnderTheWidthOption)
{
    MessageFormatOptions keep;
    MessageFormatOptions ignore;
    ignore.maxWidth = 0xFF;
    const std::u16string text = u"line one\r\nline two\nthree\rfour%nhard\r\n";
    EXPECT_EQ("line one\r\nline two\nthree\rfour\r\nhard\r\n", Format(text, {}, keep).text);
    // The pair \r\n counts as one break and becomes one space, as a lone \r or \n does, while the
    // %n escape still writes a real break.
    EXPECT_EQ("line one line two three four\r\nhard ", Format(text, {}, ignore).text);
}

TEST(MessageFormatter, IgnoringInsertsCopiesThemAndStillResolvesEscapes)
{
    MessageFormatOptions options;
    options.ignoreInserts = true;
    EXPECT_EQ("%1 and %2!08x! 100%", Format(u"%1 and %2!08x! 100%%", Texts({u"a", u"b"}), options).text);
}

TEST(MessageFormatter, FailuresOfTheFormatter)
{
    // A format that is never closed.
    Result r = Format(u"%1!08x", Texts({u"a"}));
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(message_error::InvalidParameter, r.error);

    // Output that does not fit, however it grows: text, inserts, padding, line breaks.
    MessageFormatOptions small;
    // Capacity counts characters without a terminator: five fit exactly, and each pattern below
    // needs at least six. 1234%n gets there because its break is two characters.
    small.capacity = 5;
    EXPECT_TRUE(Format(u"12345", {}, small).ok);
    for (const char16_t* pattern : {u"123456", u"%1", u"%1!100s!", u"1234%n", u"%1!99999999s!"}) {
        SCOPED_TRACE(Narrow(pattern));
        r = Format(pattern, Texts({u"abcdef"}), small);
        EXPECT_FALSE(r.ok);
        EXPECT_EQ(message_error::InsufficientBuffer, r.error);
    }
}

TEST(MessageFormatter, APrecisionFromAnInsertIsCappedAndCheckedAgainstTheRoom)
{
    struct Case {
        const char* name;
        std::vector<MessageInsert> inserts;
        std::size_t capacity;
        bool ok;
        std::string text;
    };
    // The first insert is the precision and the second the octal number: 8 is "10", and precision
    // 3 makes it "010". A precision of 40 can't fit in 32, and one too long for 32 bits must not
    // wrap round to a small one. 0xFFFFFFFF reads as -1.
    const Case cases[] = {
        {"small precision", {MessageInsert::Number(3), MessageInsert::Number(8)}, 32766, true, "010"},
        {"precision beyond the room", {MessageInsert::Number(40), MessageInsert::Number(8)}, 32, false, ""},
        {"precision of two thousand million",
         {MessageInsert::Number(2000000000), MessageInsert::Number(8)},
         32766,
         false,
         ""},
        {"precision of every bit", {MessageInsert::Number(0x7FFFFFFF), MessageInsert::Number(0)}, 64, false, ""},
        {"precision as text", {MessageInsert::Text(u"99999999999"), MessageInsert::Number(1)}, 32766, false, ""},
        {"negative precision counts as none",
         {MessageInsert::Number(0xFFFFFFFF), MessageInsert::Number(8)},
         32766,
         true,
         "10"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MessageFormatOptions options;
        options.capacity = c.capacity;
        const Result r = Format(u"%1!.*o!", c.inserts, options);
        EXPECT_EQ(r.ok, c.ok);
        if (c.ok) {
            EXPECT_EQ(r.text, c.text);
        } else {
            EXPECT_EQ(r.error, message_error::InsufficientBuffer);
        }
    }
}

TEST(MessageFormatter, LooksInTheModuleThenInTheSystemTable)
{
    testpe::Image image;
    // Id 2 is also a known errno value, so getting the module's text for it below shows that the
    // module is asked before the system.
    image.tables = {{0, testpe::MessageTable({{1000, testpe::Message::Unicode(u"Service %1 started.\r\n")},
                                              {2, testpe::Message::Unicode(u"Own text for 2\r\n")}})}};
    const auto bytes = testpe::Build(image);
    DWORD error = 0;
    auto module = MessageModule::FromImage(bytes, error);
    ASSERT_TRUE(module);

    MessageFormatOptions options;
    options.maxWidth = 0xFF;
    const auto args = Texts({u"Spooler"});
    std::u16string out;
    ASSERT_TRUE(FormatMessageFrom(module.get(), true, 1000, args, options, out, error));
    EXPECT_EQ("Service Spooler started. ", Narrow(out));
    ASSERT_TRUE(FormatMessageFrom(module.get(), true, 2, args, options, out, error));
    EXPECT_EQ("Own text for 2 ", Narrow(out));

    // Not in the module: the system's table, only for ids with the top bit clear.
    ASSERT_TRUE(FormatMessageFrom(module.get(), true, 13, args, options, out, error));
    // 13 is looked up as an errno value, EACCES on Linux. 0x8000000D has the same low bits, yet
    // the top bit keeps it from reaching that text.
    EXPECT_EQ("Permission denied", Narrow(out));
    EXPECT_FALSE(FormatMessageFrom(module.get(), false, 13, args, options, out, error));
    EXPECT_EQ(message_error::MessageNotFound, error);
    EXPECT_FALSE(FormatMessageFrom(module.get(), true, 0x8000000D, args, options, out, error));
    EXPECT_EQ(message_error::MessageNotFound, error);
    EXPECT_FALSE(FormatMessageFrom(module.get(), true, 999999, args, options, out, error));

    // A module without a table.
    testpe::Image empty;
    auto bare = MessageModule::FromImage(testpe::Build(empty), error);
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->HasMessageTable());
    EXPECT_FALSE(FormatMessageFrom(bare.get(), false, 1, args, options, out, error));
    EXPECT_EQ(message_error::NoMessageTable, error);
}
