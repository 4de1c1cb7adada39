#include "core/MappedFileView.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <sys/resource.h>
#include <sys/sysinfo.h>
#include <unistd.h>

namespace {

// User address space of a 64-bit process when no limit is set.
constexpr std::uint64_t kAddressSpace = std::uint64_t{1} << 47;

// Free physical memory: what the kernel says is available without swapping.
bool AvailablePhysicalMemory(std::uint64_t& bytes)
{
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::uint64_t value = 0;
    std::string unit;
    while (meminfo >> key >> value >> unit) {
        if (key == "MemAvailable:") {
            bytes = value * 1024;
            return true;
        }
    }
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return false;
    bytes = (static_cast<std::uint64_t>(info.freeram) + info.bufferram) * info.mem_unit;
    return true;
}

std::uint64_t AvailableAddressSpace()
{
    std::uint64_t limit = kAddressSpace;
    struct rlimit rl {};
    if (getrlimit(RLIMIT_AS, &rl) == 0 && rl.rlim_cur != RLIM_INFINITY && rl.rlim_cur < limit)
        limit = rl.rlim_cur;
    std::uint64_t used = 0;
    if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
        unsigned long long pages = 0;
        if (std::fscanf(statm, "%llu", &pages) == 1)
            used = pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
        std::fclose(statm);
    }
    return used < limit ? limit - used : 0;
}

} // namespace

bool MappedFileView::Open(const std::string& path, std::uint64_t limit)
{
    Close();
    if (limit == 0)
        return true;
    if (!file_.Open(path)) {
        error_ = Win32ErrorText(GetLastError());
        return false;
    }
    std::uint64_t fileSize = 0;
    if (!file_.GetSize(fileSize)) {
        error_ = "GetFileSizeEx - " + Win32ErrorText(GetLastError());
        Close();
        return false;
    }
    if (fileSize == 0) {
        error_ = "File is empty";
        Close();
        return false;
    }
    std::uint64_t physical = 0;
    if (!AvailablePhysicalMemory(physical)) {
        error_ = "GlobalMemoryStatusEx - " + Win32ErrorText(GetLastError());
        Close();
        return false;
    }
    const auto virtualShare = static_cast<std::uint64_t>(static_cast<double>(AvailableAddressSpace()) * 0.75);
    std::uint64_t size = limit;
    for (std::uint64_t bound : {fileSize, physical, virtualShare})
        size = bound < size ? bound : size;
    mappedSize_ = size;
    position_ = 0;
    return true;
}

void MappedFileView::Close()
{
    file_.Close();
    mappedSize_ = 0;
    position_ = 0;
}

std::size_t MappedFileView::Read(void* buffer, std::size_t count)
{
    if (position_ > mappedSize_ || count > mappedSize_ - position_) {
        error_ = "offset exceeds end of file";
        return 0;
    }
    const std::int64_t n = file_.ReadAt(buffer, count, position_);
    if (n < 0) {
        error_ = Win32ErrorText(GetLastError());
        return 0;
    }
    if (static_cast<std::size_t>(n) < count) {
        error_ = "file truncated";
        return 0;
    }
    position_ += count;
    return count;
}
