#pragma once
// Writes vendor binary trace logs (".qorvlog", majors 2 and 3) for tests, fuzz seeds and
// benchmarks, field by field as the format describes them. Knows nothing of the reader.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace testqorv {

inline void PutU8(std::string& out, std::uint64_t v)
{
    out += static_cast<char>(v & 0xFF);
}
inline void PutLE(std::string& out, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        PutU8(out, v >> (8 * i));
}
inline void PutU16(std::string& out, std::uint64_t v)
{
    PutLE(out, v, 2);
}
inline void PutU32(std::string& out, std::uint64_t v)
{
    PutLE(out, v, 4);
}
inline void PutU64(std::string& out, std::uint64_t v)
{
    PutLE(out, v, 8);
}
// A 4-byte length and the bytes.
inline void PutText(std::string& out, const std::string& text)
{
    PutU32(out, text.size());
    out += text;
}

// The length word of a line: the length in bits 0-19, its check in bits 20-31 (the
// complement of the length's low 12 bits exclusive-or'ed with its bits 8 to 19).
inline std::uint32_t LengthWord(std::uint32_t length)
{
    const std::uint32_t check = (~length ^ (length >> 8)) & 0xFFF;
    return (length & 0xFFFFF) | check << 20;
}

// Line type bytes.
enum : std::uint8_t {
    kAddProperty = 0,
    kAddTopic = 1,
    kAddContext = 2,
    kAddSecurityContext = 3,
    kStart = 64,
    kStop = 65,
    kNote = 66,
    kWarning = 67,
    kError = 68,
    kAssert = 69,
    kEnter = 70,
    kExit = 71,
    kCreated = 72,
    kDestroyed = 73,
};

// ns since 1970 of a FILETIME-free test clock: seconds and milliseconds.
constexpr std::uint64_t Ns(std::uint64_t seconds, std::uint64_t milliseconds = 0)
{
    return seconds * 1000000000ull + milliseconds * 1000000ull;
}

// A context value: the id and the value's bytes as the field's type lays them out.
struct ContextValue {
    std::uint8_t id = 0;
    std::string bytes;
};
inline ContextValue Ctx32(std::uint8_t id, std::uint32_t v)
{
    ContextValue c{id, {}};
    PutU32(c.bytes, v);
    return c;
}
inline ContextValue Ctx64(std::uint8_t id, std::uint64_t v)
{
    ContextValue c{id, {}};
    PutU64(c.bytes, v);
    return c;
}
inline ContextValue CtxRaw(std::uint8_t id, std::string bytes)
{
    return {id, std::move(bytes)};
}
// Major 2: an inline string (length and bytes) or a reference to an earlier message line.
inline ContextValue CtxString2(std::uint8_t id, const std::string& text)
{
    ContextValue c{id, {}};
    PutU32(c.bytes, text.size());
    c.bytes += text;
    return c;
}
inline ContextValue CtxRef2(std::uint8_t id, std::uint32_t lineOffset)
{
    return Ctx32(id, 0x80000000u | lineOffset);
}
// Major 3: a size string (16-bit length) or a reference to an earlier length word.
inline ContextValue CtxString3(std::uint8_t id, const std::string& text)
{
    return CtxString2(id, text);
}

// A string field of major 2 (function name, file name, message): inline text, a reference to
// an earlier message line, or a raw field value for faulty lines.
struct Str2 {
    std::string text;
    std::optional<std::uint32_t> reference;
    std::optional<std::uint32_t> rawField;
};
// A size string of major 3: inline text, a reference to an earlier length word, or a raw word.
struct Str3 {
    std::string text;
    std::optional<std::uint32_t> reference;
    std::optional<std::uint32_t> rawWord;
};

inline Str3 S3(std::string text)
{
    return Str3{std::move(text), std::nullopt, std::nullopt};
}
inline Str3 Ref3(std::uint32_t lengthWordOffset)
{
    return Str3{"", lengthWordOffset, std::nullopt};
}
inline Str3 Raw3(std::uint32_t word)
{
    return Str3{"", std::nullopt, word};
}
inline Str2 Raw2(std::uint32_t field, std::string text = "")
{
    return Str2{std::move(text), std::nullopt, field};
}

struct Message {
    std::uint8_t typeByte = kNote;
    std::uint64_t ns = 0;
    std::uint32_t topic = 0;
    std::uint8_t level = 0; // 7 bits
    bool exception = false;
    std::uint16_t line = 0;
    std::uint8_t indent = 0;
    std::uint64_t threadId = 0;
    int threadWidth = 1; // flag code: 0 two bytes, 1 four, 2 eight, 3 absent
    std::uint32_t sequence = 0;
    int sequenceWidth = 3;   // flag code: 0 one byte, 1 two, 2 three (high byte first), 3 four
    int parameterWidth = -1; // flag code 0..3; -1: the smallest that holds the block
    bool extraByte = false;
    bool encrypted = false;
    std::uint32_t securityContext = 0; // major 2: offset of the Add Security Context line
    std::string parameters;
    std::vector<ContextValue> contexts;
    std::optional<unsigned> contextCount; // a count other than the values given
    // Major 2 strings.
    Str2 function2, file2, message2;
    // Major 3 strings and substitution values.
    Str3 function3, file3, message3;
    std::vector<Str3> substitutions;
};

// The flag byte's fields, shared by both majors.
inline void PutFlags(std::string& body, const Message& m, bool major2)
{
    int pCode = m.parameterWidth;
    if (pCode < 0)
        pCode = m.parameters.empty() ? 0 : m.parameters.size() < 0x100 ? 1 : m.parameters.size() < 0x10000 ? 2 : 3;
    const std::uint8_t flags = static_cast<std::uint8_t>(pCode | m.threadWidth << 2 | m.sequenceWidth << 4 |
                                                         (m.extraByte ? 0x40 : 0) | (m.encrypted ? 0x80 : 0));
    PutU8(body, flags);
    PutU8(body, 0xEE);
    static constexpr int kPWidth[4] = {0, 1, 2, 4};
    static constexpr int kTWidth[4] = {2, 4, 8, 0};
    PutLE(body, m.parameters.size(), kPWidth[pCode]);
    PutLE(body, m.threadId, kTWidth[m.threadWidth]);
    switch (m.sequenceWidth) {
    case 0:
        PutU8(body, m.sequence);
        break;
    case 1:
        PutU16(body, m.sequence);
        break;
    case 2:
        PutU8(body, m.sequence >> 16);
        PutU16(body, m.sequence);
        break;
    default:
        PutU32(body, m.sequence);
        break;
    }
    if (m.extraByte)
        PutU8(body, 0x5A);
    if (m.encrypted) {
        PutU32(body, major2 ? m.securityContext : 0);
        PutU32(body, 0);
    }
}

inline std::uint32_t Field2(const Str2& s)
{
    if (s.rawField)
        return *s.rawField;
    if (s.reference)
        return 0x80000000u | *s.reference;
    return static_cast<std::uint32_t>(s.text.size());
}

inline std::string MessageBodyV2(const Message& m)
{
    std::string body;
    PutFlags(body, m, true);
    PutU64(body, m.ns);
    PutU32(body, m.topic);
    PutU8(body, (m.level & 0x7F) | (m.exception ? 0x80 : 0));
    PutU8(body, 0);
    PutU32(body, Field2(m.function2));
    PutU32(body, Field2(m.file2));
    PutU16(body, m.line);
    PutU32(body, Field2(m.message2));
    PutU8(body, m.indent);
    PutU8(body, 0);
    PutU8(body, m.contextCount.value_or(static_cast<unsigned>(m.contexts.size())));
    for (const ContextValue& c : m.contexts) {
        PutU8(body, c.id);
        body += c.bytes;
    }
    body += m.parameters;
    for (const Str2* s : {&m.function2, &m.file2, &m.message2})
        if (!s->reference && !s->rawField)
            body += s->text;
    return body;
}

// Major 3; words receives the body positions of the function, file and message length words.
inline std::string MessageBodyV3(const Message& m, std::vector<std::size_t>* words = nullptr)
{
    std::string body;
    PutFlags(body, m, false);
    PutU64(body, m.ns);
    PutU32(body, m.topic);
    PutU8(body, (m.level & 0x7F) | (m.exception ? 0x80 : 0));
    PutU8(body, 0);
    PutU16(body, m.line);
    PutU8(body, m.indent);
    PutU16(body, m.substitutions.size());
    PutU8(body, m.contextCount.value_or(static_cast<unsigned>(m.contexts.size())));
    body += m.parameters;
    auto put = [&](const Str3& s) {
        if (words)
            words->push_back(body.size());
        if (s.rawWord) {
            PutU32(body, *s.rawWord);
            body += s.text;
        } else if (s.reference) {
            PutU32(body, 0x80000000u | *s.reference);
        } else {
            PutU32(body, s.text.size());
            body += s.text;
        }
    };
    put(m.function3);
    put(m.file3);
    put(m.message3);
    for (const ContextValue& c : m.contexts) {
        PutU8(body, c.id);
        body += c.bytes;
    }
    for (const Str3& s : m.substitutions)
        put(s);
    return body;
}

// A whole log: the header, then lines appended one after the other.
class LogFile {
public:
    explicit LogFile(std::uint8_t major = 3, std::int16_t bias = 0,
                     std::vector<std::pair<std::string, std::string>> properties = {}, std::uint8_t minor = 0)
    {
        PutU8(bytes_, 0x51);
        PutU32(bytes_, 0); // first line, set below
        bytes_ += "QORVLOG";
        PutU8(bytes_, major);
        PutU8(bytes_, minor);
        PutU32(bytes_, 0); // metadata head, set by Bytes()
        PutU16(bytes_, static_cast<std::uint16_t>(bias));
        PutU16(bytes_, properties.size());
        for (const auto& [key, value] : properties) {
            PutU16(bytes_, key.size());
            bytes_ += key;
            PutU16(bytes_, value.size());
            bytes_ += value;
        }
        SetU32(1, static_cast<std::uint32_t>(bytes_.size()));
        major_ = major;
    }

    std::uint32_t Offset() const { return static_cast<std::uint32_t>(bytes_.size()); }

    // A line of any type byte and body; answers its offset.
    std::uint32_t Line(std::uint8_t typeByte, const std::string& body)
    {
        return RawLine(typeByte, body, LengthWord(static_cast<std::uint32_t>(body.size() + 9)));
    }
    std::uint32_t RawLine(std::uint8_t typeByte, const std::string& body, std::uint32_t lengthWord)
    {
        const std::uint32_t offset = Offset();
        PutU32(bytes_, 0xA5A5A5A5u);
        PutU32(bytes_, lengthWord);
        PutU8(bytes_, typeByte);
        bytes_ += body;
        return offset;
    }

    // Metadata lines: the common part links to the previous metadata line.
    std::string Common(std::uint64_t ns, std::uint32_t sequence)
    {
        std::string body;
        PutU64(body, ns);
        PutU32(body, sequence);
        PutU32(body, lastMetadata_);
        PutU8(body, 0);
        return body;
    }
    std::uint32_t Metadata(std::uint8_t typeByte, const std::string& body)
    {
        lastMetadata_ = Line(typeByte, body);
        return lastMetadata_;
    }
    std::uint32_t Property(const std::string& key, const std::string& value, std::uint64_t ns = 0)
    {
        std::string body = Common(ns, 0);
        PutText(body, key);
        PutText(body, value);
        return Metadata(kAddProperty, body);
    }
    std::uint32_t Topic(std::uint32_t id, const std::string& subsystem, const std::string& topic)
    {
        std::string body = Common(0, 0);
        PutU32(body, id);
        PutText(body, subsystem);
        PutText(body, topic);
        return Metadata(kAddTopic, body);
    }
    std::uint32_t Context(std::uint8_t id, const std::string& name, std::uint8_t type, const std::string& label,
                          const std::string& format = "")
    {
        std::string body = Common(0, 0);
        PutU8(body, id);
        PutText(body, name);
        PutU8(body, type);
        PutText(body, label);
        PutText(body, format);
        return Metadata(kAddContext, body);
    }
    std::uint32_t SecurityContext(const std::string& category, const std::string& key, const std::string& cipher,
                                  const std::string& iv)
    {
        std::string body = Common(0, 0);
        PutText(body, category);
        PutText(body, key);
        PutText(body, cipher);
        PutText(body, iv);
        return Metadata(kAddSecurityContext, body);
    }

    // A message line of the log's major; lengthWords receives the file offsets of a major 3
    // line's function, file and message length words.
    std::uint32_t Add(const Message& m, std::vector<std::uint32_t>* lengthWords = nullptr)
    {
        if (major_ == 2)
            return Line(m.typeByte, MessageBodyV2(m));
        std::vector<std::size_t> words;
        const std::uint32_t offset = Line(m.typeByte, MessageBodyV3(m, &words));
        if (lengthWords)
            for (std::size_t w : words)
                lengthWords->push_back(offset + 9 + static_cast<std::uint32_t>(w));
        return offset;
    }

    std::uint32_t LastMetadata() const { return lastMetadata_; }
    // The header's metadata head: the newest metadata line unless set.
    void SetMetadataHead(std::uint32_t offset) { head_ = offset; }
    void SetU32(std::size_t at, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes_[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    std::string Bytes()
    {
        SetU32(14, head_.value_or(lastMetadata_));
        return bytes_;
    }
    std::string& Raw() { return bytes_; }

private:
    std::string bytes_;
    std::uint8_t major_;
    std::uint32_t lastMetadata_ = 0;
    std::optional<std::uint32_t> head_;
};

// The vendor's index file of a log: GUID bytes (in-memory layout), stride, and records of
// (entry number from 1, line offset, metadata head).
struct IndexRecord {
    std::uint32_t entry;
    std::uint32_t offset;
    std::uint32_t metadata;
};
inline std::string IndexFile(const std::string& guidBytes, std::uint16_t stride,
                             const std::vector<IndexRecord>& records, std::uint8_t version = 2)
{
    std::string out;
    PutU32(out, 0);
    out += "QORVIDX";
    PutU8(out, version);
    PutU8(out, 0);
    out += guidBytes;
    PutU16(out, stride);
    PutU16(out, 0);
    for (const IndexRecord& r : records) {
        PutU32(out, r.entry);
        out += std::string(12, '\0');
        PutU32(out, r.offset);
        PutU32(out, r.metadata);
    }
    return out;
}

} // namespace testqorv
