#pragma once
// Builds legacy event log files and event records for tests, laid out as the platform's
// event log file format defines them: a 48-byte header, records in a circular buffer that
// continues right after the header when it reaches the end of the file, and a 40-byte
// end-of-file record after the newest record.

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace testevt {

using Bytes = std::vector<std::uint8_t>;

constexpr std::uint32_t kSignature = 0x654C664C;
constexpr std::uint32_t kHeaderSize = 48;
constexpr std::uint32_t kEofSize = 40;

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    if (b.size() < at + 2)
        b.resize(at + 2);
    b[at] = static_cast<std::uint8_t>(v);
    b[at + 1] = static_cast<std::uint8_t>(v >> 8);
}

inline void Put32(Bytes& b, std::size_t at, std::uint32_t v)
{
    Put16(b, at, v & 0xFFFF);
    Put16(b, at + 2, v >> 16);
}

inline std::uint32_t Get32(const Bytes& b, std::size_t at)
{
    return static_cast<std::uint32_t>(b[at]) | (static_cast<std::uint32_t>(b[at + 1]) << 8) |
           (static_cast<std::uint32_t>(b[at + 2]) << 16) | (static_cast<std::uint32_t>(b[at + 3]) << 24);
}

inline void PutText(Bytes& b, const std::u16string& text)
{
    for (char16_t c : text) {
        b.push_back(static_cast<std::uint8_t>(c));
        b.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    b.push_back(0);
    b.push_back(0);
}

struct Record {
    std::uint32_t recordNumber = 1;
    std::uint32_t timeGenerated = 0;
    std::uint32_t timeWritten = 0;
    std::uint32_t eventId = 0;
    std::uint16_t eventType = 4;
    std::uint16_t category = 0;
    std::u16string source = u"Source";
    std::u16string computer = u"HOST";
    std::vector<std::u16string> strings;
    Bytes sid;
    Bytes data;
    // Overrides of what the record says about itself, for malformed records.
    std::optional<std::uint16_t> numStrings;
    std::optional<std::uint32_t> stringOffset, sidOffset, sidLength, dataOffset, dataLength, length, signature;
};

// EVENTLOGRECORD: fixed part, source, computer, padding, SID, strings, data, padding, length.
inline Bytes BuildRecord(const Record& r)
{
    Bytes b(56, 0);
    PutText(b, r.source);
    PutText(b, r.computer);
    while (b.size() % 4)
        b.push_back(0);
    const std::uint32_t sidOffset = static_cast<std::uint32_t>(b.size());
    b.insert(b.end(), r.sid.begin(), r.sid.end());
    const std::uint32_t stringOffset = static_cast<std::uint32_t>(b.size());
    for (const auto& s : r.strings)
        PutText(b, s);
    const std::uint32_t dataOffset = static_cast<std::uint32_t>(b.size());
    b.insert(b.end(), r.data.begin(), r.data.end());
    while (b.size() % 4)
        b.push_back(0);
    const std::uint32_t length = static_cast<std::uint32_t>(b.size() + 4);
    b.resize(length);
    Put32(b, 0, r.length.value_or(length));
    Put32(b, 4, r.signature.value_or(kSignature));
    Put32(b, 8, r.recordNumber);
    Put32(b, 12, r.timeGenerated);
    Put32(b, 16, r.timeWritten);
    Put32(b, 20, r.eventId);
    Put16(b, 24, r.eventType);
    Put16(b, 26, r.numStrings.value_or(static_cast<std::uint16_t>(r.strings.size())));
    Put16(b, 28, r.category);
    Put32(b, 36, r.stringOffset.value_or(stringOffset));
    Put32(b, 40, r.sidLength.value_or(static_cast<std::uint32_t>(r.sid.size())));
    Put32(b, 44, r.sidOffset.value_or(sidOffset));
    Put32(b, 48, r.dataLength.value_or(static_cast<std::uint32_t>(r.data.size())));
    Put32(b, 52, r.dataOffset.value_or(dataOffset));
    Put32(b, length - 4, length);
    return b;
}

struct File {
    std::vector<Bytes> records;
    // Size of the whole file; 0: just large enough for everything without wrapping.
    std::uint32_t fileSize = 0;
    // Where the oldest record starts.
    std::uint32_t start = kHeaderSize;
    std::uint32_t firstNumber = 1;
    std::uint32_t majorVersion = 1;
    std::uint32_t minorVersion = 1;
    // Not closed properly: the flag is set and the header's offsets and numbers are stale.
    bool dirty = false;
    bool withEof = true;
};

struct Built {
    Bytes bytes;
    std::vector<std::uint32_t> offsets; // where each record starts
    std::uint32_t end = 0;              // where the end-of-file record starts
};

inline Built Build(const File& f)
{
    std::uint32_t total = f.start;
    for (const auto& r : f.records)
        total += static_cast<std::uint32_t>(r.size());
    const std::uint32_t size = f.fileSize ? f.fileSize : total + kEofSize;
    Built out;
    out.bytes.assign(size, 0);
    std::uint32_t pos = f.start;
    auto write = [&](const Bytes& data) {
        for (std::uint8_t byte : data) {
            if (pos >= size)
                pos = kHeaderSize;
            out.bytes[pos++] = byte;
        }
        if (pos >= size)
            pos = kHeaderSize;
    };
    for (const auto& r : f.records) {
        out.offsets.push_back(pos >= size ? kHeaderSize : pos);
        write(r);
    }
    out.end = pos;
    const std::uint32_t count = static_cast<std::uint32_t>(f.records.size());
    if (f.withEof) {
        Bytes eof(kEofSize, 0);
        Put32(eof, 0, kEofSize);
        Put32(eof, 4, 0x11111111);
        Put32(eof, 8, 0x22222222);
        Put32(eof, 12, 0x33333333);
        Put32(eof, 16, 0x44444444);
        Put32(eof, 20, f.start);
        Put32(eof, 24, out.end);
        Put32(eof, 28, f.firstNumber + count);
        Put32(eof, 32, count ? f.firstNumber : 0);
        Put32(eof, 36, kEofSize);
        write(eof);
    }
    Bytes& b = out.bytes;
    Put32(b, 0, kHeaderSize);
    Put32(b, 4, kSignature);
    Put32(b, 8, f.majorVersion);
    Put32(b, 12, f.minorVersion);
    if (f.dirty) {
        // As the file stood when it was last flushed: nothing in it yet.
        Put32(b, 16, kHeaderSize);
        Put32(b, 20, kHeaderSize);
        Put32(b, 24, 1);
        Put32(b, 28, 0);
        Put32(b, 36, 1);
    } else {
        Put32(b, 16, f.start);
        Put32(b, 20, out.end);
        Put32(b, 24, f.firstNumber + count);
        Put32(b, 28, count ? f.firstNumber : 0);
    }
    Put32(b, 32, size);
    Put32(b, 44, kHeaderSize);
    return out;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testevt
