// Subtotals against a plain count over generated rows, and the capture rule they share with
// the statistics.

#include "tools/stats/ColumnSubtotals.h"

#include <gtest/gtest.h>

#include <map>
#include <random>
#include <unordered_map>
#include <vector>

namespace {

TEST(ColumnSubtotalsTest, CountsMatchAPlainCount)
{
    const boost::regex expression("user=(\\w*)");
    std::mt19937 random(106);
    const std::vector<std::string> names{"ann", "bob", "", "ann2", "zed", "Ann"};
    SubtotalTable table;
    SubtotalCounter counter(table);
    GroupCapture capture(expression);
    std::unordered_map<std::string, std::uint32_t> counts, first;
    for (std::uint32_t entry = 0; entry < 5000; ++entry) {
        const std::size_t pick = random() % (names.size() + 1);
        const std::string text = pick == names.size() ? "no user here" : "login user=" + names[pick] + " ok";
        const bool counted = CountSubtotal(counter, capture, text, entry * 3);
        EXPECT_EQ(counted, pick != names.size());
        if (pick == names.size())
            continue;
        if (counts[names[pick]]++ == 0)
            first[names[pick]] = entry * 3;
    }
    ASSERT_EQ(table.size(), counts.size());
    std::uint64_t total = 0;
    for (const auto& [value, record] : table) {
        EXPECT_EQ(record.count, counts[value]) << value;
        EXPECT_EQ(record.firstEntry, first[value]) << value;
        total += record.count;
    }
    EXPECT_EQ(SubtotalTotal(table), total);
    // Byte-wise order: the empty value, upper case before lower case, a prefix before its longer text.
    std::vector<std::string> order;
    for (const auto& [value, record] : table)
        order.push_back(value);
    EXPECT_EQ(order, (std::vector<std::string>{"", "Ann", "ann", "ann2", "bob", "zed"}));
}

// Thousands of values, counted by one capture into a table, then into that table emptied and
// into a second table, each through a counter of its own: each count as a plain count gives it.
TEST(ColumnSubtotalsTest, ManyValuesAndTablesCountAsAPlainCount)
{
    const boost::regex expression("id=(\\w*)");
    GroupCapture capture(expression);
    std::mt19937 random(29);
    SubtotalTable first, second;
    for (SubtotalTable* table : {&first, &first, &second}) {
        table->clear();
        SubtotalCounter counter(*table);
        std::map<std::string, SubtotalRecord> plain;
        for (std::uint32_t entry = 0; entry < 30000; ++entry) {
            const std::string value = std::to_string(random() % (entry < 15000 ? 3000 : 9000));
            ASSERT_TRUE(CountSubtotal(counter, capture, "id=" + value + " x", entry));
            auto& record = plain[value];
            if (record.count++ == 0)
                record.firstEntry = entry;
        }
        ASSERT_EQ(table->size(), plain.size());
        for (const auto& [value, record] : plain) {
            ASSERT_EQ(table->at(value).count, record.count) << value;
            ASSERT_EQ(table->at(value).firstEntry, record.firstEntry) << value;
        }
    }
}

TEST(ColumnSubtotalsTest, OnlyExpressionsWithOneGroupCount)
{
    struct Case {
        const char* expression;
        const char* text;
        std::optional<std::string> captured;
    };
    const Case cases[] = {
        {"(\\d+)", "id 42 and 7", "42"},        {"\\d+", "id 42", std::nullopt}, // no group
        {"(\\d+)-(\\d+)", "1-2", std::nullopt},                                  // two groups
        {"a(x)?b", "ab", std::string()},                                         // the group took no part
        {"(\\d+)", "none", std::nullopt},
    };
    for (const Case& c : cases) {
        const auto captured = CaptureSingleGroup(boost::regex(c.expression), c.text);
        ASSERT_EQ(captured.has_value(), c.captured.has_value()) << c.expression;
        if (captured) {
            EXPECT_EQ(std::string(*captured), *c.captured);
        }
    }
    StatisticsAccumulator acc(false);
    const boost::regex word("(\\w+)"), twoGroups("(\\d)(\\d)");
    GroupCapture wordCapture(word), twoCapture(twoGroups);
    EXPECT_TRUE(AccumulateCaptured(acc, wordCapture, "word", NumberType::Decimal));
    EXPECT_FALSE(AccumulateCaptured(acc, twoCapture, "12", NumberType::Decimal));
    EXPECT_EQ(acc.Count(), 1u);
    EXPECT_EQ(acc.IntegerSum(), 0); // a word counts as the sample 0
}

TEST(ColumnSubtotalsTest, PercentagesAndTips)
{
    EXPECT_EQ(SubtotalPercent(1, 3, 3), "33.333");
    EXPECT_EQ(SubtotalPercent(2500, 2500, 2), "100.00");
    EXPECT_EQ(SubtotalTip("GET", 1234, 5000), "Data Value:  GET\nCount:  1,234\n% of Total:  24.68");
}

} // namespace

TEST(ColumnSubtotalsTest, TheRepeatedCaptureAnswersAsTheSingleOneOnEveryText)
{
    // Texts with and without each expression's literals, in every combination the prefilter
    // decides on; the capture that skips texts must answer exactly as the plain one.
    const char* expressions[] = {"item (\\d+)",
                                 "(T\\d+) ",
                                 "user=(\\w*)|name:(x)",
                                 "(ab|cd)e",
                                 "(?:Enter|Exit) (\\w+)",
                                 "x(y)?z",
                                 "(.*)",
                                 "\\[(\\w+)\\]",
                                 "(?i)ITEM (\\d+)",
                                 "it\\x65m (\\d)",
                                 "[i]tem (\\d)",
                                 "item \\d+",
                                 "(T)(\\d+)",
                                 "T(\\d*)x",
                                 "m (\\d+) "};
    const char* pieces[] = {"item ", "12",    "T3 ", "user=", "name:x", "abe", "cde", "Enter ", "Exit ", "xz",
                            "xyz",   "[tag]", "ite", "m 7",   " ",      "",    "\n",  "Item ",  "ITEM "};
    std::mt19937 random(5);
    std::vector<std::string> texts;
    for (int i = 0; i < 3000; ++i) {
        std::string text;
        for (int k = int(random() % 5); k >= 0; --k)
            text += pieces[random() % std::size(pieces)];
        texts.push_back(text);
    }
    for (const char* pattern : expressions) {
        const boost::regex expression(pattern);
        GroupCapture capture(expression);
        for (const std::string& text : texts) {
            const auto plain = CaptureSingleGroup(expression, text);
            // Both as a view and as a column's text that ends at its NUL.
            for (const auto& repeated : {capture(std::string_view(text)), capture(text.c_str())}) {
                ASSERT_EQ(plain.has_value(), repeated.has_value()) << pattern << " on " << text;
                if (plain) {
                    ASSERT_EQ(*plain, *repeated) << pattern << " on " << text;
                }
            }
        }
    }
}
