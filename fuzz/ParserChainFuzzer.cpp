// Fuzzes the field parsers with a profile and a text from one input: the bytes up to the first
// zero byte are a profile file, the rest is the log. The first profile's chain reads and skips
// the text, and a field-profile source indexes the text as a file and reads its entries. Each
// date field of the profile skips the date at every line start, as the index build does one
// after another, and must end where parsing it alone ends.

#include "core/SystemTimeText.h"
#include "textlogs/FieldLog.h"
#include "textlogs/FieldParsers.h"
#include "textlogs/TextLogProfile.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int memoryFile = -1;
std::string memoryPath;

int Progress(int, unsigned, void*)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    memoryFile = ::memfd_create("log", MFD_CLOEXEC);
    memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const char* bytes = reinterpret_cast<const char*>(data);
    const void* zero = std::memchr(bytes, 0, size);
    if (!zero)
        return 0;
    const std::size_t split = static_cast<std::size_t>(static_cast<const char*>(zero) - bytes);
    std::vector<TextLogProfile> profiles;
    std::string error;
    if (!ParseTextLogProfiles(std::string(bytes, split), profiles, error) || profiles.empty())
        return 0;
    const TextLogProfile& profile = profiles.front();
    // The text lives in its own allocation, so that a read past it is seen.
    const std::size_t length = size - split - 1;
    std::unique_ptr<char[]> text(new char[length ? length : 1]);
    std::memcpy(text.get(), bytes + split + 1, length);

    ParserChain chain;
    int timeField = -1;
    for (std::size_t i = 0; i < profile.fields.size() && i < 64; ++i) {
        chain.AddField(profile.fields[i], profile.textLineEndings);
        if (profile.fields[i].parsingMethod == "Date/Time")
            timeField = static_cast<int>(i);
    }
    try {
        std::vector<std::string> columns;
        SYSTEMTIME time{};
        chain.ParseLine(text.get(), length, -1, columns, timeField, time);
        chain.ParseLine(text.get(), length, 0, columns, timeField, time);
        const char* cursor = text.get();
        if (chain.SkipAll(cursor, length) && (cursor < text.get() || cursor > text.get() + length))
            std::abort();
    } catch (const strsystime_error&) {
    }

    // A skip outcome: the end and the character answered, or the error text.
    auto outcome = [&](auto run, const char* at) {
        const char* cursor = at;
        try {
            const char c = run(cursor, length - static_cast<std::size_t>(at - text.get()));
            return std::string(1, c) + std::to_string(cursor - at);
        } catch (const strsystime_error& e) {
            return std::string("error ") + e.what() + e.HexDump();
        }
    };
    for (std::size_t i = 0; i < profile.fields.size() && i < 8; ++i) {
        if (profile.fields[i].parsingMethod != "Date/Time")
            continue;
        const DateTimeParser date(profile.fields[i].parsingFormat, "");
        for (const char* line = text.get(); line < text.get() + length;) {
            std::string scratch;
            const std::string skipped = outcome([&](const char*& c, std::size_t n) { return date.Skip(c, n); }, line);
            const std::string parsed =
                outcome([&](const char*& c, std::size_t n) { return date.Parse(c, n, scratch); }, line);
            if (skipped != parsed)
                std::abort();
            const void* lf = std::memchr(line, '\n', static_cast<std::size_t>(text.get() + length - line));
            line = lf ? static_cast<const char*>(lf) + 1 : text.get() + length;
        }
    }

    if (::ftruncate(memoryFile, 0) != 0 || ::pwrite(memoryFile, text.get(), length, 0) != static_cast<ssize_t>(length))
        return 0;
    TextLogProfile small = profile;
    if (small.fields.size() > 64)
        small.fields.resize(64);
    FieldLog log(small);
    if (log.Open(memoryPath.c_str()))
        return 0;
    log.BuildIndex(false, Progress, nullptr);
    log.BuildIndex(true, Progress, nullptr);
    std::unique_ptr<LogEntry> entry(log.CreateEntry());
    const unsigned count = std::min(log.GetEntryCount(), 16u);
    for (unsigned i = 0; i <= count; ++i) {
        if (!log.ReadEntry(i, entry.get(), -1))
            continue;
        for (int c = 0; c <= log.GetColumnCount(); ++c)
            entry->GetColumnText(c);
        entry->GetTime();
    }
    return 0;
}
