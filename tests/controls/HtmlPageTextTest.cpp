// The HTML control's work on the text of its page without windows: finding text, the word a
// double-click selects and the text a copy takes.

#include "controls/HtmlPageText.h"

#include <gtest/gtest.h>

namespace {

constexpr std::size_t None = std::wstring_view::npos;

TEST(HtmlPageText, FindsWithOrWithoutCaseAsWholeWordsBothWays)
{
    const struct {
        const wchar_t* text;
        const wchar_t* what;
        bool matchCase;
        bool wholeWord;
        bool down;
        std::size_t from;
        std::size_t found;
    } cases[] = {
        {L"Error error ERROR", L"error", true, false, true, 0, 6},
        {L"Error error ERROR", L"error", false, false, true, 0, 0},
        {L"Error error ERROR", L"ERROR", true, false, true, 1, 12},
        // Case beyond ASCII folds too.
        {L"xx Größe", L"GRÖßE", false, false, true, 0, 3},
        {L"ΣΟΦΙΑ", L"σοφια", false, false, true, 0, 0},
        {L"ΣΟΦΙΑ", L"σοφια", true, false, true, 0, None},
        // Whole words: letters of any script, digits and '_' join a word; a no-break space does not.
        {L"пример примерный пример", L"пример", false, true, true, 1, 17},
        {L"a_b a b", L"a", false, true, true, 0, 4},
        {L"x1 x", L"x", false, true, true, 0, 3},
        {L"b\u00A0a", L"a", false, true, true, 0, 2},
        // Going up takes the last place that begins before from; from may lie past the text.
        {L"abc abc abc", L"abc", true, false, false, 8, 4},
        {L"abc abc abc", L"abc", true, false, false, 9, 8},
        {L"abc abc", L"abc", true, false, false, 100, 4},
        {L"abc abc", L"abc", true, false, false, 0, None},
        {L"abc abc", L"abc", true, false, true, 5, None},
        {L"abc abc", L"abc", true, false, true, 100, None},
        // Nothing to find.
        {L"abc", L"", true, false, true, 0, None},
        {L"abc", L"abcd", true, false, true, 0, None},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagetext::Find(c.text, c.what, c.matchCase, c.wholeWord, c.down, c.from), c.found)
            << std::wstring(c.text).size() << " chars, from " << c.from << (c.down ? " down" : " up");
}

TEST(HtmlPageText, WordsAreRunsOfLettersDigitsAndUnderscores)
{
    const struct {
        const wchar_t* text;
        std::size_t offset;
        std::size_t first;
        std::size_t second;
    } cases[] = {
        {L"foo_bar1 baz", 2, 0, 8},
        {L"foo bar", 6, 4, 7},
        {L"один,два", 5, 5, 8},
        // No word there: an empty range where the click was.
        {L"foo bar", 3, 3, 3},
        {L"(a)", 0, 0, 0},
        {L"x", 1, 1, 1},
        {L"x", None, None, None},
    };
    for (const auto& c : cases) {
        const auto [first, second] = pagetext::WordAt(c.text, c.offset);
        EXPECT_EQ(first, c.first) << c.offset;
        EXPECT_EQ(second, c.second) << c.offset;
    }

    for (const wchar_t c : {L'a', L'Z', L'Ж', L'ß', L'7', L'_'})
        EXPECT_TRUE(pagetext::IsWordChar(c)) << static_cast<int>(c);
    for (const wchar_t c : {L' ', L'-', L'.', L'\xA0', L'\n'})
        EXPECT_FALSE(pagetext::IsWordChar(c)) << static_cast<int>(c);
    const std::pair<wchar_t, wchar_t> folds[] = {{L'A', L'a'}, {L'Ä', L'ä'}, {L'Σ', L'σ'}, {L'ß', L'ß'}, {L'1', L'1'}};
    for (const auto& [c, folded] : folds)
        EXPECT_EQ(pagetext::FoldCase(c), folded) << static_cast<int>(c);
}

TEST(HtmlPageText, ACopyIsUtf8WithNoBreakSpacesAsBlanks)
{
    const struct {
        const wchar_t* text;
        std::size_t begin;
        std::size_t end;
        const char* copied;
    } cases[] = {
        {L"a\u00A0b", 0, 3, "a b"},
        {L"grüße", 2, 5,
         "\xC3\xBC\xC3\x9F"
         "e"},
        {L"abc", 1, 99, "bc"},
        {L"abc", 3, 3, ""},
        {L"abc", 2, 1, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pagetext::CopyText(c.text, c.begin, c.end), c.copied) << c.begin << "-" << c.end;
}

} // namespace
