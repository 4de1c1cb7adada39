// Fuzzes RarIvi files. The first byte picks the file: 0 to 2 put a header of version 8, 9 or
// 10 in front of the rest, 3 takes the rest as the whole file; with bit 2 set, the last bytes
// (as many as the next two bytes say) are the saved index stream instead. The file is opened,
// indexed, and every entry read in every column. When the top three bits of the first byte are
// not all clear, a second source reads the file through windows of a few bytes, so that nearly
// every line crosses a window's end, and must give the same index and the same columns.

#include "FuzzSandbox.h"
#include "helpers/RarIviWriter.h"
#include "platform/Registry.h"
#include "platform/StreamStore.h"
#include "vendorplugin/RarIvi.h"
#include "vendorplugin/RarIviLine.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

namespace {

std::string path;

int Progress(int, unsigned, void*)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string& folder = fuzzsandbox::MakeFolder("rarivi");
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ResetRegistryStores();
    path = folder + "/sample.RarIvi";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3)
        return 0;
    const int pick = data[0] & 3;
    std::size_t streamLength = 0;
    if (data[0] & 4)
        streamLength = std::min<std::size_t>(size - 3, data[1] | data[2] << 8);
    const std::string body(reinterpret_cast<const char*>(data + 3), size - 3 - streamLength);
    const std::string file = pick == 3 ? body : testrarivi::FileHeader(static_cast<std::uint16_t>(8 + pick)) + body;
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    platform::DeleteStream(path, RarIvi::kIndexStreamName);
    if (streamLength) {
        platform::StreamWriter stream;
        if (!stream.Create(path, RarIvi::kIndexStreamName) || !stream.Write(data + size - streamLength, streamLength) ||
            !stream.Commit())
            return 0;
    }

    // Everything the source shows of the file, as text.
    auto read = [&](std::size_t window) {
        RarIvi source;
        if (window != 0)
            source.SetWindowSizes(window, window * 2 + 1);
        source.SetOptionValue(2, data[0] & 8 ? "Yes" : "No");
        source.SetOptionValue(3, data[0] & 16 ? "No" : "Yes");
        if (const char* error = source.Open(path.c_str()))
            return std::string(error);
        std::string shown;
        source.BuildIndex(false, Progress, nullptr);
        source.BuildIndex(true, Progress, nullptr);
        std::unique_ptr<LogEntry> entry(source.CreateEntry());
        const unsigned count = std::min(source.GetEntryCount(), 300u);
        for (unsigned i = 0; i <= count; ++i) {
            source.ReadEntry(i, entry.get(), -1);
            shown += std::to_string(source.GetLineOffset(i)) + ":";
            for (int c = -1; c <= 15; ++c) {
                shown += entry->GetColumnText(c);
                shown += entry->GetColumnRawText(c);
                shown += std::to_string(entry->GetColumnColor(c)) + "|";
            }
            shown += std::to_string(entry->GetTime()) + "\n";
        }
        for (int p = 0; p < source.GetPropertyCount(); ++p)
            shown += std::string(source.GetPropertyValue(p)) + "\n";
        for (int t = 0; t < source.GetEntryTypeCount(); ++t)
            shown += std::to_string(source.CountEntriesOfType(t)) + " ";
        return shown;
    };
    const std::string usual = read(0);
    if (const int small = data[0] >> 5; small != 0 && read(static_cast<std::size_t>(small) * 3) != usual)
        std::abort();
    return 0;
}
