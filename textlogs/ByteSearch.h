#pragma once
// The searches that end delimited, line-end and enclosure fields: the first wanted byte or zero
// byte, in one pass where a memchr for each would read a field twice.

#include <algorithm>
#include <cstddef>
#include <cstdint>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace textsearch {

// The first c or zero byte in [begin, end), or end.
inline const char* FindByteOrZero(const char* begin, const char* end, char c)
{
    const char* p = begin;
#ifdef __SSE2__
    const __m128i wanted = _mm_set1_epi8(c);
    const __m128i zero = _mm_setzero_si128();
    for (; end - p >= 16; p += 16) {
        const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const int hits = _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(block, wanted), _mm_cmpeq_epi8(block, zero)));
        if (hits != 0)
            return p + __builtin_ctz(static_cast<unsigned>(hits));
    }
#endif
    while (p < end && *p != c && *p != 0)
        ++p;
    return p;
}

// The same search for a byte that mostly stands within the first two: those are looked at one
// by one before the block search.
inline const char* FindNearByteOrZero(const char* begin, const char* end, char c)
{
    const char* p = begin;
    for (const char* near = begin + std::min<std::ptrdiff_t>(end - begin, 2); p < near; ++p)
        if (*p == c || *p == 0)
            return p;
    return FindByteOrZero(p, end, c);
}

} // namespace textsearch
