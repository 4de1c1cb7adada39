#pragma once
// Boyer-Moore-Horspool substring search, case-sensitive or not (ASCII folding only), with an
// optional whole-word rule. The contains conditions of the filter language and the view's
// find engine share it.

#include <array>
#include <cstdint>
#include <string>

namespace bel::impl {

class BoyerMooreSearcher {
public:
    BoyerMooreSearcher() = default;
    BoyerMooreSearcher(const char* pattern, bool caseSensitive, bool wholeWord);

    void Compile(const char* pattern, bool caseSensitive, bool wholeWord);

    // Offset of the first accepted match, or -1. An empty pattern matches only an empty text.
    int Find(const char* text, unsigned n) const;
    int Search(const char* text, unsigned n) const;
    int SearchNoCase(const char* text, unsigned n) const;
    bool IsWholeWord(const char* text, unsigned n, int pos) const;

    const std::string& GetPattern() const { return pattern; }
    bool IsCaseSensitive() const { return caseSensitive; }
    bool IsWholeWordSearch() const { return wholeWord; }

private:
    template <bool Fold>
    int Run(const char* text, unsigned n) const;
    // Start of the leftmost occurrence at or after from, or -1.
    template <bool Fold>
    long Scan(const unsigned char* text, std::size_t n, std::size_t from) const;

    std::string pattern;
    int length = 0;
    bool caseSensitive = true;
    bool wholeWord = false;
    // Shift per byte value. Wider than a byte, so patterns of any length shift correctly.
    std::array<std::uint32_t, 256> skip{};
};

} // namespace bel::impl
