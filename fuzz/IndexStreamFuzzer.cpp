// Fuzzes the index stream loader. The first 8 bytes are the log's size as the loader is told
// it, the rest is the stream of a log file. What loads must have increasing offsets below that
// size, and saved again must load the same.

#include "FuzzSupport.h"

#include "formats/IndexStream.h"
#include "platform/StreamStore.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

namespace {

std::string folder;
std::string logPath;

std::vector<std::uint64_t> Offsets(const OffsetIndex& index)
{
    std::vector<std::uint64_t> offsets;
    for (std::size_t i = 0; i < index.Size(); ++i)
        offsets.push_back(index[i]);
    return offsets;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = fuzzcheck::ScratchFolder("index");
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    logPath = folder + "/log.txt";
    std::ofstream(logPath) << "the log the streams belong to\n";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 8)
        return 0;
    std::uint64_t fileSize;
    std::memcpy(&fileSize, data, 8);
    {
        platform::StreamWriter stream;
        if (!stream.Create(logPath, kIndexStreamName) || !stream.Write(data + 8, size - 8) || !stream.Commit())
            return 0;
    }
    OffsetIndex fresh, used;
    used.PushBack(3);
    const bool loaded = LoadIndexStream(logPath, fresh, fileSize);
    fuzzcheck::Require(LoadIndexStream(logPath, used, fileSize) == loaded, "a used index loads as a fresh one");
    if (!loaded)
        return 0;
    const std::vector<std::uint64_t> offsets = Offsets(fresh);
    fuzzcheck::Require(Offsets(used) == offsets, "a used index loads the same offsets");
    for (std::size_t i = 0; i < offsets.size(); ++i)
        fuzzcheck::Require(offsets[i] < fileSize && (i == 0 || offsets[i] > offsets[i - 1]),
                           "loaded offsets increase and stay below the file size");
    CriticalSection lock;
    if (offsets.empty() || !SaveIndexStream(logPath, fresh, lock))
        return 0;
    OffsetIndex again;
    fuzzcheck::Require(LoadIndexStream(logPath, again, fileSize) && Offsets(again) == offsets,
                       "a saved index loads again");
    return 0;
}
