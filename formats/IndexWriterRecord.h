#pragma once
// The record of a file's saved index: who wrote it, and what its offsets rest on.
//
// Who: the source's type name and, for a source driven by a profile, a hash of that profile.
// A file can be opened as several types, and the entry offsets of one (title rows skipped,
// directive blocks, rows over several lines) mean nothing to another.
//
// What: the digests of the bytes the index rests on (core/LogFileDigest.h): its first bytes
// and those just before its last entry. A log truncated in place and written again past its
// old size is the same file, no smaller and no older, yet the saved offsets point anywhere in
// its new contents; the digests tell it apart, as the refresh does.
//
// The record lives in a small stream of its own beside the index stream, whose layout stays
// as it is. Every source that saves an index deletes the record before it writes the stream
// and writes it after, and loads an index only when the record names it, the index loaded is
// the one the record sealed, and the file still holds the bytes. An index without a record,
// or with one written before the digests were kept, is not loaded: the file is scanned again.

#include "core/LogFileDigest.h"

#include <cstdint>
#include <string>
#include <string_view>

constexpr char kIndexWriterStreamName[] = "VarnexIndexWriter";

struct IndexWriterRecord {
    std::string typeName;
    // Empty for a source that no profile drives.
    std::string profileHash;

    bool operator==(const IndexWriterRecord&) const = default;
};

// A hash of a profile's bytes: 16 hexadecimal digits.
std::string HashProfile(std::string_view profile);

// The first bytes from begin that an index rests on, taken when a build starts the index from
// nothing; the source keeps them with the index (a loaded index, the record's). Empty when the
// file cannot be read.
LogFileDigest TakeIndexHead(const std::string& path, std::uint64_t begin);

// Writes the record of the index stream just written, whose index begins at begin and whose
// last entry starts at end: its writer, and the digests of what it rests on, taken now. head
// is the index's first bytes as they were when it began: when the file no longer holds them,
// it was written again while the index grew, and nothing is written (nor for a head never
// taken: the digest of no bytes is not all zero). False when no record was
// written; the stream is then never loaded.
bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, std::uint64_t begin,
                           std::uint64_t end, const LogFileDigest& head);
// The file's record when it names this writer and holds digests; false for another writer's, a
// record written before digests were kept, or none.
bool ReadIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, IndexedContent& content);
// Whether an index loaded from the stream, from begin to its last entry at end, is the one the
// record's content was taken of, and the file still holds those bytes.
bool IndexedContentHolds(const std::string& path, const IndexedContent& content, std::uint64_t begin,
                         std::uint64_t end);
// True when the file has a record that names this writer, digests or not.
bool IndexWriterRecordMatches(const std::string& path, const IndexWriterRecord& writer);
// Removes the file's record; true when there was one.
bool DeleteIndexWriterRecord(const std::string& path);
