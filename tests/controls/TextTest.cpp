// Small text helpers of the controls: progress line, thousands, fitting and wrapping.

#include "controls/ProgressText.h"
#include "controls/TextFit.h"
#include "controls/UiText.h"
#include "core/TextConversion.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Every character 10 pixels wide.
int Fixed(const std::wstring& s)
{
    return static_cast<int>(s.size()) * 10;
}

TEST(ProgressText, PercentAndCount)
{
    EXPECT_EQ(FormatProgressText(25000000, 0, 30000000), "83 % of 30,000,000 entries processed.");
    EXPECT_EQ(FormatProgressText(0, 0, 0), "0 % of 0 entries processed.");
    EXPECT_EQ(FormatProgressText(5, 0, 0), "0 % of 0 entries processed.");
    EXPECT_EQ(FormatProgressText(617283, 0, 1234567), "49 % of 1,234,567 entries processed.");
    EXPECT_EQ(FormatProgressText(100, 0, 100), "100 % of 100 entries processed.");
    EXPECT_EQ(FormatProgressText(0, 0, -5), "0 % of -5 entries processed.");
    // No overflow at the ends of 32 bits.
    EXPECT_EQ(ProgressPercent(INT_MAX, INT_MIN, INT_MAX), 100);
    EXPECT_EQ(ProgressPercent(INT_MAX, 0, INT_MAX), 100);
    EXPECT_EQ(ProgressPercent(INT_MAX, 0, 1), static_cast<std::int64_t>(INT_MAX) * 100);
    EXPECT_EQ(FormatProgressText(0, INT_MIN, INT_MAX), "50 % of 4,294,967,295 entries processed.");
}

TEST(UiText, ConvertsAtTheWindowEdge)
{
    EXPECT_EQ(ToWxString("gr\xC3\xBC\xC3\x9F"), wxString(L"gr\u00FC\u00DF"));
    EXPECT_EQ(ToUtf8(wxString(L"\u20AC 5")), "\xE2\x82\xAC 5");
    // Text from a log cut in the middle of a character keeps what comes before the cut.
    EXPECT_EQ(ToWxString("abc\xE2\x82"), wxString(L"abc\uFFFD"));
}

TEST(TextFit, EllipsisAtTheEnd)
{
    EXPECT_EQ(EllipsizeEnd(L"short", 100, Fixed), L"short");
    EXPECT_EQ(EllipsizeEnd(L"abcdefghijkl", 100, Fixed), L"abcdefg...");
    EXPECT_EQ(EllipsizeEnd(L"abcdef", 20, Fixed), L"...");
}

TEST(TextFit, WrapsWordsAndCutsTheLastLine)
{
    // 10 characters a line.
    EXPECT_EQ(WrapText(L"one two three four", 100, 5, Fixed), (std::vector<std::wstring>{L"one two", L"three four"}));
    EXPECT_EQ(WrapText(L"one two three four five six", 100, 2, Fixed),
              (std::vector<std::wstring>{L"one two", L"three f..."}));
    EXPECT_EQ(WrapText(L"first\nsecond", 100, 5, Fixed), (std::vector<std::wstring>{L"first", L"second"}));
    EXPECT_EQ(WrapText(L"abcdefghijklmnop", 100, 5, Fixed), (std::vector<std::wstring>{L"abcdefg..."}));
    EXPECT_EQ(WrapText(L"a\nb\nc", 100, 2, Fixed), (std::vector<std::wstring>{L"a", L"b..."}));
}

TEST(TextFit, TabsAndLineBreaks)
{
    EXPECT_EQ(ExpandTabs(L"a\tb"), L"a       b");
    EXPECT_EQ(ExpandTabs(L"abcdefgh\tb"), L"abcdefgh        b");
    EXPECT_EQ(ExpandTabs(L"x\n\ty"), L"x\n        y");
    EXPECT_EQ(NormaliseLineBreaks(L"a\r\nb\rc\n"), L"a\nb\nc\n");
}

} // namespace
