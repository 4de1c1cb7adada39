#pragma once
// Whether the file at an open log's path is still the file whose index the view shows. A log
// rotated by renaming leaves another file at the path (another device or inode); one truncated
// in place is shorter than it was when last seen; one truncated and written again past its old
// size holds other bytes where the index was built. Each needs its index built from the
// start: offsets into the old contents point anywhere in the new.

#include <cstdint>
#include <string>

// Bytes [begin, end) of the file and their hash.
struct LogFileDigest {
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    std::uint64_t hash = 0;
};

// What the index was built on: the first bytes it rests on (the file's, or its first entry's)
// and the bytes just before the last indexed entry begins. Appending to the file leaves both;
// a file written again from its start changes them, however long it grows. Only bytes below
// that entry's start are taken, since the last entry itself may still be written.
struct LogFileContent {
    enum class State { Unknown, Known, Lost };
    State state = State::Unknown;
    LogFileDigest head;
    LogFileDigest tail;
};

struct LogFileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    LogFileContent content;
};

enum class LogFileChange { Same, Replaced, Missing };

// Bytes hashed at the start of the indexed bytes and before the last indexed entry.
constexpr std::uint64_t kLogFileDigestBytes = 4096;

// The identity of the file at path (symbolic links followed); not known when it cannot be read.
// Its contents are not known yet.
LogFileIdentity ReadLogFileIdentity(const std::string& path);

// Compares the file at path with the one last seen there, its contents too once they are
// known. Same keeps the size found, so the next check measures from it; an identity not known
// yet takes the file found. A file whose contents cannot be read is judged by its identity.
LogFileChange CheckLogFile(const std::string& path, LogFileIdentity& seen);

// The index was built or grown and rests on bytes [begin, end) (end: where its last entry
// begins): the contents are taken again there. When the bytes taken before no longer hold what
// they held (the file was written again while the index grew) or the new ones cannot be read
// whole, the contents are lost instead and the next check answers Replaced.
void NoteIndexedContent(const std::string& path, std::uint64_t begin, std::uint64_t end, LogFileIdentity& seen);
