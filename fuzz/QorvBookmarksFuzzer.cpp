// Fuzzes the vendor tool's bookmark files: the input becomes the ".qorvlog_bkmk" file beside a
// small fixed log, which is opened; then every bookmark is read.

#include "FuzzSandbox.h"
#include "helpers/QorvSampleLogs.h"
#include "platform/Registry.h"
#include "vendorplugin/QORVLog.h"

#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

std::string logPath;

void Write(const std::string& path, const char* data, std::size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(data, static_cast<std::streamsize>(size));
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    const std::string folder = fuzzsandbox::MakeFolder("qorvbkmk");
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ResetRegistryStores();
    logPath = folder + "/sample.qorvlog";
    const std::string log = testqorv::SampleLogV3();
    Write(logPath, log.data(), log.size());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Write(logPath + ".qorvlog_bkmk", reinterpret_cast<const char*>(data), size);
    QORVLog log;
    if (log.Open(logPath.c_str()))
        return 0;
    const int count = log.GetBookmarkCount();
    for (int i = 0; i <= count; ++i) {
        int entryIndex = 0;
        EntryTime time = 0;
        int sequence = 0;
        const char* message = log.GetBookmark(static_cast<unsigned>(i), entryIndex, time, sequence);
        if (!message)
            std::abort();
        volatile std::size_t length = std::string(message).size();
        (void)length;
    }
    return 0;
}
