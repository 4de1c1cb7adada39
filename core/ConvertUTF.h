#pragma once
// Buffer converters between UTF-8 and UTF-16, and between UTF-8 and the 32-bit wide text of
// the user interface. They decode leniently: the only input they refuse is one whose last
// sequence is cut short (UTF-8) or that ends in an unpaired high surrogate (UTF-16 and wide).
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
    ConvertIllegal,   // illegal input; the lenient converters here never answer it
};

// UTF-8 to UTF-16. A sequence's length follows from its first byte alone (0x00-0xBF one byte,
// up to six for 0xFC-0xFF); the following bytes are taken whatever their value and overlong
// forms are accepted. Surrogate values and values above 0x10FFFF become U+FFFD; values above
// 0xFFFF become a surrogate pair.
ConvertResult Utf8BufferToUtf16(const char*& source, const char* sourceEnd, char16_t*& target, char16_t* targetEnd);

// UTF-16 to UTF-8. A high surrogate followed by a low one is one code point; a lone surrogate
// is written as the three bytes of its own value; a high surrogate as the last unit stops
// with ConvertTruncated.
ConvertResult Utf16BufferToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target, char* targetEnd);

// UTF-8 to wide text (one wchar_t per code point): the same decoding as Utf8BufferToUtf16,
// except that a value from 0x10000 to 0x10FFFF is one wchar_t.
ConvertResult Utf8BufferToWide(const char*& source, const char* sourceEnd, wchar_t*& target, wchar_t* targetEnd);

// Wide text to UTF-8. Each wchar_t is a code point; a high surrogate value followed by a low
// one is still combined (wide text that came from UTF-16 data), a lone surrogate value is
// written as its three bytes, a high surrogate value as the last unit stops with
// ConvertTruncated, and a value above 0x10FFFF becomes U+FFFD.
ConvertResult WideBufferToUtf8(const wchar_t*& source, const wchar_t* sourceEnd, char*& target, char* targetEnd);
