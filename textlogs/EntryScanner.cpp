#include "textlogs/EntryScanner.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

EntryScanner::EntryScanner(const ParserChain& chain, MmioFile& file, std::uint64_t offset, std::size_t firstRead)
    : chain_(chain), file_(file), capacity_(std::clamp<std::size_t>(firstRead, 1, kMaxEntryBytes)), base_(offset),
      found_(offset)
{
    buffer_.reset(new char[capacity_]);
}

void EntryScanner::Restart(std::uint64_t offset)
{
    base_ = offset;
    found_ = offset;
    begin_ = 0;
    held_ = 0;
    eof_ = false;
    failed_ = false;
}

void EntryScanner::Restart(std::uint64_t offset, std::uint64_t from)
{
    Restart(offset);
    if (from >= offset || offset - from > capacity_ || !file_.Seek(from))
        return;
    const auto behind = static_cast<std::size_t>(offset - from);
    if (file_.Read(buffer_.get(), behind) != behind)
        return;
    base_ = from;
    begin_ = behind;
    held_ = behind;
}

bool EntryScanner::Fill()
{
    // Keep the entry being measured at the front, after up to a digest's bytes before it and
    // before the entry found last (which is just before it) for the index's seal; double the
    // buffer when it fills it.
    std::size_t from = begin_ - std::min<std::size_t>(begin_, kLogFileDigestBytes);
    if (found_ >= base_ && found_ - base_ <= begin_) {
        const auto found = static_cast<std::size_t>(found_ - base_);
        from = found - std::min<std::size_t>(found, kLogFileDigestBytes);
    }
    if (from > 0)
        Drop(from);
    if (held_ == capacity_) {
        if (capacity_ < kMaxEntryBytes) {
            const std::size_t grown = std::min(capacity_ * 2, kMaxEntryBytes);
            std::unique_ptr<char[]> bigger(new char[grown]);
            std::memcpy(bigger.get(), buffer_.get(), held_);
            buffer_ = std::move(bigger);
            capacity_ = grown;
        } else {
            // The entry alone may fill the largest buffer.
            Drop(begin_);
        }
    }
    const std::size_t want = capacity_ - held_;
    if (!file_.Seek(base_ + held_)) {
        failed_ = true;
        return false;
    }
    errno = 0;
    const std::size_t got = file_.Read(buffer_.get() + held_, want);
    held_ += got;
    if (got < want) {
        eof_ = true;
        failed_ = got == 0 && errno != 0;
    }
    return got > 0;
}

EntryScanner::Result EntryScanner::Next(std::uint64_t& offset, std::uint64_t& length)
{
    // An entry is measured over a short text first, which bounds what its expressions search.
    std::size_t limit = kFirstMeasure;
    for (;;) {
        const std::size_t available = held_ - begin_;
        const std::size_t tried = std::min(available, limit);
        if (tried > 0) {
            const char* start = buffer_.get() + begin_;
            const char* cursor = start;
            if (chain_.SkipAll(cursor, tried)) {
                const auto used = static_cast<std::size_t>(cursor - start);
                if (used == 0)
                    return End;
                offset = base_ + begin_;
                length = used;
                found_ = offset;
                begin_ += used;
                return Found;
            }
        }
        limit = std::min(std::max(limit, tried) * 2, kMaxEntryBytes);
        if (tried < available)
            continue;
        if (eof_) {
            if (available == 0)
                return End;
            // A last entry still being written holds no line end yet; anything else that
            // reaches the end of the file without fitting does not fit the profile.
            const char* start = buffer_.get() + begin_;
            const bool lineEnd = std::memchr(start, '\n', available) || std::memchr(start, '\r', available);
            return lineEnd ? Unfit : End;
        }
        if (available >= kMaxEntryBytes)
            return Unfit;
        if (!Fill() && failed_)
            return ReadError;
    }
}

EntryScanner::Result EntryScanner::Collect(std::vector<std::uint64_t>& found, std::size_t max)
{
    while (found.size() < max) {
        // While the buffer holds a whole first measure, entries are taken here as Next would
        // take them; anything else (a miss, the buffer's end) goes through Next.
        if (held_ - begin_ >= kFirstMeasure) {
            const char* start = buffer_.get() + begin_;
            const char* cursor = start;
            if (chain_.SkipAll(cursor, kFirstMeasure) && cursor != start) {
                found_ = base_ + begin_;
                found.push_back(found_);
                begin_ += static_cast<std::size_t>(cursor - start);
                continue;
            }
        }
        std::uint64_t offset = 0, length = 0;
        const Result result = Next(offset, length);
        if (result != Found)
            return result;
        found.push_back(offset);
    }
    return Found;
}

void EntryScanner::Drop(std::size_t bytes)
{
    std::memmove(buffer_.get(), buffer_.get() + bytes, held_ - bytes);
    held_ -= bytes;
    base_ += bytes;
    begin_ -= bytes;
}

void EntryScanner::Note(IndexSeal& seal) const
{
    seal.Note(Position(), buffer_.get(), base_, held_);
}

void EntryScanner::NoteLast(IndexSeal& seal, std::uint64_t last) const
{
    seal.NoteLast(last, buffer_.get(), base_, held_);
}

std::string EntryScanner::HeldText(std::size_t limit) const
{
    return std::string(buffer_.get() + begin_, std::min(limit, held_ - begin_));
}

bool MeasureEntry(const ParserChain& chain, MmioFile& file, std::uint64_t offset, std::uint64_t& length)
{
    EntryScanner scanner(chain, file, offset, 256);
    std::uint64_t at = 0;
    return scanner.Next(at, length) == EntryScanner::Found;
}
