#pragma once
// The vendor's binary trace log: file header, line header, entry types and the small rules
// of the layout that the source, its index and its tests share. All integers little-endian.

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace qorv {

constexpr std::size_t kFileHeaderSize = 22;
constexpr std::size_t kLineHeaderSize = 9;
constexpr char kMagic[] = "QORVLOG";
constexpr std::size_t kMagicLength = 7;
// Lines carry their length in 20 bits.
constexpr std::uint32_t kMaxLineLength = 0xFFFFF;

// ns since 1970 to FILETIME ticks.
constexpr std::uint64_t kEpochTicks = 116444736000000000ull;
inline std::uint64_t NanosToFileTime(std::uint64_t ns)
{
    return ns / 100 + kEpochTicks;
}

// The entry types, in the order the source lists them.
enum QORVMsgType : int {
    StartLogging = 0,
    StopLogging,
    Note,
    Warning,
    Error,
    Assert,
    EnterScope,
    ExitScope,
    Created,
    Destroyed,
    AddProperty,
    AddTopic,
    AddContext,
    AddSecurityContext,
    Unknown,
    CorruptMessage,
};
constexpr int kTypeCount = 16;

const char* TypeName(int type);
// The entry type of a line type byte.
int TypeOfByte(std::uint8_t typeByte);
inline bool IsMetadataType(int type)
{
    return type >= AddProperty && type <= AddSecurityContext;
}
// Lines whose type byte is 64 or more are decoded as message lines.
inline bool IsMessageByte(std::uint8_t typeByte)
{
    return typeByte >= 64;
}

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

// The length word's check: the complement of the length's low 12 bits, exclusive-or'ed with
// the length's bits 8 to 19.
inline bool IsSoundLengthWord(std::uint32_t w)
{
    return (w >> 20) == ((~w ^ (w >> 8)) & 0xFFF);
}
inline std::uint32_t LineLength(std::uint32_t w)
{
    return w & 0xFFFFF;
}
// The length word of a line of that length (for writers of test files).
inline std::uint32_t MakeLengthWord(std::uint32_t length)
{
    length &= 0xFFFFF;
    return length | (((~length ^ (length >> 8)) & 0xFFF) << 20);
}

// A line header as read: 0 when too short, -1 when its check fails or its length cannot hold
// the header itself, 1 when sound.
struct LineHeader {
    std::uint32_t length = 0;
    std::uint8_t typeByte = 0;
};
int ParseLineHeader(const std::uint8_t* bytes, std::size_t available, LineHeader& header);

} // namespace qorv
