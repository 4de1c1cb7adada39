#include "filterlang/NodeUnaryAnd.h"

namespace bel::impl {

NodeUnaryAnd::NodeUnaryAnd(NodePtr operand) : operand(std::move(operand))
{
}

const Scalar& NodeUnaryAnd::evaluate(int& steps)
{
    result = operand->evaluate(steps);
    return result;
}

std::string NodeUnaryAnd::asString()
{
    return "(AND " + operand->asString() + ")";
}

const char* NodeUnaryAnd::label()
{
    return "unary and";
}

} // namespace bel::impl
