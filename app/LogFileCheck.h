#pragma once
// Whether the file at an open log's path is still the file whose index the view shows. A log
// rotated by renaming leaves another file at the path (another device or inode); one truncated
// in place is shorter than it was when last seen; one truncated and written again past its old
// size holds other bytes where the index was built. Each needs its index built from the
// start: offsets into the old contents point anywhere in the new.

#include "core/LogFileDigest.h"

#include <cstdint>
#include <string>

// What the index was built on (IndexedContent): appending to the file leaves it; a file
// written again from its start changes it, however long it grows. Until the first build ends,
// only the first bytes taken at the open are known (an empty tail).
struct LogFileContent : IndexedContent {
    enum class State { Unknown, Known, Lost };
    State state = State::Unknown;
};

struct LogFileIdentity {
    bool known = false;
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    LogFileContent content;
};

enum class LogFileChange { Same, Replaced, Missing };

// The identity of the file at path (symbolic links followed); not known when it cannot be read.
// Its contents are not known yet.
LogFileIdentity ReadLogFileIdentity(const std::string& path);

// Compares the file at path with the one last seen there, its contents too once they are
// known. Same keeps the size found, so the next check measures from it; an identity not known
// yet takes the file found. A file whose contents cannot be read is judged by its identity.
LogFileChange CheckLogFile(const std::string& path, LogFileIdentity& seen);

// The file was just opened, and the bytes its index rests on begin at begin: the first of them
// are taken now, so that a rewrite while the first build runs is found when it ends, or by the
// next check. A file that cannot be read now is judged by its identity.
void NoteOpenedContent(const std::string& path, std::uint64_t begin, LogFileIdentity& seen);

// The index was built or grown and rests on bytes [begin, end) (end: where its last entry
// begins): the contents are taken again there. When the bytes taken before no longer hold what
// they held (the file was written again while the index grew) or the new ones cannot be read
// whole, the contents are lost instead and the next check answers Replaced.
void NoteIndexedContent(const std::string& path, std::uint64_t begin, std::uint64_t end, LogFileIdentity& seen);
// The same with the contents the build took of those bytes as it ended (read: how that went):
// the file must hold them still. Bytes written again after the build read them, before its
// end is handled here, are found then, where contents taken now would be of the new bytes.
void NoteIndexedContent(const std::string& path, const IndexedContent& built, DigestRead read, LogFileIdentity& seen);
