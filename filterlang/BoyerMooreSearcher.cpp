#include "filterlang/BoyerMooreSearcher.h"

#include <climits>
#include <cstring>

namespace bel::impl {

namespace {

// Lower case of the C locale: only A-Z fold.
struct LowerTable {
    unsigned char map[256];
    constexpr LowerTable() : map()
    {
        for (int c = 0; c < 256; ++c)
            map[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c);
    }
};
constexpr LowerTable lower;

// White space or punctuation of the C locale; the underscore is punctuation, bytes of 0x80
// and above are neither.
bool IsBoundary(unsigned char c)
{
    if (c == ' ' || (c >= '\t' && c <= '\r'))
        return true;
    if (c < 0x21 || c > 0x7e)
        return false;
    bool alnum = (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    return !alnum;
}

} // namespace

BoyerMooreSearcher::BoyerMooreSearcher(const char* pattern, bool caseSensitive, bool wholeWord)
{
    Compile(pattern, caseSensitive, wholeWord);
}

void BoyerMooreSearcher::Compile(const char* text, bool caseSensitive_, bool wholeWord_)
{
    pattern = text ? text : "";
    length = pattern.size() > std::size_t(INT_MAX) ? INT_MAX : int(pattern.size());
    pattern.resize(std::size_t(length));
    caseSensitive = caseSensitive_;
    wholeWord = wholeWord_;
    if (!caseSensitive) {
        for (char& c : pattern)
            c = static_cast<char>(lower.map[static_cast<unsigned char>(c)]);
    }
    if (length == 0)
        return;
    skip.fill(std::uint32_t(length));
    for (int i = 0; i < length - 1; ++i)
        skip[static_cast<unsigned char>(pattern[std::size_t(i)])] = std::uint32_t(length - 1 - i);
}

int BoyerMooreSearcher::Find(const char* text, unsigned n) const
{
    if (length == 0)
        return n == 0 ? 0 : -1;
    if (n < unsigned(length))
        return -1;
    return caseSensitive ? Search(text, n) : SearchNoCase(text, n);
}

int BoyerMooreSearcher::Search(const char* text, unsigned n) const
{
    return Run<false>(text, n);
}

int BoyerMooreSearcher::SearchNoCase(const char* text, unsigned n) const
{
    return Run<true>(text, n);
}

template <bool Fold>
int BoyerMooreSearcher::Run(const char* text, unsigned n) const
{
    if (length == 0)
        return n == 0 ? 0 : -1;
    if (n < unsigned(length) || n > unsigned(INT_MAX))
        return -1;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    const auto* p = reinterpret_cast<const unsigned char*>(pattern.data());
    const std::size_t last = std::size_t(length) - 1;
    auto at = [t](std::size_t i) { return Fold ? lower.map[t[i]] : t[i]; };
    std::size_t b = last;
    while (b < n) {
        std::size_t k = 0;
        while (k <= last && at(b - k) == p[last - k])
            ++k;
        if (k > last) {
            int s = int(b - last);
            if (IsWholeWord(text, n, s))
                return s;
            b += std::size_t(length);
        } else {
            b += skip[at(b)];
        }
    }
    return -1;
}

bool BoyerMooreSearcher::IsWholeWord(const char* text, unsigned n, int pos) const
{
    if (!wholeWord)
        return true;
    const auto* t = reinterpret_cast<const unsigned char*>(text);
    if (pos > 0 && !IsBoundary(t[pos - 1]))
        return false;
    std::size_t after = std::size_t(pos) + std::size_t(length);
    if (after < n && !IsBoundary(t[after]))
        return false;
    return true;
}

} // namespace bel::impl
