// Fuzzes ".evtx" files through the live event log source opened on a backup file: the input
// (in a memory file) gets its checksums set first, file header and every chunk, so that
// mutations reach the chunk table and the binary XML decoder rather than stop at a checksum.
// Every record of the first chunks is read in every column.

#include "formats/EventLogSource.h"
#include "formats/EvtxFile.h"
#include "platform/Registry.h"

#include <sys/mman.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

int memoryFile = -1;
std::string memoryPath;

std::uint32_t Le32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void Put32(std::uint8_t* p, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

std::uint32_t Crc(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0)
{
    return static_cast<std::uint32_t>(::crc32(crc, p, static_cast<uInt>(n)));
}

void SetChecksums(std::vector<std::uint8_t>& f)
{
    if (f.size() >= 128)
        Put32(f.data() + 124, Crc(f.data(), 120));
    for (std::size_t at = EvtxFile::kFileHeaderSize; at + EvtxFile::kChunkSize <= f.size();
         at += EvtxFile::kChunkSize) {
        std::uint8_t* c = f.data() + at;
        const std::uint32_t freeSpace = Le32(c + 48);
        if (freeSpace >= EvtxFile::kChunkHeaderSize && freeSpace <= EvtxFile::kChunkSize)
            Put32(c + 52, Crc(c + EvtxFile::kChunkHeaderSize, freeSpace - EvtxFile::kChunkHeaderSize));
        Put32(c + 124, Crc(c + 128, EvtxFile::kChunkHeaderSize - 128, Crc(c, 120)));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    memoryFile = ::memfd_create("evtx", MFD_CLOEXEC);
    memoryPath = "/proc/self/fd/" + std::to_string(memoryFile);
    ::setenv("VARNEX_MACHINE_REGISTRY", "/nonexistent/machine.reg", 1);
    ResetRegistryStores();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> file(data, data + size);
    SetChecksums(file);
    if (::ftruncate(memoryFile, 0) != 0 ||
        ::pwrite(memoryFile, file.data(), file.size(), 0) != static_cast<ssize_t>(file.size()))
        return 0;

    EventLogSource log(0);
    if (log.Open(memoryPath.c_str()))
        return 0;
    log.BuildIndex(false, nullptr, nullptr);
    std::unique_ptr<LogEntry> entry(log.CreateEntry());
    const unsigned count = std::min(log.GetEntryCount(), 4096u);
    for (unsigned i = 0; i <= count; ++i) {
        if (!log.ReadEntry(i, entry.get(), -1))
            continue;
        for (int c = 0; c < 9; ++c)
            entry->GetColumnText(c);
        entry->GetColumnHtml(8);
        entry->GetEntryType();
    }
    return 0;
}
