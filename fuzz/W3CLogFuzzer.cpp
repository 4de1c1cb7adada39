// Fuzzes the W3C extended log source. The first byte chooses the options (line ends, field
// labels), the second where the file is cut for the growth check; the rest is the file.

#include "SourceChecks.h"

#include "formats/W3CExtendedLog.h"
#include "formats/W3CExtendedLogEntry.h"
#include "formats/W3CTokenizer.h"

#include <memory>

namespace {

const char* const kLineEndings[] = {"Windows(CR LF)", "Unix(LF)", "Macintosh(CR)"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzcheck::MemoryFile file;
    if (size < 2)
        return 0;
    const std::uint8_t options = data[0];
    const std::size_t cut = data[1] * (size - 2) / 255;
    data += 2;
    size -= 2;
    const int lineEnding = options / 2 % 3;
    static W3CExtendedLog full, grown;
    for (W3CExtendedLog* source : {&full, &grown}) {
        W3CExtendedLog& log = *source;
        log.SetOptionValue(0, "No");
        log.SetOptionValue(2, kLineEndings[lineEnding]);
        log.SetOptionValue(3, options & 1 ? "Friendly Names" : "Field Names");
    }
    // Entry times and colours of the first entries (the date and time fields are parsed).
    if (file.Write(data, size) && fuzzcheck::Opened(full.Open(file.Path().c_str()))) {
        full.BuildIndex(false, nullptr, nullptr);
        LogEntry* entry = full.CreateEntry();
        for (unsigned i = 0; i < std::min(full.GetEntryCount(), 8u); ++i)
            if (full.ReadEntry(i, entry, -1)) {
                entry->GetTime();
                entry->GetColumnColor(0);
            }
        full.DeleteEntry(entry);
    }
    fuzzcheck::CheckFileSource(file, data, size, cut, full, grown);

    const char lineEnd = lineEnding == 2 ? '\r' : '\n';
    W3CRowScanner whole(lineEnd), windowed(lineEnd);
    fuzzcheck::CheckScannerWindows(whole, windowed, data, size, 0, data, size);
    return 0;
}
