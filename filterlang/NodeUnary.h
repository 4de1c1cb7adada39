#pragma once

#include "filterlang/IExpressionNode.h"
#include "filterlang/TraceFilterXml.h"

#include <functional>

namespace bel::impl {

// Prefix minus (std::negate) or logical not (std::logical_not, Booleans only).
template <class Op>
class NodeUnary : public IExpressionNode {
public:
    NodeUnary(NodePtr operand, const char* display) : operand(std::move(operand)), display(display) {}

    const Scalar& evaluate(int& steps) override
    {
        result = Scalar(Op()(operand->evaluate(steps)));
        return result;
    }

    std::string asString() override { return display + operand->asString(); }
    const char* label() override { return "unary operator"; }
    // Both unary operators are written as the trace filter's NOT.
    void OutputQORVTraceFilterXml(std::ostream& out, int level) override { WriteTraceNot(out, level, *operand); }

    const NodePtr& GetOperand() const { return operand; }

private:
    NodePtr operand;
    const char* display;
    Scalar result;
};

using NodeNegate = NodeUnary<std::negate<Scalar>>;
using NodeLogicalNot = NodeUnary<std::logical_not<Scalar>>;

} // namespace bel::impl
