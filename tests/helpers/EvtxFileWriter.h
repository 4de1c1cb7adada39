/*
 * Turns events into a complete log file image held in memory. BuildEvents hands the events to
 * BuildChunks, which makes a template and a value list for each and adds them to a Chunk; when one
 * refuses a record, its finished bytes are kept and the record goes into a new Chunk. BuildFile
 * then puts the file header before the chunks. A Chunk appends to a single byte vector that starts
 * with room for its header, so a position in the vector is also the chunk offset that names and
 * templates are referred to by. Sizes are written as 0 first and patched once the bytes they cover
 * are there.
 */
#pragma once
// Builds ".evtx" event log files for tests, laid out as the format's public descriptions give
// it: a 4 KiB file header ("ElfFile") and 64 KiB chunks ("ElfChnk") with CRC32 checksums over
// header and records; each record is binary XML made of a template instance whose template is
// defined in the first record of the chunk that uses it and referred to by its chunk offset
// afterwards, as are element and attribute names.

#include "helpers/EvtFileWriter.h"

#include <zlib.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace testevtx {

using Bytes = std::vector<std::uint8_t>;

constexpr std::size_t kFileHeaderSize = 4096;
constexpr std::size_t kChunkSize = 65536;
constexpr std::size_t kChunkHeaderSize = 512;

using testevt::Put16;
using testevt::Put32;
using testevt::WriteFile;

// Writes the low half first and the high half four bytes on. Called with at equal to b.size() it
// appends, which relies on Put32 growing the vector when it writes at its end.
inline void Put64(Bytes& b, std::size_t at, std::uint64_t v)
{
    Put32(b, at, static_cast<std::uint32_t>(v));
    Put32(b, at + 4, static_cast<std::uint32_t>(v >> 32));
}
inline void Add8(Bytes& b, std::uint32_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
}
inline void Add16(Bytes& b, std::uint32_t v)
{
    Put16(b, b.size(), v);
}
inline void Add32(Bytes& b, std::uint32_t v)
{
    Put32(b, b.size(), v);
}
// Passing an earlier result as crc continues that checksum, so two separate ranges can be summed
// as if they were joined; 0 starts a new one.
inline std::uint32_t Crc(const std::uint8_t* p, std::size_t n, std::uint32_t crc = 0)
{
    return static_cast<std::uint32_t>(::crc32(crc, p, static_cast<uInt>(n)));
}

// Value types.
enum : std::uint8_t {
    kNull = 0x00,
    kString = 0x01,
    kAnsi = 0x02,
    kInt8 = 0x03,
    kUInt8 = 0x04,
    kInt16 = 0x05,
    kUInt16 = 0x06,
    kInt32 = 0x07,
    kUInt32 = 0x08,
    kInt64 = 0x09,
    kUInt64 = 0x0A,
    kReal32 = 0x0B,
    kReal64 = 0x0C,
    kBool = 0x0D,
    kBinary = 0x0E,
    kGuid = 0x0F,
    kSizeT = 0x10,
    kFileTime = 0x11,
    kSystemTime = 0x12,
    kSid = 0x13,
    kHexInt32 = 0x14,
    kHexInt64 = 0x15,
    kBinXml = 0x21,
    kArray = 0x80,
};

struct Node;

// A part of an element's content or an attribute's value.
struct Content {
    enum Kind { Text, Substitution, Optional, CharRef, Entity, CData } kind = Text;
    std::u16string text{}; // Text, CData, Entity (the entity's name)
    // Position in the record's value list; written only for Substitution and Optional, as is type.
    // Text is marked kString whatever type holds.
    std::uint16_t index = 0;
    std::uint8_t type = kString;
    char16_t character = 0;
};

inline Content Text(std::u16string text)
{
    return Content{Content::Text, std::move(text)};
}
inline Content Sub(std::uint16_t index, std::uint8_t type, bool optional = false)
{
    return Content{optional ? Content::Optional : Content::Substitution, {}, index, type};
}

struct Attribute {
    std::u16string name{};
    Content value{};
};

struct Node {
    std::u16string name{};
    std::vector<Attribute> attributes{};
    std::vector<Content> content{}; // written before the children
    std::vector<Node> children{};
};

// A substitution value; a BinXml value is a fragment of its own (a tree without template).
struct Value {
    std::uint8_t type = kNull;
    Bytes bytes{};
    std::vector<Node> fragment{};
};

// Adds no terminator, since the value's descriptor gives its length: "ab" becomes 4 bytes.
inline Value Utf16(const std::u16string& text)
{
    Value v;
    v.type = kString;
    for (char16_t c : text)
        Add16(v.bytes, c);
    return v;
}
// Stores the low size bytes of n, lowest first: 0x1234 with size 2 gives 34 12. The size may be 8
// at most, as a larger one would shift n by 64 bits or more.
inline Value Number(std::uint8_t type, std::uint64_t n, std::size_t size)
{
    Value v;
    v.type = type;
    for (std::size_t i = 0; i < size; ++i)
        v.bytes.push_back(static_cast<std::uint8_t>(n >> (8 * i)));
    return v;
}
inline Value Raw(std::uint8_t type, Bytes bytes)
{
    Value v;
    v.type = type;
    v.bytes = std::move(bytes);
    return v;
}
inline Value Fragment(std::vector<Node> nodes)
{
    Value v;
    v.type = kBinXml;
    v.fragment = std::move(nodes);
    return v;
}

struct Template {
    // The chunk looks only at the key, not at the root, so two different trees need different
    // keys; otherwise the second record would be read with the first one's definition.
    int key = 0; // templates of the same key share their definition within a chunk
    Node root;
};

// One chunk being filled.
class Chunk {
public:
    // Keeps the header's 512 bytes free from the start, so that offsets taken while records are
    // added are already right; Finish fills them in.
    Chunk() : bytes_(kChunkHeaderSize, 0) {}

    // False (and nothing added) when the record does not fit.
    bool Add(std::uint64_t id, std::uint64_t written, const Template& t, const std::vector<Value>& values)
    {
        // Copied before anything is written: Name and Instance record offsets inside this record,
        // and these would point at removed bytes if Close takes the record back.
        const auto names = names_;
        const auto templates = templates_;
        const std::size_t start = bytes_.size();
        Bytes& b = bytes_;
        Add32(b, 0x00002A2A);
        // Place for the record size, which Close patches. With the marker, the id and the time the
        // record header is 4 + 4 + 8 + 8 = 24 bytes, the number DataOffset adds.
        Add32(b, 0);
        Put64(b, b.size(), id);
        Put64(b, b.size(), written);
        FragmentHeader();
        Instance(t, values);
        Add8(b, 0x00);
        return Close(start, id, names, templates);
    }

    // A record whose binary XML is given as it is (its offsets chunk-relative: the data
    // starts at DataOffset()).
    bool AddRaw(std::uint64_t id, const Bytes& binXml)
    {
        const auto names = names_;
        const auto templates = templates_;
        const std::size_t start = bytes_.size();
        Add32(bytes_, 0x00002A2A);
        Add32(bytes_, 0);
        Put64(bytes_, bytes_.size(), id);
        Put64(bytes_, bytes_.size(), 0);
        bytes_.insert(bytes_.end(), binXml.begin(), binXml.end());
        return Close(start, id, names, templates);
    }
    // Holds for the next record only, so ask before calling AddRaw. In an empty chunk it is 512 +
    // 24 = 536.
    std::size_t DataOffset() const { return bytes_.size() + 24; }

    bool Empty() const { return count_ == 0; }
    std::uint64_t First() const { return first_; }
    std::uint64_t Last() const { return last_; }

    // The chunk's 64 KiB with its checksums.
    Bytes Finish() const
    {
        // Works on a copy, so the chunk can still take records afterwards. Close keeps bytes_
        // within kChunkSize, so the resize only pads with zeros and never cuts a record.
        Bytes c = bytes_;
        c.resize(kChunkSize, 0);
        std::memcpy(c.data(), "ElfChnk", 8);
        // A chunk without records gets 1 as its first number and all bits set as its last.
        Put64(c, 8, count_ ? first_ : 1);
        Put64(c, 16, count_ ? last_ : ~0ull);
        Put64(c, 24, count_ ? first_ : 1);
        Put64(c, 32, count_ ? last_ : ~0ull);
        Put32(c, 40, 128);
        Put32(c, 44, static_cast<std::uint32_t>(lastRecord_));
        Put32(c, 48, static_cast<std::uint32_t>(bytes_.size()));
        // Covers the bytes in use from the end of the header on, not the zero padding behind them.
        Put32(c, 52, Crc(c.data() + kChunkHeaderSize, bytes_.size() - kChunkHeaderSize));
        // Has to come last, since it sums the header fields set above, the record checksum among
        // them. It joins bytes 0 to 119 and 128 to 511, leaving out the eight bytes between, where
        // it is stored itself.
        Put32(c, 124, Crc(c.data() + 128, kChunkHeaderSize - 128, Crc(c.data(), 120)));
        return c;
    }

private:
    bool Close(std::size_t start, std::uint64_t id, const std::map<std::u16string, std::uint32_t>& names,
               const std::map<int, std::uint32_t>& templates)
    {
        // The size counts the whole record with the closing copy of the size, hence the 4: a raw
        // record of 10 data bytes gives 24 + 10 + 4 = 38. The same number stands at both ends of
        // the record.
        const std::size_t size = bytes_.size() + 4 - start;
        Add32(bytes_, static_cast<std::uint32_t>(size));
        Put32(bytes_, start + 4, static_cast<std::uint32_t>(size));
        // Tested after writing, because the size depends on which names and templates were new. A
        // record that ends exactly at 65536 still fits; a longer one is cut off and both maps go
        // back to their state before it.
        if (bytes_.size() > kChunkSize) {
            bytes_.resize(start);
            names_ = names;
            templates_ = templates;
            return false;
        }
        if (count_++ == 0)
            first_ = id;
        last_ = id;
        lastRecord_ = start;
        return true;
    }

    // Opens a record's binary XML, a template definition and a BinXml value alike; each caller
    // writes the closing 0x00 itself.
    void FragmentHeader()
    {
        Add8(bytes_, 0x0F);
        Add8(bytes_, 1);
        Add8(bytes_, 1);
        Add8(bytes_, 0);
    }

    // A name by its offset; written right there the first time.
    void Name(const std::u16string& name)
    {
        auto it = names_.find(name);
        if (it != names_.end()) {
            Add32(bytes_, it->second);
            return;
        }
        // The name block follows its own 4-byte reference, hence the 4: a reference written at 600
        // holds 604, and later uses of the name repeat 604.
        const auto offset = static_cast<std::uint32_t>(bytes_.size() + 4);
        names_[name] = offset;
        Add32(bytes_, offset);
        Add32(bytes_, 0);
        std::uint16_t hash = 0;
        for (char16_t c : name)
            hash = static_cast<std::uint16_t>(hash * 65599u + c);
        Add16(bytes_, hash);
        Add16(bytes_, static_cast<std::uint32_t>(name.size()));
        for (char16_t c : name)
            Add16(bytes_, c);
        // The terminator is not counted in the length written above.
        Add16(bytes_, 0);
    }

    void ContentTokens(const Content& c)
    {
        Bytes& b = bytes_;
        switch (c.kind) {
        case Content::Text:
            Add8(b, 0x05);
            Add8(b, kString);
            // Lengths count UTF-16 units, not bytes.
            Add16(b, static_cast<std::uint32_t>(c.text.size()));
            for (char16_t ch : c.text)
                Add16(b, ch);
            break;
        case Content::CData:
            Add8(b, 0x07);
            Add16(b, static_cast<std::uint32_t>(c.text.size()));
            for (char16_t ch : c.text)
                Add16(b, ch);
            break;
        case Content::Substitution:
        case Content::Optional:
            Add8(b, c.kind == Content::Optional ? 0x0E : 0x0D);
            Add16(b, c.index);
            Add8(b, c.type);
            break;
        case Content::CharRef:
            Add8(b, 0x08);
            Add16(b, c.character);
            break;
        case Content::Entity:
            Add8(b, 0x09);
            // Entity names share the chunk's name table with elements and attributes, so a
            // repeated one is only an offset.
            Name(c.text);
            break;
        }
    }

    void Element(const Node& n, bool inTemplate)
    {
        Bytes& b = bytes_;
        Add8(b, n.attributes.empty() ? 0x01 : 0x41);
        // This field exists only inside template definitions; elements of a BinXml value go
        // without it, which is why the flag is passed down to the children.
        if (inTemplate)
            Add16(b, 0xFFFF);
        const std::size_t sizeAt = b.size();
        Add32(b, 0);
        Name(n.name);
        // 0 stands for no attribute list; it cannot be a real position, as the chunk header takes
        // the first 512 bytes.
        std::size_t listAt = 0;
        if (!n.attributes.empty()) {
            listAt = b.size();
            Add32(b, 0);
        }
        for (std::size_t i = 0; i < n.attributes.size(); ++i) {
            // 0x46 announces a further attribute and 0x06 marks the last, so two attributes get
            // 0x46 and then 0x06.
            Add8(b, i + 1 < n.attributes.size() ? 0x46 : 0x06);
            Name(n.attributes[i].name);
            ContentTokens(n.attributes[i].value);
        }
        if (listAt)
            Put32(b, listAt, static_cast<std::uint32_t>(b.size() - listAt - 4));
        // An element with nothing inside ends with the single token 0x03; otherwise 0x02 ends the
        // start tag and 0x04 closes the element after its content.
        if (n.content.empty() && n.children.empty()) {
            Add8(b, 0x03);
        } else {
            Add8(b, 0x02);
            for (const Content& c : n.content)
                ContentTokens(c);
            for (const Node& child : n.children)
                Element(child, inTemplate);
            Add8(b, 0x04);
        }
        // Counts everything behind the size field: names defined on the spot, attributes, children
        // and the closing token.
        Put32(b, sizeAt, static_cast<std::uint32_t>(b.size() - sizeAt - 4));
    }

    void Instance(const Template& t, const std::vector<Value>& values)
    {
        Bytes& b = bytes_;
        Add8(b, 0x0C);
        Add8(b, 1);
        Add32(b, static_cast<std::uint32_t>(t.key));
        auto it = templates_.find(t.key);
        if (it != templates_.end()) {
            Add32(b, it->second);
        } else {
            // The definition follows right after this offset field, so the first record to use a
            // key carries it and later ones only point back to it.
            const auto offset = static_cast<std::uint32_t>(b.size() + 4);
            templates_[t.key] = offset;
            Add32(b, offset);
            Add32(b, 0);
            Add32(b, static_cast<std::uint32_t>(t.key));
            // Together with the key before them these zeros fill the template's 16-byte
            // identifier.
            for (int i = 0; i < 12; ++i)
                Add8(b, 0);
            const std::size_t sizeAt = b.size();
            Add32(b, 0);
            FragmentHeader();
            Element(t.root, true);
            Add8(b, 0x00);
            Put32(b, sizeAt, static_cast<std::uint32_t>(b.size() - sizeAt - 4));
        }
        Add32(b, static_cast<std::uint32_t>(values.size()));
        const std::size_t descriptors = b.size();
        // The table of 4-byte descriptors precedes the value data, but the sizes are known only
        // after the data is written, so room is made here and filled in the loop. Positions are
        // kept as indexes because the vector may move as it grows.
        b.resize(b.size() + 4 * values.size());
        for (std::size_t i = 0; i < values.size(); ++i) {
            const std::size_t at = b.size();
            if (values[i].type == kBinXml) {
                FragmentHeader();
                for (const Node& n : values[i].fragment)
                    Element(n, false);
                Add8(b, 0x00);
            } else {
                b.insert(b.end(), values[i].bytes.begin(), values[i].bytes.end());
            }
            // A value too long for 16 bits cannot fit the chunk either, so Close refuses its
            // record.
            Put16(b, descriptors + 4 * i, static_cast<std::uint32_t>(b.size() - at));
            b[descriptors + 4 * i + 2] = values[i].type;
            b[descriptors + 4 * i + 3] = 0;
        }
    }

    // Header room followed by the accepted records; its size is the offset of the next record.
    Bytes bytes_;
    std::map<std::u16string, std::uint32_t> names_;
    std::map<int, std::uint32_t> templates_;
    std::size_t count_ = 0;
    std::uint64_t first_ = 0, last_ = 0;
    std::size_t lastRecord_ = 0;
};

// The file header before the chunks.
struct FileOptions {
    bool dirty = false;
    // Overrides the chunk count the header gives.
    int headerChunkCount = -1;
};

inline Bytes BuildFile(const std::vector<Bytes>& chunks, std::uint64_t nextRecord, const FileOptions& o = {})
{
    Bytes f(kFileHeaderSize, 0);
    std::memcpy(f.data(), "ElfFile", 8);
    Put64(f, 8, 0);
    // The last chunk's number, counted from 0: three chunks give 2.
    Put64(f, 16, chunks.empty() ? 0 : chunks.size() - 1);
    Put64(f, 24, nextRecord);
    Put32(f, 32, 128);
    Put16(f, 36, 1);
    Put16(f, 38, 3);
    Put16(f, 40, 4096);
    Put16(f, 42,
          o.headerChunkCount >= 0 ? static_cast<std::uint32_t>(o.headerChunkCount)
                                  : static_cast<std::uint32_t>(chunks.size()));
    // Lies just behind the 120 bytes summed below, so a dirty file keeps the same header checksum
    // as a clean one.
    Put32(f, 120, o.dirty ? 1 : 0);
    Put32(f, 124, Crc(f.data(), 120));
    // Chunks are joined without padding, so each has to be kChunkSize long, as Finish returns it,
    // for chunk n to start at 4096 + n * 65536.
    for (const Bytes& c : chunks)
        f.insert(f.end(), c.begin(), c.end());
    return f;
}

// An event with the System values the readers look at and its EventData.
struct Event {
    std::uint64_t id = 1;
    std::uint64_t time = 0; // FILETIME ticks
    std::uint16_t eventId = 0;
    std::uint16_t qualifiers = 0;
    std::uint8_t level = 4;
    std::uint16_t task = 0;
    std::uint64_t keywords = 0x8000000000000000ull;
    std::u16string provider = u"Provider";
    std::u16string sourceName; // EventSourceName; empty: left out
    std::u16string computer = u"HOST";
    Bytes sid;
    std::vector<std::u16string> data;
    Bytes binary; // EventData's Binary; empty: left out
};

// The template of Event with `dataCount` Data elements (and a Binary element when withBinary).
inline Template EventTemplate(std::size_t dataCount, bool withBinary, int key)
{
    Node provider{u"Provider", {{u"Name", Sub(0, kString)}, {u"EventSourceName", Sub(1, kString, true)}}, {}, {}};
    Node eventId{u"EventID", {{u"Qualifiers", Sub(2, kUInt16, true)}}, {Sub(3, kUInt16)}, {}};
    Node system{u"System",
                {},
                {},
                {provider, eventId, Node{u"Version", {}, {Text(u"0")}, {}}, Node{u"Level", {}, {Sub(4, kUInt8)}, {}},
                 Node{u"Task", {}, {Sub(5, kUInt16)}, {}}, Node{u"Keywords", {}, {Sub(6, kHexInt64)}, {}},
                 Node{u"TimeCreated", {{u"SystemTime", Sub(7, kFileTime)}}, {}, {}},
                 Node{u"EventRecordID", {}, {Sub(8, kUInt64)}, {}}, Node{u"Correlation", {}, {}, {}},
                 Node{u"Computer", {}, {Sub(9, kString)}, {}},
                 Node{u"Security", {{u"UserID", Sub(10, kSid, true)}}, {}, {}}}};
    Node eventData{u"EventData", {}, {}, {}};
    // The names run from param1 to param9 and then start over, so the tenth Data element is param1
    // again.
    for (std::size_t i = 0; i < dataCount; ++i)
        eventData.children.push_back(Node{u"Data",
                                          {{u"Name", Text(u"param" + std::u16string(1, char16_t(u'1' + i % 9)))}},
                                          {Sub(static_cast<std::uint16_t>(11 + i), kString, true)},
                                          {}});
    if (withBinary)
        eventData.children.push_back(
            Node{u"Binary", {}, {Sub(static_cast<std::uint16_t>(11 + dataCount), kBinary, true)}, {}});
    return Template{key, Node{u"Event",
                              {{u"xmlns", Text(u"http://schemas.microsoft.com/win/2004/08/events/event")}},
                              {},
                              {system, eventData}}};
}

inline std::vector<Value> EventValues(const Event& e)
{
    // A missing value is a null rather than being skipped, because leaving it out would shift the
    // indexes of those after it. Qualifiers of 0 count as missing.
    std::vector<Value> v = {
        Utf16(e.provider),
        e.sourceName.empty() ? Value{} : Utf16(e.sourceName),
        e.qualifiers ? Number(kUInt16, e.qualifiers, 2) : Value{},
        Number(kUInt16, e.eventId, 2),
        Number(kUInt8, e.level, 1),
        Number(kUInt16, e.task, 2),
        Number(kHexInt64, e.keywords, 8),
        Number(kFileTime, e.time, 8),
        Number(kUInt64, e.id, 8),
        Utf16(e.computer),
        e.sid.empty() ? Value{} : Raw(kSid, e.sid),
    };
    for (const auto& d : e.data)
        v.push_back(Utf16(d));
    // Added under the same condition that BuildChunks passes as withBinary, so the value count
    // agrees with the template.
    if (!e.binary.empty())
        v.push_back(Raw(kBinary, e.binary));
    return v;
}

// Events into as many chunks as they need; a template per (data count, binary) per chunk.
inline std::vector<Bytes> BuildChunks(const std::vector<Event>& events)
{
    std::vector<Bytes> chunks;
    Chunk chunk;
    for (const Event& e : events) {
        // Gives each combination its own key, from 1 up: three strings make 7 without binary data
        // and 8 with it.
        const int key = static_cast<int>(e.data.size() * 2 + (e.binary.empty() ? 0 : 1)) + 1;
        const Template t = EventTemplate(e.data.size(), !e.binary.empty(), key);
        if (!chunk.Add(e.id, e.time, t, EventValues(e))) {
            chunks.push_back(chunk.Finish());
            // Offsets hold only within one chunk, so the new one starts with empty maps and the
            // retried record defines its names and template again.
            chunk = Chunk();
            chunk.Add(e.id, e.time, t, EventValues(e));
        }
    }
    if (!chunk.Empty())
        chunks.push_back(chunk.Finish());
    return chunks;
}

// The next record number comes from the last event, so the events should be in ascending order of
// id: a last id of 7 gives 8, no events give 1.
inline Bytes BuildEvents(const std::vector<Event>& events, const FileOptions& o = {})
{
    return BuildFile(BuildChunks(events), events.empty() ? 1 : events.back().id + 1, o);
}

} // namespace testevtx
