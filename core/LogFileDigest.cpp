#include "core/LogFileDigest.h"

#include "platform/PreadFile.h"

#include <algorithm>

namespace {

// 64-bit FNV-1a: it tells other contents apart, it guards against no attacker.
std::uint64_t HashBytes(const unsigned char* bytes, std::size_t length)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

} // namespace

DigestRead TakeDigest(platform::PreadFile& file, LogFileDigest& digest)
{
    unsigned char bytes[kLogFileDigestBytes];
    if (digest.end < digest.begin || digest.end - digest.begin > sizeof bytes)
        return DigestRead::Failed;
    const std::uint64_t length = digest.end - digest.begin;
    // Each read goes to the file: one read must see what another just before it did not.
    file.DropCache();
    const std::int64_t got = length == 0 ? 0 : file.ReadAt(bytes, static_cast<std::size_t>(length), digest.begin);
    if (got < 0)
        return DigestRead::Failed;
    if (static_cast<std::uint64_t>(got) != length)
        return DigestRead::Gone;
    digest.hash = HashBytes(bytes, static_cast<std::size_t>(length));
    return DigestRead::Whole;
}

DigestRead StillHolds(platform::PreadFile& file, const LogFileDigest& digest)
{
    LogFileDigest now = digest;
    const DigestRead read = TakeDigest(file, now);
    return read == DigestRead::Whole && now.hash != digest.hash ? DigestRead::Gone : read;
}

DigestRead TakeIndexedContent(platform::PreadFile& file, std::uint64_t begin, std::uint64_t end,
                              IndexedContent& content)
{
    const std::uint64_t length = std::min(end - std::min(begin, end), kLogFileDigestBytes);
    content.head.begin = begin;
    content.head.end = begin + length;
    content.tail.begin = end - length;
    content.tail.end = end;
    const DigestRead read = TakeDigest(file, content.head);
    return read == DigestRead::Whole ? TakeDigest(file, content.tail) : read;
}

DigestRead StillHolds(platform::PreadFile& file, const IndexedContent& content)
{
    for (const LogFileDigest* digest : {&content.head, &content.tail}) {
        const DigestRead read = StillHolds(file, *digest);
        if (read != DigestRead::Whole)
            return read;
    }
    return DigestRead::Whole;
}
