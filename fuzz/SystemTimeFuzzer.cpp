// Fuzzes the date and time reader. The input is a format, a zero byte and a text; what parses
// is written back under the same format, which must not fail either. The reader's shortcut for
// numeric pictures, and a picture worked out once, must answer what the general reader does.
// Measuring the texts between further zero bytes one after another, each from where it differs
// from the one before, must answer what measuring each alone does, and where it answers, what
// Parse does.

#include "core/SystemTimeText.h"

#include <algorithm>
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
    SystemTimePicture::Memo memo;
    for (std::size_t from = zero + 1; from <= input.size();) {
        const std::size_t next = std::min(input.find('\0', from), input.size());
        char copy[SystemTimePicture::Memo::kMaxText + 1] = {};
        std::memcpy(copy, input.data() + from, std::min(next - from, SystemTimePicture::Memo::kMaxText));
        SystemTimePicture::Memo fresh;
        const char* end = picture.Measure(copy, memo);
        if (end != picture.Measure(copy, fresh))
            std::abort();
        if (end) {
            SYSTEMTIME t{};
            try {
                if (picture.Parse(copy, t) != end)
                    std::abort();
            } catch (const strsystime_error&) {
                std::abort();
            }
        }
        from = next + 1;
    }
    const SYSTEMTIME& time = general.time;
    std::string out;
    FormatSystemTime(out, format.c_str(), time);
    return 0;
}
