#pragma once

#include "filterlang/IExpressionNode.h"

namespace bel::impl {

// A constant of the expression text.
class NodeLiteral : public IExpressionNode {
public:
    explicit NodeLiteral(Scalar value);
    const Scalar& evaluate(int& steps) override;
    std::string asString() override;
    const char* label() override;

    const Scalar& GetValue() const { return value; }

private:
    Scalar value;
};

} // namespace bel::impl
