#pragma once
// Random access to a possibly huge, possibly growing log file: a head of the file up to a limit
// (the "mapped" part) and everything beyond it through the buffered part. Reads that cross the
// border are split between the two. Holds no lock: the source that owns it serialises calls.

#include "core/MappedFileView.h"
#include "core/MmioFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class LogFileReader {
public:
    // path: narrow (UTF-8) text; limit: bytes of the head. Network paths ("\\...") get no head.
    bool Open(const std::string& path, std::uint64_t limit);
    // Bytes placed in the buffer; fewer than asked means a failure or the end of the file, with
    // the error text set.
    std::size_t Read(void* buffer, std::size_t count);
    // False when the offset cannot be reached; the position then stays as it was.
    bool Seek(std::uint64_t offset);
    // Opens the buffered part again on the same path, so that appended data is read fresh.
    bool Reopen();
    // The same with the buffered part opened already (without the owner's lock): fresh takes its
    // place, and fresh gets the file it had, to be closed where no lock is held.
    void Reopen(MmioFile& fresh);
    void Close();
    bool IsOpen() const;
    // Forgets the bytes held of both parts: the file may have been written again in place.
    void DropCache()
    {
        view_.DropCache();
        mmio_.DropCache();
    }
    std::string GetError() const { return error_; }

    std::uint64_t GetPosition() const { return position_; }
    std::uint64_t GetMappedEnd() const { return mappedEnd_; }

private:
    std::string path_;
    std::string error_;
    std::uint64_t position_ = 0;
    std::uint64_t mappedEnd_ = 0;
    MappedFileView view_;
    MmioFile mmio_;
};
