// Fuzzes the tab-separated source. The first byte chooses the options (title row, line ends),
// the second where the file is cut for the growth check; the rest is the file.

#include "SourceChecks.h"

#include "formats/TsvLog.h"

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
    static TsvLog full, grown;
    for (TsvLog* source : {&full, &grown}) {
        TsvLog& log = *source;
        log.SetOptionValue(0, options & 1 ? "Column Titles" : "Normal Data");
        log.SetOptionValue(1, "No");
        log.SetOptionValue(3, kLineEndings[lineEnding]);
    }
    fuzzcheck::CheckFileSource(file, data, size, cut, full, grown);
    const char lineEnd = lineEnding == 2 ? '\r' : '\n';
    LineRowScanner whole(lineEnd), windowed(lineEnd);
    fuzzcheck::CheckScannerWindows(whole, windowed, data, size, 0, data, size);
    return 0;
}
