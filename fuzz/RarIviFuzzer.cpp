// Fuzzes RarIvi files. The first byte picks the file: 0 to 2 put a header of version 8, 9 or
// 10 in front of the rest, 3 takes the rest as the whole file; with bit 2 set, the last bytes
// (as many as the next two bytes say) are the saved index stream instead. The file is opened,
// indexed, and every entry read in every column.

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

    RarIvi source;
    source.SetOptionValue(2, data[0] & 8 ? "Yes" : "No");
    source.SetOptionValue(3, data[0] & 16 ? "No" : "Yes");
    if (source.Open(path.c_str()))
        return 0;
    source.BuildIndex(false, Progress, nullptr);
    source.BuildIndex(true, Progress, nullptr);
    std::unique_ptr<LogEntry> entry(source.CreateEntry());
    const unsigned count = std::min(source.GetEntryCount(), 300u);
    for (unsigned i = 0; i <= count; ++i) {
        source.ReadEntry(i, entry.get(), -1);
        for (int c = -1; c <= 15; ++c) {
            entry->GetColumnText(c);
            entry->GetColumnRawText(c);
            entry->GetColumnColor(c);
        }
        entry->GetTime();
    }
    for (int p = 0; p < source.GetPropertyCount(); ++p)
        source.GetPropertyValue(p);
    return 0;
}
