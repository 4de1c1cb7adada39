/*
 * Turns entry types into display text and the bytes of a log into UTF-8. The two tables are
 * indexed by entry type and give an empty string outside their range. The conversions share one
 * test, AnyHighByte, so that plain ASCII skips the round trip through UTF-16; names are also cut
 * at their first zero byte before they are converted.
 */
#include "vendorplugin/RarIviFormat.h"

#include "core/TextConversion.h"
#include "platform/CodePage.h"
#include "platform/DebugOut.h"

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace rarivi {

const char* TypeName(int type)
{
    // The position is the entry type that TypeOfCode yields, so the order must stay: type code 22
    // becomes 22 - 6 = 16, "User 1". A missing string would leave a null pointer at the end.
    static const char* const kNames[kTypeCount] = {
        "Start Logging",
        "Stop Logging",
        "Add Topic",
        "Add Context",
        "Enter Scope",
        "Exit Scope",
        "Note",
        "Warning",
        "Error",
        "Binary Data",
        "Thread Statistics",
        "Corrupt Message",
        "Add Thread Name",
        "Created",
        "Destroyed",
        "Add Context Name",
        "User 1",
        "User 2",
        "User 3",
        "User 4",
        "User 5",
        "User 6",
        "User 7",
        "User 8",
        "User 9",
        "Unknown",
    };
    return type >= 0 && type < kTypeCount ? kNames[type] : "";
}

const char* TypePrefix(int type)
{
    // Same order as the names. The first two leave their bracket open for the date and time that
    // follow; notes and user types have no prefix.
    static const char* const kPrefixes[kTypeCount] = {
        "[Start Logging ",
        "[Stop Logging ",
        "[Add Topic] ",
        "[Add Context] ",
        "[Enter] ",
        "[Exit] ",
        "",
        "[Warning] ",
        "[Error] ",
        "[Blob] ",
        "[Thread Statistics] ",
        "[Corrupt] ",
        "[Add Thread Name] ",
        "[Created] ",
        "[Destroyed] ",
        "[Add Context Name] ",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "",
        "[Unknown] ",
    };
    return type >= 0 && type < kTypeCount ? kPrefixes[type] : "";
}

void ReportUnknownVarInt(std::uint8_t firstByte)
{
    char text[64];
    // Only the high nibble, the form, is printed: a first byte of 0x73 shows as 0x70.
    std::snprintf(text, sizeof text, "RarIvi::Expand, byte=%#x\n", firstByte & 0xF0);
    platform::DebugOut(text);
}

std::string CodePageToUtf8(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return Utf16ToUtf8(AnsiToUtf16(bytes));
    return std::string(bytes);
}

// Sixteen bytes at a time where the processor allows, else eight; the last block overlaps the
// one before rather than ending in a loop of single bytes.
bool AnyHighByte(std::string_view text, bool zeros)
{
    const char* const at = text.data();
    const std::size_t n = text.size();
#if defined(__SSE2__)
    if (n >= 16) {
        __m128i found = _mm_setzero_si128();
        auto take = [&](const char* p) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            found = _mm_or_si128(found, block);
            if (zeros)
                found = _mm_or_si128(found, _mm_cmpeq_epi8(block, _mm_setzero_si128()));
        };
        std::size_t i = 0;
        for (; n - i >= 16; i += 16)
            take(at + i);
        // With n = 20 the blocks start at 0 and 4. Testing bytes twice is harmless, since the
        // results are only ORed together.
        if (i != n)
            take(at + n - 16);
        // The mask gathers the top bit of each byte; a zero byte counts because its comparison
        // gave 0xFF.
        return _mm_movemask_epi8(found) != 0;
    }
#endif
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    if (n >= 8) {
        std::uint64_t found = 0;
        auto take = [&](const char* p) {
            std::uint64_t word;
            std::memcpy(&word, p, sizeof word);
            // (word - kOnes) & ~word has a top bit set in some byte when any byte is zero.
            found |= word | (zeros ? (word - kOnes) & ~word : 0);
        };
        std::size_t i = 0;
        for (; n - i >= 8; i += 8)
            take(at + i);
        if (i != n)
            take(at + n - 8);
        // A borrow can mark a 0x01 byte above a zero byte, but only when a real zero is there, so
        // the answer stays right.
        return (found & 0x8080808080808080ull) != 0;
    }
    unsigned found = 0;
    for (std::size_t i = 0; i < n; ++i)
        found |= zeros && at[i] == '\0' ? 0x80 : static_cast<unsigned char>(at[i]);
    return (found & 0x80) != 0;
}

bool IsAscii(std::string_view text)
{
    return !AnyHighByte(text, true);
}

void NameToUtf8(std::string& name)
{
    // The usual name, ASCII with no zero byte, is seen in one pass.
    if (!AnyHighByte(name, true))
        return;
    // Cut before converting: high bytes after the zero are no part of the name.
    if (const std::size_t cut = name.find('\0'); cut != std::string::npos)
        name.resize(cut);
    ToUtf8(name);
}

void ToUtf8(std::string& text)
{
    // Zero bytes alone do not cause a conversion, so ASCII text keeps them.
    if (AnyHighByte(text, false))
        text = Utf16ToUtf8(AnsiToUtf16(text));
}

} // namespace rarivi
