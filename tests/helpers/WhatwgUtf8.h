#pragma once
// The UTF-8 decoder of the WHATWG Encoding Standard as its steps read (code point, bytes seen,
// bytes needed, lower and upper boundary; a byte that breaks a sequence is read again), with
// replacement error mode: what a browser shows of a page marked UTF-8. Written apart from the
// page reader's own decoder, to check it against.

#include <cstddef>
#include <string>
#include <string_view>

namespace whatwgutf8 {

inline std::wstring Decode(std::string_view bytes)
{
    std::wstring out;
    char32_t codePoint = 0;
    int bytesSeen = 0;
    int bytesNeeded = 0;
    unsigned lowerBoundary = 0x80;
    unsigned upperBoundary = 0xBF;
    std::size_t i = 0;
    for (;;) {
        if (i == bytes.size()) {
            // End of the queue inside a sequence: one error for what was there.
            if (bytesNeeded != 0)
                out += L'\uFFFD';
            return out;
        }
        const unsigned byte = static_cast<unsigned char>(bytes[i++]);
        if (bytesNeeded == 0) {
            if (byte <= 0x7F) {
                out += static_cast<wchar_t>(byte);
            } else if (byte >= 0xC2 && byte <= 0xDF) {
                bytesNeeded = 1;
                codePoint = byte & 0x1F;
            } else if (byte >= 0xE0 && byte <= 0xEF) {
                if (byte == 0xE0)
                    lowerBoundary = 0xA0;
                if (byte == 0xED)
                    upperBoundary = 0x9F;
                bytesNeeded = 2;
                codePoint = byte & 0xF;
            } else if (byte >= 0xF0 && byte <= 0xF4) {
                if (byte == 0xF0)
                    lowerBoundary = 0x90;
                if (byte == 0xF4)
                    upperBoundary = 0x8F;
                bytesNeeded = 3;
                codePoint = byte & 0x7;
            } else {
                out += L'\uFFFD';
            }
            continue;
        }
        if (byte < lowerBoundary || byte > upperBoundary) {
            codePoint = 0;
            bytesNeeded = 0;
            bytesSeen = 0;
            lowerBoundary = 0x80;
            upperBoundary = 0xBF;
            --i; // the byte goes back to the queue
            out += L'\uFFFD';
            continue;
        }
        lowerBoundary = 0x80;
        upperBoundary = 0xBF;
        codePoint = (codePoint << 6) | (byte & 0x3F);
        if (++bytesSeen != bytesNeeded)
            continue;
        out += static_cast<wchar_t>(codePoint);
        codePoint = 0;
        bytesNeeded = 0;
        bytesSeen = 0;
    }
}

} // namespace whatwgutf8
