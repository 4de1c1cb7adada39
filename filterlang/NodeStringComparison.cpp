#include "filterlang/NodeStringComparison.h"

#include <stdexcept>

namespace bel::impl {

namespace {

bool EqualNoCase(const char* a, const char* b, std::size_t n, const std::locale& loc)
{
    const auto& ctype = std::use_facet<std::ctype<char>>(loc);
    for (std::size_t i = 0; i < n; ++i) {
        if (ctype.toupper(a[i]) != ctype.toupper(b[i]))
            return false;
    }
    return true;
}

} // namespace

bool StartsWith(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool EndsWith(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool Equals(const std::string& a, const std::string& b)
{
    return a == b;
}

bool IStartsWith(const std::string& text, const std::string& prefix, const std::locale& loc)
{
    return text.size() >= prefix.size() && EqualNoCase(text.data(), prefix.data(), prefix.size(), loc);
}

bool IEndsWith(const std::string& text, const std::string& suffix, const std::locale& loc)
{
    return text.size() >= suffix.size() &&
           EqualNoCase(text.data() + (text.size() - suffix.size()), suffix.data(), suffix.size(), loc);
}

bool IEquals(const std::string& a, const std::string& b, const std::locale& loc)
{
    return a.size() == b.size() && EqualNoCase(a.data(), b.data(), a.size(), loc);
}

void CheckStringOperands(IExpressionNode& left, IExpressionNode& right)
{
    int steps = 0;
    const Scalar& l = left.evaluate(steps);
    if (!l.IsString())
        throw std::runtime_error(std::string("left-hand operand of comparison must be a String, current type=") +
                                 l.TypeName());
    const Scalar& r = right.evaluate(steps);
    if (!r.IsString())
        throw std::runtime_error(std::string("right-hand operand of comparison must be a String, current type=") +
                                 r.TypeName());
}

} // namespace bel::impl
