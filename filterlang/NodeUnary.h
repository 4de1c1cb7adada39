#pragma once

#include "filterlang/IExpressionNode.h"
#include "filterlang/TraceFilterXml.h"

#include <functional>
#include <type_traits>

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
    // Logical not is the trace filter's NOT; negation has no counterpart (NOT around "5"
    // would match every entry).
    void OutputQORVTraceFilterXml(std::ostream& out, int level) override
    {
        if constexpr (std::is_same_v<Op, std::negate<Scalar>>)
            ThrowNegateExportError();
        else
            WriteTraceNot(out, level, *operand);
    }

    const NodePtr& GetOperand() const { return operand; }

private:
    NodePtr operand;
    const char* display;
    Scalar result;
};

using NodeNegate = NodeUnary<std::negate<Scalar>>;
using NodeLogicalNot = NodeUnary<std::logical_not<Scalar>>;

} // namespace bel::impl
