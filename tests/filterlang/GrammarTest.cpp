/*
 * Pins the filter grammar: which texts parse, the tree each one gives, and the position and
 * message of each error for those that do not. Trees are compared through their printed form, and
 * by walking the nodes where the print would be ambiguous. Tests that only need the parser use a
 * BoolExp over a table with no entry; those that need known columns or evaluation use Compiled.
 * The later tests cover limits on nesting and chain length, the error report, and what a BoolExp
 * keeps when it parses again.
 */
#include "BelTestSupport.h"

#include "filterlang/CompileAst.h"
#include "filterlang/NodeLiteral.h"
#include "filterlang/NodeUnary.h"

#include <gtest/gtest.h>

#include <cctype>
#include <sstream>
#include <string>
#include <tuple>
#include <utility>

using beltest::Compiled;
using beltest::Shorten;

namespace {

// "position:message" entries in the list's order, joined by " | ".
std::string Errors(const bel::ParseErrors& errors)
{
    std::string out;
    for (const auto& [position, message] : errors) {
        // The separator goes in front of every entry but the first, so an empty list gives an
        // empty string.
        if (!out.empty())
            out += " | ";
        out += std::to_string(position) + ":" + message;
    }
    return out;
}

// The general entry at position 0 that accompanies the more specific "Expecting" entries. When
// text is left over after a complete expression, the same message carries the offset of the
// leftover instead, as in "1.5", which stops at the dot and gives 1.
const char* const malformed = "0:Boolean expression is malformed";

} // namespace

// Every row parses one text over a table that accepts every column name (the default column
// shows as "Message"). A row either parses, giving the tree (bare words shortened to the
// word, promoted literals to the literal in single quotes), or fails with the error list.
TEST(Grammar, Texts)
{
    struct Case {
        std::string text;
        bool ok;
        std::string result;
    };
    // A std::string, so that rows can append further entries with +.
    const std::string m = malformed;
    // Prefix matching explains the odder trees: in "x nexus" the keyword ne is taken and "xus"
    // remains as the right operand. 2147483647 is the largest 32-bit integer and becomes a
    // literal; one more no longer fits and is read as a word, shown without quotes. Error offsets
    // count from zero: "a AND" fails at 5, its end. Blanks before the missing part are not always
    // skipped, as "a OR  " reports 4 but "a * " also reports 4, after its blank. Nested
    // parentheses add one entry per open level.
    const Case cases[] = {
        // Words, juxtaposition and the logical operators; OR and AND bind alike, left first.
        {"Error", true, "Error"},
        {"Error Warning", true, "(Error AND Warning)"},
        {"Error OR Warning", true, "(Error OR Warning)"},
        {"Error AND Warning", true, "(Error AND Warning)"},
        {"Error && Warning || Fatal", true, "((Error AND Warning) OR Fatal)"},
        {"a or b", true, "(a OR b)"},
        {"a and b", true, "(a AND b)"},
        {"a OR b AND c", true, "((a OR b) AND c)"},
        {"a AND b OR c", true, "((a AND b) OR c)"},
        {"a b c", true, "((a AND b) AND c)"},
        // Keywords are lower case and match as prefixes; nothing checks what follows them.
        {"a Or b", true, "((a AND Or) AND b)"},
        {"$Message CONTAINS x", true, "((Message AND CONTAINS) AND x)"},
        {"x nexus", true, "(x != xus)"},
        {"error getting", true, "(error >= tting)"},
        {"a order", true, "(a OR der)"},
        {"ORDER", false, m},
        {"order", true, "order"},
        {"NOTE", true, "!E"},
        {"ANDERSON", true, "(AND ERSON)"},
        {"android", true, "(AND roid)"},
        {"note", true, "!e"},
        {"a ANDb", true, "(a AND b)"},
        // Literals: Booleans before integers before words.
        {"trueColor", true, "('true' AND Color)"},
        {"TRUE", true, "TRUE"},
        {"falsehood", true, "('false' AND hood)"},
        {"123abc", true, "('123' AND abc)"},
        {"2147483647", true, "'2147483647'"},
        {"2147483648", true, "2147483648"},
        {"-5", true, "-5"},
        {"+5", true, "'5'"},
        {"1.5", false, "1:Boolean expression is malformed"},
        {"file.txt", false, "4:Boolean expression is malformed"},
        // Names.
        {"$file.name", true, "file.name"},
        {"$(Interaction ID) == %(interaction id)", true, "(Interaction ID == \"\")"},
        {"$ Message", true, "Message"},
        {"$ /* c */ Message", true, "Message"},
        {"$( x y )", true, " x y "},
        {"$()", true, "Message"},
        {"$Thread-ID", true, "(Thread - ID)"},
        {"$(Thread-ID)", true, "Thread-ID"},
        {"%(env.BEL_GRAMMAR_UNSET) == $a", true, "(\"\" == a)"},
        // Strings and escapes.
        {"\"a\\\"b\"", true, "'a\\\"b'"},
        {"\"C:\\dir\"", true, "'C:\\\\dir'"},
        {"\"tab\\tnl\\ncr\\r\\\\\"", true, "'tab\\tnl\\ncr\\r\\\\'"},
        {"\"\\d\"", true, "'\\\\d'"},
        {"\"\"", true, "''"},
        {"\"caf\xc3\xa9\"", false, m},
        {"\"open", false, m},
        {"$a == \"caf\xc3\xa9\"", false, m + " | 5:Expecting operand"},
        {"caf\xc3\xa9", false, "3:Boolean expression is malformed"},
        // Comments and blanks.
        {"a /* note */ b", true, "(a AND b)"},
        {"a // note\n", true, "a"},
        {"a // note\r\nb", true, "(a AND b)"},
        {"a // note\rb", true, "(a AND b)"},
        {"\t\v\f a \r\n", true, "a"},
        {"/* lead */ a", true, "a"},
        {"a /**/ b", true, "(a AND b)"},
        // A "//" without its line break is no comment: its '/' is read as a division.
        {"a // note", false, m + " | 3:Expecting factor"},
        {"a /* open", false, m + " | 3:Expecting factor"},
        {"a //caf\xc3\xa9\n b", false, m + " | 3:Expecting factor"},
        {"", false, "0:Boolean expression does not conform"},
        {"   ", false, m},
        {"// only\n", false, m},
        {"/* only */", false, m},
        // Precedence.
        {"1 + 2 * 3 == 7", true, "((1 + (2 * 3)) == 7)"},
        {"(1 + 2) * 3", true, "((1 + 2) * 3)"},
        {"1 - 2 - 3", true, "((1 - 2) - 3)"},
        {"8 / 2 / 2", true, "((8 / 2) / 2)"},
        {"a == b == c", true, "((a == b) == c)"},
        {"- a + b", true, "(-a + b)"},
        {"NOT a AND b", true, "(!a AND b)"},
        {"NOT true == false", true, "(!'true' == false)"},
        {"NOT x == y", true, "!(x == y)"},
        {"not (a OR b) c", true, "(!(a OR b) AND c)"},
        {"a !b", true, "(a AND !b)"},
        {"a -b", true, "(a - b)"},
        {"((a))", true, "a"},
        {"(((a OR b)) AND (c))", true, "((a OR b) AND c)"},
        {"$a + 1 < $b * 2 OR $c", true, "(((a + 1) < (b * 2)) OR c)"},
        // Leftover text.
        {"a )", false, "2:Boolean expression is malformed"},
        {"a ) b", false, "2:Boolean expression is malformed"},
        {"a /* c */ ;", false, "10:Boolean expression is malformed"},
        // Required parts: the name reported and where.
        {"a AND", false, m + " | 5:Expecting conditional"},
        {"a OR  ", false, m + " | 4:Expecting conditional"},
        {"x ==", false, m + " | 4:Expecting operand"},
        {"x == /* c */", false, m + " | 4:Expecting operand"},
        {"a ne", false, m + " | 4:Expecting operand"},
        {"a + ", false, m + " | 3:Expecting term"},
        {"a * ", false, m + " | 4:Expecting factor"},
        {"a * /* c */ ", false, m + " | 12:Expecting factor"},
        {"- ", false, m + " | 2:Expecting atom"},
        {"+", false, m + " | 1:Expecting atom"},
        {"NOT  ", false, m + " | 5:Expecting alternative"},
        {"AND )", false, m + " | 4:Expecting alternative"},
        {"$", false, m + " | 1:Expecting alternative"},
        {"% ", false, m + " | 2:Expecting alternative"},
        {"$(open", false, m + " | 1:Expecting alternative"},
        {"(", false, m + " | 1:Expecting expression"},
        {"(a", false, m + " | 2:Expecting literal-char"},
        {"(a ", false, m + " | 3:Expecting literal-char"},
        {"((a OR )", false, m + " | 1:Expecting expression | 2:Expecting expression | 6:Expecting conditional"},
        {"a AND (b OR (c ==))", false,
         m + " | 7:Expecting expression | 13:Expecting expression | 17:Expecting operand"},
        {"NOT (a", false, m + " | 6:Expecting literal-char"},
        {"(a) OR (b", false, m + " | 9:Expecting literal-char"},
    };
    for (const Case& c : cases) {
        // Expression and error list are new for each row, so nothing carries over from the row
        // before. The table has no entry behind it, which is enough because the trees are printed
        // and not evaluated.
        bel::BoolExp e(bel::MakeLogEntrySymbolTable(nullptr, {}));
        bel::ParseErrors errors;
        bool ok = e.Parse(c.text, errors);
        EXPECT_EQ(ok, c.ok) << "[" << c.text << "] " << Errors(errors);
        if (ok)
            EXPECT_EQ(Shorten(e.AsString()), c.result) << "[" << c.text << "]";
        else
            EXPECT_EQ(Errors(errors), c.result) << "[" << c.text << "]";
        // Success and an empty error list must go together in both directions: a failure without
        // an error is as wrong as a success with one.
        EXPECT_EQ(ok, errors.empty()) << "[" << c.text << "]";
    }
}

// Operators that begin alike must be told apart by their longest form: "<=" and "<>" may not be
// read as "<" with something left over, nor iequals as a word. Several spellings share one tree,
// such as ne, "!=" and "<>", which all print as "!=".
TEST(Grammar, EveryOperatorKeywordAndSign)
{
    struct Case {
        const char* op;
        const char* tree;
    };
    const Case cases[] = {
        {"ne", "(a != \"x\")"},
        {"le", "(a <= \"x\")"},
        {"lt", "(a < \"x\")"},
        {"ge", "(a >= \"x\")"},
        {"gt", "(a > \"x\")"},
        {"contains", "(a ~ \"x\")"},
        {"regex_match", "(a regex_match \"x\")"},
        {"regex_search", "(a =~ \"x\")"},
        {"starts_with", "(a starts_with \"x\")"},
        {"ends_with", "(a ends_with \"x\")"},
        {"iequals", "(a iequals \"x\")"},
        {"icontains", "(a icontains \"x\")"},
        {"istarts_with", "(a istarts_with \"x\")"},
        {"iends_with", "(a iends_with \"x\")"},
        {"equals", "(a equals \"x\")"},
        {"eq", "(a == \"x\")"},
        {"iregex_match", "(a iregex_match \"x\")"},
        {"iregex_search", "(a iregex_search \"x\")"},
        {"==", "(a == \"x\")"},
        {"!=", "(a != \"x\")"},
        {"<>", "(a != \"x\")"},
        {"<=", "(a <= \"x\")"},
        {"<", "(a < \"x\")"},
        {">=", "(a >= \"x\")"},
        {">", "(a > \"x\")"},
        {"~", "(a ~ \"x\")"},
        {"!~", "!(a !~ \"x\")"},
        {"=~", "(a =~ \"x\")"},
    };
    for (const Case& c : cases) {
        // The cast matters because isalpha is undefined for negative values, which a plain char
        // can hold.
        bool keyword = std::isalpha(static_cast<unsigned char>(c.op[0]));
        // Signs are tried with and without blanks around them, keywords only with blanks.
        for (const char* spacing : {" ", ""}) {
            if (keyword && !*spacing)
                continue; // "$acontains" is one name
            std::string text = std::string("$a") + spacing + c.op + spacing + "\"x\"";
            bel::BoolExp e(bel::MakeLogEntrySymbolTable(nullptr, {}));
            bel::ParseErrors errors;
            ASSERT_TRUE(e.Parse(text, errors)) << text << " " << Errors(errors);
            EXPECT_EQ(e.AsString(), c.tree) << text;
        }
    }
}

// The printed text "-5" does not say whether the minus is a node of its own or part of the number,
// so this test inspects the tree: the root must be a NodeNegate and its operand a NodeLiteral with
// the expected value.
TEST(Grammar, SignsOfIntegerLiterals)
{
    // "-5" is the prefix minus applied to 5; "--5" the prefix minus applied to -5.
    for (auto [text, literal] : {std::pair{"-5", 5}, std::pair{"--5", -5}, std::pair{"- -5", -5}}) {
        bel::BoolExp e(bel::MakeLogEntrySymbolTable(nullptr, {}));
        bel::ParseErrors errors;
        ASSERT_TRUE(e.Parse(text, errors)) << text;
        // The raw pointers point into the tree owned by e and are used only while e is alive. The
        // casts give null for another node type, which the assertions catch before the pointer is
        // used.
        auto* negate = dynamic_cast<bel::impl::NodeNegate*>(e.GetRoot().get());
        ASSERT_TRUE(negate) << text;
        auto* value = dynamic_cast<bel::impl::NodeLiteral*>(negate->GetOperand().get());
        ASSERT_TRUE(value) << text;
        EXPECT_EQ(value->GetValue().ToInteger(), literal) << text;
    }
}

// An error raised while a node is built must be the only one in the list. "$NoSuchColumn == ("
// also has an open parenthesis, and "(a OR $Message =~ $Level" lacks its closing one, yet neither
// syntax error may be reported. Compiled is used here because the table of the other tests would
// accept the unknown column.
TEST(Grammar, SemanticActionErrorsStopTheParseAtOnce)
{
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"$NoSuchColumn == 1", "0:Unknown symbol: NoSuchColumn"},
        {"$NoSuchColumn == 1 )", "0:Unknown symbol: NoSuchColumn"},
        {"$NoSuchColumn == (", "0:Unknown symbol: NoSuchColumn"},
        {"(a OR $Message =~ $Level", "0:right-hand operand of regex_search must be a string "
                                     "literal or const variable, current type=class "
                                     "bel::impl::NodeVariable"},
    };
    for (const Case& c : cases) {
        Compiled e(c.text);
        EXPECT_FALSE(e.ok);
        EXPECT_EQ(Errors(e.errors), c.error) << c.text;
    }
}

TEST(Grammar, DeepNestingIsRefusedInsteadOfOverflowingTheStack)
{
    // The BoolExp lives only inside the lambda, so each call also frees whatever tree it has built
    // before it returns.
    auto parse = [](const std::string& text, bel::ParseErrors& errors) {
        bel::BoolExp e(bel::MakeLogEntrySymbolTable(nullptr, {}));
        return e.Parse(text, errors);
    };
    bel::ParseErrors errors;
    // Ordinary nesting must stay usable: 100 levels have to parse without any error.
    EXPECT_TRUE(parse(std::string(100, '(') + "a" + std::string(100, ')'), errors));
    EXPECT_TRUE(errors.empty());
    // Three ways to go deep: balanced parentheses, parentheses that are never closed, and a chain
    // of NOT, which nests without any parenthesis. The unclosed text must not produce an entry for
    // each open level as the short ones in Texts do, but the single nesting error.
    for (const std::string& text :
         {std::string(50000, '(') + "a" + std::string(50000, ')'), std::string(50000, '('), [] {
              std::string t;
              for (int i = 0; i < 50000; ++i)
                  t += "NOT ";
              return t + "a";
          }()}) {
        // The list is shared by all the texts, so it is emptied to make the size check count this
        // text alone.
        errors.clear();
        EXPECT_FALSE(parse(text, errors));
        ASSERT_EQ(errors.size(), 1u);
        EXPECT_EQ(errors.begin()->first, 0u);
        EXPECT_EQ(errors.begin()->second, "Boolean expression is nested too deeply");
    }
}

TEST(Grammar, LongFlatChainsAreCompiledUpToTheirLimitAndRefusedBeyond)
{
    // Joins the given number of terms with op between them: "1", "+" and 3 give "1+1+1", and a
    // single term has no operator.
    auto chain = [](const char* term, const char* op, unsigned terms) {
        std::string text = term;
        for (unsigned i = 1; i < terms; ++i)
            text.append(op).append(term);
        return text;
    };
    // The limit is read from CompileAst, so the test follows a change of the constant.
    const unsigned limit = bel::impl::CompileAst::kMaxTreeHeight;
    // The tree of n terms is n levels high: its walks (evaluate, text, export, free) recurse
    // once a level, all within any thread's stack up to the limit.
    for (const auto& [term, op] : {std::pair{"x", " OR "}, std::pair{"1", "+"}, std::pair{"x", " AND "}}) {
        beltest::Compiled c(chain(term, op, limit - 1));
        ASSERT_TRUE(c.ok) << op << ": " << c.FirstError();
        // The chains group to the left, so the first term is the deepest node. Evaluation starts
        // there and goes down the full height, even for OR, where the matching first "x" settles
        // the result.
        EXPECT_NO_THROW(c.Value({"", "", "x"}));
        EXPECT_FALSE(c.expression.AsString().empty());
    }
    beltest::Compiled sum(chain("1", "+", limit - 1));
    // Adding limit - 1 ones must give limit - 1, which shows that no term was lost on the way.
    EXPECT_EQ(sum.Value({"", "", ""}).ToString(), std::to_string(limit - 1));
    std::ostringstream exported;
    // The export is tried on a chain of 300 terms, and only the presence of its OR element is
    // checked.
    beltest::Compiled alternatives(chain("x", " OR ", 300));
    alternatives.expression.OutputQORVTraceFilterXml(exported);
    EXPECT_NE(exported.str().find("operator-or"), std::string::npos);

    // Beyond the limit, even a few hundred thousand terms (about 2 MB of text), the nesting
    // error and no crash.
    for (const auto& [term, op, terms] : {std::tuple{"x", " OR ", limit + 1}, std::tuple{"abc", " OR ", 300000u},
                                          std::tuple{"1", "+", 400000u}, std::tuple{"$Level", " == ", limit + 5}}) {
        // The "abc" chain has 3 * 300000 + 4 * 299999 = 2099996 characters. The "==" row shows
        // that comparisons nest to the left and fall under the same limit as the logical and
        // arithmetic operators.
        beltest::Compiled c(chain(term, op, terms));
        EXPECT_FALSE(c.ok) << op << terms;
        EXPECT_EQ(c.FirstError(), "Boolean expression is nested too deeply") << op << terms;
    }
}

// The report numbers its entries from 1 in list order. The entry at position 0 is printed without
// a position, the other one with "at position 5".
TEST(Grammar, ReportText)
{
    bel::BoolExp e(bel::MakeLogEntrySymbolTable(nullptr, {}));
    bel::ParseErrors errors;
    ASSERT_FALSE(e.Parse("a AND", errors));
    EXPECT_EQ(bel::FormatParseErrors(errors), "Boolean expression parsing error:\n"
                                              "1: Boolean expression is malformed\n"
                                              "2: Expecting conditional at position 5\n");
}

// Text and tree can disagree after a failed parse: GetText then returns the rejected text, while
// AsString still shows the last tree that compiled. Code that uses both must not take one as the
// description of the other.
TEST(Grammar, ParsingAgainReplacesTheTextAndOnlyASuccessReplacesTheTree)
{
    bel::BoolExp e(bel::MakeLogEntrySymbolTable(nullptr, {}));
    EXPECT_FALSE(e.HasRoot());
    // Starts at a value other than 0, so the check below proves that Evaluate resets the counter
    // even when there is no tree.
    int steps = 7;
    EXPECT_FALSE(e.Evaluate(steps)); // nothing compiled: nothing matches
    EXPECT_EQ(steps, 0);

    bel::ParseErrors errors;
    ASSERT_TRUE(e.Parse("first", errors));
    EXPECT_EQ(e.GetText(), "first");
    EXPECT_FALSE(e.Parse("broken (", errors));
    EXPECT_EQ(e.GetText(), "broken (");
    EXPECT_EQ(Shorten(e.AsString()), "first");
    // The assignment empties the list left by the failed parse and then passes that same list to
    // Parse.
    ASSERT_TRUE(e.Parse("second", errors = {}));
    EXPECT_EQ(Shorten(e.AsString()), "second");
}
