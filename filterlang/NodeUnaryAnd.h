#pragma once

#include "filterlang/IExpressionNode.h"

namespace bel::impl {

// Marker of a leading AND: the OR that meets it turns into AND. Alone it passes its operand's
// value through.
class NodeUnaryAnd : public IExpressionNode {
public:
    explicit NodeUnaryAnd(NodePtr operand);
    const Scalar& evaluate(int& steps) override;
    std::string asString() override;
    const char* label() override;

    const NodePtr& GetOperand() const { return operand; }

private:
    NodePtr operand;
    Scalar result;
};

} // namespace bel::impl
