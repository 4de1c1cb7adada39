#pragma once

#include "filterlang/IExpressionNode.h"

#include <functional>

namespace bel::impl {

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

    std::string asString() override
    {
        return "(" + left->asString() + display + right->asString() + ")";
    }
    const char* label() override { return "binary operation"; }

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

    std::string asString() override
    {
        return "(" + left->asString() + display + right->asString() + ")";
    }
    const char* label() override { return "logical AND"; }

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

    std::string asString() override
    {
        return "(" + left->asString() + display + right->asString() + ")";
    }
    const char* label() override { return "logical OR"; }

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
