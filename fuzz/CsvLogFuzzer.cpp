// Fuzzes the comma-separated source. The first byte chooses the options (title row, line
// ends, qualifier and delimiter), the second where the file is cut for the growth check; the
// rest is the file.

#include "SourceChecks.h"

#include "formats/CsvLog.h"
#include "formats/CsvTokenizer.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzcheck::MemoryFile file;
    static CsvLog full, grown;
    fuzzcheck::RowInput input;
    if (!input.Read(data, size))
        return 0;
    const char qualifier = input.options & 0x40 ? '\'' : '"';
    const char delimiter = input.options & 0x80 ? '\t' : input.options & 0x20 ? ';' : ',';
    for (CsvLog* log : {&full, &grown}) {
        log->SetOptionValue(0, input.options & 1 ? "Column Titles" : "Normal Data");
        log->SetOptionValue(1, std::string(1, qualifier).c_str());
        log->SetOptionValue(2, std::string(1, delimiter).c_str());
        log->SetOptionValue(3, "No");
        log->SetOptionValue(5, input.LineEnding());
    }
    fuzzcheck::CheckFileSource(file, input.data, input.size, input.cut, full, grown);
    CsvRowScanner whole(qualifier, delimiter, input.LineEnd()), windowed(qualifier, delimiter, input.LineEnd());
    fuzzcheck::CheckScannerWindows(whole, windowed, input.data, input.size, 0, input.data, input.size);
    return 0;
}
