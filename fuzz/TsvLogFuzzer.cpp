// Fuzzes the tab-separated source. The first byte chooses the options (title row, line ends),
// the second where the file is cut for the growth check; the rest is the file.

#include "SourceChecks.h"

#include "formats/TsvLog.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzcheck::MemoryFile file;
    static TsvLog full, grown;
    fuzzcheck::RowInput input;
    if (!input.Read(data, size))
        return 0;
    for (TsvLog* log : {&full, &grown}) {
        log->SetOptionValue(0, input.options & 1 ? "Column Titles" : "Normal Data");
        log->SetOptionValue(1, "No");
        log->SetOptionValue(3, input.LineEnding());
    }
    fuzzcheck::CheckFileSource(file, input.data, input.size, input.cut, full, grown);
    LineRowScanner whole(input.LineEnd()), windowed(input.LineEnd());
    fuzzcheck::CheckScannerWindows(whole, windowed, input.data, input.size, 0, input.data, input.size);
    return 0;
}
