#pragma once
// One node of a compiled filter expression. Nodes are complete when built; evaluating one
// writes only into its own result holder, so a tree serves one thread at a time.

#include "filterlang/Scalar.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace bel::impl {

class IExpressionNode {
public:
    virtual ~IExpressionNode() {}
    // The node's value for the entry set in the symbol table. The reference stays valid until
    // this node is evaluated again. AND and OR add one to steps before each operand.
    virtual const Scalar& evaluate(int& steps) = 0;
    virtual std::string asString() = 0;
    virtual const char* label() = 0;
    // Writes the node as the vendor's trace-filter XML; nodes without an export rule raise
    // the export error.
    virtual void OutputQORVTraceFilterXml(std::ostream& out, int level);

    // Levels of the tree from this node down, set by the compiler. Evaluating, writing and
    // freeing a tree recurse once per level, so the compiler refuses trees beyond a height.
    unsigned height = 1;
};

using NodePtr = std::shared_ptr<IExpressionNode>;

// The node's class as error texts show it, the same on every compiler
// ("class bel::impl::NodeVariable").
std::string NodeClassName(const IExpressionNode& node);

} // namespace bel::impl
