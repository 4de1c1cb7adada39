#pragma once
// Finding the next byte of a small set in a text, sixteen bytes at a time where the processor
// allows: the escaping writers copy the runs between such bytes whole, and most texts hold none.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace bytescan {

// The position of the first byte of text from `from` on that is one of Set (or, with
// HighBytes, from 0x80 on); text.size() when there is none.
template <bool HighBytes, char... Set>
std::size_t FindAny(std::string_view text, std::size_t from = 0)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        __m128i hits = _mm_setzero_si128();
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Set)))), ...);
        int mask = _mm_movemask_epi8(hits);
        if constexpr (HighBytes)
            mask |= _mm_movemask_epi8(block);
        if (mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < size; ++i) {
        const char c = data[i];
        if (((c == Set) || ...) || (HighBytes && static_cast<unsigned char>(c) >= 0x80))
            return i;
    }
    return size;
}

// The position of the first byte of text from `from` on that is from 0x80 on; text.size() when
// there is none. It is asked about every column text, most of them short and ASCII: a text is
// first swept whole, its blocks joined without a branch each, the bytes after the last whole
// block are looked at in the block that ends with the text (not one by one as FindAny does),
// and a short text eight bytes at a time.
inline std::size_t FindHighByte(std::string_view text, std::size_t from = 0)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    if (size >= 16) {
        if (size - i >= 16) {
            // Most texts hold none: all their blocks at once, without a branch each.
            __m128i any = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + size - 16));
            for (std::size_t at = i; at + 16 <= size; at += 16)
                any = _mm_or_si128(any, _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + at)));
            if (_mm_movemask_epi8(any) == 0)
                return size;
        }
        for (; i + 16 <= size; i += 16) {
            const int mask = _mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i)));
            if (mask != 0)
                return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
        }
        if (i >= size)
            return size;
        // The block that ends with the text, without its bytes before i.
        const std::size_t last = size - 16;
        const unsigned mask =
            static_cast<unsigned>(_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(data + last)))) &
            (~0u << (i - last));
        return mask != 0 ? last + static_cast<std::size_t>(__builtin_ctz(mask)) : size;
    }
#endif
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, data + i, 8);
        const std::uint64_t high = word & 0x8080808080808080ULL;
        if (high != 0) {
            // The lowest byte of the word is the first (little-endian processors).
            if constexpr (std::endian::native == std::endian::little)
                return i + static_cast<std::size_t>(__builtin_ctzll(high)) / 8;
            break;
        }
    }
    for (; i < size; ++i) {
        if (static_cast<unsigned char>(data[i]) >= 0x80)
            return i;
    }
    return size;
}

// The position of the first byte of text from `from` on that is one of Set, below 0x20 or from
// 0x80 on (what no XML text may hold as it is, or must be checked first); text.size() when
// there is none.
template <char... Set>
std::size_t FindAnyOrControl(std::string_view text, std::size_t from = 0)
{
    const char* const data = text.data();
    const std::size_t size = text.size();
    std::size_t i = from;
#if defined(__SSE2__)
    for (; i + 16 <= size; i += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
        // Signed: the bytes from 0x80 on count as below 0x20 too.
        __m128i hits = _mm_cmplt_epi8(block, _mm_set1_epi8(0x20));
        ((hits = _mm_or_si128(hits, _mm_cmpeq_epi8(block, _mm_set1_epi8(Set)))), ...);
        const int mask = _mm_movemask_epi8(hits);
        if (mask != 0)
            return i + static_cast<std::size_t>(__builtin_ctz(static_cast<unsigned>(mask)));
    }
#endif
    for (; i < size; ++i) {
        const auto c = static_cast<unsigned char>(data[i]);
        if (((data[i] == Set) || ...) || c < 0x20 || c >= 0x80)
            return i;
    }
    return size;
}

// As ReplaceRuns below, with find(text, from) giving the next byte to look at.
template <typename Find, typename Out, typename Replace>
void ReplaceFoundRuns(std::string_view text, Find&& find, Out&& out, Replace&& replacement)
{
    std::size_t run = 0;
    for (std::size_t i = find(text, 0); i < text.size(); i = find(text, i)) {
        std::size_t next = i + 1;
        const std::string_view r = replacement(i, next);
        if (r.data() == nullptr) {
            i = next;
            continue;
        }
        if (i > run)
            out(text.substr(run, i - run));
        if (!r.empty())
            out(r);
        run = next;
        i = next;
    }
    if (run < text.size())
        out(text.substr(run));
}

// Calls out(run) for each run of text between the bytes of Set (and, with HighBytes, those from
// 0x80 on) and out(replacement(position)) for each such byte whose replacement is not null; a
// null replacement keeps the byte in its run. replacement may move position past more bytes
// it consumed (then they belong to neither run).
template <bool HighBytes, char... Set, typename Out, typename Replace>
void ReplaceRuns(std::string_view text, Out&& out, Replace&& replacement)
{
    ReplaceFoundRuns(
        text, [](std::string_view t, std::size_t from) { return FindAny<HighBytes, Set...>(t, from); }, out,
        replacement);
}

} // namespace bytescan
