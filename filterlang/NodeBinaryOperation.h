#pragma once

#include "filterlang/IExpressionNode.h"
#include "filterlang/TraceFilterXml.h"

#include <functional>

namespace bel::impl {

// The operator's name as the export errors spell it.
template <class Op>
struct OperatorName;
#define BEL_OPERATOR_NAME(op)                                                                                          \
    template <>                                                                                                        \
    struct OperatorName<std::op<Scalar>> {                                                                             \
        static constexpr const char* value = #op;                                                                      \
    };
BEL_OPERATOR_NAME(plus)
BEL_OPERATOR_NAME(minus)
BEL_OPERATOR_NAME(multiplies)
BEL_OPERATOR_NAME(divides)
BEL_OPERATOR_NAME(equal_to)
BEL_OPERATOR_NAME(not_equal_to)
BEL_OPERATOR_NAME(less)
BEL_OPERATOR_NAME(less_equal)
BEL_OPERATOR_NAME(greater)
BEL_OPERATOR_NAME(greater_equal)
#undef BEL_OPERATOR_NAME

// Arithmetic and comparison: the right operand is evaluated first, then the left; the left
// operand's type decides (Scalar's operators).
template <class Op>
class NodeBinaryOperation : public IExpressionNode {
public:
    NodeBinaryOperation(NodePtr left, NodePtr right, const char* display)
        : left(std::move(left)), right(std::move(right)), display(display)
    {
    }

    const Scalar& evaluate(int& steps) override
    {
        const Scalar& r = right->evaluate(steps);
        const Scalar& l = left->evaluate(steps);
        result = Scalar(Op()(l, r));
        return result;
    }

    std::string asString() override { return "(" + left->asString() + display + right->asString() + ")"; }
    const char* label() override { return "binary operation"; }
    // Arithmetic and comparisons have no counterpart in the trace filter.
    void OutputQORVTraceFilterXml(std::ostream&, int) override { ThrowBinaryExportError(OperatorName<Op>::value); }

    const NodePtr& GetLeft() const { return left; }
    const NodePtr& GetRight() const { return right; }

private:
    NodePtr left;
    NodePtr right;
    const char* display;
    Scalar result;
};

// AND: the right operand only when the left one is true, and then its own value.
template <>
class NodeBinaryOperation<std::logical_and<Scalar>> : public IExpressionNode {
public:
    NodeBinaryOperation(NodePtr left, NodePtr right, const char* display)
        : left(std::move(left)), right(std::move(right)), display(display)
    {
    }

    const Scalar& evaluate(int& steps) override
    {
        ++steps;
        if (!left->evaluate(steps).ToBool())
            return Scalar::False;
        ++steps;
        return right->evaluate(steps);
    }

    std::string asString() override { return "(" + left->asString() + display + right->asString() + ")"; }
    const char* label() override { return "logical AND"; }
    void OutputQORVTraceFilterXml(std::ostream& out, int level) override
    {
        WriteTraceBinaryOperator(out, level, "operator-and", *left, *right);
    }

    const NodePtr& GetLeft() const { return left; }
    const NodePtr& GetRight() const { return right; }

private:
    NodePtr left;
    NodePtr right;
    const char* display;
};

// OR: the right operand only when the left one is false, and then its own value.
template <>
class NodeBinaryOperation<std::logical_or<Scalar>> : public IExpressionNode {
public:
    NodeBinaryOperation(NodePtr left, NodePtr right, const char* display)
        : left(std::move(left)), right(std::move(right)), display(display)
    {
    }

    const Scalar& evaluate(int& steps) override
    {
        ++steps;
        if (left->evaluate(steps).ToBool())
            return Scalar::True;
        ++steps;
        return right->evaluate(steps);
    }

    std::string asString() override { return "(" + left->asString() + display + right->asString() + ")"; }
    const char* label() override { return "logical OR"; }
    void OutputQORVTraceFilterXml(std::ostream& out, int level) override
    {
        WriteTraceBinaryOperator(out, level, "operator-or", *left, *right);
    }

    const NodePtr& GetLeft() const { return left; }
    const NodePtr& GetRight() const { return right; }

private:
    NodePtr left;
    NodePtr right;
    const char* display;
};

using NodeLogicalAnd = NodeBinaryOperation<std::logical_and<Scalar>>;
using NodeLogicalOr = NodeBinaryOperation<std::logical_or<Scalar>>;

} // namespace bel::impl
