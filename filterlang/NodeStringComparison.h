#pragma once

#include "filterlang/IExpressionNode.h"
#include "filterlang/TraceFilterXml.h"

#include <locale>

namespace bel::impl {

using StringPredicate = bool (*)(const std::string&, const std::string&);
using IStringPredicate = bool (*)(const std::string&, const std::string&, const std::locale&);

bool StartsWith(const std::string& text, const std::string& prefix);
bool EndsWith(const std::string& text, const std::string& suffix);
bool Equals(const std::string& a, const std::string& b);
// Each pair of characters compared after upper-casing both with the locale.
bool IStartsWith(const std::string& text, const std::string& prefix, const std::locale& loc);
bool IEndsWith(const std::string& text, const std::string& suffix, const std::locale& loc);
bool IEquals(const std::string& a, const std::string& b, const std::locale& loc);

// Checks of both string-comparison classes: both values must be Strings (left first).
void CheckStringOperands(IExpressionNode& left, IExpressionNode& right);

// Starts-with, ends-with or equals between two String values. Both operands are evaluated once
// while building and must be Strings.
template <class Fn>
class NodeStringComparison : public IExpressionNode {
public:
    NodeStringComparison(Fn predicate, NodePtr left, NodePtr right, const char* display)
        : left(std::move(left)), right(std::move(right)), predicate(predicate), display(display)
    {
        CheckStringOperands(*this->left, *this->right);
    }

    const Scalar& evaluate(int& steps) override
    {
        const std::string& r = right->evaluate(steps).ToString();
        const std::string& l = left->evaluate(steps).ToString();
        return predicate(l, r) ? Scalar::True : Scalar::False;
    }

    std::string asString() override { return "(" + left->asString() + display + right->asString() + ")"; }
    const char* label() override { return "string comparison"; }
    // Written as a substring match: the trace filter has no anchored comparisons.
    void OutputQORVTraceFilterXml(std::ostream& out, int level) override
    {
        WriteTraceMatch(out, level, *left, *right, "0");
    }

    const NodePtr& GetLeft() const { return left; }
    const NodePtr& GetRight() const { return right; }

private:
    NodePtr left;
    NodePtr right;
    Fn predicate;
    const char* display;
};

// The case-insensitive predicates. They fold with the classic locale, so the outcome never
// depends on the process locale: only A-Z and a-z fold.
template <class Fn>
class NodeIStringComparison : public IExpressionNode {
public:
    NodeIStringComparison(Fn predicate, NodePtr left, NodePtr right, const char* display)
        : left(std::move(left)), right(std::move(right)), predicate(predicate), display(display)
    {
        CheckStringOperands(*this->left, *this->right);
    }

    const Scalar& evaluate(int& steps) override
    {
        const std::string& r = right->evaluate(steps).ToString();
        const std::string& l = left->evaluate(steps).ToString();
        return predicate(l, r, std::locale::classic()) ? Scalar::True : Scalar::False;
    }

    std::string asString() override { return "(" + left->asString() + display + right->asString() + ")"; }
    const char* label() override { return "string comparison"; }
    void OutputQORVTraceFilterXml(std::ostream& out, int level) override
    {
        WriteTraceMatch(out, level, *left, *right, "2");
    }

    const NodePtr& GetLeft() const { return left; }
    const NodePtr& GetRight() const { return right; }

private:
    NodePtr left;
    NodePtr right;
    Fn predicate;
    const char* display;
};

using NodeStringPredicate = NodeStringComparison<StringPredicate>;
using NodeIStringPredicate = NodeIStringComparison<IStringPredicate>;

} // namespace bel::impl
