/*
 * Turns the text form of a GUID into its 16 stored bytes, digit pair by digit pair, then reorders
 * them.
 */
#include "platform/Guid.h"

#include "platform/AsciiText.h"

bool ParseGuid(std::string_view text, GuidBytes& out)
{
    out.fill(0);
    if (text.size() != 36 || text[8] != '-' || text[13] != '-' || text[18] != '-' || text[23] != '-')
        return false;
    // The text's bytes in order; the first three groups are numbers stored little-endian.
    std::uint8_t bytes[16];
    std::size_t k = 0;
    for (std::size_t i = 0; i < 36; i += 2) {
        if (i == 8 || i == 13 || i == 18 || i == 23)
            ++i;
        const int high = HexDigitValue(text[i]);
        const int low = HexDigitValue(text[i + 1]);
        if (high < 0 || low < 0)
            return false;
        bytes[k++] = static_cast<std::uint8_t>(high << 4 | low);
    }
    // Entry i names the text byte that goes to position i: text starting 00112233-4455-6677 is
    // stored as 33 22 11 00 55 44 77 66.
    static constexpr int kOrder[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    for (int i = 0; i < 16; ++i)
        out[i] = bytes[kOrder[i]];
    return true;
}
