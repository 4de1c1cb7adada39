#pragma once
// The head of a log file, up to a limit, that the log file reader serves as its "mapped" part.
// The head is read with pread rather than mapped: another process may truncate the file while
// it is open, and a mapping would then kill the program. Its size follows the rules of a
// mapping all the same (the limit, the file size, the free memory and address space).

#include "platform/PreadFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

class MappedFileView {
public:
    // path: narrow (UTF-8) text. A limit of 0 maps nothing and opens nothing.
    bool Open(const std::string& path, std::uint64_t limit);
    void Close();
    // Copies count bytes at the position and advances it; 0 with the error text when the range
    // does not lie wholly inside the mapped size (or the file lost those bytes meanwhile).
    std::size_t Read(void* buffer, std::size_t count);
    void Seek(std::uint64_t position) { position_ = position; }
    void DropCache() { file_.DropCache(); }

    bool IsMapped() const { return mappedSize_ > 0; }
    std::uint64_t GetMappedSize() const { return mappedSize_; }
    std::uint64_t GetPosition() const { return position_; }
    const std::string& GetError() const { return error_; }

private:
    std::string error_;
    platform::PreadFile file_;
    std::uint64_t mappedSize_ = 0;
    std::uint64_t position_ = 0;
};
