#pragma once
// The UTF-8 bytes of one code point, for the decoders that build UTF-8 themselves.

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
