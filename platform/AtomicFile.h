#pragma once
// Files the program writes for the user: written beside their place and renamed over it, so a
// reader never sees half a file and a failed write leaves the old file as it was. Failures
// leave errno set (GetLastError) for the caller's message.

#include <memory>
#include <ostream>
#include <string>
#include <string_view>

// The text as a file written in text mode holds it: every line feed becomes CR LF.
std::string ToTextMode(std::string_view text);

// Replaces (or creates) path with exactly these bytes.
bool WriteFileAtomic(const std::string& path, std::string_view bytes);

// Copies the file from to the path to. With failIfExists an existing target is never touched
// and the copy fails with EEXIST; otherwise it is replaced whole.
bool CopyFileAtomic(const std::string& from, const std::string& to, bool failIfExists);

// The whole file; false with errno set when it cannot be opened or read, or is no regular
// file (EISDIR for a folder, EINVAL for anything else).
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes a file as the program goes, without holding it in memory: the bytes go to a temporary
// file beside path, which Commit syncs and renames over path. Until then, and after any
// failure, the old file stays as it was; a writer ended without Commit removes its temporary
// file.
class AtomicFileWriter {
public:
    enum class Mode { Binary, Text }; // Text: every line feed reaches the file as CR LF

    AtomicFileWriter();
    ~AtomicFileWriter();
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Starts the temporary file; false with errno set when it cannot be made.
    bool Create(const std::string& path, Mode mode);
    // Where the bytes go; writes after a failure are dropped and make Commit fail.
    std::ostream& Stream();
    // Puts the file in place; false with errno set (of the first step that failed) otherwise.
    bool Commit();
    void Discard();

private:
    class Buffer;
    std::unique_ptr<Buffer> buffer_;
    std::ostream stream_;
    std::string path_;
    std::string temp_;
};
