#pragma once
// Digests of a log file's bytes, by which the file is known again. A file written again from
// its start holds other bytes where an index of it was built, however long it grows; appending
// leaves them as they were. The refresh compares them (app/LogFileCheck.h), and a saved index
// stream is used only while the file holds the bytes its record's digests were taken of
// (formats/IndexWriterRecord.h).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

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

// The digests of the bytes an index build read, taken from its own buffer as it read them: the
// bytes just before entry starts. A file written again while the build runs holds other bytes
// where the build read the old ones, though its head may stay the same, so a save checks these
// rather than digests it would take of the file as it is then. Notes are kept at least
// kSpacing apart, and the latest kLatest besides.
//
// Beside the notes, the content the index rests on (IndexedContent), also from the builds'
// buffers: what the refresh compares with the file once a build has ended. Digests taken of the
// file after the build would be of whatever was written there since it read it.
class IndexSeal {
public:
    static constexpr std::uint64_t kSpacing = 512 * 1024;
    static constexpr std::size_t kLatest = 4;

    // Forgets every note and the content: an index that begins at begin starts again.
    void Reset(std::uint64_t begin);
    // The notes of a loaded index, as its record keeps them (in increasing order), and its
    // first bytes (the record's head).
    void Restore(std::uint64_t begin, const LogFileDigest& head, std::vector<LogFileDigest> notes);

    // Notes the bytes just before start (at most kLogFileDigestBytes, none before the index's
    // begin), where data holds bytes [at, at + length) as the build read them. Nothing is noted
    // when those bytes are not all in data, or start is not past the latest note.
    void Note(std::uint64_t start, const char* data, std::uint64_t at, std::size_t length);
    // The same from the file as it is now: for an index whose build did not note (a stream
    // written by other means).
    DigestRead NoteFromFile(platform::PreadFile& file, std::uint64_t start);

    // The index's last entry starts at last, where data holds bytes [at, at + length) as the
    // build read them: takes the bytes just before last (at most kLogFileDigestBytes), and
    // the first bytes of the index as far as they reach towards last (as many). The bytes before
    // a last entry are taken once, from the read in which that entry was found; bytes not all
    // in data are not taken.
    void NoteLast(std::uint64_t last, const char* data, std::uint64_t at, std::size_t length);
    // The first byte that NoteLast(last) still wants: where the bytes before last begin when
    // they were not taken, or where the first bytes taken end when they fall short; last when
    // it wants none.
    std::uint64_t NoteLastFrom(std::uint64_t last) const;
    // The content of the index whose last entry starts at last, as its builds read it: the
    // bytes just before last as TakeIndexedContent bounds them, and its first bytes (as far as
    // they were taken, when they end short of kLogFileDigestBytes). False when the bytes before
    // last were not taken.
    bool Content(std::uint64_t last, IndexedContent& content) const;

    std::uint64_t Begin() const { return begin_; }
    const std::vector<LogFileDigest>& Notes() const { return notes_; }
    // Where the bytes noted last end; the index's begin when nothing was noted.
    std::uint64_t Reach() const { return notes_.empty() ? begin_ : notes_.back().end; }

private:
    void Keep(const LogFileDigest& digest);

    std::uint64_t begin_ = 0;
    // In increasing order: those kept for their spacing, then the latest.
    std::vector<LogFileDigest> notes_;
    std::size_t spaced_ = 0;
    // The first bytes from begin_, grown a read at a time (none yet: no bytes), and the bytes
    // before the last entry.
    std::optional<LogFileDigest> head_;
    std::optional<LogFileDigest> last_;
};

// Whether the file still holds every digest, read at once.
DigestRead StillHolds(platform::PreadFile& file, const std::vector<LogFileDigest>& digests);
