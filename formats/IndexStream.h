#pragma once
// The index stream "VarnexIndex" of a log file: a copy of a source's entry index, so that
// reopening a large file need not scan it again.
//
// Layout, little-endian, no padding: magic 0x20041124, N, then N 32-bit entry offsets. An
// index that reaches beyond 4 GiB is stored as magic 0x20041164, N, K, the K entries at which
// the offset crosses each 4 GiB boundary, then the N low halves of the offsets; readers that
// know only the first layout refuse it by its magic.

#include "formats/OffsetIndex.h"
#include "platform/CriticalSection.h"

#include <cstdint>
#include <string>

constexpr char kIndexStreamName[] = "VarnexIndex";
constexpr std::uint32_t kIndexStreamMagic = 0x20041124;
constexpr std::uint32_t kIndexStreamMagic64 = 0x20041164;

// A build saves only when it added more entries than this.
constexpr std::size_t kIndexSaveThreshold = 0x19000;

// Writes the index to the stream of the file at path. Takes the lock for the header, gives it
// up once between header and offsets, and takes it again for the offsets and for closing; a
// failed write deletes the stream. False when nothing was saved; else last, when given, is
// where the last entry saved begins.
bool SaveIndexStream(const std::string& path, const OffsetIndex& index, CriticalSection& lock,
                     std::uint64_t* last = nullptr);

// Replaces the index with the stream's offsets, under the caller's lock. The stream is used
// only when it belongs to this file, its size matches its count, and its offsets increase and
// stay below the file size; otherwise the answer is false and the index is either untouched
// (no stream, or a header that does not fit) or empty.
bool LoadIndexStream(const std::string& path, OffsetIndex& index, std::uint64_t fileSize);
