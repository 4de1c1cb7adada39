#include "filterlang/NodeLiteral.h"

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

} // namespace bel::impl
