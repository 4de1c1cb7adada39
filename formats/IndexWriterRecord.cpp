#include "formats/IndexWriterRecord.h"

#include "platform/PreadFile.h"
#include "platform/StreamStore.h"

#include <algorithm>
#include <cstdint>

namespace {

// Records of the first layout held no digests: they are never loaded.
constexpr std::string_view kFirstTag = "VarnexIndexWriter 1\n";
constexpr std::string_view kRecordTag = "VarnexIndexWriter 2\n";
// Begin, end and hash of the head, then of the tail.
constexpr std::size_t kContentBytes = 6 * 8;

// The tag, then both texts, each ended by a null byte (neither holds one).
std::string WriterBytes(std::string_view tag, const IndexWriterRecord& writer)
{
    std::string bytes(tag);
    bytes += writer.typeName;
    bytes += '\0';
    bytes += writer.profileHash;
    bytes += '\0';
    return bytes;
}

void PutU64(std::string& out, std::uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out += static_cast<char>(value >> (8 * i) & 0xFF);
}

std::uint64_t GetU64(const char* in)
{
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = value << 8 | static_cast<unsigned char>(in[i]);
    return value;
}

// The whole record, when it is no larger than a record can be.
bool ReadRecord(const std::string& path, std::size_t limit, std::string& bytes)
{
    platform::StreamReader stream;
    if (!stream.Open(path, kIndexWriterStreamName) || stream.Size() > limit)
        return false;
    bytes.assign(static_cast<std::size_t>(stream.Size()), '\0');
    return stream.Read(bytes.data(), bytes.size()) == bytes.size();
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

LogFileDigest TakeIndexHead(const std::string& path, std::uint64_t begin)
{
    platform::PreadFile file;
    std::uint64_t size = 0;
    LogFileDigest head{begin, begin, 0};
    if (file.Open(path) && file.GetSize(size)) {
        head.end = begin + std::min(size - std::min(begin, size), kLogFileDigestBytes);
        if (TakeDigest(file, head) == DigestRead::Whole)
            return head;
    }
    // Nothing to compare: the digest of no bytes.
    head.end = begin;
    TakeDigest(file, head);
    return head;
}

bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, std::uint64_t begin,
                           std::uint64_t end, const LogFileDigest& head)
{
    platform::PreadFile file;
    IndexedContent content;
    // The head last: a rewrite after the other reads shows in it.
    if (!file.Open(path) || TakeIndexedContent(file, begin, end, content) != DigestRead::Whole ||
        StillHolds(file, head) != DigestRead::Whole)
        return false;
    std::string bytes = WriterBytes(kRecordTag, writer);
    for (const LogFileDigest* digest : {&content.head, &content.tail}) {
        PutU64(bytes, digest->begin);
        PutU64(bytes, digest->end);
        PutU64(bytes, digest->hash);
    }
    platform::StreamWriter stream;
    return stream.Create(path, kIndexWriterStreamName) && stream.Write(bytes.data(), bytes.size()) && stream.Commit();
}

bool ReadIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, IndexedContent& content)
{
    const std::string expected = WriterBytes(kRecordTag, writer);
    std::string bytes;
    if (!ReadRecord(path, expected.size() + kContentBytes, bytes) || bytes.size() != expected.size() + kContentBytes ||
        bytes.compare(0, expected.size(), expected) != 0)
        return false;
    const char* in = bytes.data() + expected.size();
    for (LogFileDigest* digest : {&content.head, &content.tail}) {
        digest->begin = GetU64(in);
        digest->end = GetU64(in + 8);
        digest->hash = GetU64(in + 16);
        in += 24;
    }
    return true;
}

bool IndexedContentHolds(const std::string& path, const IndexedContent& content, std::uint64_t begin, std::uint64_t end)
{
    platform::PreadFile file;
    return content.head.begin == begin && content.tail.end == end && file.Open(path) &&
           StillHolds(file, content) == DigestRead::Whole;
}

bool IndexWriterRecordMatches(const std::string& path, const IndexWriterRecord& writer)
{
    const std::string first = WriterBytes(kFirstTag, writer);
    const std::string second = WriterBytes(kRecordTag, writer);
    std::string bytes;
    if (!ReadRecord(path, second.size() + kContentBytes, bytes))
        return false;
    return bytes == first || (bytes.size() == second.size() + kContentBytes && bytes.starts_with(second));
}

bool DeleteIndexWriterRecord(const std::string& path)
{
    return platform::DeleteStream(path, kIndexWriterStreamName);
}
