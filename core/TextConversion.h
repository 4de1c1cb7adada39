#pragma once
// Conversions between the program's UTF-8 text and the wide text of the user interface
// (wchar_t, 32 bits here, one code point per unit) or UTF-16 data (char16_t).
//
// They never fail.
// - UTF-8 input is read as a browser reads a page marked UTF-8 (see ConvertUTF.h): every
//   well-formed character stays, and each longest start of a sequence that breaks off, or
//   that the end of the text cuts short, and each byte that starts none becomes one U+FFFD.
//   So a log line in a single-byte code page keeps all its letters, and the windows, the
//   copies and the HTML panes show the same characters.
// - UTF-16 input, and wide input, that ends in an unpaired high surrogate (0xD800-0xDBFF)
//   gives "[INVALID UTF-16 STRING]". Other lone surrogates are written as their three bytes.
//   In wide text a high and a low surrogate value in a row are still read as one pair, and a
//   value above 0x10FFFF becomes U+FFFD.
// The pointer forms stop at the first NUL and take null as the empty text; the string forms
// convert the whole string, embedded NULs included.

#include "core/ByteScan.h"

#include <string>
#include <string_view>

inline constexpr const char* InvalidUtf16Marker = "[INVALID UTF-16 STRING]";

std::wstring Utf8ToWide(const char* text);
std::wstring Utf8ToWide(std::string_view text);
std::string WideToUtf8(const wchar_t* text);
std::string WideToUtf8(std::wstring_view text);

std::u16string Utf8ToUtf16(std::string_view text);
std::string Utf16ToUtf8(std::u16string_view text);

namespace textconversion {
// WellFormedUtf8 of a text whose first byte from 0x80 on is at high.
std::string_view WellFormedUtf8From(std::string_view text, std::size_t high, std::string& buffer);
} // namespace textconversion

// The characters Utf8ToWide reads in the text, as well-formed UTF-8, so that what is copied or
// exported holds what the windows show: the text itself when it is well-formed already (no
// copy), else buffer filled with it, each part that is no UTF-8 replaced by U+FFFD.
inline std::string_view WellFormedUtf8(std::string_view text, std::string& buffer)
{
    // Most texts are ASCII: they are looked at here, without a call.
    const std::size_t high = bytescan::FindHighByte(text);
    return high == text.size() ? text : textconversion::WellFormedUtf8From(text, high, buffer);
}
