#include "filterlang/IExpressionNode.h"

#include "filterlang/NodeBinaryOperation.h"
#include "filterlang/NodeConstVariable.h"
#include "filterlang/NodeLiteral.h"
#include "filterlang/NodeStaticComparison.h"
#include "filterlang/NodeStaticRegEx.h"
#include "filterlang/NodeStringComparison.h"
#include "filterlang/NodeUnary.h"
#include "filterlang/NodeUnaryAnd.h"
#include "filterlang/NodeVariable.h"

#include <stdexcept>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace bel::impl {

namespace {

#define BEL_SCALAR_OP(op) "<struct std::" #op "<class bel::Scalar> >"

// Fixed spellings, so that error texts read the same whatever compiler built the program.
const std::pair<std::type_index, const char*> classNames[] = {
    {typeid(NodeLiteral), "class bel::impl::NodeLiteral"},
    {typeid(NodeVariable), "class bel::impl::NodeVariable"},
    {typeid(NodeConstVariable), "class bel::impl::NodeConstVariable"},
    {typeid(NodeUnaryAnd), "class bel::impl::NodeUnaryAnd"},
    {typeid(NodeNegate), "class bel::impl::NodeUnary" BEL_SCALAR_OP(negate)},
    {typeid(NodeLogicalNot), "class bel::impl::NodeUnary" BEL_SCALAR_OP(logical_not)},
    {typeid(NodeLogicalAnd), "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(logical_and)},
    {typeid(NodeLogicalOr), "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(logical_or)},
    {typeid(NodeBinaryOperation<std::plus<Scalar>>), "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(plus)},
    {typeid(NodeBinaryOperation<std::minus<Scalar>>), "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(minus)},
    {typeid(NodeBinaryOperation<std::multiplies<Scalar>>),
     "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(multiplies)},
    {typeid(NodeBinaryOperation<std::divides<Scalar>>), "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(divides)},
    {typeid(NodeBinaryOperation<std::equal_to<Scalar>>),
     "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(equal_to)},
    {typeid(NodeBinaryOperation<std::not_equal_to<Scalar>>),
     "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(not_equal_to)},
    {typeid(NodeBinaryOperation<std::less<Scalar>>), "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(less)},
    {typeid(NodeBinaryOperation<std::less_equal<Scalar>>),
     "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(less_equal)},
    {typeid(NodeBinaryOperation<std::greater<Scalar>>), "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(greater)},
    {typeid(NodeBinaryOperation<std::greater_equal<Scalar>>),
     "class bel::impl::NodeBinaryOperation" BEL_SCALAR_OP(greater_equal)},
    {typeid(NodeStaticComparison), "class bel::impl::NodeStaticComparison"},
    {typeid(NodeStaticRegExMatch), "class bel::impl::NodeStaticRegExMatch"},
    {typeid(NodeStaticRegExSearch), "class bel::impl::NodeStaticRegExSearch"},
    {typeid(NodeStringPredicate),
     "class bel::impl::NodeStringComparison<bool (__cdecl*)(class std::basic_string<char,struct "
     "std::char_traits<char>,class std::allocator<char> > const &,class std::basic_string<char,"
     "struct std::char_traits<char>,class std::allocator<char> > const &)>"},
    {typeid(NodeIStringPredicate),
     "class bel::impl::NodeIStringComparison<bool (__cdecl*)(class std::basic_string<char,struct "
     "std::char_traits<char>,class std::allocator<char> > const &,class std::basic_string<char,"
     "struct std::char_traits<char>,class std::allocator<char> > const &,class std::locale const "
     "&)>"},
};

#undef BEL_SCALAR_OP

} // namespace

std::string NodeClassName(const IExpressionNode& node)
{
    std::type_index type(typeid(node));
    for (const auto& [index, name] : classNames) {
        if (index == type)
            return name;
    }
    return "class bel::impl::IExpressionNode";
}

void IExpressionNode::OutputQORVTraceFilterXml(std::ostream&, int)
{
    throw std::runtime_error("bel::impl::IExpressionNode::OutputQORVTraceFilterXml: Export rule not implemented for(" +
                             NodeClassName(*this) + "). label=" + label() + ", asString=" + asString());
}

} // namespace bel::impl
