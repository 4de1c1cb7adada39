/*
 * Refills the window from an aligned start at or before the requested offset, so the answer can
 * point some way into the buffer.
 */
#include "vendorplugin/RarIviWindow.h"

#include <algorithm>
#include <cerrno>

namespace {

constexpr std::uint64_t kAlign = 4096;

} // namespace

bool RarIviWindow::Open(const std::string& path)
{
    Close();
    return file_.Open(path);
}

void RarIviWindow::Close()
{
    file_.Close();
    start_ = 0;
    length_ = 0;
}

const std::uint8_t* RarIviWindow::Refill(std::uint64_t offset, std::size_t count, std::size_t& got)
{
    if (beforeRefill_)
        beforeRefill_();
    errno = 0;
    // Emptied before the read, which may overwrite the buffer, so a failure leaves no stale bytes
    // to answer with.
    length_ = 0;
    got = 0;
    if (!file_.IsOpen()) {
        errno = EBADF;
        return buffer_.data();
    }
    const std::uint64_t behind = std::min<std::uint64_t>(offset, lookBehind_);
    // With lookBehind_ 0, offset 10000 gives start 8192 and before 1808.
    const std::uint64_t start = (offset - behind) / kAlign * kAlign;
    const auto before = static_cast<std::size_t>(offset - start);
    // Reads of a window's size go past the file reader's own small-read cache.
    const std::size_t want = std::max(size_, before + count);
    if (buffer_.size() < want)
        buffer_.resize(want);
    const std::int64_t n = file_.ReadAt(buffer_.data(), want, start);
    if (n < 0)
        return buffer_.data();
    start_ = start;
    length_ = static_cast<std::size_t>(n);
    // With before 1808 and 2000 bytes read, a request for 500 gets 192.
    got = length_ > before ? std::min(count, length_ - before) : 0;
    return buffer_.data() + std::min(before, length_);
}
