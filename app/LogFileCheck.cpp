#include "app/LogFileCheck.h"

#include "platform/FileInfo.h"
#include "platform/PreadFile.h"

#include <algorithm>
#include <functional>
#include <string_view>

namespace {

// Whole: the bytes were read; Gone: fewer bytes than asked, or others than before; Failed: a
// read error, which tells nothing of the bytes.
enum class Read { Whole, Gone, Failed };

// Hashes bytes [digest.begin, digest.end) of the file into digest.hash.
Read HashBytes(platform::PreadFile& file, LogFileDigest& digest)
{
    char bytes[kLogFileDigestBytes];
    const std::uint64_t length = digest.end - digest.begin;
    if (length > sizeof bytes)
        return Read::Failed;
    // Each read goes to the file: one read must see what another just before it did not.
    file.DropCache();
    const std::int64_t got = length == 0 ? 0 : file.ReadAt(bytes, static_cast<std::size_t>(length), digest.begin);
    if (got < 0)
        return Read::Failed;
    if (static_cast<std::uint64_t>(got) != length)
        return Read::Gone;
    digest.hash = std::hash<std::string_view>{}(std::string_view(bytes, static_cast<std::size_t>(length)));
    return Read::Whole;
}

// Whether the file still holds the bytes the digest was taken of.
Read StillHolds(platform::PreadFile& file, const LogFileDigest& digest)
{
    LogFileDigest now = digest;
    const Read read = HashBytes(file, now);
    return read == Read::Whole && now.hash != digest.hash ? Read::Gone : read;
}

// Whether the file still holds the contents.
Read StillHolds(platform::PreadFile& file, const LogFileContent& content)
{
    for (const LogFileDigest* digest : {&content.head, &content.tail}) {
        const Read read = StillHolds(file, *digest);
        if (read != Read::Whole)
            return read;
    }
    return Read::Whole;
}

} // namespace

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
        if (file.Open(path) && StillHolds(file, seen.content) == Read::Gone)
            return LogFileChange::Replaced;
    }
    seen.size = now.size;
    return LogFileChange::Same;
}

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
    LogFileContent taken;
    taken.state = LogFileContent::State::Known;
    const std::uint64_t length = std::min(end - std::min(begin, end), kLogFileDigestBytes);
    taken.head.begin = begin;
    taken.head.end = begin + length;
    taken.tail.begin = end - length;
    taken.tail.end = end;
    // The new bytes first: a rewrite that comes between the two reads then shows in the second.
    Read read = HashBytes(file, taken.head);
    if (read == Read::Whole)
        read = HashBytes(file, taken.tail);
    if (read == Read::Whole && seen.content.state == LogFileContent::State::Known)
        read = StillHolds(file, seen.content);
    if (read != Read::Whole) {
        // Bytes gone or changed: the index holds offsets of other contents. A read error tells
        // nothing: the next check judges the file by its identity.
        seen.content = {};
        if (read == Read::Gone)
            seen.content.state = LogFileContent::State::Lost;
        return;
    }
    seen.content = taken;
}
