/*
 * Reads a file through PreadFile with a position kept here and passed to each ReadAt, so Seek only
 * stores a number and does no file operation.
 */
#include "core/MmioFile.h"

#include "platform/SystemError.h"

#include <cerrno>
#include <cstdint>
#include <utility>

bool MmioFile::Open(const std::string& path)
{
    Close();
    if (!file_.Open(path)) {
        error_ = Win32ErrorText(GetLastError());
        return false;
    }
    return true;
}

void MmioFile::Close()
{
    file_.Close();
    position_ = 0;
}

void MmioFile::Swap(MmioFile& other) noexcept
{
    error_.swap(other.error_);
    file_.Swap(other.file_);
    std::swap(position_, other.position_);
}

std::size_t MmioFile::Read(void* buffer, std::size_t count)
{
    errno = 0;
    const std::int64_t n = file_.ReadAt(buffer, count, position_);
    if (n < 0) {
        error_ = Win32ErrorText(GetLastError());
        return 0;
    }
    if (n == 0 && count > 0) {
        error_ = "end of file";
        return 0;
    }
    // A short read still delivers its bytes: when ReadAt gives 60 of 100, the position moves by
    // 60, the error text becomes "file truncated" and 60 is returned.
    position_ += static_cast<std::uint64_t>(n);
    if (static_cast<std::size_t>(n) < count)
        error_ = "file truncated";
    return static_cast<std::size_t>(n);
}

bool MmioFile::Seek(std::uint64_t position)
{
    if (!file_.IsOpen() || position > static_cast<std::uint64_t>(INT64_MAX))
        return false;
    position_ = position;
    return true;
}
