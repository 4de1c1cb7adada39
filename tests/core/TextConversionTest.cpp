#include "core/TextConversion.h"
#include "core/ConvertUTF.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;

TEST(TextConversion, Utf8ToUtf16DecodesLenientlyAndMarksOnlyCutSequences)
{
    struct Case {
        const char* what;
        std::string utf8;
        std::u16string utf16;
    };
    const Case cases[] = {
        {"empty", "", u""},
        {"two-byte letter", "caf\xC3\xA9", u"caf\u00E9"},
        {"four bytes give a pair", "\xF0\x9F\x98\x80", {0xD83D, 0xDE00}},
        {"cut sequence at the end", "abc\xE2\x82", u"[INVALID UTF-8 STRING]"},
        {"cut sequence inside takes following bytes",
         "\xE2\x82"
         "abc",
         {0x2061, u'b', u'c'}},
        {"overlong NUL", "\xC0\x80", {0x0000}},
        {"encoded surrogate", "\xED\xA0\x80", {0xFFFD}},
        {"lone continuation byte", "\x85", {0x0085}},
        {"Latin-1 below 0xC0 byte by byte",
         "\xB0"
         "C",
         {0x00B0, u'C'}},
        {"five-byte value above the range", "\xF8\x88\x80\x80\x80", {0xFFFD}},
        {"six-byte sequence cut short", "\xFC\x80\x80", u"[INVALID UTF-8 STRING]"},
        {"embedded NUL kept", "a\0b"s, {u'a', 0, u'b'}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.what;
}

TEST(TextConversion, Utf16ToUtf8CombinesPairsAndMarksOnlyATrailingHighSurrogate)
{
    struct Case {
        const char* what;
        std::u16string utf16;
        std::string utf8;
    };
    const Case cases[] = {
        {"empty", u"", ""},
        {"pair", {0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {"one, two and three bytes", u"a\u00E9\u20AC", "a\xC3\xA9\xE2\x82\xAC"},
        {"trailing high surrogate", {u'a', 0xD800}, "[INVALID UTF-16 STRING]"},
        {"high surrogate before a letter",
         {0xD800, u'A'},
         "\xED\xA0\x80"
         "A"},
        {"lone low surrogate", {0xDC00}, "\xED\xB0\x80"},
        {"embedded NUL kept", {u'a', 0, u'b'}, "a\0b"s},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.what;
}

TEST(TextConversion, WideTextHoldsOneUnitPerCodePoint)
{
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), std::wstring(1, static_cast<wchar_t>(0x1F600)));
    EXPECT_EQ(Utf8ToWide("caf\xC3\xA9"), L"caf\u00E9");
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), std::wstring(1, static_cast<wchar_t>(0xFFFD)));
    EXPECT_EQ(Utf8ToWide("abc\xE2\x82"), L"[INVALID UTF-8 STRING]");

    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x98\x80");
    const wchar_t trailingHigh[] = {L'a', 0xDBFF, 0};
    EXPECT_EQ(WideToUtf8(trailingHigh), "[INVALID UTF-16 STRING]");
    const wchar_t highThenLetter[] = {0xD800, L'A', 0};
    EXPECT_EQ(WideToUtf8(highThenLetter), "\xED\xA0\x80"
                                          "A");
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

TEST(TextConversion, PointerFormsStopAtNulAndTakeNullAsEmpty)
{
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(WideToUtf8(L""), "");

    const std::string narrow = "a\0b"s;
    EXPECT_EQ(Utf8ToWide(narrow.c_str()), L"a");
    EXPECT_EQ(Utf8ToWide(narrow), L"a\0b"s);
    const std::wstring wide = L"a\0b"s;
    EXPECT_EQ(WideToUtf8(wide.c_str()), "a");
    EXPECT_EQ(WideToUtf8(wide), "a\0b"s);
}

TEST(TextConversion, RoundTripsEveryCodePointThroughBothWideForms)
{
    std::u16string utf16;
    std::wstring wide;
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 97)) {
        if (cp >= 0xD800 && cp <= 0xDFFF)
            continue;
        wide += static_cast<wchar_t>(cp);
        if (cp < 0x10000) {
            utf16 += static_cast<char16_t>(cp);
        } else {
            utf16 += static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
            utf16 += static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
        }
    }
    const std::string utf8 = WideToUtf8(wide);
    EXPECT_EQ(Utf16ToUtf8(utf16), utf8);
    EXPECT_EQ(Utf8ToWide(utf8), wide);
    EXPECT_EQ(Utf8ToUtf16(utf8), utf16);
}

// The list shows Utf8ToWide's reading of a text; copies and exports hold the same characters as
// well-formed UTF-8, and a text that is well-formed already is handed back without a copy.
TEST(TextConversion, WellFormedUtf8HoldsWhatUtf8ToWideReads)
{
    struct Case {
        const char* what;
        std::string text;
        std::string shown;
    };
    const Case cases[] = {
        {"empty", "", ""},
        {"Latin-1 bytes below 0xC0 read alone", "25\xB0" "C \xA3" "5", "25\xC2\xB0" "C \xC2\xA3" "5"},
        {"a Latin-1 lead byte takes the next bytes along", "caf\xE9 ok", "caf\xE7\x9F\xAFk"},
        {"Latin-1 ending in a lead byte is cut short", "M\xFC" "ller caf\xE9", "[INVALID UTF-8 STRING]"},
        {"lone lead byte", "x\xC3 y", "x`y"},
        {"cut sequence at the end", "ok \xE2\x82", "[INVALID UTF-8 STRING]"},
        {"overlong letter", "\xC1\x81" "B", "AB"},
        {"overlong less-than sign", "a\xE0\x80\xBC" "b", "a<b"},
        {"overlong NUL as a replacement mark", "a\xC0\x80" "b", "a\xEF\xBF\xBD" "b"},
        {"encoded surrogate", "\xED\xA0\x80" "x", "\xEF\xBF\xBD" "x"},
        {"six-byte form", "\xFF\x80\x80\x80\x80\x80!", "\xEF\xBF\xBD!"},
        {"whole characters beside a bad byte", "\xF0\x9F\x98\x80\x85\xC3\xA9", "\xF0\x9F\x98\x80\xC2\x85\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string buffer;
        EXPECT_EQ(WellFormedUtf8(c.text, buffer), c.shown) << c.what;
        std::wstring read = Utf8ToWide(c.text);
        std::replace(read.begin(), read.end(), L'\0', wchar_t(0xFFFD));
        EXPECT_EQ(Utf8ToWide(c.shown), read) << c.what;
    }
    // Well-formed texts come back as they are, in their own bytes.
    for (const std::string& text : {"plain ASCII text"s, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"s, ""s}) {
        std::string buffer = "untouched";
        const std::string_view shown = WellFormedUtf8(text, buffer);
        EXPECT_EQ(shown.data(), text.data());
        EXPECT_EQ(shown.size(), text.size());
        EXPECT_EQ(buffer, "untouched");
    }
}

// A long text is decoded in pieces: sequences at and around a piece's end, and long texts of
// Latin-1, read as Utf8ToWide reads them whole.
TEST(TextConversion, WellFormedUtf8OfLongTextsMatchesTheWholeReading)
{
    std::vector<std::string> texts = {std::string(5000, '\xB0'), std::string(700, 'c') + "\xE9"};
    for (std::size_t prefix = 250; prefix < 262; ++prefix)
        texts.push_back(std::string(prefix, 'a') + "\xF0\x9F\x98\x80\x85\xC3\xA9z");
    for (const std::string& text : texts) {
        std::string buffer;
        EXPECT_EQ(std::string(WellFormedUtf8(text, buffer)), WideToUtf8(Utf8ToWide(text))) << text.size();
    }
}

TEST(ConvertUTF, StopsBeforeWhatItCannotTakeAndReportsWhy)
{
    const std::string emoji = "a\xF0\x9F\x98\x80";
    char16_t out[2];

    const char* source = emoji.data();
    char16_t* target = out;
    EXPECT_EQ(Utf8BufferToUtf16(source, emoji.data() + emoji.size(), target, out + 2), ConvertNoRoom);
    EXPECT_EQ(source, emoji.data() + 1); // the pair needs two units, one is left
    EXPECT_EQ(target, out + 1);

    source = emoji.data();
    target = out;
    EXPECT_EQ(Utf8BufferToUtf16(source, emoji.data() + 3, target, out + 2), ConvertTruncated);
    EXPECT_EQ(source, emoji.data() + 1);

    const char16_t units[] = {u'a', 0x20AC};
    char bytes[3];
    const char16_t* from = units;
    char* to = bytes;
    EXPECT_EQ(Utf16BufferToUtf8(from, units + 2, to, bytes + 3), ConvertNoRoom);
    EXPECT_EQ(from, units + 1); // the euro sign needs three bytes, two are left
    EXPECT_EQ(to, bytes + 1);
}
