/*
 * Converts between bytes and text: strict parsing of hexadecimal digits one way, appended dumps
 * the other.
 */
#include "vendorplugin/ByteText.h"

#include "platform/AsciiText.h"

bool HexToBytes(std::string_view hex, std::uint8_t* out, std::size_t n)
{
    // Checked first, since the loop reads two characters for each byte.
    if (hex.size() != 2 * n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const int high = HexDigitValue(hex[2 * i]);
        const int low = HexDigitValue(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
        // The first digit is the high half: "a5" gives 10 << 4 | 5 = 165.
        out[i] = static_cast<std::uint8_t>(high << 4 | low);
    }
    return true;
}

void HexDump(const std::uint8_t* data, std::size_t n, std::string& out)
{
    static constexpr char kDigits[] = "0123456789abcdef";
    out.reserve(out.size() + 2 * n);
    for (std::size_t i = 0; i < n; ++i) {
        out += kDigits[data[i] >> 4];
        out += kDigits[data[i] & 0x0F];
    }
}

void PrintableText(const std::uint8_t* data, std::size_t n, std::string& out)
{
    out.reserve(out.size() + n);
    for (std::size_t i = 0; i < n; ++i)
        out += data[i] >= 0x20 && data[i] < 0x7F ? static_cast<char>(data[i]) : '.';
}
