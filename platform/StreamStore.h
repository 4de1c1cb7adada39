#pragma once
// Named data streams that belong to a file (the index of a log, its bookmarks), kept outside
// the file's folder so that logs in read-only folders work and the log itself is never written.
//
// Stream NAME of file F is an ordinary file in $XDG_DATA_HOME/Varnex/streams/ (default
// ~/.local/share/Varnex/streams/), in a folder named after a hash of F's canonical path. Each
// stream records F's identity (device, inode, birth time where known), size and modification
// time when it is written: a different file found at the path later, or the file grown
// smaller or older than it was then, has no streams, as a new file would have none.
// Writes are atomic (temporary file, then rename).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The folder that holds every file's streams.
std::string StreamStoreFolder();

class StreamReader {
public:
    StreamReader() = default;
    ~StreamReader() { Close(); }
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    // False when the file has no such stream (missing, unreadable, or of another file).
    bool Open(const std::string& filePath, std::string_view streamName);
    bool IsOpen() const { return fd_ >= 0; }
    // Bytes of the stream's data.
    std::uint64_t Size() const { return size_; }
    // Reads on from the current position; answers the bytes read (fewer at the end or on an error).
    std::size_t Read(void* buffer, std::size_t count);
    void Close();

private:
    int fd_ = -1;
    std::uint64_t size_ = 0;
};

class StreamWriter {
public:
    StreamWriter() = default;
    // An uncommitted stream is discarded; an existing stream stays as it was.
    ~StreamWriter() { Discard(); }
    StreamWriter(const StreamWriter&) = delete;
    StreamWriter& operator=(const StreamWriter&) = delete;

    // Starts a new stream that replaces the existing one when committed. False when the file
    // does not exist, is not a regular file, or the store cannot be written.
    bool Create(const std::string& filePath, std::string_view streamName);
    bool Write(const void* data, std::size_t count);
    // Puts the stream in place; false (and nothing replaced) when any write failed.
    bool Commit();
    void Discard();

private:
    int fd_ = -1;
    bool failed_ = false;
    std::string tempPath_;
    std::string finalPath_;
};

// Removes the stream; true when it existed.
bool DeleteStream(const std::string& filePath, std::string_view streamName);

// Removes the streams of files that no longer exist (and temporary files left by writers that
// died); a file whose drive or share is not mounted keeps them (StreamOwnerRule.h). Streams of
// an existing file are never touched, whatever file it now is.
void CleanupStreams();

} // namespace platform
