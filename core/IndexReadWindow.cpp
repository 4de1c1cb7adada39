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
