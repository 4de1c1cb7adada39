#include "filterlang/NodeLiteral.h"

#include "filterlang/TraceFilterXml.h"

#include <ostream>

namespace bel::impl {

NodeLiteral::NodeLiteral(Scalar value) : value(std::move(value))
{
}

const Scalar& NodeLiteral::evaluate(int&)
{
    return value;
}

std::string NodeLiteral::asString()
{
    return value.IsString() ? value.ToQuotedString() : value.ToString();
}

const char* NodeLiteral::label()
{
    return "literal";
}

void NodeLiteral::OutputQORVTraceFilterXml(std::ostream& out, int level)
{
    WriteTraceIndent(out, 2 * level + 2);
    out << "<string";
    WriteTraceAttribute(out, "value", value.ToString());
    WriteTraceAttribute(out, "mode-flags", "2");
    WriteTraceAttribute(out, "enabled", "true");
    out << "/>\n";
}

} // namespace bel::impl
