#include "vendorplugin/RarIviFormat.h"

#include "core/TextConversion.h"
#include "platform/CodePage.h"
#include "platform/DebugOut.h"

#include <cstdio>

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

bool ReadVarInt(const std::uint8_t* p, std::size_t n, std::size_t& pos, std::uint32_t& value)
{
    if (pos >= n)
        return false;
    const std::uint8_t b0 = p[pos];
    const int form = b0 >> 4;
    if (form == 0) {
        value = b0;
        ++pos;
        return true;
    }
    if (form > 5) {
        char text[64];
        std::snprintf(text, sizeof text, "RarIvi::Expand, byte=%#x\n", b0 & 0xF0);
        platform::DebugOut(text);
        value = 0;
        return true;
    }
    if (n - pos < static_cast<std::size_t>(form))
        return false;
    const std::uint8_t* b = p + pos;
    switch (form) {
    case 1:
        value = b0 & 0xF;
        break;
    case 2:
        value = (b0 & 0xFu) << 8 | b[1];
        break;
    case 3:
        value = (b0 & 0xFu) << 16 | b[1] << 8 | b[2];
        break;
    case 4:
        value = (b0 & 0xFu) << 24 | static_cast<std::uint32_t>(b[1]) << 16 | b[2] << 8 | b[3];
        break;
    default:
        value = static_cast<std::uint32_t>(b[1]) << 24 | static_cast<std::uint32_t>(b[2]) << 16 | b[3] << 8 | b[4];
        break;
    }
    pos += form;
    return true;
}

std::string CodePageToUtf8(std::string_view bytes)
{
    for (char c : bytes)
        if (static_cast<unsigned char>(c) >= 0x80)
            return Utf16ToUtf8(AnsiToUtf16(bytes));
    return std::string(bytes);
}

} // namespace rarivi
