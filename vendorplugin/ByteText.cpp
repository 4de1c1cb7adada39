#include "vendorplugin/ByteText.h"

namespace {

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

bool HexToBytes(std::string_view hex, std::uint8_t* out, std::size_t n)
{
    if (hex.size() != 2 * n)
        return false;
    for (std::size_t i = 0; i < n; ++i) {
        const int high = HexDigit(hex[2 * i]);
        const int low = HexDigit(hex[2 * i + 1]);
        if (high < 0 || low < 0)
            return false;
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
