#pragma once
// Digests of a log file's bytes, by which the file is known again. A file written again from
// its start holds other bytes where an index of it was built, however long it grows; appending
// leaves them as they were. The refresh compares them (app/LogFileCheck.h), and a saved index
// stream is used only while the file holds the bytes its record's digests were taken of
// (formats/IndexWriterRecord.h).

#include <cstdint>

namespace platform {
class PreadFile;
}

// Bytes [begin, end) of the file and their hash.
struct LogFileDigest {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t hash = 0;
};

// What an index rests on: the first bytes it rests on (the file's, or its first entry's where
// the file's header is updated in place) and the bytes just before its last entry begins. Only
// bytes below that entry's start are taken, since the last entry itself may still be written.
struct IndexedContent {
    LogFileDigest head;
    LogFileDigest tail;
};

// Bytes hashed at the start of the indexed bytes and before the last indexed entry.
constexpr std::uint64_t kLogFileDigestBytes = 4096;

// Whole: the bytes were read; Gone: fewer bytes than asked, or others than before; Failed: a
// read error, which tells nothing of the bytes.
enum class DigestRead { Whole, Gone, Failed };

// Hashes bytes [digest.begin, digest.end) of the file into digest.hash. The hash is the same in
// every run, so digests may be stored.
DigestRead TakeDigest(platform::PreadFile& file, LogFileDigest& digest);
// Whether the file still holds the bytes the digest was taken of.
DigestRead StillHolds(platform::PreadFile& file, const LogFileDigest& digest);

// The content of an index from begin whose last entry starts at end, taken now: at most
// kLogFileDigestBytes from begin, and as many just before end.
DigestRead TakeIndexedContent(platform::PreadFile& file, std::uint64_t begin, std::uint64_t end,
                              IndexedContent& content);
// Whether the file still holds both.
DigestRead StillHolds(platform::PreadFile& file, const IndexedContent& content);
