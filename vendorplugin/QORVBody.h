#pragma once
// A line body read field by field. A field that would run past the end of the body throws,
// so that no read ever leaves the bytes of the line.

#include "vendorplugin/QORVFormat.h"

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace qorv {

class BodyReader {
public:
    BodyReader(const std::uint8_t* data, std::uint32_t size, std::uint32_t fileOffset)
        : data_(data), size_(size), fileOffset_(fileOffset)
    {
    }

    bool Has(std::size_t n) const { return size_ - pos_ >= n; }
    bool AtEnd() const { return pos_ >= size_; }
    void Need(std::size_t n) const
    {
        if (!Has(n))
            throw std::runtime_error("line too short for its contents");
    }
    void Skip(std::size_t n)
    {
        Need(n);
        pos_ += n;
    }
    std::uint8_t U8()
    {
        Need(1);
        return data_[pos_++];
    }
    std::uint16_t U16() { return static_cast<std::uint16_t>(Take(2)); }
    std::uint32_t U32() { return static_cast<std::uint32_t>(Take(4)); }
    std::uint64_t U64() { return Take(8); }
    // A little-endian integer of 0, 1, 2, 4 or 8 bytes.
    std::uint64_t Take(std::size_t width)
    {
        Need(width);
        std::uint64_t v = 0;
        for (std::size_t i = 0; i < width; ++i)
            v |= static_cast<std::uint64_t>(data_[pos_ + i]) << (8 * i);
        pos_ += width;
        return v;
    }
    std::string_view Bytes(std::size_t n)
    {
        Need(n);
        std::string_view bytes(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return bytes;
    }
    // The file offset of the next byte (lines lie below 4 GiB).
    std::uint32_t FileOffset() const { return static_cast<std::uint32_t>(fileOffset_ + pos_); }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
    std::uint64_t fileOffset_;
};

// A fault of a line's contents that the entry shows as its text (type Corrupt Message); the
// read itself succeeds.
struct LineTextError {
    std::string text;
};

} // namespace qorv
