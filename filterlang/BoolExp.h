#pragma once
// A compiled filter expression: its text, its tree and the symbol table the tree reads.
// One evaluation at a time, on one thread at a time: SetEntry on the symbol table, then
// Evaluate.

#include "filterlang/ISymbolTable.h"
#include "filterlang/ParseErrors.h"

#include <iosfwd>
#include <memory>
#include <string>

namespace bel {

namespace impl {
class IExpressionNode;
}

class BoolExp {
public:
    explicit BoolExp(std::shared_ptr<ISymbolTable> symbolTable);

    // Compiles the text. True when it was one complete expression; then the tree is replaced.
    // Otherwise the tree stays and errors holds why. The text is replaced either way.
    bool Parse(const std::string& text, ParseErrors& errors);

    std::shared_ptr<ISymbolTable> GetSymbolTable() const { return symbolTable; }
    const std::string& GetText() const { return text; }
    bool HasRoot() const { return root != nullptr; }
    const std::shared_ptr<impl::IExpressionNode>& GetRoot() const { return root; }

    // The truth of the expression for the entry set in the symbol table; steps counts the
    // AND and OR decisions taken. Raises the evaluation's runtime errors. Without a tree
    // nothing matches.
    bool Evaluate(int& steps);
    std::string AsString() const;
    // The tree as the vendor's trace-filter XML, at nesting level 4.
    void OutputQORVTraceFilterXml(std::ostream& out) const;

private:
    std::string text;
    std::shared_ptr<impl::IExpressionNode> root;
    NamedValues namedValues;
    std::shared_ptr<ISymbolTable> symbolTable;
};

} // namespace bel
