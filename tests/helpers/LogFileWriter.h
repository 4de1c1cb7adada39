#pragma once
// Writes a log file the way the programs that produce logs do while a viewer has it open:
// appends lines, leaves a partial last line, truncates it, and replaces it by a new file at
// the same path (rotation). Every write goes straight to the file, unbuffered.

#include <cstdint>
#include <fcntl.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unistd.h>

namespace testhelpers {

class LogFileWriter {
public:
    // Creates (or empties) the file.
    explicit LogFileWriter(std::string path) : path_(std::move(path)) { Rewrite({}); }

    const std::string& Path() const { return path_; }

    // Appends the bytes as they are (a line without its end leaves a partial last line).
    LogFileWriter& Append(std::string_view bytes)
    {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        WriteAll(fd, bytes);
        return *this;
    }
    // Appends text and a line end.
    LogFileWriter& AppendLine(std::string_view text, std::string_view lineEnd = "\n")
    {
        return Append(std::string(text) + std::string(lineEnd));
    }
    // Appends count numbered lines "<prefix><n>".
    LogFileWriter& AppendLines(std::size_t count, std::string_view prefix = "line ", std::size_t first = 0)
    {
        std::string block;
        for (std::size_t i = 0; i < count; ++i)
            block += std::string(prefix) + std::to_string(first + i) + "\n";
        return Append(block);
    }
    // Cuts the file to size bytes in place (same file, same inode).
    LogFileWriter& Truncate(std::uint64_t size)
    {
        if (::truncate(path_.c_str(), static_cast<off_t>(size)) != 0)
            throw std::runtime_error("truncate failed: " + path_);
        return *this;
    }
    // Overwrites the file in place with new contents (same inode).
    LogFileWriter& Rewrite(std::string_view bytes)
    {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        WriteAll(fd, bytes);
        return *this;
    }
    // Writes the bytes over the file's first bytes, leaving the rest as it is (dd conv=notrunc).
    LogFileWriter& Overwrite(std::string_view bytes)
    {
        const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
        WriteAll(fd, bytes);
        return *this;
    }
    // Replaces the file by a new one at the same path (a rotated log): written beside it and
    // renamed over it, so the path names a different file from then on.
    LogFileWriter& Replace(std::string_view bytes)
    {
        const std::string temp = path_ + ".new";
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        WriteAll(fd, bytes);
        if (::rename(temp.c_str(), path_.c_str()) != 0)
            throw std::runtime_error("rename failed: " + path_);
        return *this;
    }
    // Removes the file.
    LogFileWriter& Remove()
    {
        ::unlink(path_.c_str());
        return *this;
    }

private:
    void WriteAll(int fd, std::string_view bytes)
    {
        if (fd < 0)
            throw std::runtime_error("cannot open " + path_);
        while (!bytes.empty()) {
            const ssize_t n = ::write(fd, bytes.data(), bytes.size());
            if (n <= 0) {
                ::close(fd);
                throw std::runtime_error("write failed: " + path_);
            }
            bytes.remove_prefix(static_cast<std::size_t>(n));
        }
        ::close(fd);
    }

    std::string path_;
};

} // namespace testhelpers
