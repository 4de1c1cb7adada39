#include "formats/IndexWriterRecord.h"

#include "platform/StreamStore.h"

#include <cstdint>

namespace {

constexpr std::string_view kRecordTag = "VarnexIndexWriter 1\n";

// The tag, then both texts, each ended by a null byte (neither holds one).
std::string RecordBytes(const IndexWriterRecord& writer)
{
    std::string bytes(kRecordTag);
    bytes += writer.typeName;
    bytes += '\0';
    bytes += writer.profileHash;
    bytes += '\0';
    return bytes;
}

} // namespace

std::string HashProfile(std::string_view profile)
{
    // 64-bit FNV-1a: the hash tells changed profiles apart, it guards against no attacker.
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char c : profile) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    static const char digits[] = "0123456789abcdef";
    std::string text(16, '0');
    for (int i = 15; i >= 0; --i) {
        text[static_cast<std::size_t>(i)] = digits[hash & 0xF];
        hash >>= 4;
    }
    return text;
}

bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer)
{
    const std::string bytes = RecordBytes(writer);
    platform::StreamWriter stream;
    return stream.Create(path, kIndexWriterStreamName) && stream.Write(bytes.data(), bytes.size()) && stream.Commit();
}

bool IndexWriterRecordMatches(const std::string& path, const IndexWriterRecord& writer)
{
    const std::string expected = RecordBytes(writer);
    platform::StreamReader stream;
    if (!stream.Open(path, kIndexWriterStreamName) || stream.Size() != expected.size())
        return false;
    std::string bytes(expected.size(), '\0');
    return stream.Read(bytes.data(), bytes.size()) == bytes.size() && bytes == expected;
}

bool DeleteIndexWriterRecord(const std::string& path)
{
    return platform::DeleteStream(path, kIndexWriterStreamName);
}
