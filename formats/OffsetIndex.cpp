#include "formats/OffsetIndex.h"

#include <algorithm>
#include <sys/mman.h>
#include <utility>

namespace {

constexpr std::size_t kPage = 4096;

std::size_t BytesFor(std::size_t entries)
{
    return (entries * sizeof(std::uint32_t) + kPage - 1) / kPage * kPage;
}

} // namespace

OffsetIndex::~OffsetIndex()
{
    if (low_)
        ::munmap(low_, bytes_);
}

std::uint32_t OffsetIndex::HighPart(std::size_t i) const
{
    // Few entries: one per 4 GiB of file.
    return static_cast<std::uint32_t>(
        std::upper_bound(crossings_.begin(), crossings_.end(), static_cast<std::uint32_t>(i)) - crossings_.begin());
}

bool OffsetIndex::Reserve(std::size_t entries)
{
    entries = std::min(entries, kMaxEntries);
    if (entries <= capacity_)
        return true;
    const std::size_t bytes = BytesFor(entries);
    // Not advised for huge pages: a fresh program's first 2 MiB pages are the slowest memory to
    // come by on virtual machines that hand free memory back to their host (a 1 GiB log's
    // index took 0.4 s longer to fill in them than in small pages).
    void* p;
    if (low_)
        p = ::mremap(low_, bytes_, bytes, MREMAP_MAYMOVE);
    else
        p = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED)
        return false;
    low_ = static_cast<std::uint32_t*>(p);
    bytes_ = bytes;
    capacity_ = std::min(bytes / sizeof(std::uint32_t), kMaxEntries);
    return true;
}

void OffsetIndex::ShrinkToFit()
{
    if (!low_)
        return;
    if (size_ == 0) {
        ::munmap(low_, bytes_);
        low_ = nullptr;
        bytes_ = 0;
        capacity_ = 0;
        return;
    }
    const std::size_t bytes = BytesFor(size_);
    if (bytes >= bytes_)
        return;
    void* p = ::mremap(low_, bytes_, bytes, 0);
    if (p == MAP_FAILED)
        return;
    bytes_ = bytes;
    capacity_ = std::min(bytes / sizeof(std::uint32_t), kMaxEntries);
}

void OffsetIndex::Swap(OffsetIndex& other) noexcept
{
    std::swap(low_, other.low_);
    std::swap(size_, other.size_);
    std::swap(capacity_, other.capacity_);
    std::swap(bytes_, other.bytes_);
    crossings_.swap(other.crossings_);
}

bool OffsetIndex::Grow(std::size_t needed)
{
    if (needed > kMaxEntries)
        return false;
    // Large steps: half as much again, at least 4 MiB of offsets.
    const std::size_t step = std::max(capacity_ / 2, std::size_t{1} << 20);
    return Reserve(std::max(needed, capacity_ + step));
}

std::uint32_t* OffsetIndex::ResizeForLoad(std::size_t count)
{
    Clear();
    // At least one entry's room, so that an empty stream loads into a fresh index too.
    if (count > kMaxEntries || !Reserve(std::max<std::size_t>(count, 1)))
        return nullptr;
    size_ = count;
    return low_;
}

bool OffsetIndex::Append(const std::uint64_t* offsets, std::size_t n)
{
    // All in the 4 GiB segment the index has reached, and room for all: only the low halves
    // are kept, in one go.
    if (n > 0 && offsets[n - 1] >> 32 == crossings_.size() &&
        (n <= capacity_ - size_ || (n <= kMaxEntries - size_ && Grow(size_ + n)))) {
        std::uint32_t* out = low_ + size_;
        for (std::size_t i = 0; i < n; ++i)
            out[i] = static_cast<std::uint32_t>(offsets[i]);
        size_ += n;
        return true;
    }
    for (std::size_t i = 0; i < n; ++i)
        if (!PushBack(offsets[i]))
            return false;
    return true;
}
