#include "BelTestSupport.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <stdexcept>

using bel::LogEntrySymbolTable;
using beltest::Compiled;

TEST(LogEntrySymbolTable, ColumnsOfASource)
{
    auto source = beltest::MakeSource();
    LogEntrySymbolTable table(source.get(), {});
    std::string display;
    EXPECT_EQ(table.ResolveSymbol("Time", &display), 0);
    EXPECT_EQ(table.ResolveSymbol("Level", &display), 1);
    EXPECT_EQ(display, "Level");
    EXPECT_EQ(table.ResolveSymbol("Message", nullptr), 2);
    EXPECT_EQ(table.ResolveSymbol("", &display), 2);
    EXPECT_EQ(display, "Message");
    try {
        table.ResolveSymbol("level", nullptr);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Unknown symbol: level");
    }
}

TEST(LogEntrySymbolTable, FirstColumnOfANameWinsAndLabelsAreShown)
{
    MemoryLogSource source({{"A", "First A"}, {"B", "Bee"}, {"A", "Second A"}, {"C", "Sea"}}, 2);
    LogEntrySymbolTable table(&source, {});
    std::string display;
    EXPECT_EQ(table.ResolveSymbol("A", &display), 0);
    EXPECT_EQ(display, "First A");
    EXPECT_EQ(table.ResolveSymbol("C", &display), 3);
    // The message column 2 is named A, so the default column is A's first column.
    EXPECT_EQ(table.ResolveSymbol("", &display), 0);
    EXPECT_EQ(display, "First A");

    auto shared = bel::MakeLogEntrySymbolTable(&source, {});
    bel::BoolExp e(shared);
    bel::ParseErrors errors;
    ASSERT_TRUE(e.Parse("$B == 1", errors));
    EXPECT_EQ(e.AsString(), "(Bee == 1)");
}

TEST(LogEntrySymbolTable, WithoutASourceEveryNameIsNew)
{
    LogEntrySymbolTable table(nullptr, {});
    std::string display;
    EXPECT_EQ(table.ResolveSymbol("", &display), 0);
    EXPECT_EQ(display, "Message");
    EXPECT_EQ(table.ResolveSymbol("Anything", &display), 1);
    EXPECT_EQ(display, "Anything");
    EXPECT_EQ(table.ResolveSymbol("Other", nullptr), 2);
    EXPECT_EQ(table.ResolveSymbol("Anything", nullptr), 1);
}

TEST(LogEntrySymbolTable, SourceWithoutAMessageColumn)
{
    MemoryLogSource source({{"A", "A"}}, -1);
    auto table = bel::MakeLogEntrySymbolTable(&source, {});
    bel::BoolExp e(table);
    bel::ParseErrors errors;
    ASSERT_TRUE(e.Parse("word", errors));
    std::vector<std::string> row{"word"};
    MemoryLogEntry entry;
    entry.Set(&row);
    table->SetEntry(&entry);
    int steps = 0;
    EXPECT_FALSE(e.Evaluate(steps)); // the entry's text for a column it lacks
}

TEST(LogEntrySymbolTable, VariablesAndTheEnvironment)
{
    ::setenv("BEL_TABLE_TEST", "env value", 1);
    LogEntrySymbolTable table(nullptr, {{"user", "u"}, {"env.BEL_TABLE_TEST", "shadowed"}});
    EXPECT_EQ(table.GetVariableValue("user").ToString(), "u");
    EXPECT_TRUE(table.GetVariableValue("user").IsString());
    EXPECT_EQ(table.GetVariableValue("nobody").ToString(), "");
    EXPECT_EQ(table.GetVariableValue("env.NO_SUCH_VARIABLE_HERE").ToString(), "");
    EXPECT_EQ(table.GetVariableValue("env.BEL_TABLE_TEST").ToString(), "shadowed");
    EXPECT_EQ(table.GetVariableValue("env.PATH").ToString(), std::getenv("PATH"));
    EXPECT_EQ(table.GetVariableValue("ENV.PATH").ToString(), "");

    LogEntrySymbolTable plain(nullptr, {});
    EXPECT_EQ(plain.GetVariableValue("env.BEL_TABLE_TEST").ToString(), "env value");
    ::unsetenv("BEL_TABLE_TEST");

    EXPECT_EQ(plain.GetDefaultValue().ToInteger(), 0);
    EXPECT_EQ(plain.Reserved(), nullptr);
}

TEST(LogEntrySymbolTable, VariablesAreCopiedWhenTheTableIsMade)
{
    bel::UserVariables variables{{"v", "before"}};
    LogEntrySymbolTable table(nullptr, variables);
    variables["v"] = "after";
    EXPECT_EQ(table.GetVariableValue("v").ToString(), "before");
}

TEST(LogEntrySymbolTable, ColumnValuesFollowTheEntry)
{
    auto source = beltest::MakeSource();
    auto table = bel::MakeLogEntrySymbolTable(source.get(), {});
    EXPECT_EQ(table->GetSymbolValue(1).ToString(), ""); // no entry yet: the empty String
    EXPECT_TRUE(table->GetSymbolValue(1).IsString());

    std::vector<std::string> row{"t", "L", "m"};
    MemoryLogEntry entry;
    entry.Set(&row);
    table->SetEntry(&entry);
    EXPECT_EQ(table->GetSymbolValue(1).ToString(), "L");
    EXPECT_EQ(table->GetSymbolValue(2).ToString(), "m");
    table->SetEntry(nullptr);
    EXPECT_EQ(table->GetSymbolValue(0).ToString(), "m"); // the holder keeps the last value
}

TEST(LogEntrySymbolTable, SingleReferencedColumn)
{
    struct Case {
        const char* text;
        int column;
    };
    const Case cases[] = {
        {"error", 2},
        {"\"phrase\"", 2},
        {"error OR warning", 2},
        {"$Level == 3 AND error", -1},
        {"$Level == 3", 1},
        {"$Message ~ \"x\" AND error", -1}, // two names, one column
        {"1 == 1", -1},
        {"$Level == $Level", 1},
    };
    for (const Case& c : cases) {
        Compiled e(c.text);
        ASSERT_TRUE(e.ok) << c.text;
        EXPECT_EQ(e.table->GetSingleReferencedColumn(), c.column) << c.text;
    }
}
