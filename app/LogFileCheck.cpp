#include "app/LogFileCheck.h"

#include "platform/FileInfo.h"
#include "platform/PreadFile.h"

#include <algorithm>

LogFileIdentity ReadLogFileIdentity(const std::string& path)
{
    LogFileIdentity identity;
    FileIdentity file;
    if (!GetFileIdentity(path, file))
        return identity;
    identity.known = true;
    identity.device = file.device;
    identity.inode = file.inode;
    identity.size = file.size;
    return identity;
}

LogFileChange CheckLogFile(const std::string& path, LogFileIdentity& seen)
{
    const LogFileIdentity now = ReadLogFileIdentity(path);
    if (!now.known)
        return LogFileChange::Missing;
    if (!seen.known) {
        seen = now;
        return LogFileChange::Same;
    }
    if (now.device != seen.device || now.inode != seen.inode || now.size < seen.size)
        return LogFileChange::Replaced;
    if (seen.content.state == LogFileContent::State::Lost)
        return LogFileChange::Replaced;
    if (seen.content.state == LogFileContent::State::Known) {
        platform::PreadFile file;
        if (file.Open(path) && StillHolds(file, seen.content) == DigestRead::Gone)
            return LogFileChange::Replaced;
    }
    seen.size = now.size;
    return LogFileChange::Same;
}

void NoteOpenedContent(const std::string& path, std::uint64_t begin, LogFileIdentity& seen)
{
    seen.content = {};
    platform::PreadFile file;
    std::uint64_t size = 0;
    if (!file.Open(path) || !file.GetSize(size))
        return;
    LogFileContent taken;
    taken.state = LogFileContent::State::Known;
    taken.head.begin = begin;
    taken.head.end = begin + std::min(size - std::min(begin, size), kLogFileDigestBytes);
    // Nothing is indexed yet: the tail is empty.
    taken.tail.begin = taken.tail.end = begin;
    DigestRead read = TakeDigest(file, taken.head);
    if (read == DigestRead::Whole)
        read = TakeDigest(file, taken.tail);
    if (read == DigestRead::Gone)
        seen.content.state = LogFileContent::State::Lost;
    else if (read == DigestRead::Whole)
        seen.content = taken;
}

namespace {

// Takes the contents just read, unless the bytes taken before are gone meanwhile.
void AdoptContent(platform::PreadFile& file, const IndexedContent& taken, DigestRead read, LogFileIdentity& seen)
{
    if (read == DigestRead::Whole && seen.content.state == LogFileContent::State::Known)
        read = StillHolds(file, seen.content);
    if (read != DigestRead::Whole) {
        // Bytes gone or changed: the index holds offsets of other contents. A read error tells
        // nothing: the next check judges the file by its identity.
        seen.content = {};
        if (read == DigestRead::Gone)
            seen.content.state = LogFileContent::State::Lost;
        return;
    }
    seen.content.state = LogFileContent::State::Known;
    seen.content.head = taken.head;
    seen.content.tail = taken.tail;
}

} // namespace

void NoteIndexedContent(const std::string& path, std::uint64_t begin, std::uint64_t end, LogFileIdentity& seen)
{
    if (seen.content.state == LogFileContent::State::Lost)
        return;
    platform::PreadFile file;
    if (!file.Open(path)) {
        // Not readable now: the next check judges the file by its identity.
        seen.content = {};
        return;
    }
    // The new bytes first: a rewrite that comes between the two reads then shows in the second.
    IndexedContent taken;
    const DigestRead read = TakeIndexedContent(file, begin, end, taken);
    AdoptContent(file, taken, read, seen);
}

void NoteIndexedContent(const std::string& path, const IndexedContent& built, DigestRead read, LogFileIdentity& seen)
{
    if (seen.content.state == LogFileContent::State::Lost)
        return;
    platform::PreadFile file;
    if (!file.Open(path)) {
        seen.content = {};
        return;
    }
    if (read == DigestRead::Whole)
        read = StillHolds(file, built);
    AdoptContent(file, built, read, seen);
}
