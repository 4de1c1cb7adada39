// Fuzzes the index sources of the vendor binary trace log: a valid log stays fixed, and the
// input becomes the vendor's ".qorvlog_idx" file and the saved index stream (the first two
// bytes give the length of the index file's part). The log is opened, indexed and read.

#include "FuzzSandbox.h"
#include "helpers/QorvSampleLogs.h"
#include "platform/Registry.h"
#include "platform/StreamStore.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/QORVLogEntry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>

namespace {

std::string folder;
std::string logPath;

void Write(const std::string& path, const std::uint8_t* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = fuzzsandbox::MakeFolder("qorvidx");
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ResetRegistryStores();
    logPath = folder + "/sample.qorvlog";
    const std::string log = testqorv::SampleIndexedLog();
    Write(logPath, reinterpret_cast<const std::uint8_t*>(log.data()), log.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
    Write(logPath + ".qorvlog_idx", data + 2, split);
    {
        platform::StreamWriter stream;
        if (!stream.Create(logPath, QORVLog::kIndexStreamName) || !stream.Write(data + 2 + split, size - 2 - split) ||
            !stream.Commit())
            return 0;
    }

    QORVLog log;
    if (log.Open(logPath.c_str()))
        return 0;
    log.BuildIndex(false, nullptr, nullptr);
    std::unique_ptr<LogEntry> entry(log.CreateEntry());
    const unsigned count = log.GetEntryCount();
    for (unsigned i = 0; i <= count; i += 1 + i / 64) {
        log.ReadEntry(i, entry.get(), -1);
        entry->GetColumnText(0);
    }
    for (int t = 0; t < 16; ++t)
        log.CountEntriesOfType(t);
    return 0;
}
