/*
 * Converts text between UTF-8 and UTF-16 or wide units, one code point at a time, through two
 * templates that the four public functions instantiate. UnitsToUtf8 reads with ReadCodePoint,
 * measures with EncodedLength and writes with Encode; Utf8ToUnits leaves the decoding of non-ASCII
 * bytes to DecodeUtf8Step. Both check the room for a whole code point before writing it, so a
 * caller can go on from the pointers after ConvertNoRoom.
 */
#include "core/ConvertUTF.h"

#include <cstdint>

namespace {

constexpr std::uint32_t ReplacementChar = 0xFFFD;
constexpr std::uint32_t MaxCodePoint = 0x10FFFF;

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

// length must be EncodedLength(v), and the caller has checked the room. U+20AC has length 3: 0xE0
// | 2 gives 0xE2, then the lower six-bit groups give 0x82 and 0xAC.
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
        // Returns before source moves, so the caller's pointer still stands at the high surrogate.
        if (source + 1 == sourceEnd)
            return false;
        const auto next = static_cast<std::uint32_t>(source[1]);
        if (IsLowSurrogate(next)) {
            // 0xD83D, 0xDE00 gives 0xF400 + 0x200 + 0x10000 = 0x1F600.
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
        // ReadCodePoint has already moved source, so it goes back to start; otherwise the next
        // call would skip this code point.
        if (targetEnd - target < length) {
            source = start;
            return ConvertNoRoom;
        }
        Encode(value, length, target);
    }
    return ConvertOk;
}

// UTF-8 into units of UTF-16 (two bytes) or of wide text (one code point each).
template <typename Unit>
ConvertResult Utf8ToUnits(const char*& source, const char* sourceEnd, Unit*& target, Unit* targetEnd)
{
    const auto* p = reinterpret_cast<const unsigned char*>(source);
    const auto* const end = reinterpret_cast<const unsigned char*>(sourceEnd);
    ConvertResult result = ConvertOk;
    while (p < end) {
        if (*p < 0x80) {
            if (target == targetEnd) {
                result = ConvertNoRoom;
                break;
            }
            *target++ = static_cast<Unit>(*p++);
            continue;
        }
        // A malformed start comes back as U+FFFD with its own length and is written like other
        // values: 0xE2 0x82 0x41 gives one U+FFFD for two bytes, then 'A'.
        const convertutf::Utf8Step step = convertutf::DecodeUtf8Step(p, end);
        if (step.cut) {
            result = ConvertTruncated;
            break;
        }
        // Room for both halves is required before either is written, so the target never ends in
        // half a pair.
        const bool pair = sizeof(Unit) == 2 && step.value > 0xFFFF;
        if (targetEnd - target < (pair ? 2 : 1)) {
            result = ConvertNoRoom;
            break;
        }
        if (pair) {
            const char32_t v = step.value - 0x10000;
            *target++ = static_cast<Unit>((v >> 10) + 0xD800);
            *target++ = static_cast<Unit>((v & 0x3FF) + 0xDC00);
        } else {
            *target++ = static_cast<Unit>(step.value);
        }
        p += step.length;
    }
    // The loop moves only p, so each way out of it passes here to hand back the position.
    source = reinterpret_cast<const char*>(p);
    return result;
}

} // namespace

ConvertResult Utf8BufferToUtf16(const char*& source, const char* sourceEnd, char16_t*& target, char16_t* targetEnd)
{
    return Utf8ToUnits(source, sourceEnd, target, targetEnd);
}

ConvertResult Utf16BufferToUtf8(const char16_t*& source, const char16_t* sourceEnd, char*& target, char* targetEnd)
{
    return UnitsToUtf8(source, sourceEnd, target, targetEnd);
}

// Where wchar_t has four bytes the pair branch is never taken, and 0x1F600 fills one unit.
ConvertResult Utf8BufferToWide(const char*& source, const char* sourceEnd, wchar_t*& target, wchar_t* targetEnd)
{
    return Utf8ToUnits(source, sourceEnd, target, targetEnd);
}

ConvertResult WideBufferToUtf8(const wchar_t*& source, const wchar_t* sourceEnd, char*& target, char* targetEnd)
{
    return UnitsToUtf8(source, sourceEnd, target, targetEnd);
}
