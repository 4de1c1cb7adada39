#pragma once
// The UTF-8 bytes of one code point, for the decoders that build UTF-8 themselves.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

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

// The length of the well-formed UTF-8 sequence at p (no overlong forms, surrogates or code
// points above 0x10FFFF) among the n bytes there: 1 to 4; 0 when the bytes there are not one;
// n + 1 when the sequence begins well but the n bytes end first.
inline std::size_t Utf8SequenceLength(const unsigned char* p, std::size_t n)
{
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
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
        return 0;
    }
    for (std::size_t k = 1; k < length; ++k) {
        if (k >= n)
            return n + 1;
        const unsigned char c = p[k];
        if (k == 1 ? (c < low || c > high) : (c < 0x80 || c > 0xBF))
            return 0;
    }
    return length;
}

// True when the bytes are well-formed UTF-8. With cutShort, a sequence that the end of the
// bytes cuts short counts as valid: the bytes are then a sample cut from a longer text.
inline bool IsValidUtf8(const unsigned char* p, std::size_t n, bool cutShort)
{
    for (std::size_t i = 0; i < n;) {
        // Runs of ASCII, which most logs are, eight bytes at a time.
        while (n - i >= 8) {
            std::uint64_t word;
            std::memcpy(&word, p + i, 8);
            if (word & 0x8080808080808080ULL)
                break;
            i += 8;
        }
        if (i >= n)
            break;
        const std::size_t length = Utf8SequenceLength(p + i, n - i);
        if (length == 0)
            return false;
        if (length > n - i)
            return cutShort;
        i += length;
    }
    return true;
}

// The text with every byte that is not part of a well-formed sequence replaced by U+FFFD.
inline std::string ToValidUtf8(std::string_view text)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t length = Utf8SequenceLength(p + i, text.size() - i);
        if (length == 0 || length > text.size() - i) {
            AppendUtf8(out, 0xFFFD);
            ++i;
        } else {
            out.append(text.substr(i, length));
            i += length;
        }
    }
    return out;
}
