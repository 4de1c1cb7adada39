#include "filterlang/CompileAst.h"

#include "filterlang/NodeBinaryOperation.h"
#include "filterlang/NodeConstVariable.h"
#include "filterlang/NodeLiteral.h"
#include "filterlang/NodeStaticComparison.h"
#include "filterlang/NodeStaticRegEx.h"
#include "filterlang/NodeStringComparison.h"
#include "filterlang/NodeUnary.h"
#include "filterlang/NodeUnaryAnd.h"
#include "filterlang/NodeVariable.h"

#include <algorithm>
#include <stdexcept>

namespace bel::impl {

namespace {

// Ends a plain %name in a string literal.
const char variableDelimiters[] = " \t\r\n,/?<>;:\"'{}[]~`^*()-+=!";
// Ends a plain %name when names are collected from a whole expression text.
const char collectDelimiters[] = " \t\r\n,/?<>;:\"'{}[]~`^*()-+=!\\";

bool StartsWithEnv(const std::string& name)
{
    return name.compare(0, 4, "env.") == 0;
}

template <class Op>
NodePtr Binary(NodePtr left, NodePtr right, const char* display)
{
    return std::make_shared<NodeBinaryOperation<Op>>(std::move(left), std::move(right), display);
}

} // namespace

CompileAst::CompileAst(std::shared_ptr<ISymbolTable> symbolTable, NamedValues* namedValues, OperandStack* stack)
    : symbolTable(std::move(symbolTable)), namedValues(namedValues), stack(*stack)
{
}

NodePtr CompileAst::Pop() const
{
    if (stack.empty())
        throw std::runtime_error("Stack is empty, missing left-hand operand");
    NodePtr node = std::move(stack.back());
    stack.pop_back();
    return node;
}

void CompileAst::Push(NodePtr node) const
{
    stack.push_back(std::move(node));
}

// Records the height of a node over its operands. A flat chain ("a OR b OR ...", a long sum)
// is a tree as high as it has terms, and every walk of the tree recurses once per level.
void CompileAst::SetHeight(IExpressionNode& node, const NodePtr& operand, const NodePtr* other)
{
    node.height = std::max(operand->height, other ? (*other)->height : 0u) + 1;
    if (node.height > kMaxTreeHeight)
        throw std::runtime_error("Boolean expression is nested too deeply");
}

NodePtr CompileAst::DefaultColumn() const
{
    return std::make_shared<NodeVariable>("", symbolTable);
}

void CompileAst::operator()(ByteCode code) const
{
    NodePtr right = Pop();
    NodePtr unary;
    switch (code) {
    case ByteCode::Negate:
        unary = std::make_shared<NodeNegate>(right, "-");
        break;
    case ByteCode::LogicalNot:
        unary = std::make_shared<NodeLogicalNot>(PromoteLiteral(right, *this), "!");
        break;
    case ByteCode::UnaryAnd:
        unary = std::make_shared<NodeUnaryAnd>(right);
        break;
    default:
        break;
    }
    if (unary) {
        SetHeight(*unary, right, nullptr);
        Push(std::move(unary));
        return;
    }

    NodePtr left = Pop();
    if (code == ByteCode::And || code == ByteCode::Or) {
        // A leading AND overrides the operator it meets.
        if (auto* marker = dynamic_cast<NodeUnaryAnd*>(left.get())) {
            left = marker->GetOperand();
            code = ByteCode::And;
        }
        if (auto* marker = dynamic_cast<NodeUnaryAnd*>(right.get())) {
            right = marker->GetOperand();
            code = ByteCode::And;
        }
        right = PromoteLiteral(std::move(right), *this);
        left = PromoteLiteral(std::move(left), *this);
    }

    NodePtr node;
    switch (code) {
    case ByteCode::StartsWith:
        node = std::make_shared<NodeStringPredicate>(&StartsWith, left, right, " starts_with ");
        break;
    case ByteCode::IStartsWith:
        node = std::make_shared<NodeIStringPredicate>(&IStartsWith, left, right, " istarts_with ");
        break;
    case ByteCode::EndsWith:
        node = std::make_shared<NodeStringPredicate>(&EndsWith, left, right, " ends_with ");
        break;
    case ByteCode::IEndsWith:
        node = std::make_shared<NodeIStringPredicate>(&IEndsWith, left, right, " iends_with ");
        break;
    case ByteCode::Equals:
        node = std::make_shared<NodeStringPredicate>(&Equals, left, right, " equals ");
        break;
    case ByteCode::IEquals:
        node = std::make_shared<NodeIStringPredicate>(&IEquals, left, right, " iequals ");
        break;
    case ByteCode::Contains:
        node = std::make_shared<NodeStaticComparison>(true, false, left, right, " ~ ");
        break;
    case ByteCode::NotContains:
        node = std::make_shared<NodeLogicalNot>(
            std::make_shared<NodeStaticComparison>(true, false, left, right, " !~ "), "!");
        break;
    case ByteCode::IContains:
        node = std::make_shared<NodeStaticComparison>(false, false, left, right, " icontains ");
        break;
    case ByteCode::RegexMatch:
        node = std::make_shared<NodeStaticRegExMatch>(true, left, right, " regex_match ");
        break;
    case ByteCode::IRegexMatch:
        node = std::make_shared<NodeStaticRegExMatch>(false, left, right, " iregex_match ");
        break;
    case ByteCode::RegexSearch:
        node = std::make_shared<NodeStaticRegExSearch>(true, left, right, " =~ ");
        break;
    case ByteCode::IRegexSearch:
        node = std::make_shared<NodeStaticRegExSearch>(false, left, right, " iregex_search ");
        break;
    case ByteCode::Equal:
        node = Binary<std::equal_to<Scalar>>(left, right, " == ");
        break;
    case ByteCode::NotEqual:
        node = Binary<std::not_equal_to<Scalar>>(left, right, " != ");
        break;
    case ByteCode::Less:
        node = Binary<std::less<Scalar>>(left, right, " < ");
        break;
    case ByteCode::LessEqual:
        node = Binary<std::less_equal<Scalar>>(left, right, " <= ");
        break;
    case ByteCode::Greater:
        node = Binary<std::greater<Scalar>>(left, right, " > ");
        break;
    case ByteCode::GreaterEqual:
        node = Binary<std::greater_equal<Scalar>>(left, right, " >= ");
        break;
    case ByteCode::And:
        node = Binary<std::logical_and<Scalar>>(left, right, " AND ");
        break;
    case ByteCode::Or:
        node = Binary<std::logical_or<Scalar>>(left, right, " OR ");
        break;
    case ByteCode::Plus:
        node = Binary<std::plus<Scalar>>(left, right, " + ");
        break;
    case ByteCode::Minus:
        node = Binary<std::minus<Scalar>>(left, right, " - ");
        break;
    case ByteCode::Multiply:
        node = Binary<std::multiplies<Scalar>>(left, right, " * ");
        break;
    case ByteCode::Divide:
        node = Binary<std::divides<Scalar>>(left, right, " / ");
        break;
    default:
        return; // an operand code, or no code at all: both operands are dropped
    }
    SetHeight(*node, left, &right);
    Push(std::move(node));
}

void CompileAst::operator()(ByteCode code, int value) const
{
    switch (code) {
    case ByteCode::Integer:
    case ByteCode::String:
        Push(std::make_shared<NodeLiteral>(Scalar(value)));
        break;
    case ByteCode::Boolean:
        Push(std::make_shared<NodeLiteral>(Scalar(value != 0)));
        break;
    default:
        break;
    }
}

void CompileAst::operator()(ByteCode code, const std::string& text) const
{
    switch (code) {
    case ByteCode::Boolean:
        Push(std::make_shared<NodeLiteral>(Scalar(text != "false")));
        break;
    case ByteCode::Word:
        Push(std::make_shared<NodeStaticComparison>(false, true, DefaultColumn(),
                                                    std::make_shared<NodeLiteral>(Scalar(text)), " contains word "));
        break;
    default:
        break;
    }
}

void CompileAst::operator()(ByteCode code, const std::vector<char>& chars) const
{
    std::string text(chars.begin(), chars.end());
    switch (code) {
    case ByteCode::String:
        ExpandVariables(text, *this);
        Push(std::make_shared<NodeLiteral>(Scalar(std::move(text))));
        break;
    case ByteCode::Word:
        (*this)(code, text);
        break;
    case ByteCode::UserVariable: {
        Scalar value = symbolTable->GetVariableValue(text);
        Push(std::make_shared<NodeConstVariable>(std::move(text), std::move(value)));
        break;
    }
    case ByteCode::AttributeVariable:
        Push(std::make_shared<NodeVariable>(std::move(text), symbolTable));
        break;
    default:
        break;
    }
}

NodePtr CompileAst::PromoteLiteral(NodePtr node, const CompileAst& compiler)
{
    auto* literal = dynamic_cast<NodeLiteral*>(node.get());
    if (!literal)
        return node;
    if (!literal->GetValue().IsString())
        node = std::make_shared<NodeLiteral>(Scalar(literal->GetValue().ToString()));
    return std::make_shared<NodeStaticComparison>(true, false, compiler.DefaultColumn(), std::move(node),
                                                  " contains phrase ");
}

void CompileAst::ExpandVariables(std::string& text, const CompileAst& compiler)
{
    std::size_t pos = text.find('%');
    while (pos != std::string::npos && pos + 1 < text.size()) {
        std::string name;
        std::size_t end;
        if (text[pos + 1] == '(') {
            std::size_t close = text.find(')', pos + 2);
            if (close == std::string::npos)
                return;
            name = text.substr(pos + 2, close - pos - 2);
            end = close + 1;
        } else {
            end = text.find_first_of(variableDelimiters, pos + 1);
            if (end == std::string::npos)
                end = text.size();
            name = text.substr(pos + 1, end - pos - 1);
        }
        std::string value = compiler.symbolTable->GetVariableValue(name).ToString();
        if (!value.empty()) {
            text.replace(pos, end - pos, value);
            end = pos + value.size(); // values are never expanded again
        }
        pos = text.find('%', end);
    }
}

} // namespace bel::impl

namespace bel {

void CollectVariableNames(const std::string& text, std::set<std::string>& names)
{
    std::size_t pos = text.find('%');
    while (pos != std::string::npos && pos + 1 < text.size()) {
        std::size_t end;
        if (text[pos + 1] == '(') {
            std::size_t close = text.find(')', pos + 2);
            if (close == std::string::npos)
                return;
            std::string name = text.substr(pos + 2, close - pos - 2);
            if (!impl::StartsWithEnv(name))
                names.insert(std::move(name));
            end = close + 1;
        } else {
            end = text.find_first_of(impl::collectDelimiters, pos + 1);
            if (end == std::string::npos)
                end = text.size();
            std::string name = text.substr(pos + 1, end - pos - 1);
            if (!name.empty() && name != "env" && !impl::StartsWithEnv(name))
                names.insert(std::move(name));
        }
        pos = text.find('%', end);
    }
}

} // namespace bel
