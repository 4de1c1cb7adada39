// Fuzzes the index sources of the vendor binary trace log: a valid log stays fixed, and the
// input becomes the vendor's ".qorvlog_idx" file and the saved index stream (the first two
// bytes give the length of the index file's part), sealed for the bytes its offsets rest on.
// The log is opened, indexed and read by two sources alike, which must agree; the offsets of a
// loaded stream must ascend inside the log; counts never exceed the entries; and entries read
// twice agree where the order of reading cannot show (no window of the vendor's index is filled
// by the reads, no context id is defined twice).

#include "FuzzSupport.h"
#include "QorvChecks.h"
#include "formats/IndexWriterRecord.h"
#include "helpers/QorvSampleLogs.h"
#include "platform/Registry.h"
#include "platform/StreamStore.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/QORVLogEntry.h"

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>

namespace {

std::string folder;
std::string logPath;
std::uint64_t logSize = 0;
// Where the log's first line begins, as its header says.
std::uint32_t firstLine = 0;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    folder = fuzzcheck::ScratchFolder("qorvidx");
    ::setenv("XDG_CONFIG_HOME", (folder + "/config").c_str(), 1);
    ::setenv("XDG_DATA_HOME", (folder + "/data").c_str(), 1);
    ResetRegistryStores();
    logPath = folder + "/sample.qorvlog";
    const std::string log = testqorv::SampleIndexedLog();
    fuzzcheck::WriteFile(logPath, log);
    logSize = log.size();
    std::memcpy(&firstLine, log.data() + 1, 4);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2)
        return 0;
    const std::size_t split = std::min<std::size_t>(size - 2, data[0] | data[1] << 8);
    fuzzcheck::WriteFile(logPath + ".qorvlog_idx", data + 2, split);
    {
        platform::StreamWriter stream;
        if (!stream.Create(logPath, QORVLog::kIndexStreamName) || !stream.Write(data + 2 + split, size - 2 - split) ||
            !stream.Commit())
            return 0;
    }
    // Sealed for the bytes from the log's first line to the stream's last offset (the layout:
    // 84 bytes of header, the count at 4, then the offsets), so that the offsets are taken.
    const std::uint8_t* stream = data + 2 + split;
    const std::size_t streamLength = size - 2 - split;
    std::uint32_t count = 0;
    std::uint32_t last = 0;
    if (streamLength >= 8)
        std::memcpy(&count, stream + 4, 4);
    if (count > 0 && streamLength >= 84 && (streamLength - 84) / 4 >= count)
        std::memcpy(&last, stream + 84 + 4 * (count - 1), 4);
    DeleteIndexWriterRecord(logPath);
    SaveIndexWriterRecord(logPath, {QORVLog::kTypeName, {}}, firstLine, last, TakeIndexHead(logPath, firstLine));

    QORVLog one, two;
    if (one.Open(logPath.c_str()) || two.Open(logPath.c_str()))
        return 0;
    one.BuildIndex(false, nullptr, nullptr);
    two.BuildIndex(false, nullptr, nullptr);
    fuzzcheck::Require(one.IndexFromVendorFile() == two.IndexFromVendorFile(), "two sources take the same index");
    const std::string index = fuzzqorv::Index(one);
    fuzzcheck::Require(fuzzqorv::Index(two) == index, "two sources index alike");
    const fuzzoracle::Entries entries = fuzzoracle::ReadEntries(one, false);
    fuzzoracle::RequireSame(fuzzoracle::ReadEntries(two, false), entries, "two sources read alike");
    if (!one.IndexFromVendorFile() && !fuzzqorv::ContextDefinedTwice(one))
        fuzzoracle::RequireSame(fuzzoracle::ReadEntries(one, false), entries,
                                "a second read gives what the first gave");

    std::int64_t counted = 0;
    for (const int n : fuzzoracle::TypeCounts(one))
        counted += n < 0 ? -std::int64_t{n} : n;
    fuzzcheck::Require(counted <= one.GetEntryCount(), "no more lines counted than indexed");
    if (!one.IndexFromVendorFile()) {
        // Offsets of a scan or a stream ascend inside the log.
        std::unique_ptr<QORVLogEntry> entry(static_cast<QORVLogEntry*>(one.CreateEntry()));
        std::uint64_t previous = 0;
        for (unsigned i = 0; i < std::min(one.GetEntryCount(), fuzzoracle::kMaxEntries); ++i) {
            one.ReadEntry(i, entry.get(), 0);
            fuzzcheck::Require(entry->lineOffset < logSize && (i == 0 || entry->lineOffset > previous),
                               "offsets ascend inside the log");
            previous = entry->lineOffset;
        }
    }
    return 0;
}
