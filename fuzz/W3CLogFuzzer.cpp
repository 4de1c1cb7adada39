// Fuzzes the W3C extended log source. The first byte chooses the options (line ends, field
// labels), the second where the file is cut for the growth check; the rest is the file.

#include "SourceChecks.h"

#include "formats/W3CExtendedLog.h"
#include "formats/W3CTokenizer.h"

#include <algorithm>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static fuzzcheck::MemoryFile file;
    static W3CExtendedLog full, grown;
    fuzzcheck::RowInput input;
    if (!input.Read(data, size))
        return 0;
    for (W3CExtendedLog* log : {&full, &grown}) {
        log->SetOptionValue(0, "No");
        log->SetOptionValue(2, input.LineEnding());
        log->SetOptionValue(3, input.options & 1 ? "Friendly Names" : "Field Names");
    }
    // Entry times and colours of the first entries (the date and time fields are parsed).
    if (file.Write(input.data, input.size) && fuzzcheck::Opened(full.Open(file.Path().c_str()))) {
        full.BuildIndex(false, nullptr, nullptr);
        LogEntry* entry = full.CreateEntry();
        for (unsigned i = 0; i < std::min(full.GetEntryCount(), 8u); ++i)
            if (full.ReadEntry(i, entry, -1)) {
                entry->GetTime();
                entry->GetColumnColor(0);
            }
        full.DeleteEntry(entry);
    }
    fuzzcheck::CheckFileSource(file, input.data, input.size, input.cut, full, grown);
    W3CRowScanner whole(input.LineEnd()), windowed(input.LineEnd());
    fuzzcheck::CheckScannerWindows(whole, windowed, input.data, input.size, 0, input.data, input.size);
    return 0;
}
