#include "filterlang/RegexPrefilter.h"

#include <cctype>
#include <optional>
#include <string_view>

namespace bel::impl {

namespace {

// The longest run of literal characters that every match of the alternative holds, or
// nothing when the alternative cannot be followed.
std::optional<std::string> LongestRequiredRun(const std::string& p)
{
    std::string best, run;
    auto endRun = [&] {
        if (run.size() > best.size())
            best = run;
        run.clear();
    };
    std::size_t i = 0;
    const std::size_t n = p.size();
    while (i < n) {
        const char c = p[i];
        std::optional<char> literal;
        std::size_t end = i + 1;
        if (c == '\\') {
            if (i + 1 >= n)
                return std::nullopt;
            const char e = p[i + 1];
            // The escaped syntax characters are themselves; every other escape is a class, an
            // anchor (\< \> \` \' among them), a reference or a code.
            if (std::string_view(".*+?()[]{}|^$\\/-").find(e) != std::string_view::npos)
                literal = e;
            end = i + 2;
        } else if (c == '[') {
            std::size_t j = i + 1;
            if (j < n && p[j] == '^')
                ++j;
            if (j < n && p[j] == ']')
                return std::nullopt; // "[]": the dialects disagree
            for (; j < n && p[j] != ']'; ++j)
                if (p[j] == '\\')
                    ++j;
            if (j >= n)
                return std::nullopt;
            end = j + 1;
        } else if (c == '(') {
            if (i + 1 < n && p[i + 1] == '?')
                return std::nullopt; // options, look-arounds, comments
            int depth = 0;
            std::size_t j = i;
            bool inClass = false;
            for (; j < n; ++j) {
                if (p[j] == '\\') {
                    ++j;
                } else if (inClass) {
                    inClass = p[j] != ']';
                } else if (p[j] == '[') {
                    inClass = true;
                } else if (p[j] == '(') {
                    ++depth;
                } else if (p[j] == ')' && --depth == 0) {
                    break;
                }
            }
            if (j >= n)
                return std::nullopt;
            end = j + 1;
        } else if (c == ')' || c == '*' || c == '+' || c == '?' || c == '{' || c == '|') {
            return std::nullopt;
        } else if (c != '.' && c != '^' && c != '$') {
            literal = c;
        }

        // The quantifier after the atom.
        bool optional = false;
        bool repeated = false;
        if (end < n) {
            const char q = p[end];
            if (q == '?' || q == '*') {
                optional = true;
                ++end;
            } else if (q == '+') {
                repeated = true;
                ++end;
            } else if (q == '{') {
                const std::size_t close = p.find('}', end);
                if (close == std::string::npos || close == end + 1 ||
                    !std::isdigit(static_cast<unsigned char>(p[end + 1])))
                    return std::nullopt;
                for (std::size_t k = end + 1; k < close; ++k)
                    if (!std::isdigit(static_cast<unsigned char>(p[k])) && p[k] != ',')
                        return std::nullopt;
                // The least count decides: none at all makes the atom optional.
                std::size_t k = end + 1;
                while (k < close && p[k] == '0')
                    ++k;
                optional = k == close || !std::isdigit(static_cast<unsigned char>(p[k]));
                repeated = !optional;
                end = close + 1;
            }
            if (end < n && (optional || repeated) && (p[end] == '?' || p[end] == '+'))
                ++end; // lazy or possessive
        }
        if (literal && !optional) {
            run += *literal;
            if (repeated)
                endRun();
        } else {
            endRun();
        }
        i = end;
    }
    endRun();
    return best;
}

} // namespace

std::vector<std::string> RequiredLiterals(const std::string& pattern)
{
    if (pattern.find("\\Q") != std::string::npos)
        return {};
    std::vector<std::string> alternatives(1);
    int depth = 0;
    bool inClass = false;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '\\' && i + 1 < pattern.size()) {
            alternatives.back() += c;
            alternatives.back() += pattern[++i];
            continue;
        }
        if (inClass)
            inClass = c != ']';
        else if (c == '[')
            inClass = true;
        else if (c == '(')
            ++depth;
        else if (c == ')')
            --depth;
        else if (c == '|' && depth == 0) {
            alternatives.emplace_back();
            continue;
        }
        alternatives.back() += c;
    }
    std::vector<std::string> literals;
    for (const std::string& alternative : alternatives) {
        auto literal = LongestRequiredRun(alternative);
        if (!literal || literal->empty())
            return {};
        literals.push_back(*literal);
    }
    return literals;
}

bool IsLiteralAlternation(const std::string& pattern)
{
    if (pattern.empty())
        return false;
    bool emptyAlternative = true;
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        const char c = pattern[i];
        if (c == '|') {
            if (emptyAlternative)
                return false;
            emptyAlternative = true;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= pattern.size() ||
                std::string_view(".*+?()[]{}|^$\\/-").find(pattern[i + 1]) == std::string_view::npos)
                return false;
            ++i;
        } else if (std::string_view(".*+?()[]{}^$").find(c) != std::string_view::npos) {
            return false;
        }
        emptyAlternative = false;
    }
    return !emptyAlternative;
}

void RegexPrefilter::Build(const std::string& pattern, bool caseSensitive)
{
    searchers.clear();
    exact = IsLiteralAlternation(pattern);
    for (const std::string& literal : RequiredLiterals(pattern))
        searchers.emplace_back(literal.c_str(), caseSensitive, false);
}

bool RegexPrefilter::MayMatch(const char* text, unsigned n) const
{
    if (searchers.empty())
        return true;
    for (const BoyerMooreSearcher& searcher : searchers)
        if (searcher.Find(text, n) >= 0)
            return true;
    return false;
}

} // namespace bel::impl
