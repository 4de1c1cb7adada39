#include "core/IndexReadWindow.h"

#include <algorithm>
#include <cstring>
#include <new>

IndexReadWindow::IndexReadWindow(std::size_t size)
    : buffer_(new (std::nothrow) char[kLogFileDigestBytes + size]), size_(size)
{
}

std::size_t IndexReadWindow::Read(MmioFile& reader, std::uint64_t pos, std::size_t n, std::uint64_t begin)
{
    constexpr std::size_t kBehind = kLogFileDigestBytes;
    n = std::min(n, size_);
    char* part = buffer_.get() + kBehind;
    std::size_t got = 0;
    if (started_ && pos == at_ + behind_ + length_) {
        const std::size_t keep = std::min(kBehind, behind_ + length_);
        std::memmove(part - keep, part + length_ - keep, keep);
        behind_ = keep;
        got = reader.Seek(pos) ? reader.Read(part, n) : 0;
    } else {
        const auto behind = static_cast<std::size_t>(std::min<std::uint64_t>(kBehind, pos - std::min(begin, pos)));
        got = reader.Seek(pos - behind) ? reader.Read(part - behind, behind + n) : 0;
        if (got < behind) {
            // Not even the bytes before pos: the part is empty, and nothing is held.
            behind_ = 0;
            got = 0;
        } else {
            behind_ = behind;
            got -= behind;
        }
    }
    started_ = true;
    at_ = pos - behind_;
    length_ = got;
    return got;
}

void IndexReadWindow::Note(IndexSeal& seal, std::uint64_t start) const
{
    seal.Note(start, buffer_.get() + kLogFileDigestBytes - behind_, at_, behind_ + length_);
}

void IndexReadWindow::NoteLast(IndexSeal& seal, std::uint64_t last) const
{
    seal.NoteLast(last, buffer_.get() + kLogFileDigestBytes - behind_, at_, behind_ + length_);
}

void SealLookBehind::Note(IndexSeal& seal, std::uint64_t start, const char* data, std::uint64_t at, std::size_t length)
{
    if (start < at || start - at > length)
        return;
    const std::uint64_t wanted = std::min(start - seal.Begin(), kLogFileDigestBytes);
    if (start - at >= wanted || kept_.empty() || keptAt_ + kept_.size() != at) {
        seal.Note(start, data, at, length);
        return;
    }
    // The bytes before start run back into the window before.
    std::string joined = kept_;
    joined.append(data, static_cast<std::size_t>(start - at));
    seal.Note(start, joined.data(), keptAt_, joined.size());
}

void SealLookBehind::NoteLast(IndexSeal& seal, std::uint64_t last, const char* data, std::uint64_t at,
                              std::size_t length)
{
    if (last < at || last - at > length)
        return;
    seal.NoteLast(last, data, at, length);
    // What it still wants before at (the bytes before last, or the index's first bytes) may run
    // back into the window before: at most a digest's bytes of this one go with them.
    if (seal.NoteLastFrom(last) >= at || kept_.empty() || keptAt_ + kept_.size() != at)
        return;
    std::string joined = kept_;
    joined.append(data, static_cast<std::size_t>(std::min(last - at, kLogFileDigestBytes)));
    seal.NoteLast(last, joined.data(), keptAt_, joined.size());
}

void SealLookBehind::Keep(const char* data, std::uint64_t at, std::uint64_t end)
{
    if (end < at)
        return;
    const auto length = static_cast<std::size_t>(end - at);
    const std::size_t keep = std::min<std::size_t>(length, kLogFileDigestBytes);
    if (keep < kLogFileDigestBytes && !kept_.empty() && keptAt_ + kept_.size() == at) {
        // A short window: what was kept before still leads up to it.
        kept_.append(data, length);
        if (kept_.size() > kLogFileDigestBytes) {
            const std::size_t cut = kept_.size() - kLogFileDigestBytes;
            kept_.erase(0, cut);
            keptAt_ += cut;
        }
        return;
    }
    kept_.assign(data + (length - keep), keep);
    keptAt_ = end - keep;
}
