#pragma once
// Files the program writes for the user: written beside their place and renamed over it, so a
// reader never sees half a file and a failed write leaves the old file as it was. Failures
// leave errno set (GetLastError) for the caller's message.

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
