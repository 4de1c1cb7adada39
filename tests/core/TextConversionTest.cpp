/*
 * Holds the conversions between UTF-8, UTF-16 and wide text against each other, against the WHATWG
 * decoder and against the page the Message pane shows. One helper reads a byte string in three
 * forms and is fed from a table of hand-written cases, then from a run over all short strings of
 * chosen bytes. Later tests pin the way back to UTF-8, the pointer forms, round trips and the
 * promise that well-formed input comes back uncopied. The last one calls the buffer converters
 * directly and checks where their cursors stop. Expected wide strings hold one unit per code
 * point, so a 32-bit wchar_t is assumed throughout.
 */
#include "core/TextConversion.h"
#include "core/ConvertUTF.h"
#include "core/htmlreader/HtmlReader.h"
#include "helpers/WhatwgUtf8.h"
#include "view/html/MsgHtmlFormatter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// Works out the expected UTF-16 with its own arithmetic, so that Utf8ToUtf16 is not checked
// against itself. It takes one code point per wchar_t and does no validation: a value above
// 0x10FFFF would give units that mean nothing.
std::u16string Utf16Of(std::wstring_view text)
{
    std::u16string out;
    for (const wchar_t c : text) {
        // wchar_t is signed on some platforms; the cast makes the range test below an unsigned
        // one.
        const auto v = static_cast<char32_t>(c);
        if (v < 0x10000) {
            out += static_cast<char16_t>(v);
        } else {
            // U+1F600 less 0x10000 is 0xF600. Its upper ten bits are 0x3D, giving 0xD83D, and its
            // lower ten are 0x200, giving 0xDE00.
            out += static_cast<char16_t>(0xD800 + ((v - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((v - 0x10000) & 0x3FF));
        }
    }
    return out;
}

// The wide form of a text, its UTF-16 form and its well-formed UTF-8 hold the same characters,
// and those the WHATWG decoder gives (what a browser shows of the bytes).
void ExpectEveryFormReads(const std::string& bytes, const std::wstring& read, const std::string& what)
{
    EXPECT_EQ(Utf8ToWide(bytes), read) << what;
    EXPECT_EQ(Utf8ToUtf16(bytes), Utf16Of(read)) << what;
    // WellFormedUtf8 returns a view that may point into this buffer, so the buffer has to outlive
    // the comparison.
    std::string buffer;
    EXPECT_EQ(WellFormedUtf8(bytes, buffer), WideToUtf8(read)) << what;
    // This checks the expectation rather than the conversions: a table row with a wrong reading
    // fails here too.
    EXPECT_EQ(whatwgutf8::Decode(bytes), read) << what;
}

} // namespace

// Bytes that are no UTF-8 (a log in a single-byte code page, a line cut inside a character)
// read as the Message pane reads them: each longest start of a sequence that breaks off, and
// each byte that starts none, is one U+FFFD, and every character around it stays.
TEST(TextConversion, EveryFormReadsBytesThatAreNoUtf8AsTheMessagePaneDoes)
{
    // The bytes are a std::string so that a NUL can stand inside them; such a row needs the s
    // suffix, as a plain literal would be cut at the NUL.
    struct Case {
        const char* what;
        std::string bytes;
        std::wstring read;
    };
    // In the first row F1 80 80, E1 80 and C2 are each a start that breaks off, so six bytes give
    // three U+FFFD, while the later 80 BF gives two because neither byte starts anything. An
    // overlong or surrogate form breaks at its second byte: E0 must be followed by A0 to BF, so E0
    // 80 BC is three marks, not one. Literals are split wherever a letter or digit follows an
    // escape, because \x takes in as many hex digits as it finds.
    const Case cases[] = {
        {"the standard's example of maximal subparts",
         "a\xF1\x80\x80\xE1\x80\xC2"
         "b\x80"
         "c\x80\xBF"
         "d",
         L"a\uFFFD\uFFFD\uFFFDb\uFFFDc\uFFFD\uFFFDd"},
        {"a Latin-1 line", "2026-12-15 10:00:01 M\xFCller caf\xE9 fa\xE7" "ade entry 1",
         L"2026-12-15 10:00:01 M\uFFFDller caf\uFFFD fa\uFFFDade entry 1"},
        {"Latin-1 beyond the first sixteen bytes", std::string(20, 'a') + "\xE9", std::wstring(20, L'a') + L"\uFFFD"},
        {"a byte that starts nothing", "x\xFFy", L"x\uFFFDy"},
        {"lone continuation bytes", "\x85\xBF", L"\uFFFD\uFFFD"},
        {"three-byte sequence cut by the end", "ok \xE2\x82", L"ok \uFFFD"},
        {"four-byte sequence cut by the end", "\xF0\x9F\x98", L"\uFFFD"},
        {"lead byte at the end", "M\xFC", L"M\uFFFD"},
        {"cut sequence before a letter", "\xE2\x82" "abc", L"\uFFFD" "abc"},
        {"overlong less-than sign, two bytes", "a\xC0\xBC" "b", L"a\uFFFD\uFFFDb"},
        {"overlong less-than sign, three bytes", "a\xE0\x80\xBC" "b", L"a\uFFFD\uFFFD\uFFFDb"},
        {"overlong less-than sign, four bytes", "\xF0\x80\x80\xBC", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"overlong NUL", "\xC0\x80", L"\uFFFD\uFFFD"},
        {"C1 lead", "\xC1\x81", L"\uFFFD\uFFFD"},
        {"encoded high surrogate", "\xED\xA0\x80" "x", L"\uFFFD\uFFFD\uFFFDx"},
        {"encoded surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", std::wstring(6, wchar_t(0xFFFD))},
        {"above U+10FFFF", "\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"},
        {"F5 and up lead nothing", "\xF5\x80\xF8\x88\x80\x80\x80", std::wstring(7, wchar_t(0xFFFD))},
        {"first and last of each length",
         "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
         L"\u0080\u07FF\u0800\uD7FF\uE000\U00010000\U0010FFFF"},
        {"four bytes, beside bad bytes", "\xF0\x9F\x98\x80\x85\xC3\xA9", L"\U0001F600\uFFFD\u00E9"},
        {"a replacement character and a non-character stay", "\xEF\xBF\xBD\xEF\xBF\xBF", L"\uFFFD\uFFFF"},
        {"embedded NUL", "a\0b\xE9"s, L"a\0b\uFFFD"s},
        {"well-formed text", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", L"caf\u00E9 \u20AC \U0001F600"},
        {"empty", "", L""},
    };
    for (const Case& c : cases) {
        ExpectEveryFormReads(c.bytes, c.read, c.what);
        // The Message pane's page of the text (it shows a NUL as a blank).
        std::wstring shown = c.read;
        std::replace(shown.begin(), shown.end(), L'\0', L' ');
        // Format is given the raw bytes, bad ones included, so this covers the whole way through
        // formatter and reader. The UTF-8 byte order mark goes in front of the finished page, not
        // into the text.
        EXPECT_EQ(htmlreader::ReadPage("\xEF\xBB\xBF" + MsgHtmlFormatter::Instance().Format(c.bytes)).text, shown)
            << c.what;
    }
}

// Every text of up to four bytes of a set that holds each boundary of UTF-8 (and, for shorter
// ones, between runs of ASCII longer than the sixteen bytes looked at together), against the
// WHATWG decoder.
TEST(TextConversion, EveryShortTextReadsAsTheWhatwgDecoderReadsIt)
{
    // The continuation bytes are split at 8F/90 and 9F/A0 because the second byte is limited after
    // some leads: A0 to BF after E0, 80 to 9F after ED, 90 to BF after F0 and 80 to 8F after F4. A
    // new value multiplies the work: 25 values already make 390625 texts of length four.
    const unsigned char set[] = {0x00, 0x61, 0x7F, 0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF, 0xC0, 0xC1, 0xC2, 0xDF,
                                 0xE0, 0xE1, 0xEC, 0xED, 0xEE, 0xEF, 0xF0, 0xF1, 0xF3, 0xF4, 0xF5, 0xFF};
    const std::size_t n = std::size(set);
    // Seventeen is one more than a block of sixteen, so the ASCII on either side fills a block and
    // runs over into the next.
    const std::string before(17, 'x');
    const std::string after(17, 'y');
    // The count ends both loops at ten, so that one broken rule does not print thousands of
    // failures.
    int failures = 0;
    for (std::size_t length = 1; length <= 4 && failures < 10; ++length) {
        // Becomes n to the power of length, the number of different texts of that length.
        std::size_t count = 1;
        for (std::size_t k = 0; k < length; ++k)
            count *= n;
        for (std::size_t index = 0; index < count && failures < 10; ++index) {
            std::string bytes;
            // Reads index as a number in base n, lowest digit first. With 25 values and length 2,
            // index 27 has the digits 2 and 1 and so gives 7F 61.
            for (std::size_t k = 0, rest = index; k < length; ++k, rest /= n)
                bytes += static_cast<char>(set[rest % n]);
            const std::wstring read = whatwgutf8::Decode(bytes);
            std::string buffer;
            // A plain comparison comes first because there are over 400000 texts; the helper with
            // its expectations and its message is called only for one that differs, to show which
            // form is wrong.
            const bool same = Utf8ToWide(bytes) == read && Utf8ToUtf16(bytes) == Utf16Of(read) &&
                              WellFormedUtf8(bytes, buffer) == WideToUtf8(read);
            if (!same) {
                ++failures;
                ExpectEveryFormReads(bytes, read,
                                     "bytes of length " + std::to_string(length) + " #" + std::to_string(index));
            }
            // Length four is left out here since it makes up nearly all of the texts. Only
            // Utf8ToWide is compared on the padded text, and the helper then reports on the other
            // forms as well.
            if (length < 4) {
                const std::string padded = before + bytes + after;
                if (Utf8ToWide(padded) != whatwgutf8::Decode(padded)) {
                    ++failures;
                    ExpectEveryFormReads(padded, whatwgutf8::Decode(padded), "padded #" + std::to_string(index));
                }
            }
        }
    }
    EXPECT_EQ(failures, 0);
}

// Surrogates are treated unevenly in this direction. A pair becomes four bytes, and a lone
// surrogate with something after it becomes a three-byte form that Utf8ToWide reads back as three
// U+FFFD. A high surrogate at the very end replaces the whole result with the marker text, so the
// 'a' before it is gone too.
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

// Reading UTF-8 gives one unit even above U+FFFF, but writing accepts both that single unit and a
// surrogate pair, and turns them into the same four bytes.
TEST(TextConversion, WideTextHoldsOneUnitPerCodePoint)
{
    EXPECT_EQ(Utf8ToWide("\xF0\x9F\x98\x80"), std::wstring(1, static_cast<wchar_t>(0x1F600)));
    EXPECT_EQ(Utf8ToWide("caf\xC3\xA9"), L"caf\u00E9");
    EXPECT_EQ(Utf8ToWide("\xED\xA0\x80"), std::wstring(3, static_cast<wchar_t>(0xFFFD)));
    EXPECT_EQ(Utf8ToWide("abc\xE2\x82"), L"abc\uFFFD");

    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x1F600))), "\xF0\x9F\x98\x80");
    // The closing 0 is needed, as the array is passed as a pointer and carries no length.
    const wchar_t pair[] = {0xD83D, 0xDE00, 0};
    EXPECT_EQ(WideToUtf8(pair), "\xF0\x9F\x98\x80");
    const wchar_t trailingHigh[] = {L'a', 0xDBFF, 0};
    EXPECT_EQ(WideToUtf8(trailingHigh), "[INVALID UTF-16 STRING]");
    const wchar_t highThenLetter[] = {0xD800, L'A', 0};
    EXPECT_EQ(WideToUtf8(highThenLetter), "\xED\xA0\x80"
                                          "A");
    // 0x110000 is one past the last code point, and comes out as the three bytes of U+FFFD.
    EXPECT_EQ(WideToUtf8(std::wstring(1, static_cast<wchar_t>(0x110000))), "\xEF\xBF\xBD");
}

TEST(TextConversion, PointerFormsStopAtNulAndTakeNullAsEmpty)
{
    EXPECT_EQ(Utf8ToWide(static_cast<const char*>(nullptr)), L"");
    EXPECT_EQ(WideToUtf8(static_cast<const wchar_t*>(nullptr)), "");
    EXPECT_EQ(Utf8ToWide(""), L"");
    EXPECT_EQ(WideToUtf8(L""), "");

    // The same three characters are passed in both ways. Through c_str() the length is lost and
    // reading ends at the NUL, leaving one character; passed as a string, the length counts and
    // the NUL is kept as text.
    const std::string narrow = "a\0b"s;
    EXPECT_EQ(Utf8ToWide(narrow.c_str()), L"a");
    EXPECT_EQ(Utf8ToWide(narrow), L"a\0b"s);
    const std::wstring wide = L"a\0b"s;
    EXPECT_EQ(WideToUtf8(wide.c_str()), "a");
    EXPECT_EQ(WideToUtf8(wide), "a\0b"s);
}

// Builds one long text in both wide forms side by side and converts it in one go. Since the two
// encoders are compared with each other before decoding, a mistake in one of them shows even if
// its own decoder would undo it.
TEST(TextConversion, RoundTripsEveryCodePointThroughBothWideForms)
{
    std::u16string utf16;
    std::wstring wide;
    // Takes each code point below 0x800, the one- and two-byte range, and from there on each 97th,
    // which keeps the text short but still reaches into the three- and four-byte ranges. NUL is
    // left out by starting at 1.
    for (char32_t cp = 1; cp <= 0x10FFFF; cp += (cp < 0x800 ? 1 : 97)) {
        // Surrogates have no well-formed UTF-8 and could not come back; in utf16 a high one might
        // also join with the unit after it.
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
    // The three bytes of U+FFFD, so a repaired text can be longer than the original: one bad byte
    // becomes three.
    const std::string r = "\xEF\xBF\xBD";
    const Case cases[] = {
        {"empty", "", ""},
        {"Latin-1 bytes below 0xC0", "25\xB0" "C \xA3" "5", "25" + r + "C " + r + "5"},
        {"a Latin-1 lead byte before letters", "caf\xE9 ok", "caf" + r + " ok"},
        {"Latin-1 ending in a lead byte", "M\xFC" "ller caf\xE9", "M" + r + "ller caf" + r},
        {"lone lead byte", "x\xC3 y", "x" + r + " y"},
        {"cut sequence at the end", "ok \xE2\x82", "ok " + r},
        {"overlong letter", "\xC1\x81" "B", r + r + "B"},
        {"overlong less-than sign", "a\xE0\x80\xBC" "b", "a" + r + r + r + "b"},
        {"overlong NUL", "a\xC0\x80" "b", "a" + r + r + "b"},
        {"encoded surrogate", "\xED\xA0\x80" "x", r + r + r + "x"},
        {"six-byte form", "\xFF\x80\x80\x80\x80\x80!", r + r + r + r + r + r + "!"},
        {"whole characters beside a bad byte", "\xF0\x9F\x98\x80\x85\xC3\xA9", "\xF0\x9F\x98\x80" + r + "\xC3\xA9"},
    };
    for (const Case& c : cases) {
        std::string buffer;
        EXPECT_EQ(WellFormedUtf8(c.text, buffer), c.shown) << c.what;
        // The repaired text has to read like the raw one. This holds because the inserted bytes
        // decode to the same U+FFFD that the bad bytes gave.
        EXPECT_EQ(Utf8ToWide(c.shown), Utf8ToWide(c.text)) << c.what;
    }
    // Well-formed texts come back as they are, in their own bytes.
    for (const std::string& text : {"plain ASCII text"s, "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"s, ""s}) {
        // Starts filled, so that clearing the buffer would be noticed as well as writing to it.
        std::string buffer = "untouched";
        const std::string_view shown = WellFormedUtf8(text, buffer);
        // Equal addresses, not just equal text, prove that nothing was copied. It also means that
        // the view is good only as long as the caller's text lives.
        EXPECT_EQ(shown.data(), text.data());
        EXPECT_EQ(shown.size(), text.size());
        EXPECT_EQ(buffer, "untouched");
    }
}

// Long texts of Latin-1, and characters around the sixteen-byte blocks in which the runs of
// ASCII are found, read as Utf8ToWide reads them.
TEST(TextConversion, WellFormedUtf8OfLongTextsMatchesTheWholeReading)
{
    std::vector<std::string> texts = {std::string(5000, '\xB0'), std::string(700, 'c') + "\xE9"};
    // Moves the four-byte character across offset 256, a block boundary: with prefixes 253 to 255
    // it begins before the boundary and ends behind it.
    for (std::size_t prefix = 250; prefix < 262; ++prefix)
        texts.push_back(std::string(prefix, 'a') + "\xF0\x9F\x98\x80\x85\xC3\xA9z");
    // Runs of 0 to 33 letters reach from no ASCII at all to one byte more than two blocks. The bad
    // E9 comes after three good pieces and before a fourth, so both the part before the first
    // repair and the part after it are checked.
    for (std::size_t run = 0; run < 34; ++run) {
        const std::string piece = "\xC3\xA9" + std::string(run, 'a');
        texts.push_back(piece + piece + piece + "\xE9" + piece);
    }
    for (const std::string& text : texts) {
        std::string buffer;
        EXPECT_EQ(std::string(WellFormedUtf8(text, buffer)), WideToUtf8(Utf8ToWide(text))) << text.size();
    }
}

// The converters move the caller's cursors as they go. When they stop, both cursors stand before
// the character that could not be converted, with no half of it written, so a caller can go on
// from there with more room or more input.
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
    // Three bytes are 'a' and half of the emoji. There is room for one more unit, too little for a
    // pair, yet the cut input is what gets reported.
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
