#pragma once
// The UTF-8 bytes of one code point, for the decoders that build UTF-8 themselves.

#include <cstddef>
#include <string>

// Writes the one to four bytes of c (at most 0x10FFFF) at out and answers the end.
inline char* EncodeUtf8(char32_t c, char* out)
{
    if (c < 0x80) {
        *out++ = static_cast<char>(c);
    } else if (c < 0x800) {
        *out++ = static_cast<char>(0xC0 | (c >> 6));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        *out++ = static_cast<char>(0xE0 | (c >> 12));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    } else {
        *out++ = static_cast<char>(0xF0 | (c >> 18));
        *out++ = static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        *out++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *out++ = static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

inline void AppendUtf8(std::string& out, char32_t c)
{
    char bytes[4];
    const char* end = EncodeUtf8(c, bytes);
    // Byte by byte: g++ 12 warns falsely about overlap on append(first, last) here.
    for (const char* b = bytes; b != end; ++b)
        out += *b;
}

// True when the bytes are well-formed UTF-8 (no overlong forms, surrogates or code points above
// 0x10FFFF). With cutShort, a sequence that the end of the bytes cuts short counts as valid:
// the bytes are then a sample cut from a longer text.
inline bool IsValidUtf8(const unsigned char* p, std::size_t n, bool cutShort)
{
    std::size_t i = 0;
    while (i < n) {
        const unsigned char b = p[i];
        if (b < 0x80) {
            ++i;
            continue;
        }
        std::size_t length;
        unsigned char low = 0x80, high = 0xBF; // range of the second byte
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            if (b == 0xE0)
                low = 0xA0;
            else if (b == 0xED)
                high = 0x9F;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            if (b == 0xF0)
                low = 0x90;
            else if (b == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= n)
                return cutShort;
            const unsigned char c = p[i + k];
            if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}
