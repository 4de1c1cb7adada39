// The fast paths of the regular-expression log against the plain regex run: the plain
// sequences against Boost at every position, and the window scanner (and the whole index
// build) against a scanner whose types have no literals, no leading text and no plain form,
// so that every search is a regex search of the whole range.

#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "textlogs/FieldParsers.h"
#include "textlogs/PlainSequence.h"
#include "textlogs/RegExLog.h"
#include "textlogs/RegExWindowScanner.h"
#include "textlogs/TextLogTestSupport.h"
#include "textlogs/XmlRegExProfile.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <tuple>
#include <vector>

using regexlog::EntryType;
using regexlog::MakeEntryType;
using regexlog::PlainSequence;
using regexlog::WindowMatch;
using regexlog::WindowScanner;

namespace {

// The end of Boost's match at at (as the scanner runs it), or -1.
long BoostMatch(const boost::regex& expression, const std::string& text, std::size_t at)
{
    boost::cmatch match;
    auto flags = boost::match_default | boost::match_continuous;
    if (at > 0)
        flags |= boost::match_prev_avail;
    if (!boost::regex_search(text.data() + at, text.data() + text.size(), match, expression, flags))
        return -1;
    return static_cast<long>(match[0].second - text.data());
}

long PlainMatch(const PlainSequence& plain, const std::string& text, std::size_t at)
{
    const char* end = plain.Match(text.data() + at, text.data() + text.size());
    return end ? static_cast<long>(end - text.data()) : -1;
}

// The type with every shortcut taken away.
EntryType SlowType(const std::string& expression)
{
    EntryType type = MakeEntryType("t", expression, 0);
    type.literals.clear();
    type.leading.clear();
    type.leadingSearcher.Compile("", true, false);
    type.plain = PlainSequence();
    return type;
}

using Record = std::tuple<std::uint64_t, std::size_t, int>;

// Slides windows over the text as the index build does.
std::vector<Record> SlideWindows(const std::vector<EntryType>& types, const std::string& text, std::size_t window)
{
    WindowScanner scanner(types);
    std::vector<Record> records;
    std::vector<WindowMatch> matches;
    std::size_t position = 0;
    while (position < text.size()) {
        const std::size_t n = std::min(window, text.size() - position);
        matches.clear();
        const std::size_t advance = scanner.Scan(text.data() + position, n, position + n >= text.size(), matches);
        for (const WindowMatch& m : matches)
            records.emplace_back(position + m.start, m.length, m.type);
        if (advance == 0)
            break;
        position += advance;
    }
    return records;
}

// A log whose lines hold other types' words, CR LF and LF endings, bytes above 0x7F, lines
// longer than the windows and a last line without its end.
std::string GenerateLog(std::mt19937& random, std::size_t size)
{
    static const char* const levels[] = {"[ERROR] ", "[WARN ] ", "[INFO ] ", "[DEBUG] ", "[TRACE] "};
    static const char* const words[] = {"disk", "[ERROR] ", "id=",    "[INFO ]", "\xC3\xA9t\xC3\xA9", "x",
                                        "\t",   "[WARN ] ", "id=42 ", "\r",      "[DEBUG] "};
    std::string text;
    while (text.size() < size) {
        text += "2024-03-05 10:00:00 ";
        text += levels[random() % 5];
        const int count = random() % 50 == 0 ? 400 : static_cast<int>(random() % 12);
        for (int w = 0; w < count; ++w) {
            text += words[random() % std::size(words)];
            text += ' ';
        }
        text += random() % 3 == 0 ? "\r\n" : "\n";
    }
    text += "2024-03-05 10:00:01 [ERROR] cut short";
    return text;
}

const std::vector<std::string> kLogTypes = {
    "\\[ERROR\\] [^\\n]*\\n", "\\[WARN \\] [^\\r\\n]*\\r?\\n",
    "\\[INFO \\] [^\\n]+\\n", "\\[DEBUG\\] [^\\r\\n]*\\r\\n",
    "id=[^ \\n]+ ",           "\\[TRACE\\] [^x]*x",
};

} // namespace

TEST(PlainSequence, TakesOnlyTheFormsWhoseMatchItKnows)
{
    struct Case {
        const char* expression;
        bool taken;
    };
    for (const Case& c : {
             Case{"\\[ERROR\\] [^\\n]*\\n", true},
             Case{"ab[^\\r\\n]+\\r", true},
             Case{"a\\.b\\/c\\-", true},
             Case{"x[^\\n]*", true},
             Case{"x[^ab]*b[^\\n]+", true},
             Case{"x[^\\n]*y", false},     // the repeat could give back a 'y'
             Case{"x[^\\n]*[^a]*", false}, // two repeats in a row
             Case{"x[a]*", false},
             Case{"x[^a-z]*", false},
             Case{"x[^]*", false},
             Case{"x[^a]*?", false},
             Case{"x[^a]*+", false},
             Case{"x[^a]{2}", false},
             Case{"x[^a]", false},
             Case{"ab?", false},
             Case{"a.b", false},
             Case{"a|b", false},
             Case{"(ab)", false},
             Case{"^ab", false},
             Case{"ab$", false},
             Case{"a\\d", false},
             Case{"a\\b", false},
             Case{"a\\x41", false},
             Case{"\xC3\xA9", false},
             Case{"", false},
         }) {
        PlainSequence plain;
        EXPECT_EQ(plain.Compile(c.expression), c.taken) << c.expression;
        EXPECT_EQ(plain.Empty(), !c.taken) << c.expression;
    }
}

TEST(PlainSequence, MatchesWhereBoostDoes)
{
    // Random expressions over a few characters, run at every position of random texts.
    std::mt19937 random(7);
    const std::vector<std::string> pieces = {"a",       "b",      " ",          "\\n",   "\\r",      "\\]",   "\\[",
                                             "[^\\n]*", "[^ab]+", "[^\\r\\n]*", "[^]]*", "[^ \\n]+", "[^a]*", "\\t",
                                             "b?",      ".",      "[ab]*",      "\\.",   "-"};
    const std::string alphabet = std::string("ab] \n\r\t.-\x80\xFF", 11);
    int taken = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string expression = random() % 2 ? "a" : "\\[";
        const int length = 1 + static_cast<int>(random() % 5);
        for (int k = 0; k < length; ++k)
            expression += pieces[random() % pieces.size()];
        PlainSequence plain;
        if (!plain.Compile(expression))
            continue;
        ++taken;
        const boost::regex compiled(expression, kProfileRegexFlags);
        for (int t = 0; t < 4; ++t) {
            std::string text;
            const int size = static_cast<int>(random() % 40);
            for (int k = 0; k < size; ++k)
                text += random() % 4 == 0 ? '[' : alphabet[random() % alphabet.size()];
            for (std::size_t at = 0; at <= text.size(); ++at)
                ASSERT_EQ(PlainMatch(plain, text, at), BoostMatch(compiled, text, at))
                    << "expression " << expression << " text '" << text << "' at " << at;
        }
    }
    EXPECT_GT(taken, 300);
}

TEST(RegExFastPath, WindowsFindWhatPlainRegexSearchesFind)
{
    std::mt19937 random(11);
    const std::string text = GenerateLog(random, 200000);
    std::vector<EntryType> fast, slow;
    for (const std::string& e : kLogTypes) {
        fast.push_back(MakeEntryType("t", e, 0));
        slow.push_back(SlowType(e));
    }
    ASSERT_FALSE(fast[0].plain.Empty());
    ASSERT_TRUE(fast[1].plain.Empty()); // the optional CR: the regex runs
    // Type lists in other orders change which type wins where literals overlap.
    for (int order = 0; order < 3; ++order) {
        for (const std::size_t window : {97u, 1024u, 4096u}) {
            const auto expected = SlideWindows(slow, text, window);
            EXPECT_EQ(SlideWindows(fast, text, window), expected) << "window " << window << " order " << order;
            EXPECT_GT(expected.size(), 1000u);
        }
        std::rotate(fast.begin(), fast.begin() + 1, fast.end());
        std::rotate(slow.begin(), slow.begin() + 1, slow.end());
    }
}

TEST(RegExFastPath, TheIndexBuildFindsWhatPlainRegexSearchesFind)
{
    // Over a megabyte, so that the build reads its buffer more than once.
    textlogtest::DocumentsSandbox sandbox;
    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter writer{folder / "app.log"};
    std::mt19937 random(5);
    const std::string text = GenerateLog(random, (3 << 20) / 2);
    writer.Rewrite(text);

    std::vector<XmlRegExProfile> profiles;
    std::vector<EntryType> slow;
    for (const std::string& e : kLogTypes) {
        XmlRegExProfile& profile = profiles.emplace_back();
        profile.label = "t";
        profile.regEx = e;
        slow.push_back(SlowType(e));
    }
    VarnexDocumentsFolder();
    std::string error;
    ASSERT_TRUE(WriteRegExProfiles(profiles, error)) << error;

    regexlog::RegExLog log;
    log.SetOptionValue(0, "No");
    log.SetOptionValue(2, "1");
    ASSERT_EQ(sourcetest::OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    std::vector<Record> built;
    for (const auto& row : sourcetest::ReadRows(log))
        built.emplace_back(std::stoull(row[0]), std::stoul(row[1]), std::stoi(row[2]));
    EXPECT_EQ(built, SlideWindows(slow, text, log.GetWindowSize()));
}
