#include "formats/IndexWriterRecord.h"

#include "platform/PreadFile.h"
#include "platform/StreamStore.h"

#include <algorithm>
#include <cstdint>

namespace {

// Records of the first layout held no digests, those of the second no options nor notes: they
// are never loaded.
constexpr std::string_view kOldTags[] = {"VarnexIndexWriter 1\n", "VarnexIndexWriter 2\n"};
constexpr std::string_view kRecordTag = "VarnexIndexWriter 3\n";
// A digest: begin, end and hash.
constexpr std::size_t kDigestBytes = 3 * 8;
// The head, where the last entry begins and the count of notes.
constexpr std::size_t kFixedBytes = kDigestBytes + 2 * 8;
// A note every half MiB of a 2 TiB log: more than a record of any real log holds.
constexpr std::uint64_t kMaxNotes = 1u << 22;

// The tag, then the writer's texts, each ended by a null byte (none holds one).
std::string WriterBytes(std::string_view tag, const IndexWriterRecord& writer, bool options = true)
{
    std::string bytes(tag);
    bytes += writer.typeName;
    bytes += '\0';
    bytes += writer.profileHash;
    bytes += '\0';
    if (options) {
        bytes += writer.options;
        bytes += '\0';
    }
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

void PutDigest(std::string& out, const LogFileDigest& digest)
{
    PutU64(out, digest.begin);
    PutU64(out, digest.end);
    PutU64(out, digest.hash);
}

LogFileDigest GetDigest(const char* in)
{
    return {GetU64(in), GetU64(in + 8), GetU64(in + 16)};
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

bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, const IndexSeal& seal,
                           std::uint64_t last, const LogFileDigest& head)
{
    const std::vector<LogFileDigest>& notes = seal.Notes();
    // The bytes just before the last entry were read and noted by the build.
    if (seal.Reach() < last || notes.size() > kMaxNotes)
        return false;
    platform::PreadFile file;
    // The head last: a rewrite after the other reads shows in it.
    if (!file.Open(path) || StillHolds(file, notes) != DigestRead::Whole || StillHolds(file, head) != DigestRead::Whole)
        return false;
    std::string bytes = WriterBytes(kRecordTag, writer);
    PutDigest(bytes, head);
    PutU64(bytes, last);
    PutU64(bytes, notes.size());
    for (const LogFileDigest& note : notes)
        PutDigest(bytes, note);
    platform::StreamWriter stream;
    return stream.Create(path, kIndexWriterStreamName) && stream.Write(bytes.data(), bytes.size()) && stream.Commit();
}

bool SaveIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, std::uint64_t begin,
                           std::uint64_t last, const LogFileDigest& head)
{
    IndexSeal seal;
    seal.Reset(begin);
    platform::PreadFile file;
    return file.Open(path) && seal.NoteFromFile(file, last) == DigestRead::Whole &&
           SaveIndexWriterRecord(path, writer, seal, last, head);
}

bool ReadIndexWriterRecord(const std::string& path, const IndexWriterRecord& writer, SealedIndex& sealed)
{
    const std::string expected = WriterBytes(kRecordTag, writer);
    std::string bytes;
    if (!ReadRecord(path, expected.size() + kFixedBytes + kMaxNotes * kDigestBytes, bytes) ||
        bytes.size() < expected.size() + kFixedBytes || bytes.compare(0, expected.size(), expected) != 0)
        return false;
    const char* in = bytes.data() + expected.size();
    sealed.head = GetDigest(in);
    sealed.last = GetU64(in + kDigestBytes);
    const std::uint64_t count = GetU64(in + kDigestBytes + 8);
    in += kFixedBytes;
    if (count > kMaxNotes || bytes.size() != expected.size() + kFixedBytes + count * kDigestBytes)
        return false;
    sealed.notes.clear();
    sealed.notes.reserve(static_cast<std::size_t>(count));
    for (std::uint64_t i = 0; i < count; ++i, in += kDigestBytes) {
        const LogFileDigest note = GetDigest(in);
        // Notes lie in increasing order and are never longer than a digest reads.
        if (note.end < note.begin || note.end - note.begin > kLogFileDigestBytes ||
            (!sealed.notes.empty() && note.end <= sealed.notes.back().end))
            return false;
        sealed.notes.push_back(note);
    }
    return true;
}

bool SealedIndexHolds(const std::string& path, const SealedIndex& sealed, std::uint64_t begin, std::uint64_t last)
{
    platform::PreadFile file;
    return sealed.head.begin == begin && sealed.last == last &&
           (sealed.notes.empty() ? last == begin : sealed.notes.back().end >= last) && file.Open(path) &&
           StillHolds(file, sealed.head) == DigestRead::Whole && StillHolds(file, sealed.notes) == DigestRead::Whole;
}

bool IndexWriterRecordMatches(const std::string& path, const IndexWriterRecord& writer)
{
    const std::string current = WriterBytes(kRecordTag, writer, false);
    std::string bytes;
    if (!ReadRecord(path, current.size() + 4096 + kFixedBytes + kMaxNotes * kDigestBytes, bytes))
        return false;
    if (bytes.starts_with(current))
        return true;
    for (std::string_view tag : kOldTags)
        if (bytes.starts_with(WriterBytes(tag, writer, false)))
            return true;
    return false;
}

bool DeleteIndexWriterRecord(const std::string& path)
{
    return platform::DeleteStream(path, kIndexWriterStreamName);
}
