// Small text helpers of the controls: progress line, thousands, fitting and wrapping.

#include "controls/ProgressText.h"
#include "controls/TextFit.h"
#include "controls/UiText.h"
#include "core/TextConversion.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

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

// Pieces of work on one bar: Join starts a piece that joins the bar, other numbers are the
// piece's own reports; the bar's values after each report.
constexpr int Join = -1000;

struct JoinedCase {
    const char* name;
    std::vector<int> steps;
    std::vector<int> bar;
};

TEST(JoinedProgress, NeverGoesBackAndFillsTheRestWithTheRestOfAJoiningPiece)
{
    const JoinedCase cases[] = {
        // One piece shows its own percent; a smaller figure leaves the bar where it is.
        {"OnePiece", {0, 30, 20, 60, 100}, {0, 30, 30, 60, 100}},
        // A filter's run applied while the build showed 40 %: the run's share from its first
        // report fills the rest.
        {"RunJoinsABuild", {40, Join, 1, 4, 50, 100}, {40, 40, 41, 69, 100}},
        // A run resumed where the stopped one got to: it goes on at about the same figure.
        {"ResumedRun", {60, Join, 58, 79, 100}, {60, 60, 80, 100}},
        // A piece that joins at its end leaves the bar where it stands.
        {"JoinsDone", {70, Join, 100, 100}, {70, 70, 70}},
        // Out of range reports count as their end.
        {"OutOfRange", {-5, 150}, {0, 100}},
    };
    for (const JoinedCase& c : cases) {
        SCOPED_TRACE(c.name);
        JoinedProgress progress;
        std::vector<int> seen;
        for (std::size_t i = 0; i < c.steps.size(); ++i) {
            if (c.steps[i] == Join)
                progress.Join();
            else
                seen.push_back(progress.Report(c.steps[i]));
        }
        EXPECT_EQ(seen, c.bar);
        progress.Restart();
        EXPECT_EQ(progress.Report(5), 5) << "new work starts at 0";
    }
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
