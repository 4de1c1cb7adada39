#include "filterlang/BoyerMooreSearcher.h"

#include <gtest/gtest.h>

#include <string>

using bel::impl::BoyerMooreSearcher;

namespace {

int Find(const char* pattern, bool caseSensitive, bool wholeWord, const std::string& text)
{
    BoyerMooreSearcher searcher(pattern, caseSensitive, wholeWord);
    return searcher.Find(text.data(), unsigned(text.size()));
}

} // namespace

TEST(BoyerMooreSearcher, Cases)
{
    struct Case {
        const char* pattern;
        bool caseSensitive;
        bool wholeWord;
        std::string text;
        int expected;
    };
    const Case cases[] = {
        {"abc", true, false, "xxabcxx", 2},
        {"abc", true, true, "xx abc, yy", 3},
        {"abc", true, true, "xxabc", -1},
        {"abc", true, true, "abc_def", 0}, // the underscore is punctuation
        {"ab", true, true, "abab ab", 5},  // rejected at 0, resumes a pattern length on
        {"aa", true, true, "aaa aa", 4},
        {"ERROR", false, false, "an error", 3},
        {"ERROR", true, false, "an error", -1},
        {"error", false, true, "An Error occurred", 3},
        {"error", false, true, "errors", -1},
        {"error", false, true, "error", 0},
        {"abc", true, true, "abc", 0},
        {"abc", true, true, "(abc)", 1},
        {"abc", true, true, "abc9", -1},
        {"abc", true, true, "\xc3\xa9" "abc", -1}, // bytes above 127 are never boundaries
        {"abc", true, true, "\tabc\n", 1},
        {"abc", true, true, "\x01" "abc", -1},     // control bytes are no boundaries either
        {"", true, false, "", 0},
        {"", true, false, "x", -1},
        {"abc", true, false, "ab", -1},
        {"abc", true, false, "abd abc", 4},
        {"aXb", false, false, "AXB", 0},
        {"[", false, false, "a[b", 1},
        {"\xc3\xa9", false, false, "caf\xc3\x89 caf\xc3\xa9", 9}, // no folding above ASCII
        {"needle", true, false, "haystack without it", -1},
        {"a", true, false, "bbbba", 4},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Find(c.pattern, c.caseSensitive, c.wholeWord, c.text), c.expected)
            << "'" << c.pattern << "' in '" << c.text << "' case " << c.caseSensitive
            << " word " << c.wholeWord;
}

TEST(BoyerMooreSearcher, PatternsLongerThanAByteShiftCorrectly)
{
    for (std::size_t length : {255u, 256u, 257u, 300u, 511u, 512u, 5000u}) {
        std::string pattern(length - 1, 'a');
        pattern += 'b';
        std::string text(3 * length, 'x');
        text.replace(length + 7, pattern.size(), pattern);
        EXPECT_EQ(Find(pattern.c_str(), true, false, text), int(length + 7)) << length;
        EXPECT_EQ(Find(pattern.c_str(), false, false, text), int(length + 7)) << length;
        EXPECT_EQ(Find(pattern.c_str(), true, false, std::string(3 * length, 'x')), -1) << length;
    }
}

TEST(BoyerMooreSearcher, DirectSearchCallsAreSafeOnShortTexts)
{
    BoyerMooreSearcher searcher("abc", true, false);
    EXPECT_EQ(searcher.Search("ab", 2), -1);
    EXPECT_EQ(searcher.SearchNoCase("ab", 2), -1);
    EXPECT_EQ(searcher.SearchNoCase("xABC", 4), 1);
    BoyerMooreSearcher empty("", true, false);
    EXPECT_EQ(empty.Search("", 0), 0);
    EXPECT_EQ(empty.Search("a", 1), -1);
    EXPECT_TRUE(searcher.IsWholeWord("abc", 3, 0));
}
