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

void ToUtf8(std::string& text)
{
    for (char c : text)
        if (static_cast<unsigned char>(c) >= 0x80) {
            text = Utf16ToUtf8(AnsiToUtf16(text));
            return;
        }
}

} // namespace rarivi
