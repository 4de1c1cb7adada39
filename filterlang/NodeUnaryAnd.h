#pragma once

#include "filterlang/IExpressionNode.h"

namespace bel::impl {

// Marker of a leading AND: the OR that meets it turns into AND. Alone it passes its operand's
// value through. It has no trace-filter export on purpose: writing it as a comment in place of
// its operand would report a translation that silently drops a condition, so it raises the
// export error like the other nodes without a counterpart.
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
