#include "vendorplugin/RarIviFormat.h"

#include "core/TextConversion.h"
#include "platform/CodePage.h"
#include "platform/DebugOut.h"

#include <cstdio>
#include <cstring>

namespace rarivi {

const char* TypeName(int type)
{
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

void NameToUtf8(std::string& name)
{
    // The usual name, ASCII with no zero byte, is seen in one pass of eight bytes at a time.
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const char* at = name.data();
    const char* end = at + name.size();
    std::uint64_t found = 0;
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        found |= word | ((word - kOnes) & ~word);
    }
    for (; at != end; ++at)
        found |= *at == '\0' ? 0x80 : static_cast<unsigned char>(*at);
    if ((found & kHigh) == 0)
        return;
    if (const std::size_t cut = name.find('\0'); cut != std::string::npos)
        name.resize(cut);
    ToUtf8(name);
}

void ToUtf8(std::string& text)
{
    // Eight bytes at a time: any top bit set means a byte that is no ASCII.
    const char* at = text.data();
    const char* end = at + text.size();
    std::uint64_t high = 0;
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        high |= word;
    }
    for (; at != end; ++at)
        high |= static_cast<unsigned char>(*at);
    if (high & 0x8080808080808080ull)
        text = Utf16ToUtf8(AnsiToUtf16(text));
}

} // namespace rarivi
