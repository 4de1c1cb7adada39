#include "core/ConvertUTF.h"

#include <cstdint>

namespace {

constexpr std::uint32_t ReplacementChar = 0xFFFD;
constexpr std::uint32_t MaxCodePoint = 0x10FFFF;

// What the shifted sum of a sequence of each length carries beyond its value bits.
constexpr std::uint32_t SequenceOffsets[7] = {
    0, 0x00000000u, 0x00003080u, 0x000E2080u, 0x03C82080u, 0xFA082080u, 0x82082080u,
};

int SequenceLength(unsigned char first)
{
    if (first < 0xC0)
        return 1;
    if (first < 0xE0)
        return 2;
    if (first < 0xF0)
        return 3;
    if (first < 0xF8)
        return 4;
    if (first < 0xFC)
        return 5;
    return 6;
}

// Lenient: continuation bytes are not checked and overlong forms pass. Five- and six-byte
// sequences wrap around 32 bits; their value is above 0x10FFFF or meaningless either way.
std::uint32_t DecodeSequence(const char* p, int length)
{
    std::uint32_t value = 0;
    for (int i = 0; i < length; ++i) {
        value += static_cast<unsigned char>(p[i]);
        if (i + 1 < length)
            value <<= 6;
    }
    return value - SequenceOffsets[length];
}

bool IsSurrogate(std::uint32_t v)
{
    return v >= 0xD800 && v <= 0xDFFF;
}
bool IsHighSurrogate(std::uint32_t v)
{
    return v >= 0xD800 && v <= 0xDBFF;
}
bool IsLowSurrogate(std::uint32_t v)
{
    return v >= 0xDC00 && v <= 0xDFFF;
}

int EncodedLength(std::uint32_t v)
{
    if (v < 0x80)
        return 1;
    if (v < 0x800)
        return 2;
    if (v < 0x10000)
        return 3;
    return 4;
}

void Encode(std::uint32_t v, int length, char*& target)
{
    static constexpr unsigned char FirstByteMark[5] = {0, 0x00, 0xC0, 0xE0, 0xF0};
    const int following = length - 1;
    *target++ = static_cast<char>((v >> (6 * following)) | FirstByteMark[length]);
    for (int i = following - 1; i >= 0; --i)
        *target++ = static_cast<char>(0x80 | ((v >> (6 * i)) & 0x3F));
}

// Reads one code point of UTF-16 (or of wide text holding UTF-16 values): pairs are
// combined, lone surrogates are kept as they are. False when a high surrogate is the last unit.
template <typename Unit>
bool ReadCodePoint(const Unit*& source, const Unit* sourceEnd, std::uint32_t& value)
{
    value = static_cast<std::uint32_t>(*source);
    if (IsHighSurrogate(value)) {
        if (source + 1 == sourceEnd)
            return false;
        const auto next = static_cast<std::uint32_t>(source[1]);
        if (IsLowSurrogate(next)) {
            value = ((value - 0xD800) << 10) + (next - 0xDC00) + 0x10000;
            ++source;
        }
    }
    ++source;
    return true;
}

template <typename Unit>
ConvertResult UnitsToUtf8(const Unit*& source, const Unit* sourceEnd, char*& target, char* targetEnd)
{
    while (source < sourceEnd) {
        const Unit* start = source;
        std::uint32_t value;
        if (!ReadCodePoint(source, sourceEnd, value))
            return ConvertTruncated;
        if (value > MaxCodePoint)
            value = ReplacementChar;
        const int length = EncodedLength(value);
        if (targetEnd - target < length) {
            source = start;
            return ConvertNoRoom;
        }
        Encode(value, length, target);
    }
    return ConvertOk;
}

} // namespace

ConvertResult Utf8BufferToUtf16(const char*& source, const char* sourceEnd, char16_t*& target, char16_t* targetEnd)
{
    while (source < sourceEnd) {
        const int length = SequenceLength(static_cast<unsigned char>(*source));
        if (sourceEnd - source < length)
            return ConvertTruncated;
        std::uint32_t value = DecodeSequence(source, length);
        if (target >= targetEnd)
            return ConvertNoRoom;
        if (value <= 0xFFFF) {
            *target++ = static_cast<char16_t>(IsSurrogate(value) ? ReplacementChar : value);
        } else if (value <= MaxCodePoint) {
            if (targetEnd - target < 2)
                return ConvertNoRoom;
            value -= 0x10000;
            *target++ = static_cast<char16_t>((value >> 10) + 0xD800);
            *target++ = static_cast<char16_t>((value & 0x3FF) + 0xDC00);
        } else {
            *target++ = static_cast<char16_t>(ReplacementChar);
        }
        source += length;
    }
    return ConvertOk;
}

ConvertResult Utf16BufferToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target, char* targetEnd)
{
    return UnitsToUtf8(source, sourceEnd, target, targetEnd);
}

ConvertResult Utf8BufferToWide(const char*& source, const char* sourceEnd, wchar_t*& target, wchar_t* targetEnd)
{
    while (source < sourceEnd) {
        const int length = SequenceLength(static_cast<unsigned char>(*source));
        if (sourceEnd - source < length)
            return ConvertTruncated;
        const std::uint32_t value = DecodeSequence(source, length);
        if (target >= targetEnd)
            return ConvertNoRoom;
        const bool valid = value <= MaxCodePoint && !IsSurrogate(value);
        *target++ = static_cast<wchar_t>(valid ? value : ReplacementChar);
        source += length;
    }
    return ConvertOk;
}

ConvertResult WideBufferToUtf8(const wchar_t*& source, const wchar_t* sourceEnd, char*& target, char* targetEnd)
{
    return UnitsToUtf8(source, sourceEnd, target, targetEnd);
}
