/*
 * Evaluates and prints the tree that a successful Parse stored, if any.
 */
#include "filterlang/BoolExp.h"

#include "filterlang/IExpressionNode.h"

namespace bel {

BoolExp::BoolExp(std::shared_ptr<ISymbolTable> symbolTable) : symbolTable(std::move(symbolTable))
{
}

bool BoolExp::Evaluate(int& steps)
{
    // Cleared before the root check, so a call without a tree reports 0.
    steps = 0;
    if (!root)
        return false;
    return root->evaluate(steps).ToBool();
}

std::string BoolExp::AsString() const
{
    return root ? root->asString() : std::string();
}

void BoolExp::OutputQORVTraceFilterXml(std::ostream& out) const
{
    // Without a tree, out stays untouched.
    if (root)
        root->OutputQORVTraceFilterXml(out, 4);
}

} // namespace bel
