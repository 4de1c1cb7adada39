#include "filterlang/NodeStaticComparison.h"

#include "filterlang/NodeConstVariable.h"
#include "filterlang/NodeLiteral.h"
#include "filterlang/TraceFilterXml.h"

#include <stdexcept>

namespace bel::impl {

const Scalar* ConstantOperandValue(IExpressionNode& node, bool& isLiteral)
{
    isLiteral = false;
    if (auto* literal = dynamic_cast<NodeLiteral*>(&node)) {
        isLiteral = true;
        return &literal->GetValue();
    }
    if (auto* variable = dynamic_cast<NodeConstVariable*>(&node))
        return &variable->GetValue();
    return nullptr;
}

NodeStaticComparison::NodeStaticComparison(bool caseSensitive, bool wholeWord, NodePtr left, NodePtr right,
                                           const char* display)
    : left(std::move(left)), right(std::move(right)), caseSensitive(caseSensitive), display(display)
{
    bool isLiteral = false;
    const Scalar* pattern = ConstantOperandValue(*this->right, isLiteral);
    if (!pattern)
        throw std::runtime_error("right-hand operand of comparison must be a string literal or const variable, "
                                 "current type=" +
                                 this->right->asString());
    if (isLiteral && !pattern->IsString())
        throw std::runtime_error(std::string("right-hand operand of comparison must be a String, current type=") +
                                 pattern->TypeName());
    searcher.Compile(pattern->ToString().c_str(), caseSensitive, wholeWord);
}

const Scalar& NodeStaticComparison::evaluate(int& steps)
{
    const std::string& text = left->evaluate(steps).ToString();
    return searcher.Find(text.data(), unsigned(text.size())) >= 0 ? Scalar::True : Scalar::False;
}

std::string NodeStaticComparison::asString()
{
    return "(" + left->asString() + display + right->asString() + ")";
}

const char* NodeStaticComparison::label()
{
    return "contains condition";
}

void NodeStaticComparison::OutputQORVTraceFilterXml(std::ostream& out, int level)
{
    WriteTraceMatch(out, level, *left, *right, caseSensitive ? "0" : "2");
}

} // namespace bel::impl
