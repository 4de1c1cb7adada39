#include "filterlang/TraceFilterXml.h"

#include "core/Formatting.h"
#include "filterlang/IExpressionNode.h"

#include <ostream>
#include <stdexcept>
#include <string>

namespace bel::impl {

void WriteTraceIndent(std::ostream& out, int blanks)
{
    for (int i = 0; i < blanks; ++i)
        out << ' ';
}

void WriteTraceAttribute(std::ostream& out, std::string_view name, std::string_view value)
{
    out << ' ' << name << "=\"";
    WriteXmlEscaped(out, value);
    out << '"';
}

void WriteTraceBinaryOperator(std::ostream& out, int level, const char* element, IExpressionNode& left,
                              IExpressionNode& right)
{
    WriteTraceIndent(out, 2 * level);
    out << '<' << element;
    WriteTraceAttribute(out, "enabled", "true");
    WriteTraceAttribute(out, "label", "");
    out << ">\n";
    left.OutputQORVTraceFilterXml(out, level + 1);
    right.OutputQORVTraceFilterXml(out, level + 1);
    WriteTraceIndent(out, 2 * level);
    out << "</" << element << ">\n";
}

void WriteTraceNot(std::ostream& out, int level, IExpressionNode& operand)
{
    WriteTraceIndent(out, 2 * level);
    out << "<operator-not";
    WriteTraceAttribute(out, "enabled", "true");
    out << ">\n";
    operand.OutputQORVTraceFilterXml(out, level + 1);
    WriteTraceIndent(out, 2 * level);
    out << "</operator-not>\n";
}

void WriteTraceMatch(std::ostream& out, int level, IExpressionNode& left, IExpressionNode& right, const char* mode)
{
    const std::string leftText = left.asString();
    int steps = 0;
    const std::string pattern = right.evaluate(steps).ToString();
    const bool columnForm = !leftText.empty() && leftText != "Message";
    const char* element = columnForm ? "match-string-context-attribute" : "match-string";

    WriteTraceIndent(out, 2 * level + 2);
    out << '<' << element;
    if (columnForm) {
        WriteTraceAttribute(out, "context-attribute", leftText);
    } else {
        WriteTraceAttribute(out, "format-flags", "1024");
    }
    WriteTraceAttribute(out, "enabled", "true");
    out << ">\n";
    WriteTraceIndent(out, 2 * level + 4);
    out << "<strings>\n";
    WriteTraceIndent(out, 2 * level + 6);
    out << "<string";
    WriteTraceAttribute(out, "value", pattern);
    WriteTraceAttribute(out, "mode-flags", mode);
    WriteTraceAttribute(out, "enabled", "true");
    out << "/>\n";
    WriteTraceIndent(out, 2 * level + 4);
    out << "</strings>\n";
    WriteTraceIndent(out, 2 * level + 2);
    out << "</" << element << ">\n";
}

void ThrowBinaryExportError(const char* operatorName)
{
    throw std::runtime_error(std::string("NodeBinaryOperation<struct std::") + operatorName +
                             "<class bel::Scalar> >::OutputQORVTraceFilterXml: Export rule not "
                             "implemented");
}

void ThrowNegateExportError()
{
    throw std::runtime_error("NodeUnary<struct std::negate<class bel::Scalar> >::OutputQORVTraceFilterXml: Export "
                             "rule not implemented");
}

} // namespace bel::impl
