#pragma once
// The entry index of a file source: the file offset at which each entry begins, in file order.
// Offsets are stored in 32 bits, 4 bytes an entry, with a small table of the entries at which
// the offset crosses each 4 GiB boundary, so that logs of any size are indexed in the same
// memory. The storage grows in place (mremap): growing never copies the offsets.

#include <cstddef>
#include <cstdint>
#include <vector>

class OffsetIndex {
public:
    // The entry count crosses the source interfaces as a 32-bit number.
    static constexpr std::size_t kMaxEntries = 0xFFFFFFFFu;

    OffsetIndex() = default;
    ~OffsetIndex();
    OffsetIndex(const OffsetIndex&) = delete;
    OffsetIndex& operator=(const OffsetIndex&) = delete;

    std::size_t Size() const { return size_; }
    bool Empty() const { return size_ == 0; }
    // Entries that fit without growing.
    std::size_t Capacity() const { return capacity_; }

    std::uint64_t operator[](std::size_t i) const
    {
        if (crossings_.empty())
            return low_[i];
        return (static_cast<std::uint64_t>(HighPart(i)) << 32) | low_[i];
    }
    std::uint64_t Back() const { return (*this)[size_ - 1]; }

    // Empties the index; the memory stays reserved.
    void Clear()
    {
        size_ = 0;
        crossings_.clear();
    }
    bool Reserve(std::size_t entries);
    // Gives back the memory beyond the entries held (to the page). An empty index frees all
    // of it.
    void ShrinkToFit();
    // Exchanges the entries and the memory of two indexes: a source hands its index to one that
    // frees it after the source's lock is let go.
    void Swap(OffsetIndex& other) noexcept;
    // Offsets must not decrease. False when memory runs out or the index is full.
    bool PushBack(std::uint64_t offset)
    {
        if (size_ == capacity_ && !Grow(size_ + 1))
            return false;
        const std::uint64_t high = offset >> 32;
        while (crossings_.size() < high)
            crossings_.push_back(static_cast<std::uint32_t>(size_));
        low_[size_++] = static_cast<std::uint32_t>(offset);
        return true;
    }

    // Replaces the offset of entry i of an index below 4 GiB: fills in an entry that a load
    // left unknown.
    void SetLow(std::size_t i, std::uint32_t offset) { low_[i] = offset; }

    // Appends n offsets at once, as PushBack does one by one; the entries before a failure stay.
    bool Append(const std::uint64_t* offsets, std::size_t n);

    // The low 32 bits of every offset, and the entries at which each 4 GiB boundary is crossed
    // (entry crossings[k] is the first at or beyond (k + 1) x 4 GiB); what the stream stores.
    const std::uint32_t* LowData() const { return low_; }
    const std::vector<std::uint32_t>& Crossings() const { return crossings_; }

    // Makes room for exactly count entries to be filled through the pointer (loading a stream);
    // null when memory runs out. The crossings are set with SetCrossings.
    std::uint32_t* ResizeForLoad(std::size_t count);
    void SetCrossings(std::vector<std::uint32_t> crossings) { crossings_ = std::move(crossings); }

private:
    std::uint32_t HighPart(std::size_t i) const;
    bool Grow(std::size_t needed);

    std::uint32_t* low_ = nullptr;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    std::size_t bytes_ = 0;
    std::vector<std::uint32_t> crossings_;
};
