#pragma once
// Who wrote a file's index stream: the source's type name and, for a source driven by a
// profile, a hash of that profile. A file can be opened as several types, and the entry offsets
// of one (title rows skipped, directive blocks, rows over several lines) mean nothing to
// another; so the record lives in a small stream of its own beside the index stream, whose
// layout stays as it is, and a source loads an index only when the record names it. An index
// without a record is not loaded: the file is scanned again.

#include <string>
#include <string_view>

constexpr char kIndexWriterStreamName[] = "VarnexIndexWriter";

struct IndexWriterRecord {
    std::string typeName;
    // Empty for a source that no profile drives.
    std::string profileHash;

    bool operator==(const IndexWriterRecord&) const = default;
};

// A hash of a profile's bytes: 16 hexadecimal digits.
std::string HashProfile(std::string_view profile);

// Writes the record of the file at path; false when nothing was written.
bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer);
// True only when the file has a record and it names this writer.
bool IndexWriterRecordMatches(const std::string& path, const IndexWriterRecord& writer);
// Removes the file's record; true when there was one.
bool DeleteIndexWriterRecord(const std::string& path);
