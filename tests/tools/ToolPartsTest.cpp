// The open-scope scan, the list CSV, the enabling rules, the syntax menu, the expressions'
// meaning and error texts, and the timing report.

#include "tools/ListCsv.h"
#include "tools/OpenScopes.h"
#include "tools/RegexMenu.h"
#include "tools/TimingReport.h"
#include "tools/ToolRegex.h"
#include "tools/ToolRules.h"
#include "tools/ToolTestSource.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

// One log row as the open-scope cases need it. Scan gives it the fixed message "m" and time 0, and
// puts context in the thread column.
struct Scope {
    std::string context;
    int indent;
};

// Scans the rows in the order given (reverse: the view shows the range backwards).
OpenScopeTable Scan(const std::vector<Scope>& scopes, bool reverse = false)
{
    ToolTestSource source;
    // All rows go in before the scan starts: a read entry keeps a pointer into source.rows, which
    // a later push_back could leave dangling.
    for (const Scope& s : scopes)
        source.rows.push_back({"m", s.context, 0, s.indent});
    const int n = int(source.rows.size());
    // Owns the entries handed to the scan as raw pointers. It is declared after source because
    // each entry's destructor decrements source.liveEntries.
    std::vector<std::unique_ptr<LogEntry>> entries;
    OpenScopeTable table;
    ScanOpenScopes(
        n, 1,
        [&](int row, unsigned& number) {
            // The callback turns a view row into an entry number. With two rows reversed, row 0
            // gives entry 1 and row 1 gives entry 0, so entry 0 is scanned last.
            number = unsigned(reverse ? n - 1 - row : row);
            entries.emplace_back(source.CreateEntry());
            source.ReadEntry(number, entries.back().get(), -1);
            return entries.back().get();
        },
        nullptr, table);
    return table;
}

TEST(OpenScopes, TheLastRowOfEachContextDecides)
{
    struct Case {
        const char* name;
        std::vector<Scope> rows;
        bool reverse;
        // Context to {indent, entry number} of the row that left it open. Rows 2, 0, 1 give {1,
        // 2}: indent 1 at entry 2.
        std::map<std::string, std::pair<int, unsigned>> expected;
    };
    const std::vector<Case> cases = {
        {"1, 2, 0 is closed", {{"T", 1}, {"T", 2}, {"T", 0}}, false, {}},
        {"2, 0, 1 is open at the last row", {{"T", 2}, {"T", 0}, {"T", 1}}, false, {{"T", {1, 2}}}},
        {"a negative indent closes like 0", {{"T", 3}, {"T", -1}}, false, {}},
        {"contexts differing in case are two", {{"t", 1}, {"T", 2}}, false, {{"T", {2, 1}}, {"t", {1, 0}}}},
        {"in reverse order the earliest entry decides", {{"T", 1}, {"T", 0}}, true, {{"T", {1, 0}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const OpenScopeTable table = Scan(c.rows, c.reverse);
        // The sizes must match too, so a closed context left in the table fails even when nothing
        // is expected.
        ASSERT_EQ(table.size(), c.expected.size());
        for (const auto& [context, value] : c.expected) {
            ASSERT_TRUE(table.count(context));
            EXPECT_EQ(table.at(context).indent, value.first);
            EXPECT_EQ(table.at(context).entry, value.second);
        }
    }
}

TEST(OpenScopes, ProgressComesEveryFiveHundredRowsAndCanStopTheScan)
{
    std::vector<int> calls;
    OpenScopeTable table;
    ToolTestSource source;
    source.rows.assign(1200, {"m", "T", 0, 1});
    // One entry is reused for every row, so the table has to keep numbers and not rely on the
    // entry's later contents.
    ToolTestEntry entry(&source.liveEntries);
    const bool complete = ScanOpenScopes(
        1200, 1,
        [&](int row, unsigned& number) {
            number = unsigned(row);
            source.ReadEntry(number, &entry, -1);
            return static_cast<LogEntry*>(&entry);
        },
        [&](int row) {
            calls.push_back(row);
            // Returns false at row 1000, which ends the scan before that row is recorded: entry
            // 999 stays the last one for "T".
            return row < 1000;
        },
        table);
    EXPECT_FALSE(complete);
    EXPECT_EQ(calls, (std::vector<int>{0, 500, 1000}));
    EXPECT_EQ(table.at("T").entry, 999u);
    EXPECT_EQ(OpenScopeIndentOf(table, 999), 1);
    // Entry 5 had indent 1 as well, but only the entry recorded for its context reports an indent.
    EXPECT_EQ(OpenScopeIndentOf(table, 5), 0);
}

TEST(ListCsv, QuotesOnlyWhatNeedsItAndEndsLinesWithCrLf)
{
    std::ostringstream out;
    WriteCsvLine(out, {"plain", "say \"hi\", then", "two\nlines", "cr\r", ""});
    WriteCsvLine(out, {"é"});
    // Comma, quote, LF and CR each force quoting, and inner quotes are doubled. The empty last
    // field leaves just its comma before the CRLF, and the two UTF-8 bytes of é pass unquoted.
    EXPECT_EQ(out.str(), "plain,\"say \"\"hi\"\", then\",\"two\nlines\",\"cr\r\",\r\n\xC3\xA9\r\n");
}

TEST(ToolRules, EnablingTable)
{
    struct Case {
        ToolFacts facts;
        bool a, b, c;
    };
    // The last row uses context column 0, which counts as a real column; only -1 stands for none
    // here.
    const Case cases[] = {
        {{0, false, false, 1}, false, false, false}, // no entries
        {{5, true, false, 1}, false, false, false},  // indexing
        {{5, false, true, 1}, true, false, false},   // a filter is active
        {{5, false, false, -1}, true, true, false},  // no context column
        {{5, false, false, 0}, true, true, true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ToolRuleA(c.facts), c.a);
        EXPECT_EQ(ToolRuleB(c.facts), c.b);
        EXPECT_EQ(ToolRuleC(c.facts), c.c);
    }
}

TEST(RegexMenu, TokensOfTheSyntaxMenu)
{
    EXPECT_EQ(GetRegexMenuToken(33005), "\\d");
    EXPECT_EQ(GetRegexMenuToken(33004), "{n,m}?");
    EXPECT_EQ(GetRegexMenuToken(168), "$");
    EXPECT_EQ(GetRegexMenuToken(0), ""); // nothing chosen
    // Looking up each command must return its own item's token, so two items sharing a command
    // with different tokens would fail.
    for (const RegexMenuItem& item : RegexMenuItems()) {
        if (item.kind == RegexMenuItem::Command) {
            EXPECT_EQ(GetRegexMenuToken(item.command), item.token) << item.label;
        }
    }
}

TEST(ToolRegex, CaretAndDollarMeanTheWholeEntryAndErrorsAreDescribed)
{
    boost::regex re;
    std::string error;
    ASSERT_TRUE(CompileToolRegex("^b$", re, error));
    // The b sits on a line of its own, yet the anchors don't match at inner line breaks.
    EXPECT_FALSE(boost::regex_search("a\nb\nc", re));
    EXPECT_TRUE(boost::regex_search("b", re));
    ASSERT_TRUE(CompileToolRegex("a.c", re, error));
    EXPECT_FALSE(boost::regex_search("a\nc", re));
    ASSERT_TRUE(CompileToolRegex("Foo", re, error));
    EXPECT_FALSE(boost::regex_search("foo", re)); // case-sensitive

    EXPECT_FALSE(CompileToolRegex("(abc", re, error));
    // Searches for a part of the text, so whatever precedes the error line is left open.
    EXPECT_NE(error.find("\nError=5, Mismatched '(' and ')'."), std::string::npos) << error;
    // A code without a description of its own still gets a line, with the number kept.
    EXPECT_EQ(RegexErrorMessage("m", 20), "m\nError=20, Unrecognized error.");
}

TEST(TimingReport, LinesAndFigures)
{
    ToolTimes t;
    t.entriesRead = 1234567;
    t.loadRun = 1.5;
    t.loadPaused = 0.5;
    t.matchRun = 2.25;
    t.matchPaused = 0.25;
    // The total is the match stage's 2.25 + 0.25 = 2.5 s, not the 4.5 s of both stages added up.
    // 1,234,567 / 2.5 = 493,826.8, and the speed drops the fraction instead of rounding up.
    EXPECT_EQ(TimingReport(t), "\n\nSpeed: 493,826 entries/second\nTotal entries processed: 1,234,567"
                               "\nTotal execution time: 2.5s\n\nLoad stage run time: 1.5s\nLoad stage paused time: "
                               "0.5s\nMatch stage run time: 2.25s\nMatch stage paused time: 0.25s");
}

} // namespace
