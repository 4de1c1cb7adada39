// Fuzzes the vendor binary trace log: the input's first byte chooses whether a decryption key
// is configured, the rest is the log (in a memory file), opened, indexed, and every entry read
// in every column.

#include "FuzzSandbox.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/QORVLogEntry.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

int memoryFile = -1;
std::string memoryPath;
std::string folder;
int keyState = -1;

int Progress(int, unsigned, void*)
{
    return 1;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    memoryFile = ::memfd_create("qorvlog", MFD_CLOEXEC);
    memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);
    folder = fuzzsandbox::MakeFolder("qorvlog");
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ResetRegistryStores();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    const int withKey = data[0] & 1;
    if (withKey != keyState) {
        WriteProfileString("Ferrowick", "Decryption Key",
                           withKey ? "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f" : "");
        keyState = withKey;
    }
    if (::ftruncate(memoryFile, 0) != 0 ||
        ::pwrite(memoryFile, data + 1, size - 1, 0) != static_cast<ssize_t>(size - 1))
        return 0;

    QORVLog log;
    log.SetOptionValue(1, "No"); // no stream: each input stands alone
    log.SetOptionValue(3, data[0] & 2 ? "Yes" : "No");
    log.SetOptionValue(4, data[0] & 4 ? "Yes" : "No");
    log.SetOptionValue(8, data[0] & 8 ? "No" : "Yes");
    if (log.Open(memoryPath.c_str()))
        return 0;
    log.BuildIndex(false, Progress, nullptr);
    log.BuildIndex(true, Progress, nullptr);

    std::unique_ptr<LogEntry> entry(log.CreateEntry());
    const unsigned count = std::min(log.GetEntryCount(), 200u);
    const int columns = log.GetColumnCount();
    for (unsigned i = 0; i <= count; ++i) {
        log.ReadEntry(i, entry.get(), 0);
        log.ReadEntry(i, entry.get(), -1);
        for (int c = -1; c <= columns; ++c) {
            entry->GetColumnText(c);
            entry->GetColumnRawText(c);
            entry->GetColumnColor(c);
        }
        entry->GetTime();
    }
    for (int p = 0; p < log.GetPropertyCount(); ++p)
        log.GetPropertyValue(p);
    for (int t = 0; t < 16; ++t)
        log.CountEntriesOfType(t);
    return 0;
}
