#pragma once
// Buffer converters between UTF-8 and UTF-16, and between UTF-8 and the 32-bit wide text of
// the user interface.
//
// UTF-8 is decoded as a browser decodes a page marked UTF-8: a well-formed sequence gives its
// code point, and each longest start of a sequence that breaks off (or a byte that starts
// none) gives one U+FFFD, so no byte of valid text is lost to a bad one before it. Overlong
// forms, encoded surrogates and values above 0x10FFFF are no well-formed sequences. Only a
// well-begun sequence that the end of the input cuts short is not taken (ConvertTruncated):
// more input may finish it.
//
// Each converter reads [source, sourceEnd) and writes into [target, targetEnd); both begin
// pointers are advanced past what was consumed and produced, so on ConvertTruncated and
// ConvertNoRoom the source pointer stands at the start of the sequence that was not taken.
//
// The UTF-32 directions are not here: nothing needs them.

enum ConvertResult {
    ConvertOk,        // all input consumed
    ConvertTruncated, // the input ends inside a sequence
    ConvertNoRoom,    // the target is full
    ConvertIllegal,   // illegal input; the converters here replace it instead
};

// UTF-8 to UTF-16: values above 0xFFFF become a surrogate pair.
ConvertResult Utf8BufferToUtf16(const char*& source, const char* sourceEnd, char16_t*& target, char16_t* targetEnd);

// UTF-16 to UTF-8. A high surrogate followed by a low one is one code point; a lone surrogate
// is written as the three bytes of its own value; a high surrogate as the last unit stops
// with ConvertTruncated.
ConvertResult Utf16BufferToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target, char* targetEnd);

// UTF-8 to wide text: one wchar_t per code point.
ConvertResult Utf8BufferToWide(const char*& source, const char* sourceEnd, wchar_t*& target, wchar_t* targetEnd);

// Wide text to UTF-8. Each wchar_t is a code point; a high surrogate value followed by a low
// one is still combined (wide text that came from UTF-16 data), a lone surrogate value is
// written as its three bytes, a high surrogate value as the last unit stops with
// ConvertTruncated, and a value above 0x10FFFF becomes U+FFFD.
ConvertResult WideBufferToUtf8(const wchar_t*& source, const wchar_t* sourceEnd, char*& target, char* targetEnd);

namespace convertutf {

constexpr char32_t ReplacementChar = 0xFFFD;

// One step of the UTF-8 decoding above over the bytes [p, end), p < end: the code point of the
// well-formed sequence at p, or U+FFFD for the longest start of one there (at least the byte
// at p); length is the number of bytes taken. cut tells a well-begun sequence that end cuts
// short (it then runs up to end).
struct Utf8Step {
    char32_t value;
    unsigned length;
    bool wellFormed;
    bool cut;
};

inline Utf8Step DecodeUtf8Step(const unsigned char* p, const unsigned char* end)
{
    const unsigned first = p[0];
    if (first < 0x80)
        return {first, 1, true, false};
    unsigned more;
    unsigned low = 0x80; // range of the second byte
    unsigned high = 0xBF;
    char32_t value;
    if (first < 0xC2) {
        return {ReplacementChar, 1, false, false};
    } else if (first < 0xE0) {
        more = 1;
        value = first & 0x1F;
    } else if (first < 0xF0) {
        more = 2;
        value = first & 0x0F;
        if (first == 0xE0)
            low = 0xA0;
        else if (first == 0xED)
            high = 0x9F;
    } else if (first < 0xF5) {
        more = 3;
        value = first & 0x07;
        if (first == 0xF0)
            low = 0x90;
        else if (first == 0xF4)
            high = 0x8F;
    } else {
        return {ReplacementChar, 1, false, false};
    }
    for (unsigned k = 1; k <= more; ++k) {
        if (p + k == end)
            return {ReplacementChar, k, false, true};
        const unsigned next = p[k];
        if (next < low || next > high)
            return {ReplacementChar, k, false, false};
        low = 0x80;
        high = 0xBF;
        value = value << 6 | (next & 0x3F);
    }
    return {value, more + 1, true, false};
}

} // namespace convertutf
