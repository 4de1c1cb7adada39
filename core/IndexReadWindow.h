#pragma once
// The window an index build reads the file through, a part at a time. It keeps the last bytes
// of the part before, so that the bytes just before an entry start found early in a part are at
// hand as the build read them, for the seal of the index (core/LogFileDigest.h).

#include "core/LogFileDigest.h"
#include "core/MmioFile.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

class IndexReadWindow {
public:
    // size: the most bytes one part holds.
    explicit IndexReadWindow(std::size_t size);
    bool Ok() const { return buffer_ != nullptr; }
    // Forgets the part held: a window kept for the next build reads that build's first part
    // afresh, with the bytes before it as the file holds them then. Until then it holds nothing,
    // so that no note is taken of bytes another build read.
    void Restart()
    {
        started_ = false;
        behind_ = 0;
        length_ = 0;
    }

    // Reads up to n bytes (at most the size) at pos and answers how many were read. A part that
    // follows the one before keeps that one's last bytes; any other also reads the bytes before
    // pos, none before begin.
    std::size_t Read(MmioFile& reader, std::uint64_t pos, std::size_t n, std::uint64_t begin);
    // The bytes of the part last read.
    const char* Data() const { return buffer_.get() + kLogFileDigestBytes; }
    // Notes the entry start in the seal from the bytes held (nothing when they are too few).
    void Note(IndexSeal& seal, std::uint64_t start) const;
    // Takes what the index rests on, its last entry starting at last, from the bytes held
    // (IndexSeal::NoteLast).
    void NoteLast(IndexSeal& seal, std::uint64_t last) const;

private:
    std::unique_ptr<char[]> buffer_;
    std::size_t size_;
    // The file offset of the first byte held, the bytes held before the part, and the part's.
    std::uint64_t at_ = 0;
    std::size_t behind_ = 0;
    std::size_t length_ = 0;
    bool started_ = false;
};

// For a build that reads windows of its own, each from where the last one's lines ended: keeps
// the last bytes of each window as it read them, so that an entry start early in the next one
// can still be noted in the seal.
class SealLookBehind {
public:
    // Notes start from data, the build's bytes [at, at + length), with the bytes kept before at.
    void Note(IndexSeal& seal, std::uint64_t start, const char* data, std::uint64_t at, std::size_t length);
    // Takes what the index rests on, its last entry starting at last, the same way
    // (IndexSeal::NoteLast).
    void NoteLast(IndexSeal& seal, std::uint64_t last, const char* data, std::uint64_t at, std::size_t length);
    // Keeps the last bytes of [at, end) of data, the build's bytes from at.
    void Keep(const char* data, std::uint64_t at, std::uint64_t end);

private:
    std::string kept_;
    // The file offset of the first byte kept.
    std::uint64_t keptAt_ = 0;
};
