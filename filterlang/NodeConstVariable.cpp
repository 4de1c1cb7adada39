#include "filterlang/NodeConstVariable.h"

namespace bel::impl {

NodeConstVariable::NodeConstVariable(std::string name, Scalar value) : name(std::move(name)), value(std::move(value))
{
}

const Scalar& NodeConstVariable::evaluate(int&)
{
    return value;
}

std::string NodeConstVariable::asString()
{
    return value.IsString() ? value.ToQuotedString() : value.ToString();
}

const char* NodeConstVariable::label()
{
    return "user variable";
}

} // namespace bel::impl
