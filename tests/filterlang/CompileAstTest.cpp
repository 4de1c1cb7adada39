/*
 * Checks how filter texts become expression trees, on two levels. Compiled parses a whole text,
 * and the tests look at the tree's string or match it against rows; Machine calls the CompileAst
 * functor directly, one byte code at a time, and inspects the operand stack it shares with the
 * functor. Operand codes push nodes and operator codes pop them, so the calls follow the order of
 * a postfix program. The last tests cover replacing and collecting %name references in plain
 * strings.
 */
#include "BelTestSupport.h"

#include "filterlang/CompileAst.h"
#include "filterlang/NodeBinaryOperation.h"
#include "filterlang/NodeLiteral.h"
#include "filterlang/NodeStaticComparison.h"

#include <gtest/gtest.h>

#include <set>
#include <stdexcept>

using bel::Scalar;
using beltest::Compiled;
using namespace bel::impl;

namespace {

struct Machine {
    explicit Machine(bel::UserVariables variables = {})
        : table(bel::MakeLogEntrySymbolTable(nullptr, variables)), compile(table, &named, &stack)
    {
    }
    std::shared_ptr<bel::LogEntrySymbolTable> table;
    bel::NamedValues named;
    OperandStack stack;
    // Declared last: members are built in declaration order, and this one is given pointers to
    // named and stack, which must exist first and outlive it.
    CompileAst compile;
};

std::vector<char> Chars(const std::string& s)
{
    return std::vector<char>(s.begin(), s.end());
}

} // namespace

TEST(CompileAst, BareWordsAndLiteralsBecomeSearchesOfTheDefaultColumn)
{
    struct Case {
        const char* text;
        const char* message;
        bool matches;
    };
    // An unquoted word is searched in any case but as a whole word; a quoted text or a number is
    // searched exactly and anywhere, so 42 is found in "a42b". A lone true is a search for that
    // text, not a constant.
    const Case cases[] = {
        {"error", "An Error occurred", true}, // any case, whole word
        {"error", "errors", false},
        {"error", "error_code", true}, // the underscore is punctuation
        {"error", "error2", false},
        {"\"Error\"", "SomeErrorText", true}, // exact case, anywhere
        {"\"Error\"", "error", false},
        {"42", "a42b", true},
        {"42", "4 2", false},
        {"true", "it is true", true},
        {"false", "it is true", false},
    };
    for (const Case& c : cases) {
        Compiled e(c.text);
        ASSERT_TRUE(e.ok) << c.text;
        EXPECT_EQ(e.Matches({"", "", c.message}), c.matches) << c.text << " / " << c.message;
    }

    // A Boolean literal as an operand of a comparison stays a Boolean.
    Compiled compared("true == $Level");
    ASSERT_TRUE(compared.ok);
    EXPECT_EQ(compared.expression.AsString(), "(true == Level)");
}

TEST(CompileAst, LeadingAndOverridesTheOperator)
{
    Compiled e("\"x\" OR AND \"y\"");
    ASSERT_TRUE(e.ok) << e.FirstError();
    EXPECT_EQ(e.expression.AsString(), "((Message contains phrase \"x\") AND (Message contains phrase \"y\"))");
    EXPECT_TRUE(dynamic_cast<NodeLogicalAnd*>(e.expression.GetRoot().get()));
    // With OR this row would match; that it does not shows that AND took over.
    EXPECT_FALSE(e.Matches({"", "", "x"}));
    EXPECT_TRUE(e.Matches({"", "", "xy"}));

    Compiled left("AND a OR b");
    ASSERT_TRUE(left.ok);
    EXPECT_EQ(beltest::Shorten(left.expression.AsString()), "(a AND b)");

    // Filters joined with OR, the second beginning with AND.
    Compiled joined("(error) OR AND (timeout)");
    ASSERT_TRUE(joined.ok);
    EXPECT_EQ(beltest::Shorten(joined.expression.AsString()), "(error AND timeout)");

    // Without a logical operator the marker stays and passes the value through.
    Compiled alone("AND \"x\"");
    ASSERT_TRUE(alone.ok);
    EXPECT_EQ(alone.expression.AsString(), "(AND \"x\")");
    EXPECT_EQ(alone.Value({"", "", ""}).ToString(), "x");
}

TEST(CompileAst, OperatorsNeedTheirOperands)
{
    Machine m;
    EXPECT_THROW(m.compile(ByteCode::Negate), std::runtime_error);
    m.compile(ByteCode::Integer, 1);
    try {
        // Plus takes the right-hand operand first, the 1, and then finds nothing for the left.
        m.compile(ByteCode::Plus);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Stack is empty, missing left-hand operand");
    }
    EXPECT_TRUE(m.stack.empty()); // the popped operand is freed
}

TEST(CompileAst, OperandCallsAndTheirOddCombinations)
{
    Machine m(bel::UserVariables{{"x", "7"}});
    m.compile(ByteCode::Integer, 5);
    m.compile(ByteCode::String, 6);  // the int form builds an Integer for String too
    m.compile(ByteCode::Boolean, 2); // and a Boolean for Boolean
    m.compile(ByteCode::Boolean, std::string("false"));
    m.compile(ByteCode::Boolean, std::string("FALSE")); // only "false" is false
    m.compile(ByteCode::Word, Chars("w"));
    m.compile(ByteCode::UserVariable, Chars("x"));
    m.compile(ByteCode::AttributeVariable, Chars("Col"));
    m.compile(ByteCode::Plus, 3); // not handled: nothing
    m.compile(ByteCode::Integer, std::string("1"));
    m.compile(ByteCode::Boolean, Chars("true"));
    // Eight of the eleven calls push a node; Plus with a number, Integer from a string and Boolean
    // from characters push nothing. The user variable x is already replaced by its value, the
    // string "7".
    ASSERT_EQ(m.stack.size(), 8u);
    const char* texts[] = {"5", "6", "true", "false", "true", "(Message contains word \"w\")", "\"7\"", "Col"};
    for (std::size_t i = 0; i < 8; ++i)
        EXPECT_EQ(m.stack[i]->asString(), texts[i]) << i;

    // An operand code reaching the operator overload drops both operands.
    m.compile(ByteCode::Word);
    EXPECT_EQ(m.stack.size(), 6u);
    m.compile(static_cast<ByteCode>(40));
    EXPECT_EQ(m.stack.size(), 4u);
}

TEST(CompileAst, PromotionOfLiterals)
{
    Machine m;
    auto word = std::make_shared<NodeLiteral>(Scalar(12));
    NodePtr promoted = CompileAst::PromoteLiteral(word, m.compile);
    auto* search = dynamic_cast<NodeStaticComparison*>(promoted.get());
    ASSERT_TRUE(search);
    EXPECT_TRUE(search->IsCaseSensitive());
    EXPECT_EQ(search->GetSearcher().GetPattern(), "12");
    EXPECT_FALSE(search->GetSearcher().IsWholeWordSearch());
    EXPECT_EQ(promoted->asString(), "(Message contains phrase \"12\")");

    // The left side of the search is no literal, so the same pointer must come back.
    NodePtr other = search->GetLeft();
    EXPECT_EQ(CompileAst::PromoteLiteral(other, m.compile), other);
}

TEST(CompileAst, ExpandVariablesInStringLiterals)
{
    bel::UserVariables variables{{"x", "1"}, {"y z", "2"}, {"loop", "%x"}, {"a\\b", "B"}, {"", "empty-name"}};
    struct Case {
        const char* text;
        const char* expanded;
    };
    // An unknown name stays as written, percent sign included. In "%x.y" the dot is part of the
    // name, so x is not replaced, while a comma or a closing parenthesis ends it. In "% x" the
    // name ends at once, and the variable with the empty name is used.
    const Case cases[] = {
        {"%x-%(y z)", "1-2"},
        {"%unknown-%(y z)", "%unknown-2"},
        {"50%", "50%"},
        {"%loop", "%x"},  // a value is never expanded again
        {"%(x", "%(x"},   // no closing parenthesis: the rest stays
        {"%x%x", "%x%x"}, // the name runs to a delimiter: "x%x"
        {"%x,%x", "1,1"},
        {"%a\\b", "B"}, // a backslash does not end a name here
        {"% x", "empty-name x"},
        {"%(x)%(x)", "11"},
        {"no reference", "no reference"},
        {"%x.y", "%x.y"},
        {"(%x)", "(1)"},
    };
    Machine m(variables);
    for (const Case& c : cases) {
        std::string text = c.text;
        CompileAst::ExpandVariables(text, m.compile);
        EXPECT_EQ(text, c.expanded) << c.text;
    }
}

TEST(CompileAst, ExpandVariablesReadsTheEnvironment)
{
    ::setenv("BEL_TEST_VARIABLE", "from env", 1);
    Machine m;
    std::string text = "[%env.BEL_TEST_VARIABLE] [%(env.BEL_TEST_VARIABLE)] [%env.NO_SUCH_BEL_VAR]";
    CompileAst::ExpandVariables(text, m.compile);
    EXPECT_EQ(text, "[from env] [from env] [%env.NO_SUCH_BEL_VAR]");
    ::unsetenv("BEL_TEST_VARIABLE");

    // Through the parser the result is the same: a reference to an unset variable stays in the
    // string.
    Compiled e("$Message ~ \"%env.BEL_TEST_UNSET_VARIABLE\"");
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.expression.AsString(), "(Message ~ \"%env.BEL_TEST_UNSET_VARIABLE\")");
}

TEST(CompileAst, CollectVariableNames)
{
    struct Case {
        const char* text;
        std::set<std::string> names;
    };
    // References to the environment are left out, and so is a bare %env, but "%(env)" counts as
    // the variable env; the prefix is matched with its case, so "Env.X" is an ordinary name.
    // Unlike in ExpandVariables, a backslash ends a name here, and "% x" gives no name at all. An
    // unclosed parenthesis adds nothing, but names before it are kept.
    const Case cases[] = {
        {"$Msg ~ \"%user\" AND %(env.PATH) OR %env", {"user"}},
        {"%a\\b", {"a"}},
        {"%() %env", {""}},
        {"%(env)", {"env"}},
        {"%env.X %(env.Y)", {}},
        {"%b %a %b", {"a", "b"}},
        {"%(x y) %z", {"x y", "z"}},
        {"%(open", {}},
        {"%p %(open", {"p"}},
        {"50%", {}},
        {"% x", {}},
        {"%Env.X", {"Env.X"}},
    };
    for (const Case& c : cases) {
        std::set<std::string> names;
        bel::CollectVariableNames(c.text, names);
        EXPECT_EQ(names, c.names) << c.text;
    }
}
