#pragma once
// The semantic actions of the grammar: a stack machine that builds the expression tree.
// Operands push one node each; operators pop theirs and push the node that combines them.

#include "filterlang/IExpressionNode.h"
#include "filterlang/ISymbolTable.h"

#include <deque>
#include <set>
#include <string>
#include <vector>

namespace bel::impl {

enum class ByteCode : int {
    Negate = 0,
    LogicalNot = 1,
    UnaryAnd = 2,
    Integer = 3,
    Boolean = 4,
    String = 5,
    Word = 6,
    UserVariable = 7,
    AttributeVariable = 8,
    StartsWith = 9,
    IStartsWith = 10,
    EndsWith = 11,
    IEndsWith = 12,
    Equals = 13,
    IEquals = 14,
    Contains = 15,
    NotContains = 16,
    IContains = 17,
    RegexMatch = 18,
    IRegexMatch = 19,
    RegexSearch = 20,
    IRegexSearch = 21,
    Equal = 22,
    NotEqual = 23,
    Less = 24,
    LessEqual = 25,
    Greater = 26,
    GreaterEqual = 27,
    And = 28,
    Or = 29,
    Plus = 30,
    Minus = 31,
    Multiply = 32,
    Divide = 33,
};

using OperandStack = std::deque<NodePtr>;

class CompileAst {
public:
    CompileAst(std::shared_ptr<ISymbolTable> symbolTable, NamedValues* namedValues, OperandStack* stack);

    // An operator of one or two operands.
    void operator()(ByteCode code) const;
    // An integer literal (also a Boolean literal for Boolean).
    void operator()(ByteCode code, int value) const;
    // A Boolean literal ("true" or "false") or a word.
    void operator()(ByteCode code, const std::string& text) const;
    // A string literal's content, a word, or a user-variable or column name.
    void operator()(ByteCode code, const std::vector<char>& chars) const;

    // A literal standing as a condition becomes a case-sensitive search of the default column
    // for its text; any other node is returned unchanged.
    static NodePtr PromoteLiteral(NodePtr node, const CompileAst& compiler);
    // Replaces %name and %(name) references of a string literal by the variables' values;
    // unknown or empty variables stay as written.
    static void ExpandVariables(std::string& text, const CompileAst& compiler);

    // The highest tree compiled; a higher one is refused with the nesting error. Walks of the
    // tree recurse once per level, and this many levels fit any thread's stack.
    static constexpr unsigned kMaxTreeHeight = 5000;

    const std::shared_ptr<ISymbolTable>& GetSymbolTable() const { return symbolTable; }
    NamedValues* GetNamedValues() const { return namedValues; }

private:
    NodePtr Pop() const;
    void Push(NodePtr node) const;
    NodePtr DefaultColumn() const;
    static void SetHeight(IExpressionNode& node, const NodePtr& operand, const NodePtr* other);

    std::shared_ptr<ISymbolTable> symbolTable;
    NamedValues* namedValues;
    OperandStack& stack;
};

} // namespace bel::impl

namespace bel {

// Adds the names of the user variables that an expression text refers to ("env." names,
// which read the environment, excepted).
void CollectVariableNames(const std::string& text, std::set<std::string>& names);

} // namespace bel
