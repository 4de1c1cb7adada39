// Fuzzes the date and time reader. The input is a format, a zero byte and a text; what parses
// is written back under the same format, which must not fail either. The reader's shortcut for
// numeric pictures, and a picture worked out once, must answer what the general reader does.

#include "core/SystemTimeText.h"

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t zero = input.find('\0');
    if (zero == std::string::npos)
        return 0;
    const std::string format = input.substr(0, zero);
    const std::string text = input.substr(zero + 1);
    struct Answer {
        SYSTEMTIME time{};
        const char* end = nullptr;
        std::string error, dump;
    };
    auto answer = [&text](auto parse) {
        Answer a;
        a.time.wYear = 2024;
        a.time.wMonth = 3;
        a.time.wDay = 5;
        try {
            a.end = parse(text.c_str(), a.time);
        } catch (const strsystime_error& e) {
            a.error = e.what();
            a.dump = e.HexDump();
        }
        return a;
    };
    const Answer general =
        answer([&](const char* s, SYSTEMTIME& t) { return ParseSystemTimeGeneral(s, format.c_str(), t); });
    const Answer shortcut = answer([&](const char* s, SYSTEMTIME& t) { return ParseSystemTime(s, format.c_str(), t); });
    const SystemTimePicture picture(format);
    const Answer compiled = answer([&](const char* s, SYSTEMTIME& t) { return picture.Parse(s, t); });
    for (const Answer* a : {&shortcut, &compiled})
        if (a->end != general.end || a->error != general.error || a->dump != general.dump ||
            std::memcmp(&a->time, &general.time, sizeof(SYSTEMTIME)) != 0)
            std::abort();
    const SYSTEMTIME& time = general.time;
    std::string out;
    FormatSystemTime(out, format.c_str(), time);
    return 0;
}
