/*
 * Turns raw line headers and type bytes into checked lengths, entry types and their names.
 */
#include "vendorplugin/QORVFormat.h"

namespace qorv {

const char* TypeName(int type)
{
    // Indexed by QORVMsgType, so the order must follow that enum.
    static const char* const kNames[kTypeCount] = {
        "Start Logging", "Stop Logging",         "Note",    "Warning",         "Error",        "Assert",
        "Enter Scope",   "Exit Scope",           "Created", "Destroyed",       "Add Property", "Add Topic",
        "Add Context",   "Add Security Context", "Unknown", "Corrupt Message",
    };
    return type >= 0 && type < kTypeCount ? kNames[type] : "";
}

int TypeOfByte(std::uint8_t typeByte)
{
    // The metadata types: byte 2 gives 10 + 2 = 12, AddContext.
    if (typeByte <= 3)
        return AddProperty + typeByte;
    // The message types: byte 68 gives 4, Error.
    if (typeByte >= 64 && typeByte <= 73)
        return typeByte - 64;
    return Unknown;
}

int ParseLineHeader(const std::uint8_t* bytes, std::size_t available, LineHeader& header)
{
    if (available < kLineHeaderSize)
        return 0;
    // A length of 9 is stored as 0xFF600009: its check is 0xFF6, the low 12 bits of ~9.
    const std::uint32_t w = U32(bytes + 4);
    header.length = LineLength(w);
    header.typeByte = bytes[8];
    // A length below the header's own would never advance (0) or leave a body of negative size.
    if (!IsSoundLengthWord(w) || header.length < kLineHeaderSize)
        return -1;
    return 1;
}

} // namespace qorv
