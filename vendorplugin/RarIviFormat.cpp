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

namespace {

// Any byte of the text with its top bit set, and with zeros any zero byte too; eight bytes at a
// time.
bool AnyHighByte(std::string_view text, bool zeros)
{
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    const char* at = text.data();
    const char* end = at + text.size();
    std::uint64_t found = 0;
    for (; end - at >= 8; at += 8) {
        std::uint64_t word;
        std::memcpy(&word, at, sizeof word);
        // (word - kOnes) & ~word has a top bit set in some byte when any byte is zero.
        found |= word | (zeros ? (word - kOnes) & ~word : 0);
    }
    for (; at != end; ++at)
        found |= zeros && *at == '\0' ? 0x80 : static_cast<unsigned char>(*at);
    return (found & 0x8080808080808080ull) != 0;
}

} // namespace

void NameToUtf8(std::string& name)
{
    // The usual name, ASCII with no zero byte, is seen in one pass.
    if (!AnyHighByte(name, true))
        return;
    if (const std::size_t cut = name.find('\0'); cut != std::string::npos)
        name.resize(cut);
    ToUtf8(name);
}

void ToUtf8(std::string& text)
{
    if (AnyHighByte(text, false))
        text = Utf16ToUtf8(AnsiToUtf16(text));
}

} // namespace rarivi
