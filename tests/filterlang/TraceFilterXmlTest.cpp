// The trace-filter XML that each expression node writes for itself, and the export errors of
// the nodes that have no counterpart.

#include "BelTestSupport.h"

#include "filterlang/NodeLiteral.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace {

// The root of the text, compiled over a table without a source (every name accepted, the
// default column shown as "Message") or over source, written at level 4.
std::string Export(const std::string& text, LogSource* source = nullptr, bel::UserVariables variables = {})
{
    bel::BoolExp expression(bel::MakeLogEntrySymbolTable(source, variables));
    bel::ParseErrors errors;
    EXPECT_TRUE(expression.Parse(text + "\n", errors)) << text;
    std::ostringstream out;
    expression.OutputQORVTraceFilterXml(out);
    return out.str();
}

std::string ExportError(const std::string& text)
{
    try {
        Export(text);
    } catch (const std::runtime_error& e) {
        return e.what();
    }
    return "(no error)";
}

std::string MessageForm(int indent, const std::string& pattern, const char* mode)
{
    const std::string a(std::size_t(indent), ' ');
    return a + "<match-string format-flags=\"1024\" enabled=\"true\">\n" + a + "  <strings>\n" + a +
           "    <string value=\"" + pattern + "\" mode-flags=\"" + mode + "\" enabled=\"true\"/>\n" + a +
           "  </strings>\n" + a + "</match-string>\n";
}

std::string ColumnForm(int indent, const std::string& column, const std::string& pattern, const char* mode)
{
    const std::string a(std::size_t(indent), ' ');
    return a + "<match-string-context-attribute context-attribute=\"" + column + "\" enabled=\"true\">\n" + a +
           "  <strings>\n" + a + "    <string value=\"" + pattern + "\" mode-flags=\"" + mode +
           "\" enabled=\"true\"/>\n" + a + "  </strings>\n" + a + "</match-string-context-attribute>\n";
}

TEST(TraceFilterXml, ABareWordIsAMessageMatchWithoutRegardToCase)
{
    EXPECT_EQ(Export("timeout"), MessageForm(10, "timeout", "2"));
}

TEST(TraceFilterXml, ConditionsOnAColumnUseItsLabel)
{
    MemoryLogSource source({{"Thread", "Thread"}, {"Message", "Message"}, {"Lvl", "Severity"}}, 1);
    EXPECT_EQ(Export("$Thread ~ \"12\"", &source), ColumnForm(10, "Thread", "12", "0"));
    EXPECT_EQ(Export("$Lvl ~ \"E\"", &source), ColumnForm(10, "Severity", "E", "0"));
    // The message column takes the message form, also when named.
    EXPECT_EQ(Export("$Message ~ \"x\"", &source), MessageForm(10, "x", "0"));
}

TEST(TraceFilterXml, ModesOfEachCondition)
{
    struct Case {
        const char* text;
        std::string expected;
    } cases[] = {
        {"$Message ~ \"a&b\"", MessageForm(10, "a&amp;b", "0")},
        {"$Message icontains \"A\"", MessageForm(10, "A", "2")},
        {"$Message !~ \"x\"",
         "        <operator-not enabled=\"true\">\n" + MessageForm(12, "x", "0") + "        </operator-not>\n"},
        {"$Message =~ \"a|b\"", MessageForm(10, "a|b", "1")},
        {"$Message iregex_search \"a|b\"", MessageForm(10, "a|b", "3")},
        {"$Message regex_match \"a.*\"", MessageForm(10, "a.*", "1")},
        {"$Message iregex_match \"a.*\"", MessageForm(10, "a.*", "3")},
        {"$Level iregex_search \"e\"", ColumnForm(10, "Level", "e", "3")},
        // The string predicates lose their anchoring.
        {"$Level starts_with \"E\"", ColumnForm(10, "Level", "E", "0")},
        {"$Level ends_with \"E\"", ColumnForm(10, "Level", "E", "0")},
        {"$Level equals \"E\"", ColumnForm(10, "Level", "E", "0")},
        {"$Level istarts_with \"E\"", ColumnForm(10, "Level", "E", "2")},
        {"$Level iends_with \"E\"", ColumnForm(10, "Level", "E", "2")},
        {"$Level iequals \"E\"", ColumnForm(10, "Level", "E", "2")},
        {"\"a phrase\"", MessageForm(10, "a phrase", "0")},
        {"$Message ~ %who", MessageForm(10, "someone", "0")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Export(c.text, nullptr, {{"who", "someone"}}), c.expected);
    }
}

TEST(TraceFilterXml, LogicalOperatorsNestTheirOperands)
{
    EXPECT_EQ(Export("a OR NOT b"), "        <operator-or enabled=\"true\" label=\"\">\n" + MessageForm(12, "a", "2") +
                                        "          <operator-not enabled=\"true\">\n" + MessageForm(14, "b", "2") +
                                        "          </operator-not>\n"
                                        "        </operator-or>\n");
    EXPECT_EQ(Export("a AND b"), "        <operator-and enabled=\"true\" label=\"\">\n" + MessageForm(12, "a", "2") +
                                     MessageForm(12, "b", "2") + "        </operator-and>\n");
}

TEST(TraceFilterXml, ALiteralIsAStringElement)
{
    bel::impl::NodeLiteral literal(bel::Scalar("x<y"));
    std::ostringstream out;
    literal.OutputQORVTraceFilterXml(out, 4);
    EXPECT_EQ(out.str(), "          <string value=\"x&lt;y\" mode-flags=\"2\" enabled=\"true\"/>\n");
}

TEST(TraceFilterXml, NodesWithoutAnExportRuleRaiseTheExportError)
{
    const std::string binary = "::OutputQORVTraceFilterXml: Export rule not implemented";
    struct Case {
        const char* text;
        std::string error;
    } cases[] = {
        {"$Level + 1", "NodeBinaryOperation<struct std::plus<class bel::Scalar> >" + binary},
        // NOT around the number would match every entry.
        {"-5", "NodeUnary<struct std::negate<class bel::Scalar> >" + binary},
        {"a OR -$Level", "NodeUnary<struct std::negate<class bel::Scalar> >" + binary},
        {"$Level - 1", "NodeBinaryOperation<struct std::minus<class bel::Scalar> >" + binary},
        {"$Level * 2", "NodeBinaryOperation<struct std::multiplies<class bel::Scalar> >" + binary},
        {"$Level / 2", "NodeBinaryOperation<struct std::divides<class bel::Scalar> >" + binary},
        {"$Level == 3", "NodeBinaryOperation<struct std::equal_to<class bel::Scalar> >" + binary},
        {"$Level != 3", "NodeBinaryOperation<struct std::not_equal_to<class bel::Scalar> >" + binary},
        {"$Level < 3", "NodeBinaryOperation<struct std::less<class bel::Scalar> >" + binary},
        {"$Level <= 3", "NodeBinaryOperation<struct std::less_equal<class bel::Scalar> >" + binary},
        {"$Level > 3", "NodeBinaryOperation<struct std::greater<class bel::Scalar> >" + binary},
        {"$Level >= 3", "NodeBinaryOperation<struct std::greater_equal<class bel::Scalar> >" + binary},
        {"$Level", "bel::impl::IExpressionNode::OutputQORVTraceFilterXml: Export rule not implemented "
                   "for(class bel::impl::NodeVariable). label=variable, asString=Level"},
        {"a AND $Level", "bel::impl::IExpressionNode::OutputQORVTraceFilterXml: Export rule not implemented "
                         "for(class bel::impl::NodeVariable). label=variable, asString=Level"},
        // A leading AND has no counterpart either: it is refused like the others rather than
        // written as a comment that drops its operand.
        {"AND timeout", "bel::impl::IExpressionNode::OutputQORVTraceFilterXml: Export rule not implemented "
                        "for(class bel::impl::NodeUnaryAnd). label=unary and, asString=(AND (Message contains "
                        "word \"timeout\"))"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(ExportError(c.text), c.error);
    }
}

} // namespace
