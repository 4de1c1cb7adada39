#include "core/LogFileDigest.h"

#include "platform/PreadFile.h"

#include <algorithm>
#include <optional>
#include <utility>

namespace {

constexpr std::uint64_t kHashStart = 0xcbf29ce484222325ull;

// 64-bit FNV-1a: it tells other contents apart, it guards against no attacker. Bytes that follow
// others go on from the hash of those.
std::uint64_t HashBytes(const unsigned char* bytes, std::size_t length, std::uint64_t hash = kHashStart)
{
    for (std::size_t i = 0; i < length; ++i) {
        hash ^= bytes[i];
        hash *= 0x100000001b3ull;
    }
    return hash;
}

// The bytes just before start (at most kLogFileDigestBytes, none before begin), when data, bytes
// [at, at + length), holds them all.
std::optional<LogFileDigest> DigestBefore(std::uint64_t begin, std::uint64_t start, const char* data, std::uint64_t at,
                                          std::size_t length)
{
    if (start < begin || start < at || start - at > length)
        return std::nullopt;
    const std::uint64_t from = start - std::min(start - begin, kLogFileDigestBytes);
    if (from < at)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const unsigned char*>(data) + (from - at);
    return LogFileDigest{from, start, HashBytes(bytes, static_cast<std::size_t>(start - from))};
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
    head_.reset();
    last_.reset();
}

void IndexSeal::Restore(std::uint64_t begin, const LogFileDigest& head, std::vector<LogFileDigest> notes)
{
    begin_ = begin;
    notes_ = std::move(notes);
    // Every restored note is kept for good: the record held them all.
    spaced_ = notes_.size();
    head_.reset();
    if (head.begin == begin && head.end >= begin && head.end - begin <= kLogFileDigestBytes)
        head_ = head;
    last_.reset();
}

void IndexSeal::Note(std::uint64_t start, const char* data, std::uint64_t at, std::size_t length)
{
    if (start <= Reach())
        return;
    if (const auto digest = DigestBefore(begin_, start, data, at, length))
        Keep(*digest);
}

void IndexSeal::NoteLast(std::uint64_t last, const char* data, std::uint64_t at, std::size_t length)
{
    if (last < begin_)
        return;
    // An index that ends before the bytes taken no longer rests on them all.
    if (last_ && last_->end > last)
        last_.reset();
    if (head_ && head_->end > last)
        head_.reset();
    if (!last_ || last_->end != last) {
        if (const auto digest = DigestBefore(begin_, last, data, at, length))
            last_ = digest;
    }
    // The first bytes go on from where they were taken to, as far as the last entry's start.
    LogFileDigest head = head_.value_or(LogFileDigest{begin_, begin_, kHashStart});
    const std::uint64_t reach = begin_ + std::min(last - begin_, kLogFileDigestBytes);
    if (head.end < reach && head.end >= at && reach - at <= length) {
        const auto* bytes = reinterpret_cast<const unsigned char*>(data) + (head.end - at);
        head.hash = HashBytes(bytes, static_cast<std::size_t>(reach - head.end), head.hash);
        head.end = reach;
        head_ = head;
    }
}

std::uint64_t IndexSeal::NoteLastFrom(std::uint64_t last) const
{
    if (last < begin_)
        return last;
    const std::uint64_t length = std::min(last - begin_, kLogFileDigestBytes);
    std::uint64_t from = last_ && last_->end == last ? last : last - length;
    if (const std::uint64_t headEnd = head_ ? head_->end : begin_; headEnd < begin_ + length)
        from = std::min(from, headEnd);
    return from;
}

bool IndexSeal::Content(std::uint64_t last, IndexedContent& content) const
{
    if (last < begin_)
        return false;
    const std::uint64_t length = std::min(last - begin_, kLogFileDigestBytes);
    LogFileDigest tail{last - length, last, kHashStart};
    if (length > 0) {
        if (last_ && last_->end == last && last_->begin == tail.begin) {
            tail = *last_;
        } else {
            // A note the build took there (a loaded index's too).
            const auto note = std::lower_bound(notes_.begin(), notes_.end(), last,
                                               [](const LogFileDigest& d, std::uint64_t end) { return d.end < end; });
            if (note == notes_.end() || note->end != last || note->begin != tail.begin)
                return false;
            tail = *note;
        }
    }
    content.tail = tail;
    if (last - begin_ <= kLogFileDigestBytes) {
        // The first bytes are those before the last entry.
        content.head = tail;
        return true;
    }
    const LogFileDigest head = head_.value_or(LogFileDigest{begin_, begin_, kHashStart});
    if (head.end > last)
        return false;
    content.head = head;
    return true;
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
