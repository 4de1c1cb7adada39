#pragma once

#include "filterlang/BoyerMooreSearcher.h"
#include "filterlang/IExpressionNode.h"

namespace bel::impl {

// Contains condition: the left value's text holds the constant right operand's text. The
// pattern is compiled once, when the node is built.
class NodeStaticComparison : public IExpressionNode {
public:
    // The right operand must be a String literal or a user variable.
    NodeStaticComparison(bool caseSensitive, bool wholeWord, NodePtr left, NodePtr right, const char* display);
    const Scalar& evaluate(int& steps) override;
    std::string asString() override;
    const char* label() override;
    void OutputQORVTraceFilterXml(std::ostream& out, int level) override;

    const NodePtr& GetLeft() const { return left; }
    const NodePtr& GetRight() const { return right; }
    const BoyerMooreSearcher& GetSearcher() const { return searcher; }
    bool IsCaseSensitive() const { return caseSensitive; }

private:
    NodePtr left;
    NodePtr right;
    BoyerMooreSearcher searcher;
    bool caseSensitive;
    const char* display;
};

// The constant value of a right operand that must be a literal or a user variable: null when
// the node is neither, else the value (check its type for literals through isLiteral).
const Scalar* ConstantOperandValue(IExpressionNode& node, bool& isLiteral);

} // namespace bel::impl
