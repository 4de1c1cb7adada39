#pragma once
// How the file sources read and show their option texts.

#include <cstdint>

// The choices of "Line Endings", in choice order.
extern const char* const kLineEndingChoices[3];

// Choice k of "Line Endings": "Windows(CR LF)", "Unix(LF)", "Macintosh(CR)", other "Unknown".
const char* LineEndingChoiceText(int k);
// Applies a "Line Endings" text, compared without regard to case: the first two choices end
// lines at LF, the third at CR. Any other text changes nothing.
void SetLineEnding(const char* text, int& choice, char& lineEnd);

// The leading decimal number of a text, as the C library reads a long (0 when there is none),
// kept within the range of int.
int ParseLeadingInt(const char* text);

// ASCII letters compared without regard to case.
bool EqualsNoCase(const char* a, const char* b);

// The spare room of an index, in bytes, beyond the reserve the option allows ("Free index
// reserve >(KB)").
inline bool ExceedsReserve(std::uint64_t capacity, std::uint64_t size, int reserveKB)
{
    const std::int64_t spare = static_cast<std::int64_t>((capacity - size) * 4);
    return spare > static_cast<std::int64_t>(reserveKB) * 1024;
}
