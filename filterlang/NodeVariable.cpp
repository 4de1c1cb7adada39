#include "filterlang/NodeVariable.h"

namespace bel::impl {

NodeVariable::NodeVariable(std::string name_, std::shared_ptr<ISymbolTable> table)
    : name(std::move(name_)), symbolId(0), symbolTable(std::move(table))
{
    std::string displayName;
    symbolId = symbolTable->ResolveSymbol(name, &displayName);
    if (!displayName.empty())
        name = displayName;
}

const Scalar& NodeVariable::evaluate(int&)
{
    result = symbolTable->GetSymbolValue(symbolId);
    return result;
}

std::string NodeVariable::asString()
{
    return name;
}

const char* NodeVariable::label()
{
    return "variable";
}

} // namespace bel::impl
