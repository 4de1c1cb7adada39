#pragma once

#include "filterlang/IExpressionNode.h"

namespace bel::impl {

// A user variable, whose value is fixed when the expression is compiled.
class NodeConstVariable : public IExpressionNode {
public:
    NodeConstVariable(std::string name, Scalar value);
    const Scalar& evaluate(int& steps) override;
    // Shows the value, not the name.
    std::string asString() override;
    const char* label() override;

    const std::string& GetName() const { return name; }
    const Scalar& GetValue() const { return value; }

private:
    std::string name;
    Scalar value;
};

} // namespace bel::impl
