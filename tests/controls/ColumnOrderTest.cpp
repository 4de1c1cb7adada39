// The column-order and widths texts, and the order arithmetic of hidden columns.

#include "controls/ColumnOrder.h"

#include <gtest/gtest.h>

namespace {

struct ParseCase {
    const char* text;
    std::vector<std::string> names;
    std::vector<int> widths;
};

TEST(ColumnOrderText, ParsesEntriesAsWritten)
{
    const ParseCase cases[] = {
        {"Time(140),Type(60),Message(520),Thread(-80)", {"Time", "Type", "Message", "Thread"}, {140, 60, 520, -80}},
        // A header text with parentheses of its own: its first pair reads 0 and is skipped.
        {"Size (KB)(75)", {"Size (KB)"}, {75}},
        // A zero width is not a width: the whole token is the name, hidden with width 100.
        {"Name(0)", {"Name(0)"}, {-100}},
        {"Name", {"Name"}, {-100}},
        {"Name(", {"Name("}, {-100}},
        {"Name(12", {"Name(12"}, {-100}},
        {"A(abc)", {"A(abc)"}, {-100}},
        {"A(+30)", {"A"}, {30}},
        {"A( 30)", {"A"}, {30}},
        {"A(30px)", {"A"}, {30}},
        {"A(99999999999)", {"A"}, {2147483647}},
        // Saturated so that the width can be negated (a hidden column shown, a shown one hidden).
        {"A(-99999999999)", {"A"}, {-2147483647}},
        {",,A(10),,B(20),", {"A", "B"}, {10, 20}},
        {"", {}, {}},
    };
    for (const ParseCase& c : cases) {
        std::vector<std::string> names;
        std::vector<int> widths;
        ParseColumnOrder(c.text, names, widths);
        EXPECT_EQ(names, c.names) << c.text;
        EXPECT_EQ(widths, c.widths) << c.text;
    }
}

TEST(ColumnOrderText, ParseClearsWidthsButAppendsNames)
{
    std::vector<std::string> names{"old"};
    std::vector<int> widths{1, 2};
    ParseColumnOrder("A(10)", names, widths);
    EXPECT_EQ(names, (std::vector<std::string>{"old", "A"}));
    EXPECT_EQ(widths, (std::vector<int>{10}));
    ParseColumnOrder(nullptr, names, widths);
    EXPECT_TRUE(widths.empty());
}

TEST(ColumnOrderText, NamesMatchAfterTheirLastParenthesis)
{
    // Entries with entries, and parsed names with header texts.
    EXPECT_TRUE(ColumnNamesMatch("Size (KB)(75)", "Size (KB)(-10)"));
    EXPECT_TRUE(ColumnNamesMatch("Size (KB)", "Size (KB)"));
    EXPECT_TRUE(ColumnNamesMatch("Time(140)", "Time(-80)"));
    EXPECT_TRUE(ColumnNamesMatch("Time", "Time(1)"));
    EXPECT_FALSE(ColumnNamesMatch("Time", "Times(1)"));
    EXPECT_FALSE(ColumnNamesMatch("A(1)", "B(1)"));
}

struct MergeCase {
    std::vector<std::string> current;
    const char* previous;
    const char* merged;
};

TEST(ColumnOrderText, MergeKeepsColumnsTheListDoesNotHave)
{
    const MergeCase cases[] = {
        {{"A(100)", "B(50)"}, "X(30),A(90),B(40)", "A(100),X(30),B(50)"},
        {{"A(100)", "B(50)"}, "", "A(100),B(50)"},
        {{"A(100)", "B(50)"}, "A(1),B(2),X(3),Y(4)", "A(100),B(50),X(3),Y(4)"},
        {{"A(100)", "B(50)"}, "B(1),X(3),A(2)", "A(100),B(50),X(3)"},
        {{"A(100)", "B(50)", "C(20)"}, "A(1),X(3),Y(4),C(5)", "A(100),X(3),Y(4),B(50),C(20)"},
        // No columns at all: the old entries are kept as they were.
        {{}, "X(30),Y(-40)", "X(30),Y(-40)"},
        {{"Size (KB)(75)"}, "Size (KB)(10),Z(5)", "Size (KB)(75),Z(5)"},
    };
    for (const MergeCase& c : cases)
        EXPECT_EQ(JoinColumnOrder(MergeColumnOrder(c.current, c.previous)), c.merged) << c.previous;
}

TEST(ColumnOrderText, OrderFromTextPutsNamedColumnsFirst)
{
    const std::vector<std::string> headers{"Time", "Type", "Message", "Thread"};
    EXPECT_EQ(ColumnOrderFromText(headers, "Message(10),Time(20)"), (std::vector<int>{2, 0, 1, 3}));
    EXPECT_EQ(ColumnOrderFromText(headers, "Nothing(10)"), (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(ColumnOrderFromText(headers, ""), (std::vector<int>{0, 1, 2, 3}));
    // A name given twice places its column once.
    EXPECT_EQ(ColumnOrderFromText(headers, "Thread(1),Thread(2),Type(3)"), (std::vector<int>{3, 1, 0, 2}));
    // Two equal header texts: the later column takes the name, the earlier still gets a place.
    EXPECT_EQ(ColumnOrderFromText({"A", "B", "A"}, "A(5)"), (std::vector<int>{2, 0, 1}));
    EXPECT_TRUE(ColumnOrderFromText({}, "A(5)").empty());
}

// A stored layout fits only the columns it was stored for: each named once, no other, one
// width a column.
TEST(ColumnOrderText, ALayoutFitsOnlyTheColumnsItWasStoredFor)
{
    const std::vector<std::string> four = {"Annotation", "Message", "Entry", "Time"};
    struct Case {
        const char* order;
        const char* widths;
        bool fits;
    };
    const Case cases[] = {
        {"Annotation(156),Entry(70),Time(90),Message(195)", "156,195,70,90", true},
        {"Time(90),Message(-195),Entry(70),Annotation(156)", "", true}, // hidden columns count
        {"", "1,2,3,4", true},
        {"", "", true},
        {"Annotation(156),Message(195),Entry(70)", "156,195,70", false}, // stored without the time
        {"Annotation(156),Message(195),Entry(70)", "", false},
        {"", "156,195,70", false},
        {"Annotation(156),Entry(70),Time(90),Message(195)", "156,195,70", false},
        {"Annotation(1),Entry(1),Time(1),Message(1),Thread(5)", "", false}, // one more
        {"Annotation(1),Entry(1),Entry(1),Message(1)", "", false},          // one twice
        {"Annotation(1),Entry(1),Level(1),Message(1)", "", false},          // another one
    };
    for (const Case& c : cases)
        EXPECT_EQ(ColumnLayoutFits(four, c.order, c.widths), c.fits) << c.order << " / " << c.widths;
}

TEST(ColumnWidthsText, FormatsAndParses)
{
    EXPECT_EQ(FormatColumnWidths({120, 80, 300}), "120,80,300");
    EXPECT_EQ(FormatColumnWidths({120, 0}), "120,0");
    EXPECT_EQ(FormatColumnWidths({}), "");
    EXPECT_EQ(ParseColumnWidths("120,80,300"), (std::vector<int>{120, 80, 300}));
    EXPECT_EQ(ParseColumnWidths("120,,-1,x,-2"), (std::vector<int>{120, -1, 0, -2}));
    EXPECT_TRUE(ParseColumnWidths("").empty());
}

TEST(ColumnOrderArithmetic, HidingMovesToTheFrontAndShowingComesBack)
{
    std::vector<int> order{0, 1, 2, 3};
    const int saved = MoveColumnToHiddenBlock(order, 2);
    EXPECT_EQ(saved, 2);
    EXPECT_EQ(order, (std::vector<int>{2, 0, 1, 3}));
    // Shown again: back at its old position.
    MoveColumnOutOfHiddenBlock(order, 2, saved, FirstVisiblePosition(order, {true, true, false, true}));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3}));

    // Never hidden: it goes just in front of the first visible column.
    order = {1, 0, 2};
    MoveColumnOutOfHiddenBlock(order, 1, -1, FirstVisiblePosition(order, {true, false, true}));
    EXPECT_EQ(order, (std::vector<int>{1, 0, 2}));

    // A saved position inside what is now the hidden block is raised out of it.
    order = {3, 1, 0, 2};
    MoveColumnOutOfHiddenBlock(order, 1, 0, FirstVisiblePosition(order, {true, false, true, false}));
    EXPECT_EQ(order, (std::vector<int>{3, 1, 0, 2}));
    // A saved position past the end goes to the end.
    order = {1, 0, 2};
    MoveColumnOutOfHiddenBlock(order, 1, 9, FirstVisiblePosition(order, {true, false, true}));
    EXPECT_EQ(order, (std::vector<int>{0, 2, 1}));
    // No visible column: appended.
    order = {0, 1};
    MoveColumnOutOfHiddenBlock(order, 0, -1, FirstVisiblePosition(order, {false, false}));
    EXPECT_EQ(order, (std::vector<int>{1, 0}));
}

TEST(ColumnOrderArithmetic, MovesAColumn)
{
    std::vector<int> order{0, 1, 2, 3};
    MoveColumnInOrder(order, 3, 1);
    EXPECT_EQ(order, (std::vector<int>{0, 3, 1, 2}));
    MoveColumnInOrder(order, 0, 99);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2, 0}));
    EXPECT_EQ(FirstVisiblePosition({2, 0, 1}, {true, true, false}), 1);
    // Columns without a record count as visible.
    EXPECT_EQ(FirstVisiblePosition({5, 0}, {false}), 0);
}

} // namespace
