#pragma once
// The buffered part of the log file reader: the file beyond the head, and whatever is appended
// while it is open. Keeps its own position, as a buffered file does; offsets are 64-bit.

#include "platform/PreadFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class MmioFile {
public:
    // path: narrow (UTF-8) text, given to the system unchanged.
    bool Open(const std::string& path);
    void Close();
    bool IsOpen() const { return file_.IsOpen(); }
    // Exchanges the open files with their positions and error texts.
    void Swap(MmioFile& other) noexcept;
    // Reads up to count bytes at the position and advances it by what was read.
    std::size_t Read(void* buffer, std::size_t count);
    // False when the file is not open or the offset is beyond what a file can hold.
    bool Seek(std::uint64_t position);
    std::uint64_t GetPosition() const { return position_; }
    void DropCache() { file_.DropCache(); }
    // Which file is open; false when none is or it cannot be looked at.
    bool GetIdentity(FileIdentity& identity) const { return file_.GetIdentity(identity); }
    const std::string& GetError() const { return error_; }

private:
    std::string error_;
    platform::PreadFile file_;
    std::uint64_t position_ = 0;
};
