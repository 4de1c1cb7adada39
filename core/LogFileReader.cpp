#include "core/LogFileReader.h"

#include "platform/SystemError.h"

#include <cerrno>

bool LogFileReader::Open(const std::string& path, std::uint64_t limit)
{
    path_ = path;
    if (path.size() >= 2 && path[0] == '\\' && path[1] == '\\')
        limit = 0;
    if (!view_.Open(path, limit)) {
        error_ = view_.GetError();
        return false;
    }
    if (!mmio_.Open(path)) {
        error_ = mmio_.GetError();
        return false;
    }
    mappedEnd_ = view_.GetMappedSize();
    position_ = 0;
    mmio_.Seek(mappedEnd_);
    return true;
}

std::size_t LogFileReader::Read(void* buffer, std::size_t count)
{
    if (count == 0)
        return 0;
    auto* out = static_cast<char*>(buffer);
    if (position_ < mappedEnd_) {
        view_.Seek(position_);
        if (count <= mappedEnd_ - position_) {
            const std::size_t n = view_.Read(out, count);
            position_ += n;
            if (n < count)
                error_ = view_.GetError();
            return n;
        }
        // The range crosses the border: the head up to its end, the rest from the buffered part.
        const auto head = static_cast<std::size_t>(mappedEnd_ - position_);
        const std::size_t n = view_.Read(out, head);
        if (n < head) {
            error_ = view_.GetError();
            return 0;
        }
        position_ += n;
        mmio_.Seek(mappedEnd_);
        const std::size_t rest = mmio_.Read(out + n, count - n);
        position_ += rest;
        // Cut short as a whole: the head came, so nothing more is "file truncated", as a read of
        // the same bytes from the buffered part alone says.
        if (rest < count - n)
            error_ = rest == 0 && errno == 0 ? "file truncated" : mmio_.GetError();
        return n + rest;
    }
    // The buffered part reads at the reader's position, wherever an earlier read left it.
    if (!mmio_.Seek(position_)) {
        error_ = mmio_.IsOpen() ? "offset exceeds end of file" : Win32ErrorText(EBADF);
        return 0;
    }
    const std::size_t n = mmio_.Read(out, count);
    position_ += n;
    if (n < count)
        error_ = mmio_.GetError();
    return n;
}

bool LogFileReader::Seek(std::uint64_t offset)
{
    if (offset < mappedEnd_) {
        view_.Seek(offset);
    } else if (!mmio_.Seek(offset)) {
        return false;
    }
    position_ = offset;
    return true;
}

bool LogFileReader::Reopen()
{
    if (!mmio_.Open(path_)) {
        error_ = mmio_.GetError();
        return false;
    }
    view_.DropCache();
    position_ = 0;
    mmio_.Seek(mappedEnd_);
    return true;
}

void LogFileReader::Reopen(MmioFile& fresh)
{
    mmio_.Swap(fresh);
    view_.DropCache();
    position_ = 0;
    mmio_.Seek(mappedEnd_);
}

void LogFileReader::Close()
{
    view_.Close();
    mmio_.Close();
    mappedEnd_ = 0;
    position_ = 0;
}

bool LogFileReader::IsOpen() const
{
    return mmio_.IsOpen() && (mappedEnd_ == 0 || view_.IsMapped());
}
