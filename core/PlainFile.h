#pragma once
// A reader over the plain system file functions, with the error conventions of the log file
// reader's parts: "end of file" when nothing comes, the system's error text otherwise.

#include <cstddef>
#include <cstdint>
#include <string>

class PlainFile {
public:
    PlainFile() = default;
    ~PlainFile() { Close(); }
    PlainFile(const PlainFile&) = delete;
    PlainFile& operator=(const PlainFile&) = delete;

    bool Open(const std::string& path);
    std::size_t Read(void* buffer, std::size_t count);
    bool Seek(std::uint64_t offset);
    void Close();
    bool IsOpen() const { return fd_ >= 0; }
    const std::string& GetError() const { return error_; }

private:
    int fd_ = -1;
    std::string error_;
};
