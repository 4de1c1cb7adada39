#pragma once

#include "filterlang/IExpressionNode.h"
#include "filterlang/ISymbolTable.h"

namespace bel::impl {

// A column of the current entry, read through the symbol table. Each variable keeps its own
// copy of the value, since the table has a single value holder.
class NodeVariable : public IExpressionNode {
public:
    // Resolves the name at once; an unknown name raises the table's error.
    NodeVariable(std::string name, std::shared_ptr<ISymbolTable> symbolTable);
    const Scalar& evaluate(int& steps) override;
    std::string asString() override;
    const char* label() override;

    int GetSymbolId() const { return symbolId; }

private:
    std::string name;
    int symbolId;
    std::shared_ptr<ISymbolTable> symbolTable;
    Scalar result;
};

} // namespace bel::impl
