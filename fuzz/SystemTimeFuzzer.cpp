// Fuzzes the date and time reader. The input is a format, a zero byte and a text; what parses
// is written back under the same format, which must not fail either.

#include "core/SystemTimeText.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    if (zero == std::string::npos)
        return 0;
    const std::string format = input.substr(0, zero);
    const std::string text = input.substr(zero + 1);
    SYSTEMTIME time{};
    time.wYear = 2024;
    time.wMonth = 3;
    time.wDay = 5;
    try {
        ParseSystemTime(text.c_str(), format.c_str(), time);
    } catch (const strsystime_error& e) {
        e.HexDump();
    }
    std::string out;
    FormatSystemTime(out, format.c_str(), time);
    return 0;
}
