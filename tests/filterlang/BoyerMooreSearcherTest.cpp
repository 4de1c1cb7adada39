/*
 * Checks a substring search with optional case folding and a whole-word rule, first on fixed
 * cases, then on long patterns and direct calls, and last against a plain reimplementation. Find
 * builds a fresh searcher for each call and returns the byte offset of the match, or -1. Reference
 * states the same rule as a naive loop, and the random test demands the same answer from both, so
 * a change of the rule has to be made in both.
 */
#include "filterlang/BoyerMooreSearcher.h"

#include <gtest/gtest.h>

#include <cctype>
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
    // In "abab ab" the match at 0 is followed by a letter and rejected; the search resumes at 2,
    // rejects again because of the letter before, and finds 5. An empty pattern matches an empty
    // text only.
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
        {"abc", true, true,
         "\xc3\xa9"
         "abc",
         -1}, // bytes above 127 are never boundaries
        {"abc", true, true, "\tabc\n", 1},
        {"abc", true, true,
         "\x01"
         "abc",
         -1}, // control bytes are no boundaries either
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
            << "'" << c.pattern << "' in '" << c.text << "' case " << c.caseSensitive << " word " << c.wholeWord;
}

TEST(BoyerMooreSearcher, PatternsLongerThanAByteShiftCorrectly)
{
    // The lengths lie around 256 and 512, where a shift kept in one byte would wrap, and the last
    // is far beyond. The pattern starts at length + 7 and ends at 2 * length + 7, within the 3 *
    // length bytes of text.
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
    // Called directly, this folds case although the searcher was made case-sensitive.
    EXPECT_EQ(searcher.SearchNoCase("xABC", 4), 1);
    BoyerMooreSearcher empty("", true, false);
    EXPECT_EQ(empty.Search("", 0), 0);
    EXPECT_EQ(empty.Search("a", 1), -1);
    EXPECT_TRUE(searcher.IsWholeWord("abc", 3, 0));
}

namespace {

// The rule written plainly: the leftmost match; after one that the whole-word rule rejects,
// the search goes on a pattern length further.
int Reference(const std::string& pattern, bool caseSensitive, bool wholeWord, const std::string& text)
{
    auto fold = [&](char c) { return !caseSensitive && c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    auto boundary = [](unsigned char c) {
        // isalnum is reached only for 0x21 to 0x7e, values it is defined for; control bytes and
        // bytes above 127 fail the range first. The underscore passes and so is a boundary.
        return c == ' ' || (c >= '\t' && c <= '\r') || (c >= 0x21 && c <= 0x7e && !std::isalnum(c));
    };
    const std::size_t m = pattern.size(), n = text.size();
    if (m == 0)
        return n == 0 ? 0 : -1;
    // Written as a sum because n - m would wrap round when the pattern is longer than the text.
    for (std::size_t s = 0; s + m <= n;) {
        bool match = true;
        for (std::size_t k = 0; k < m && match; ++k)
            match = fold(text[s + k]) == fold(pattern[k]);
        if (!match) {
            ++s;
            continue;
        }
        bool accepted = !wholeWord || ((s == 0 || boundary((unsigned char)text[s - 1])) &&
                                       (s + m >= n || boundary((unsigned char)text[s + m])));
        if (accepted)
            return int(s);
        s += m;
    }
    return -1;
}

} // namespace

TEST(BoyerMooreSearcher, AgreesWithThePlainRuleOnRandomTexts)
{
    const char alphabet[] = {'a', 'b', 'A', 'B', ' ', '_', '\xc3', 'z'};
    // The fixed seed repeats the same texts in each run. The bits from 16 up are returned because
    // the low bits of such a generator have short periods.
    unsigned state = 12345;
    auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return state >> 16;
    };
    for (int round = 0; round < 20000; ++round) {
        std::string text(next() % 90, ' ');
        for (char& c : text)
            c = alphabet[next() % sizeof alphabet];
        // One to four characters, so that matches are common; every seventh round allows up to
        // twenty.
        std::string pattern(1 + next() % (round % 7 == 0 ? 20 : 4), ' ');
        for (char& c : pattern)
            c = alphabet[next() % sizeof alphabet];
        bool caseSensitive = next() % 2, wholeWord = next() % 2;
        ASSERT_EQ(Find(pattern.c_str(), caseSensitive, wholeWord, text),
                  Reference(pattern, caseSensitive, wholeWord, text))
            << "'" << pattern << "' in '" << text << "' case " << caseSensitive << " word " << wholeWord;
    }
}
