#pragma once
// Writes RarIvi files (line header versions 8, 9 and 10) for tests, fuzz seeds and
// benchmarks, field by field as the format describes them. Knows nothing of the reader.

#include <cstdint>
#include <string>
#include <vector>

namespace testrarivi {

inline void PutLE(std::string& out, std::uint64_t v, int width)
{
    for (int i = 0; i < width; ++i)
        out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// The check word of a line of that total length.
inline std::uint32_t CheckWord(std::uint32_t length)
{
    length &= 0xFFFFF;
    return length | ((~(length ^ (length >> 8))) & 0xFFF) << 20;
}

// A variable integer in its shortest form: below 0x10 the byte itself, then 12, 20 and 28 bits
// behind the forms 0x2, 0x3 and 0x4, else the form 0x5 with four big-endian bytes.
inline std::string VarInt(std::uint32_t v)
{
    std::string out;
    if (v < 0x10) {
        out += static_cast<char>(v);
    } else if (v < 0x1000) {
        out += static_cast<char>(0x20 | v >> 8);
        out += static_cast<char>(v & 0xFF);
    } else if (v < 0x100000) {
        out += static_cast<char>(0x30 | v >> 16);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    } else if (v < 0x10000000) {
        out += static_cast<char>(0x40 | v >> 24);
        out += static_cast<char>((v >> 16) & 0xFF);
        out += static_cast<char>((v >> 8) & 0xFF);
        out += static_cast<char>(v & 0xFF);
    } else {
        out += static_cast<char>(0x50);
        for (int shift = 24; shift >= 0; shift -= 8)
            out += static_cast<char>((v >> shift) & 0xFF);
    }
    return out;
}

// Type codes of the line header.
enum : std::uint8_t {
    kStart = 0,
    kStop = 1,
    kAddTopic = 2,
    kAddContext = 3,
    kEnter = 4,
    kExit = 5,
    kNote = 6,
    kWarning = 7,
    kError = 8,
    kBlob = 9,
    kAddThreadName = 12,
};

struct Line {
    std::uint8_t typeCode = kNote;
    std::uint16_t topic = 0;
    std::uint16_t level = 0;
    std::uint16_t line = 0;
    std::uint32_t indent = 0;
    std::uint32_t threadId = 0;
    std::uint32_t context[8] = {};
    std::uint64_t time = 0; // FILETIME ticks, UTC
    std::string message;    // the message data (raw text or parameters)
    std::string fileName;   // versions 8 and 9: the trailer; version 10: inline when fileReference is unset
    // Version 10 only.
    std::uint32_t fileReference = 0xFFFFFFFF; // unset: the file name's length
    std::string functionName;
    std::uint32_t functionReference = 0xFFFFFFFF; // unset: the function name's length
    bool namesFormat = false;
    std::uint8_t formatA = 1;
    std::uint32_t formatB = 0; // with formatText: its length
    std::string formatText;    // stands in the line when set
};

// The 529-byte file header; the first line follows it.
inline std::string FileHeader(std::uint16_t version, std::int16_t bias = 0, const std::string& machine = "HOST",
                              const char* cookie = "RARIVI")
{
    std::string h;
    PutLE(h, 529, 2);
    PutLE(h, version, 2);
    h += std::string(cookie, 6);
    PutLE(h, static_cast<std::uint16_t>(bias), 2);
    auto field = [&h](const std::string& text, std::size_t size) {
        std::string f = text.substr(0, size - 1);
        f.resize(size, '\0');
        h += f;
    };
    field(machine, 33);
    field("Subsystem A", 66);
    field("proc.exe", 257);
    field("1.2.3", 16);
    field("release build", 129);
    PutLE(h, 0x12345678, 4);
    PutLE(h, 0x9ABC, 2);
    PutLE(h, 0xDEF0, 2);
    for (int i = 0; i < 8; ++i)
        h += static_cast<char>(i + 1);
    return h;
}

inline std::string LineV8(const Line& l)
{
    std::string h;
    const std::uint32_t total = static_cast<std::uint32_t>(36 + l.message.size() + l.fileName.size());
    PutLE(h, 36, 2);
    PutLE(h, 0, 4);
    PutLE(h, CheckWord(total), 4);
    PutLE(h, l.topic, 2);
    PutLE(h, l.level, 2);
    h += static_cast<char>(l.typeCode);
    h += static_cast<char>(l.fileName.size());
    PutLE(h, l.line, 2);
    PutLE(h, l.indent, 2);
    PutLE(h, l.threadId, 4);
    PutLE(h, l.context[0], 4);
    PutLE(h, l.time, 8);
    return h + l.message + l.fileName;
}

inline std::string VariableFields(const Line& l)
{
    std::string v = VarInt(l.indent) + VarInt(l.threadId);
    std::uint8_t mask = 0;
    std::string values;
    for (int i = 0; i < 8; ++i)
        if (l.context[i]) {
            mask |= static_cast<std::uint8_t>(1u << i);
            values += VarInt(l.context[i]);
        }
    v += static_cast<char>(mask);
    v += values;
    PutLE(v, l.time, 8);
    return v;
}

inline std::string LineV9(const Line& l)
{
    const std::string variable = VariableFields(l);
    const std::uint32_t length = static_cast<std::uint32_t>(17 + variable.size());
    std::string h;
    PutLE(h, length, 2);
    PutLE(h, 0, 4);
    PutLE(h, CheckWord(static_cast<std::uint32_t>(length + l.message.size() + l.fileName.size())), 4);
    PutLE(h, l.topic, 2);
    h += static_cast<char>(l.level);
    h += static_cast<char>(l.typeCode);
    h += static_cast<char>(l.fileName.size());
    PutLE(h, l.line, 2);
    return h + variable + l.message + l.fileName;
}

inline std::string LineV10(const Line& l)
{
    std::string variable = VariableFields(l);
    const std::uint32_t fileReference =
        l.fileReference != 0xFFFFFFFF ? l.fileReference : static_cast<std::uint32_t>(l.fileName.size());
    if (fileReference <= 512)
        variable += l.fileName.substr(0, fileReference);
    const std::uint32_t functionReference =
        l.functionReference != 0xFFFFFFFF ? l.functionReference : static_cast<std::uint32_t>(l.functionName.size());
    PutLE(variable, functionReference, 4);
    if (functionReference >= 1 && functionReference <= 512)
        variable += l.functionName;
    std::string format;
    if (l.namesFormat) {
        variable += static_cast<char>(l.formatA);
        const std::uint32_t b = l.formatText.empty() ? l.formatB : static_cast<std::uint32_t>(l.formatText.size());
        PutLE(variable, b, 4);
        format = l.formatText;
    }
    const std::uint32_t length = static_cast<std::uint32_t>(20 + variable.size());
    const std::uint32_t total = static_cast<std::uint32_t>(length + format.size() + l.message.size());
    std::string h;
    PutLE(h, length, 2);
    PutLE(h, CheckWord(0x123), 4); // the second check word: any valid word
    PutLE(h, CheckWord(total), 4);
    PutLE(h, l.topic, 2);
    h += static_cast<char>((l.level & 0x7F) | (l.namesFormat ? 0x80 : 0));
    h += static_cast<char>(l.typeCode);
    PutLE(h, fileReference, 4);
    PutLE(h, l.line, 2);
    return h + variable + format + l.message;
}

// A whole file: the header, then lines of one version; answers each line's offset.
class File {
public:
    explicit File(std::uint16_t version, std::int16_t bias = 0) : version_(version), bytes_(FileHeader(version, bias))
    {
    }
    std::uint32_t Add(const Line& l)
    {
        const auto offset = static_cast<std::uint32_t>(bytes_.size());
        bytes_ += version_ <= 8 ? LineV8(l) : version_ == 9 ? LineV9(l) : LineV10(l);
        return offset;
    }
    std::uint32_t Raw(const std::string& bytes)
    {
        const auto offset = static_cast<std::uint32_t>(bytes_.size());
        bytes_ += bytes;
        return offset;
    }
    const std::string& Bytes() const { return bytes_; }
    std::string& Mutable() { return bytes_; }

private:
    std::uint16_t version_;
    std::string bytes_;
};

} // namespace testrarivi

namespace testrarivi {

// A small file of every line kind of the version, for fuzz seeds: topics, thread names, a
// session start, names by reference and format texts (version 10), and a raw message.
inline std::string SampleFile(std::uint16_t version)
{
    File file(version, -90);
    Line topic;
    topic.typeCode = kAddTopic;
    topic.topic = 3;
    topic.message = "Net|Sock";
    file.Add(topic);
    Line name;
    name.typeCode = kAddThreadName;
    name.threadId = 0x44;
    name.message = "worker";
    file.Add(name);
    Line start;
    start.typeCode = kStart;
    start.time = 128790414000000000ull;
    file.Add(start);
    Line note;
    note.threadId = 0x44;
    note.topic = 3;
    note.level = 45;
    note.line = 12;
    note.context[0] = 7;
    note.context[5] = 0x123456;
    note.fileName = "c:\\src\\a.cpp";
    note.message = "plain message";
    note.functionName = "Fn";
    const std::uint32_t first = file.Add(note);
    if (version >= 10) {
        Line formatted;
        formatted.namesFormat = true;
        formatted.formatText = "a={} b={}";
        formatted.message = std::string("1\0"
                                        "\x02\x03",
                                        4);
        formatted.fileReference = first;
        formatted.functionReference = first;
        const std::uint32_t format = file.Add(formatted);
        Line reuse;
        reuse.namesFormat = true;
        reuse.formatA = 0;
        reuse.formatB = format;
        reuse.message = std::string("x\0y\0", 4);
        file.Add(reuse);
    }
    Line context;
    context.typeCode = kAddContext;
    context.context[0] = 99;
    context.message = "ctx";
    file.Add(context);
    return file.Bytes();
}

} // namespace testrarivi
