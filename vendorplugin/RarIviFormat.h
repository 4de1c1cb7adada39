#pragma once
// The vendor's RarIvi files: a 529-byte header, then lines whose header comes in versions 8,
// 9 and 10. What the source, its entry and the tests share.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace rarivi {

constexpr std::size_t kFileHeaderSize = 529;
constexpr int kTypeCount = 26;
constexpr int kCorruptMessage = 11;
constexpr int kUnknown = 25;
// A name reference up to this value is a length; above it, the offset of another line.
constexpr std::uint32_t kMaxInlineName = 512;

inline std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
inline std::uint32_t U32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}
inline std::uint64_t U64(const std::uint8_t* p)
{
    return U32(p) | static_cast<std::uint64_t>(U32(p + 4)) << 32;
}

// The check word: the line's length in bits 0-19 and a 12-bit check in bits 20-31.
inline bool IsValidCheckWord(std::uint32_t w)
{
    return (w >> 20) == ((~(w ^ (w >> 8))) & 0xFFF);
}

// The entry type of a line's type code.
constexpr int TypeOfCode(std::uint8_t code)
{
    if (code <= 15)
        return code;
    if (code >= 20 && code <= 28)
        return code - 6;
    return kUnknown;
}

const char* TypeName(int type);
// The prefix of a type's message; Start and Stop Logging take their date and time as well.
const char* TypePrefix(int type);

// Reports a variable integer of an unknown form (to the debugger output).
void ReportUnknownVarInt(std::uint8_t firstByte);

// A variable integer at p[pos], within n bytes; the one-byte form (first byte below 0x10) is
// its own value. False when the integer would run past the bytes. An unknown form gives 0 and
// consumes nothing.
inline bool ReadVarInt(const std::uint8_t* p, std::size_t n, std::size_t& pos, std::uint32_t& value)
{
    if (pos >= n)
        return false;
    const std::uint8_t b0 = p[pos];
    const unsigned form = b0 >> 4;
    if (form == 0) {
        value = b0;
        ++pos;
        return true;
    }
    if (form > 5) {
        ReportUnknownVarInt(b0);
        value = 0;
        return true;
    }
    if (n - pos < form)
        return false;
    const std::uint8_t* b = p + pos;
    if (form == 5) {
        value = static_cast<std::uint32_t>(b[1]) << 24 | static_cast<std::uint32_t>(b[2]) << 16 | b[3] << 8 | b[4];
    } else {
        // Forms 1 to 4: the low nibble, then form - 1 bytes, most significant first.
        value = b0 & 0xFu;
        for (unsigned i = 1; i < form; ++i)
            value = value << 8 | b[i];
    }
    pos += form;
    return true;
}

// What the index scan takes of a line.
struct ScannedLine {
    std::uint32_t headerLength = 0;
    std::uint32_t messageLength = 0;
    int type = 0;
    std::uint16_t topicId = 0;
    std::uint32_t threadId = 0;
};

// The quick reading needs this many bytes at a line, however short the line: every variable
// integer it may read, and 8 bytes beyond.
constexpr std::size_t kScanLeast = 20 + 2 * 5 + 1 + 8 * 5 + 8;

// A variable integer at v[pos] read with one load, 8 bytes there being readable; pos moves past
// it without a check against the line's length, which the caller makes once. An unknown form
// sets unknown.
[[gnu::always_inline]] inline std::uint32_t ScanVarInt(const std::uint8_t* v, std::size_t& pos, bool& unknown)
{
    static constexpr std::uint8_t kLength[16] = {1, 1, 2, 3, 4, 5, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
    static constexpr std::uint8_t kShift[16] = {56, 56, 48, 40, 32, 24, 56, 56, 56, 56, 56, 56, 56, 56, 56, 56};
    static constexpr std::uint32_t kMask[16] = {0xFF, 0xF, 0xFFF, 0xFFFFF, 0xFFFFFFF, 0xFFFFFFFF};
    std::uint64_t bytes;
    std::memcpy(&bytes, v + pos, sizeof bytes);
    // The first byte on top: the integer's bytes, most significant first.
    bytes = __builtin_bswap64(bytes);
    const auto form = static_cast<unsigned>(bytes >> 60);
    unknown |= form > 5;
    pos += kLength[form];
    return static_cast<std::uint32_t>(bytes >> kShift[form]) & kMask[form];
}

// The entry types of all type codes.
inline constexpr auto kTypeOfCode = [] {
    std::array<std::uint8_t, 256> types{};
    for (unsigned code = 0; code < 256; ++code)
        types[code] = static_cast<std::uint8_t>(TypeOfCode(static_cast<std::uint8_t>(code)));
    return types;
}();

// The index scan's quick reading of a version 10 line header at p, with n bytes of the file
// there: the common line, sound, whole within the n bytes, with kScanLeast bytes there at
// least, and with no format text of its own, gives what the full reader would. False for any
// other line (corrupt, an integer of unknown form, a format text to keep, or too few bytes),
// which the full reader then takes.
[[gnu::always_inline]] inline bool ScanLineV10(const std::uint8_t* p, std::size_t n, ScannedLine& out)
{
    if (n < kScanLeast)
        return false;
    const std::uint32_t length = U16(p);
    const std::uint32_t w = U32(p + 6);
    const std::uint32_t total = w & 0xFFFFF;
    if (length > 1206 || length < 20 || length > total || length > n || !IsValidCheckWord(w))
        return false;
    // The variable part, as the full reader takes it. Positions only grow, so one check after
    // the integers and the time stands for a check of each: any that ran past the line leaves
    // the position past it too.
    const std::uint8_t* v = p + 20;
    const std::size_t size = length - 20;
    std::size_t pos = 0;
    bool unknown = false;
    ScanVarInt(v, pos, unknown); // indent
    const std::uint32_t threadId = ScanVarInt(v, pos, unknown);
    for (unsigned mask = v[pos++]; mask != 0; mask &= mask - 1)
        ScanVarInt(v, pos, unknown);
    if (unknown || size < pos + 8)
        return false;
    pos += 8;
    if (const std::uint32_t fileReference = U32(p + 14); fileReference <= kMaxInlineName) {
        if (size - pos < fileReference)
            return false;
        pos += fileReference;
    }
    if (size - pos < 4)
        return false;
    const std::uint32_t functionReference = U32(v + pos);
    pos += 4;
    if (functionReference >= 1 && functionReference <= kMaxInlineName) {
        if (size - pos < functionReference)
            return false;
        pos += functionReference;
    }
    // A format text in the line is kept by the full reader.
    if ((p[12] & 0x80) && (size - pos < 5 || (v[pos] != 0 && U32(v + pos + 1) != 0)))
        return false;
    out.headerLength = length;
    out.messageLength = total - length;
    out.type = kTypeOfCode[p[13]];
    out.topicId = U16(p + 10);
    out.threadId = threadId;
    return true;
}

// Windows-1252 bytes as UTF-8.
std::string CodePageToUtf8(std::string_view bytes);
// Any byte of the text from 0x80 on, and with zeros any zero byte too.
bool AnyHighByte(std::string_view text, bool zeros);
// No byte from 0x80 on and no zero byte: text that both conversions below leave as it is.
bool IsAscii(std::string_view text);
// The same in place: ASCII text, the usual case, is left as it is.
void ToUtf8(std::string& text);
// A name: cut at its first zero byte, then the same.
void NameToUtf8(std::string& name);

} // namespace rarivi
