/*
 * Runs a window scanner over short texts and checks both the matches it reports and how far it
 * moves on, the two things a reader going window by window depends on. In the table test each
 * row's expressions become entry types, one scan reads the row's text, and the result is compared
 * with the row. The other tests check what is drawn from an expression before scanning, and a
 * search that backtracks without end in sight.
 */
#include "textlogs/RegExWindowScanner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using regexlog::EntryType;
using regexlog::MakeEntryType;
using regexlog::WindowMatch;
using regexlog::WindowScanner;

namespace {

struct Found {
    std::size_t start;
    std::size_t length;
    // Index into the case's expressions, not the order in the text: in the first case "start"
    // stands first but is type 1.
    int type;
    bool operator==(const Found&) const = default;
};

// Has to stay in the namespace of Found, where GoogleTest's lookup finds it to print a failed
// comparison.
std::ostream& operator<<(std::ostream& os, const Found& f)
{
    return os << "{" << f.start << ", " << f.length << ", " << f.type << "}";
}

struct WindowCase {
    const char* label;
    std::vector<std::string> expressions;
    std::string text;
    // Tells whether more bytes may follow. In "xxxxxxaaa" the a's could go on, so false expects no
    // match and an advance of 6; true expects the match and 9.
    bool atEnd;
    std::vector<Found> found;
    // Where the next window starts: 12 + 3 = 15 after the last match of the first case, half the
    // text (8 / 2 = 4) where nothing matches.
    std::size_t advance;
};

} // namespace

TEST(RegExWindowScanner, Windows)
{
    const std::vector<WindowCase> cases = {
        {"first type at the end, second at the start",
         {"END", "start"},
         "start.......END..",
         false,
         {{0, 5, 1}, {12, 3, 0}},
         15},
        {"every match before the winner is found",
         {"END", "x"},
         "x.x.x.END....",
         false,
         {{0, 1, 1}, {2, 1, 1}, {4, 1, 1}, {6, 3, 0}},
         9},
        {"an empty match first ends the window", {"z*", "b+"}, "aaabbbcc", false, {}, 4},
        {"a zero byte hides the rest", {"b+"}, std::string("aa\0bb....", 9), false, {}, 4},
        {"a match cut by the window's end starts the next window", {"a+"}, "xxxxxxaaa", false, {}, 6},
        {"the same match at the end of the file is whole", {"a+"}, "xxxxxxaaa", true, {{6, 3, 0}}, 9},
        {"a match filling the window is passed over", {"a+"}, "aaaaaaaa", false, {}, 4},
        {"no match moves half a window", {"q"}, "abcdefgh", false, {}, 4},
        {"the text after a match starts anew",
         {"^L[0-9]\n"},
         "L1\nL2\nL3\n",
         true,
         {{0, 3, 0}, {3, 3, 0}, {6, 3, 0}},
         9},
        {"the first type in the list wins an overlap", {"cd", "bcde"}, "abcdef..", true, {{2, 2, 0}}, 8},
        {"groups do not change the match", {"(a)(b)"}, "..ab..ab", true, {{2, 2, 0}, {6, 2, 0}}, 8},
        {"a leading text tried where it stands", {"ab+c"}, "abxabbbc.ab", true, {{3, 5, 0}}, 11},
        {"a leading text sees the text before it", {"x\\b"}, "xy x.", true, {{3, 1, 0}}, 5},
    };
    for (const WindowCase& c : cases) {
        std::vector<EntryType> types;
        for (const std::string& e : c.expressions)
            types.push_back(MakeEntryType("t", e, 0));
        WindowScanner scanner(types);
        std::vector<WindowMatch> matches;
        const std::size_t advance = scanner.Scan(c.text.data(), c.text.size(), c.atEnd, matches);
        std::vector<Found> found;
        for (const WindowMatch& m : matches)
            found.push_back({m.start, m.length, m.type});
        EXPECT_EQ(found, c.found) << c.label;
        EXPECT_EQ(advance, c.advance) << c.label;
    }
}

TEST(RegExWindowScanner, LiteralsAndTheStartOfTheText)
{
    const EntryType error = MakeEntryType("Error", "ERROR [^\\n]*", 0);
    EXPECT_EQ(error.literals, std::vector<std::string>{"ERROR "});
    EXPECT_FALSE(error.startSensitive);
    EXPECT_TRUE(MakeEntryType("Line", "^x", 0).startSensitive);
    EXPECT_TRUE(MakeEntryType("Word", "\\bx", 0).startSensitive);
    EXPECT_THROW(MakeEntryType("Bad", "(", 0), boost::regex_error);

    struct LeadingCase {
        const char* expression;
        const char* leading;
    };
    // An optional character is left out, so "abc?d" keeps only "ab"; an alternation or a group at
    // the front leaves nothing.
    for (const LeadingCase& c :
         {LeadingCase{"\\[ERROR\\] [^\\n]*", "[ERROR] "}, LeadingCase{"abc?d", "ab"}, LeadingCase{"ab|cd", ""},
          LeadingCase{"(ab)c", ""}, LeadingCase{"a+b", ""}, LeadingCase{"\\d+", ""}, LeadingCase{"x.y", "x"}})
        EXPECT_EQ(regexlog::LeadingLiteral(c.expression), c.leading) << c.expression;
}

TEST(RegExWindowScanner, ABacktrackingExpressionOverAWindowEndsAsNoMatch)
{
    // The nested stars can split a run of letters in a vast number of ways, and with no digit in
    // the text each would fail. The scan must return without throwing and move on 65535 / 2 =
    // 32767 bytes.
    std::vector<EntryType> types{MakeEntryType("Slow", "(\\w*)*\\d", 0)};
    WindowScanner scanner(types);
    const std::string text(65535, 'a');
    std::vector<WindowMatch> matches;
    EXPECT_EQ(scanner.Scan(text.data(), text.size(), false, matches), text.size() / 2);
    EXPECT_TRUE(matches.empty());
}
