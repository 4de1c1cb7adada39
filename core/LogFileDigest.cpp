#include "core/LogFileDigest.h"

#include "platform/PreadFile.h"

#include <algorithm>
#include <utility>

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

void IndexSeal::Reset(std::uint64_t begin)
{
    begin_ = begin;
    notes_.clear();
    spaced_ = 0;
}

void IndexSeal::Restore(std::uint64_t begin, std::vector<LogFileDigest> notes)
{
    begin_ = begin;
    notes_ = std::move(notes);
    // Every restored note is kept for good: the record held them all.
    spaced_ = notes_.size();
}

void IndexSeal::Note(std::uint64_t start, const char* data, std::uint64_t at, std::size_t length)
{
    if (start <= Reach() || start < at || start - at > length)
        return;
    const std::uint64_t from = start - std::min(start - begin_, kLogFileDigestBytes);
    if (from < at)
        return;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data) + (from - at);
    Keep({from, start, HashBytes(bytes, static_cast<std::size_t>(start - from))});
}

DigestRead IndexSeal::NoteFromFile(platform::PreadFile& file, std::uint64_t start)
{
    if (start <= Reach())
        return DigestRead::Whole;
    LogFileDigest digest{start - std::min(start - begin_, kLogFileDigestBytes), start, 0};
    const DigestRead read = TakeDigest(file, digest);
    if (read == DigestRead::Whole)
        Keep(digest);
    return read;
}

void IndexSeal::Keep(const LogFileDigest& digest)
{
    notes_.push_back(digest);
    // The oldest of the latest stays only when it lies far enough from the spaced note before it.
    while (notes_.size() - spaced_ > kLatest) {
        const LogFileDigest& oldest = notes_[spaced_];
        if (spaced_ == 0 || oldest.end - notes_[spaced_ - 1].end >= kSpacing)
            ++spaced_;
        else
            notes_.erase(notes_.begin() + static_cast<std::ptrdiff_t>(spaced_));
    }
}

DigestRead StillHolds(platform::PreadFile& file, const std::vector<LogFileDigest>& digests)
{
    for (const LogFileDigest& digest : digests) {
        const DigestRead read = StillHolds(file, digest);
        if (read != DigestRead::Whole)
            return read;
    }
    return DigestRead::Whole;
}
