/*
 * Checks compiled filter expressions: the value and type they give for a log entry, the errors
 * they raise while being built or evaluated, and the text, labels and class names of their nodes.
 * Filter texts go through Compiled, which has its result in ok and errors as soon as it is
 * constructed, so the tests look at ok before they call Value or Matches. Two tests build nodes by
 * hand instead, and the last one also calls the string predicates directly. The table tests share
 * one shape: a local Case struct, an array of rows and a loop over them.
 */
#include "BelTestSupport.h"

#include "filterlang/NodeBinaryOperation.h"
#include "filterlang/NodeConstVariable.h"
#include "filterlang/NodeLiteral.h"
#include "filterlang/NodeStaticComparison.h"
#include "filterlang/NodeStaticRegEx.h"
#include "filterlang/NodeStringComparison.h"
#include "filterlang/NodeUnary.h"
#include "filterlang/NodeUnaryAnd.h"
#include "filterlang/NodeVariable.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

using bel::Scalar;
using bel::ScalarType;
using beltest::Compiled;
using namespace bel::impl;

// Each row compiles one text, evaluates it against one entry and pins both the type and the
// printed value of the result. Some results depend on how operands are converted: "$Level < $Time"
// with "10" and "9" is true because the columns compare as text and '1' sorts before '9', although
// 10 is the larger number. "$Level / 2" with "-7" gives -3, so division drops the fraction towards
// zero instead of rounding down to -4.
TEST(ExpressionNode, EvaluationAgainstAnEntry)
{
    struct Case {
        const char* text;
        std::vector<std::string> row; // Time, Level, Message
        ScalarType type;
        const char* value;
    };
    const auto B = ScalarType::Boolean;
    const auto I = ScalarType::Integer;
    // Neighbouring rows often differ in one detail, and the pair is what pins the rule. An empty
    // pattern is an example: "~" with "" matches only the empty message, while starts_with ""
    // matches "anything". The regex rows do the same for whole and partial matching: "a+" against
    // "caab" fails with regex_match, which must cover the whole text, and succeeds with
    // regex_search, which finds "aa" inside it.
    const Case cases[] = {
        {"$Level + 1", {"", "4", ""}, I, "5"},
        {"$Level * 2 - 1", {"", "5", ""}, I, "9"},
        {"-$Level", {"", "12", ""}, I, "-12"},
        {"$Level / 2", {"", "-7", ""}, I, "-3"},
        {"$Level == 3", {"", "3", ""}, B, "true"},
        {"$Level == 3", {"", "03", ""}, B, "false"}, // a column is a String: text comparison
        {"3 == $Level", {"", "03", ""}, B, "true"},  // an Integer on the left compares numbers
        {"$Level < $Time", {"9", "10", ""}, B, "true"},
        {"$Level == $Time", {"x", "x", ""}, B, "true"},
        {"$Level == $Time", {"x", "y", ""}, B, "false"},
        {"$Level != $Time", {"x", "y", ""}, B, "true"},
        {"true == $Level", {"", "yes", ""}, B, "true"},
        {"$Level == true", {"", "yes", ""}, B, "false"},
        {"$Message ~ \"rror\"", {"", "", "An Error"}, B, "true"},
        {"$Message ~ \"ERROR\"", {"", "", "An Error"}, B, "false"},
        {"$Message icontains \"ERROR\"", {"", "", "An Error"}, B, "true"},
        {"$Message !~ \"x\"", {"", "", "abc"}, B, "true"},
        {"$Message !~ \"b\"", {"", "", "abc"}, B, "false"},
        {"$Message ~ \"\"", {"", "", ""}, B, "true"},
        {"$Message ~ \"\"", {"", "", "x"}, B, "false"},
        {"$Message starts_with \"An\"", {"", "", "An Error"}, B, "true"},
        {"$Message starts_with \"an\"", {"", "", "An Error"}, B, "false"},
        {"$Message starts_with \"\"", {"", "", "anything"}, B, "true"},
        {"$Message ends_with \"Error\"", {"", "", "An Error"}, B, "true"},
        {"$Message ends_with \"\"", {"", "", ""}, B, "true"},
        {"$Message equals \"An Error\"", {"", "", "An Error"}, B, "true"},
        {"$Message equals \"an error\"", {"", "", "An Error"}, B, "false"},
        {"$Message iequals \"an eRROR\"", {"", "", "An Error"}, B, "true"},
        {"$Message iequals \"an erro\"", {"", "", "An Error"}, B, "false"},
        {"$Message istarts_with \"AN\"", {"", "", "An Error"}, B, "true"},
        {"$Message iends_with \"ERROR\"", {"", "", "An Error"}, B, "true"},
        {"$Message iends_with \"AN ERRORS\"", {"", "", "An Error"}, B, "false"},
        {"$Message regex_match \"a+\"", {"", "", "caab"}, B, "false"},
        {"$Message regex_match \"a+\"", {"", "", "aa"}, B, "true"},
        {"$Message =~ \"a+\"", {"", "", "caab"}, B, "true"},
        {"$Message regex_search \"a+\"", {"", "", "caab"}, B, "true"},
        {"$Message =~ \"A+\"", {"", "", "caab"}, B, "false"},
        {"$Message iregex_search \"A+\"", {"", "", "caab"}, B, "true"},
        {"$Message iregex_match \"A+\"", {"", "", "aa"}, B, "true"},
        {"$Message =~ \"^b\"", {"", "", "a\nb"}, B, "false"}, // '^' anchors at the text only
        {"$Message =~ \"a$\"", {"", "", "a\nb"}, B, "false"},
        {"$Message =~ \"a.b\"", {"", "", "a\nb"}, B, "false"}, // '.' never matches a line end
        {"$Message =~ \"a.b\"", {"", "", "a-b"}, B, "true"},
        {"$Message =~ \"\\d+\"", {"", "", "id 42"}, B, "true"},
        {"error", {"", "", "An Error occurred"}, B, "true"},
        {"error", {"", "", "errors"}, B, "false"},
        {"\"Error\"", {"", "", "SomeErrorText"}, B, "true"},
        {"\"Error\"", {"", "", "error"}, B, "false"},
        {"42", {"", "", "x42y"}, B, "true"},
        {"true", {"", "", "it is true"}, B, "true"},
        {"$Level == 4 AND $Level + 1", {"", "4", ""}, I, "5"}, // AND yields the right value
        {"$Level == 5 AND $Level + 1", {"", "4", ""}, B, "false"},
        {"$Level == 1 OR $Level + 1", {"", "4", ""}, I, "5"},
        {"$Level == 4 OR $Level + 1", {"", "4", ""}, B, "true"},
        {"NOT $Level == 4", {"", "4", ""}, B, "false"},
        {"AND $Level + 1", {"", "4", ""}, I, "5"},
        {"NOT $Message ~ \"x\"", {"", "", "abc"}, B, "true"},
    };
    for (const Case& c : cases) {
        Compiled e(c.text);
        // A row that does not compile ends the whole test here, because there would be no
        // expression to evaluate in the lines below.
        ASSERT_TRUE(e.ok) << c.text << ": " << e.FirstError();
        const Scalar& v = e.Value(c.row);
        // The type is compared as well as the text, since the operators do not all return a
        // Boolean: "$Level == 4 AND $Level + 1" yields the Integer 5 when the left side holds, but
        // the Boolean false when it does not.
        EXPECT_EQ(v.GetType(), c.type) << c.text;
        EXPECT_EQ(v.ToString(), c.value) << c.text << " on '" << c.row[2] << "'";
    }
}

// Variables are handed over together with the text, and later evaluations supply only the entry.
// With v set to "abc", "$Message ~ %v" acts like "$Message ~ \"abc\"": it matches "xabcx" and
// rejects "ab". This is also why a variable is accepted on the right of "~", where BuildErrors
// expects a column to be refused.
TEST(ExpressionNode, UserVariablesAreFixedAtCompileTime)
{
    bel::UserVariables variables{{"v", "abc"}, {"n", "5"}};
    Compiled e("$Message ~ %v", variables);
    ASSERT_TRUE(e.ok) << e.FirstError();
    EXPECT_TRUE(e.Matches({"", "", "xabcx"}));
    EXPECT_FALSE(e.Matches({"", "", "ab"}));

    // The result 6 shows that the text "5" is turned into a number before the addition; joining
    // the two as text would give "51".
    Compiled sum("%n + 1", variables);
    ASSERT_TRUE(sum.ok);
    EXPECT_EQ(sum.Value({"", "", ""}).ToString(), "6"); // a String value: Integer arithmetic

    // An undefined user variable still compiles, unlike an unknown column such as $Nope, which
    // BuildErrors expects to be refused.
    Compiled missing("$Message ~ %nothing", variables); // the empty text matches empty only
    ASSERT_TRUE(missing.ok);
    EXPECT_TRUE(missing.Matches({"", "", ""}));
    EXPECT_FALSE(missing.Matches({"", "", "x"}));
}

// The right operand is a trap: $Level + 0 is an Integer, and a logical NOT on an Integer throws. A
// result that arrives without an exception therefore proves that the right side was not evaluated.
TEST(ExpressionNode, ShortCircuitLeavesTheRightOperandAlone)
{
    Compiled andFalse("1 == 2 AND !($Level + 0)");
    ASSERT_TRUE(andFalse.ok) << andFalse.FirstError();
    EXPECT_FALSE(andFalse.Matches({"", "4", ""}));
    // One step stands for the left operand alone; evaluating the right one would have added at
    // least another.
    EXPECT_EQ(andFalse.steps, 1);

    // This is the counter-check: with a true left side AND has to evaluate the right operand, so
    // the trap must go off. Without it the cases around it would also pass if the trap never
    // threw.
    Compiled andTrue("1 == 1 AND !($Level + 0)");
    ASSERT_TRUE(andTrue.ok);
    try {
        andTrue.Matches({"", "4", ""});
        // FAIL records the failure and returns from the test, so control gets here only when
        // Matches did not throw.
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Logical NOT on non-boolean type.");
    }

    Compiled orTrue("1 == 1 OR !($Level + 0)");
    ASSERT_TRUE(orTrue.ok);
    EXPECT_TRUE(orTrue.Matches({"", "4", ""}));
    EXPECT_EQ(orTrue.steps, 1);
}

// A logical operator adds one step for each operand it evaluates, and steps of nested operators
// add up. For "(a OR b) AND c" on "a c", OR stops after a (1), then AND counts its left and right
// sides (2), which makes 3. On "b c", OR needs both a and b (2), so the total is 4. A lone word
// has no logical operator and counts 0.
TEST(ExpressionNode, StepsCountTheLogicalDecisions)
{
    struct Case {
        const char* text;
        const char* message;
        bool matches;
        int steps;
    };
    const Case cases[] = {
        {"a AND b", "a b", true, 2}, {"a AND b", "b", false, 1},         {"a OR b", "a", true, 1},
        {"a OR b", "b", true, 2},    {"(a OR b) AND c", "a c", true, 3}, {"(a OR b) AND c", "b c", true, 4},
        {"a", "a", true, 0},
    };
    for (const Case& c : cases) {
        Compiled e(c.text);
        ASSERT_TRUE(e.ok);
        EXPECT_EQ(e.Matches({"", "", c.message}), c.matches) << c.text << " / " << c.message;
        EXPECT_EQ(e.steps, c.steps) << c.text << " / " << c.message;
    }
}

// The divisor is a literal zero, yet the text must compile; the error belongs to evaluation and
// reaches the caller of Matches as a std::runtime_error instead of a false result.
TEST(ExpressionNode, IntegerDivisionByZeroIsAnEvaluationError)
{
    Compiled e("$Level / 0 == 1");
    ASSERT_TRUE(e.ok);
    EXPECT_THROW(e.Matches({"", "4", ""}), std::runtime_error);
}

// The nested quantifiers can divide a run of 64 x in exponentially many ways, and with no y at the
// end a backtracking matcher may try them all. The evaluation must give up and answer false
// without throwing. The second call uses the same compiled expression, so giving up on one entry
// must not spoil the next: in "xxy" each inner x+ takes one x and y follows.
TEST(ExpressionNode, RegexTooComplexForTheTextIsNoMatch)
{
    Compiled e("$Message =~ \"(x+x+)+y\"");
    ASSERT_TRUE(e.ok) << e.FirstError();
    EXPECT_FALSE(e.Matches({"", "", std::string(64, 'x')}));
    EXPECT_TRUE(e.Matches({"", "", "xxy"}));
}

// These texts are well formed, but their operands or names are refused while the tree is built.
// The wording depends on the operator and on the kind of operand. A literal of the wrong type is
// reported by its type, such as Integer. A right operand that is neither a literal nor a user
// variable is reported by its expression text for "~", "!~" and icontains, but by its class name
// for the regex operators. starts_with, ends_with and iequals are held only to the String type.
TEST(ExpressionNode, BuildErrors)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"$Message ~ 5", "right-hand operand of comparison must be a String, current type=Integer"},
        {"$Message ~ true", "right-hand operand of comparison must be a String, current type=Boolean"},
        {"$Message icontains $Level", "right-hand operand of comparison must be a string literal or const variable, "
                                      "current type=Level"},
        {"$Message !~ (\"a\" + \"b\")", "right-hand operand of comparison must be a string literal or const variable, "
                                        "current type=(\"a\" + \"b\")"},
        {"$Message =~ 5", "right-hand operand of regex_search must be a String, current type=Integer"},
        {"$Message regex_match 5", "right-hand operand of regex_match must be a String, current type=Integer"},
        {"$Message =~ $Level", "right-hand operand of regex_search must be a string literal or const variable, "
                               "current type=class bel::impl::NodeVariable"},
        {"$Message iregex_match ($Level + 1)",
         "right-hand operand of regex_match must be a string literal or const variable, "
         "current type=class bel::impl::NodeBinaryOperation<struct std::plus<class "
         "bel::Scalar> >"},
        {"5 starts_with $Message", "left-hand operand of comparison must be a String, current type=Integer"},
        {"$Message starts_with 5", "right-hand operand of comparison must be a String, current type=Integer"},
        {"($Level == 1) iequals $Message", "left-hand operand of comparison must be a String, current type=Boolean"},
        {"$Message ends_with ($Level + 1)", "right-hand operand of comparison must be a String, current type=Integer"},
        {"$Nope == 1", "Unknown symbol: Nope"},
        {"$message", "Unknown symbol: message"},
    };
    for (const Case& c : cases) {
        Compiled e(c.text);
        EXPECT_FALSE(e.ok) << c.text;
        EXPECT_EQ(e.errors.size(), 1u) << c.text;
        // Build errors are filed under position 0, wherever in the text the operand stands, and no
        // syntax error may accompany them.
        EXPECT_EQ(e.errors.count(0), 1u) << c.text;
        EXPECT_EQ(e.FirstError(), c.error) << c.text;
    }
}

// Only the start and the end of each message are compared, so whatever stands between them is free
// to change. The pattern passes through the filter's own string escapes before the regex library
// sees it: the row written "\\\\" puts two backslashes in the filter text, which become one, and
// that lone backslash is the trailing escape reported as error 2. In "(a)\\2" the unknown escape
// keeps its backslash and arrives as a back-reference.
TEST(ExpressionNode, RegexCompileErrorsNameTheProgramsCode)
{
    struct Case {
        const char* pattern;
        const char* tail;
    };
    const Case cases[] = {
        {"(", "\nError=5, Mismatched '(' and ')'."},
        {"a)", "\nError=5, Mismatched '(' and ')'."},
        {"[[:foo:]]", "\nError=1, An invalid character class name was specified in a [[:name:]] "
                      "block."},
        {"[[.foo.]]", "\nError=0, An invalid collating element was specified in a [[.name.]] "
                      "block."},
        {"(?<", "\nError=14, Syntax error."},
        {"a{2,1}", "\nError=7, Invalid contents of a {...} block."},
        {"[abc", "\nError=4, An invalid character set [...] was encountered."},
        {"*a", "\nError=10, An attempt to repeat something that can not be repeated - for "
               "example a*+"},
        {"\\\\", "\nError=2, An invalid or trailing escape was encountered."},
        {"(a)\\2", "\nError=3, A back-reference to a non-existant marked sub-expression was "
                   "encountered."},
    };
    for (const Case& c : cases) {
        Compiled e(std::string("$Message =~ \"") + c.pattern + "\"");
        ASSERT_FALSE(e.ok) << c.pattern;
        std::string error = e.FirstError();
        // rfind with start position 0 can only match at the very beginning, so a result of 0 means
        // the message starts with this line.
        EXPECT_EQ(error.rfind("Regular expression parsing error:\n", 0), 0u) << error;
        // The length is checked first because the subtraction below is unsigned: a message shorter
        // than the tail would wrap to a huge offset and make substr throw.
        ASSERT_GE(error.size(), std::string(c.tail).size());
        EXPECT_EQ(error.substr(error.size() - std::string(c.tail).size()), c.tail) << error;
    }
}

// The nodes are built directly, and several share the same literal as operand, because only labels
// and class names are read and nothing is evaluated. That is also why a symbol table over a null
// entry is enough.
TEST(ExpressionNode, LabelsAndClassNames)
{
    auto table = bel::MakeLogEntrySymbolTable(nullptr, {});
    auto literal = std::make_shared<NodeLiteral>(Scalar("x"));
    auto variable = std::make_shared<NodeVariable>("Level", table);
    auto constant = std::make_shared<NodeConstVariable>("v", Scalar("y"));
    struct Case {
        NodePtr node;
        const char* label;
        const char* className;
    };
    const Case cases[] = {
        {literal, "literal", "class bel::impl::NodeLiteral"},
        {variable, "variable", "class bel::impl::NodeVariable"},
        {constant, "user variable", "class bel::impl::NodeConstVariable"},
        {std::make_shared<NodeUnaryAnd>(literal), "unary and", "class bel::impl::NodeUnaryAnd"},
        {std::make_shared<NodeNegate>(literal, "-"), "unary operator",
         "class bel::impl::NodeUnary<struct std::negate<class bel::Scalar> >"},
        {std::make_shared<NodeLogicalNot>(literal, "!"), "unary operator",
         "class bel::impl::NodeUnary<struct std::logical_not<class bel::Scalar> >"},
        {std::make_shared<NodeLogicalAnd>(literal, literal, " AND "), "logical AND",
         "class bel::impl::NodeBinaryOperation<struct std::logical_and<class bel::Scalar> >"},
        {std::make_shared<NodeLogicalOr>(literal, literal, " OR "), "logical OR",
         "class bel::impl::NodeBinaryOperation<struct std::logical_or<class bel::Scalar> >"},
        {std::make_shared<NodeBinaryOperation<std::less_equal<Scalar>>>(literal, literal, " <= "), "binary operation",
         "class bel::impl::NodeBinaryOperation<struct std::less_equal<class bel::Scalar> >"},
        {std::make_shared<NodeStaticComparison>(true, false, variable, literal, " ~ "), "contains condition",
         "class bel::impl::NodeStaticComparison"},
        {std::make_shared<NodeStaticRegExMatch>(true, variable, constant, " regex_match "), "matches condition",
         "class bel::impl::NodeStaticRegExMatch"},
        {std::make_shared<NodeStaticRegExSearch>(false, variable, literal, " =~ "), "search for condition",
         "class bel::impl::NodeStaticRegExSearch"},
        {std::make_shared<NodeStringPredicate>(&StartsWith, variable, literal, " starts_with "), "string comparison",
         nullptr},
        {std::make_shared<NodeIStringPredicate>(&IEquals, variable, literal, " iequals "), "string comparison",
         nullptr},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(c.node->label(), c.label);
        // Rows with a null className check the label only.
        if (c.className) {
            EXPECT_EQ(NodeClassName(*c.node), c.className);
        }
    }
}

// The error text must identify the node by class name, label and expression text.
TEST(ExpressionNode, NodesWithoutAnExportRuleRaiseTheExportError)
{
    auto table = bel::MakeLogEntrySymbolTable(nullptr, {});
    NodeVariable variable("Level", table);
    std::ostringstream out;
    try {
        variable.OutputQORVTraceFilterXml(out, 4);
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "bel::impl::IExpressionNode::OutputQORVTraceFilterXml: Export rule "
                               "not implemented for(class bel::impl::NodeVariable). "
                               "label=variable, asString=Level");
    }
    NodeConstVariable constant("v", Scalar("x"));
    EXPECT_THROW(constant.OutputQORVTraceFilterXml(out, 4), std::runtime_error);
    // The stream is shared by both attempts and must still be empty, so a node without a rule has
    // to throw before it writes anything.
    EXPECT_TRUE(out.str().empty());
}

// A bare word becomes a word search, while a quoted text or a number becomes a phrase search; this
// matches the evaluation rows where error does not match "errors" but 42 matches "x42y". "!~"
// prints its negation twice, as a leading "!" and in the operator, yet it negates once:
// EvaluationAgainstAnEntry expects it to be true for "abc" and "x".
TEST(ExpressionNode, ExpressionText)
{
    bel::UserVariables variables{{"v", "a\tb"}, {"n", "5"}};
    struct Case {
        const char* text;
        const char* tree;
    };
    const Case cases[] = {
        {"$Level == 3", "(Level == 3)"},
        {"error", "(Message contains word \"error\")"},
        {"\"Error\"", "(Message contains phrase \"Error\")"},
        {"42", "(Message contains phrase \"42\")"},
        {"$Message !~ \"x\"", "!(Message !~ \"x\")"},
        {"-$Level", "-Level"},
        {"NOT $Level == 3", "!(Level == 3)"},
        {"AND $Level", "(AND Level)"},
        {"$Message ~ %v", "(Message ~ \"a\\tb\")"}, // a user variable shows its value
        {"%n + 1", "(\"5\" + 1)"},
        {"$Level == \"it's\"", "(Level == \"it\\'s\")"},
    };
    for (const Case& c : cases) {
        Compiled e(c.text, variables);
        ASSERT_TRUE(e.ok) << c.text << ": " << e.FirstError();
        EXPECT_EQ(e.expression.AsString(), c.tree) << c.text;
    }
}

namespace {

// Folds every character to 'X': under it, any two texts of equal length would be equal.
class FoldAllCtype : public std::ctype<char> {
protected:
    // std::ctype has separate virtual functions for single characters and for ranges, so both
    // forms are overridden in both directions; with one left out, code that folds through it would
    // not notice this facet.
    char do_toupper(char) const override { return 'X'; }
    const char* do_toupper(char* first, const char* last) const override
    {
        for (; first != last; ++first)
            *first = 'X';
        // The range forms of std::ctype return the end pointer they were given.
        return last;
    }
    char do_tolower(char) const override { return 'x'; }
    const char* do_tolower(char* first, const char* last) const override
    {
        for (; first != last; ++first)
            *first = 'x';
        return last;
    }
};

} // namespace

// The direct calls fix the rules under the classic locale: the two UTF-8 letters differ in their
// second byte and are not folded, and a text shorter than the wanted ending does not match. The
// rest repeats the check with compiled expressions while the global locale folds everything alike.
TEST(ExpressionNode, CaseInsensitiveMatchingIgnoresTheProcessLocale)
{
    EXPECT_FALSE(IEquals("\xc3\xa9", "\xc3\x89", std::locale::classic())); // ASCII only
    EXPECT_TRUE(IStartsWith("Hello", "hE", std::locale::classic()));
    EXPECT_FALSE(IEndsWith("lo", "Hello", std::locale::classic()));

    // The locale takes ownership of the facet, so nothing deletes it here. It is installed before
    // the expressions are compiled, so that building and matching both run under it.
    std::locale previous = std::locale::global(std::locale(std::locale::classic(), new FoldAllCtype));
    Compiled equals("$Message iequals \"abc\"");
    Compiled regex("$Message iregex_match \"abc\"");
    Compiled word("abc");
    ASSERT_TRUE(equals.ok && regex.ok && word.ok);
    // "xyz" has the same length as "abc", so the two would compare equal if the global locale were
    // used. The "ABC" case below shows that ASCII letters are still folded.
    EXPECT_FALSE(equals.Matches({"", "", "xyz"}));
    EXPECT_TRUE(equals.Matches({"", "", "ABC"}));
    EXPECT_FALSE(regex.Matches({"", "", "xyz"}));
    EXPECT_TRUE(regex.Matches({"", "", "aBc"}));
    EXPECT_FALSE(word.Matches({"", "", "xyz"}));
    // The global locale belongs to the whole process, and tests that run later would otherwise see
    // the folding facet.
    std::locale::global(previous);
}
