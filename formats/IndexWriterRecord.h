#pragma once
// The record of a file's saved index: who wrote it, and what its offsets rest on.
//
// Who: the source's type name and, for a source driven by a profile, a hash of that profile.
// A file can be opened as several types, and the entry offsets of one (title rows skipped,
// directive blocks, rows over several lines) mean nothing to another.
//
// Under what: the source's options that decide where entries start (line ends, qualifier ...).
//
// What: the digests of the bytes the index rests on (core/LogFileDigest.h): its first bytes
// and those its build read before entry starts (IndexSeal). A log truncated in place and
// written again past its old size is the same file, no smaller and no older, yet the saved
// offsets point anywhere in its new contents; the digests tell it apart, as the refresh does.
//
// The record lives in a small stream of its own beside the index stream, whose layout stays
// as it is. Every source that saves an index deletes the record before it writes the stream
// and writes it after, and loads an index only when the record names it, the index loaded is
// the one the record sealed, and the file still holds the bytes. An index without a record,
// or with one of an earlier layout, is not loaded: the file is scanned again.

#include "core/LogFileDigest.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr char kIndexWriterStreamName[] = "VarnexIndexWriter";

struct IndexWriterRecord {
    IndexWriterRecord(std::string type, std::string profile = {}, std::string optionsText = {})
        : typeName(std::move(type)), profileHash(std::move(profile)), options(std::move(optionsText))
    {
    }

    std::string typeName;
    // Empty for a source that no profile drives.
    std::string profileHash;
    // The source's options that decide where entries start, as a text of its own making:
    // offsets found under other line ends or another qualifier are not this source's.
    std::string options;

    bool operator==(const IndexWriterRecord&) const = default;
};

// What a saved index rests on, as its record keeps it: the index's first bytes, where its last
// entry begins, and the notes its build took of the bytes it read (IndexSeal).
struct SealedIndex {
    LogFileDigest head;
    std::uint64_t last = 0;
    std::vector<LogFileDigest> notes;
};

// A hash of a profile's bytes: 16 hexadecimal digits.
std::string HashProfile(std::string_view profile);

// The first bytes from begin that an index rests on, taken when a build starts the index from
// nothing; the source keeps them with the index (a loaded index, the record's). Empty when the
// file cannot be read.
LogFileDigest TakeIndexHead(const std::string& path, std::uint64_t begin);

// Writes the record of the index stream just written, whose last entry starts at last: its
// writer, its head and the seal's notes. head is the index's first bytes as they were when it
// began. Nothing is written when the file no longer holds the head or any note (it was written
// again while the index grew), or the notes do not reach the last entry (a head never taken
// fails too: the digest of no bytes is not all zero). False when no record was written; the
// stream is then never loaded.
bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, const IndexSeal& seal,
                           std::uint64_t last, const LogFileDigest& head);
// The same for an index from begin whose build took no notes: they are taken of the file now.
bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, std::uint64_t begin,
                           std::uint64_t last, const LogFileDigest& head);
// The file's record when it names this writer with these options and holds its notes; false
// for another writer's, a record of an earlier layout, or none.
bool ReadIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, SealedIndex& sealed);
// Whether an index loaded from the stream, from begin to its last entry at last, is the one the
// record sealed, and the file still holds its head and every note.
bool SealedIndexHolds(const std::string& path, const SealedIndex& sealed, std::uint64_t begin, std::uint64_t last);
// True when the file has a record of any layout that names this writer's type and profile.
bool IndexWriterRecordMatches(const std::string& path, const IndexWriterRecord& writer);
// Removes the file's record; true when there was one.
bool DeleteIndexWriterRecord(const std::string& path);
