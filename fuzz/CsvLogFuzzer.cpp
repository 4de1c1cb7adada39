// Fuzzes the comma-separated source. The first byte chooses the options (title row, line
// ends, qualifier and delimiter), the second where the file is cut for the growth check; the
// rest is the file.

#include "SourceChecks.h"

#include "formats/CsvLog.h"
#include "formats/CsvTokenizer.h"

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
    const char qualifier = options & 0x40 ? '\'' : '"';
    const char delimiter = options & 0x80 ? '\t' : options & 0x20 ? ';' : ',';
    static CsvLog full, grown;
    for (CsvLog* source : {&full, &grown}) {
        CsvLog& log = *source;
        log.SetOptionValue(0, options & 1 ? "Column Titles" : "Normal Data");
        log.SetOptionValue(1, std::string(1, qualifier).c_str());
        log.SetOptionValue(2, std::string(1, delimiter).c_str());
        log.SetOptionValue(3, "No");
        log.SetOptionValue(5, kLineEndings[lineEnding]);
    }
    fuzzcheck::CheckFileSource(file, data, size, cut, full, grown);
    const char lineEnd = lineEnding == 2 ? '\r' : '\n';
    CsvRowScanner whole(qualifier, delimiter, lineEnd), windowed(qualifier, delimiter, lineEnd);
    fuzzcheck::CheckScannerWindows(whole, windowed, data, size, 0, data, size);
    return 0;
}
