/*
 * Turns message texts into the bytes of a loadable-looking image in nested steps. MessageTable
 * packs one language's messages into a table, and the caller collects such tables in an Image.
 * Build has ResourceSection wrap them in the resource tree, then puts headers and section data
 * around the result for WriteFile to store. Numbers go through Put16 and Put32, which write
 * little-endian and grow the buffer as needed, while the memcpy calls rely on space already there.
 */
#pragma once
// Builds small message files for tests: a PE32 or PE32+ image whose resource section holds a
// message table (resource type 11, name 1) in one or more languages, laid out as the PE/COFF
// format and the message table format define them.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testpe {

using Bytes = std::vector<std::uint8_t>;

inline void Put16(Bytes& b, std::size_t at, std::uint32_t v)
{
    // Only grows, so fields may be written in any order; bytes skipped over become zero.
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

// One message: UTF-16 text (unicode) or single-byte text.
struct Message {
    std::u16string unicode;
    std::string ansi;
    // Picks which of the two texts MessageTable writes; the other is ignored.
    bool isUnicode = true;

    static Message Unicode(std::u16string text) { return Message{std::move(text), {}, true}; }
    static Message Ansi(std::string text) { return Message{{}, std::move(text), false}; }
};

// MESSAGE_RESOURCE_DATA: blocks of consecutive ids, each entry { length, flags, text, NUL,
// padding to 4 bytes }.
inline Bytes MessageTable(const std::map<std::uint32_t, Message>& messages)
{
    // First and last id of each block, both inclusive. The map yields ids in ascending order, so
    // comparing with the last block is enough: ids 1, 2, 3, 7 give {1, 3} and {7, 7}.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> blocks;
    for (const auto& [id, text] : messages) {
        if (!blocks.empty() && blocks.back().second + 1 == id)
            blocks.back().second = id;
        else
            blocks.push_back({id, id});
    }
    Bytes b;
    Put32(b, 0, static_cast<std::uint32_t>(blocks.size()));
    // Entries start behind the block count and 12 bytes per block, at 28 for two blocks.
    std::size_t pos = 4 + 12 * blocks.size();
    b.resize(pos);
    for (std::size_t k = 0; k < blocks.size(); ++k) {
        Put32(b, 4 + 12 * k, blocks[k].first);
        Put32(b, 8 + 12 * k, blocks[k].second);
        Put32(b, 12 + 12 * k, static_cast<std::uint32_t>(pos));
        for (std::uint32_t id = blocks[k].first; id <= blocks[k].second; ++id) {
            const Message& m = messages.at(id);
            Bytes text;
            if (m.isUnicode) {
                for (char16_t c : m.unicode) {
                    text.push_back(static_cast<std::uint8_t>(c));
                    text.push_back(static_cast<std::uint8_t>(c >> 8));
                }
                text.push_back(0);
                text.push_back(0);
            } else {
                text.assign(m.ansi.begin(), m.ansi.end());
                text.push_back(0);
            }
            // The entry header is 4 bytes, so padding the text alone keeps the next entry aligned:
            // "Hi" in UTF-16 with its NUL takes 6 bytes, padded to 8, for an entry length of 12.
            while (text.size() % 4)
                text.push_back(0);
            Put16(b, pos, static_cast<std::uint32_t>(text.size() + 4));
            Put16(b, pos + 2, m.isUnicode ? 1 : 0);
            // pos is the end of the buffer before each entry and the two writes above add 4 bytes,
            // so this insert appends.
            b.insert(b.begin() + static_cast<std::ptrdiff_t>(pos + 4), text.begin(), text.end());
            pos += text.size() + 4;
        }
    }
    return b;
}

struct Image {
    bool pe64 = false;
    // Message tables by language id, in the order of the language directory.
    std::vector<std::pair<std::uint16_t, Bytes>> tables;
    // A code section before the resource section, so that RVAs and file offsets differ.
    bool withCodeSection = true;
};

constexpr std::uint32_t kFileAlignment = 0x200;
// Shared by Build, which places the section here, and ResourceSection, whose data entries hold
// addresses based on it; the two must agree.
constexpr std::uint32_t kResourceRva = 0x3000;

inline Bytes ResourceSection(const Image& image)
{
    // Root (type 11) -> names (1) -> languages -> data entries -> data.
    Bytes r;
    // A directory is a 16-byte header and 8 bytes per entry; the count of named entries before
    // this one stays zero.
    auto directory = [&](std::size_t at, std::uint16_t idEntries) {
        r.resize(std::max(r.size(), at + 16 + 8 * static_cast<std::size_t>(idEntries)));
        Put16(r, at + 14, idEntries);
    };
    // Offsets from the section's start: a directory with one entry takes 24 bytes.
    const std::size_t root = 0, names = 24, languages = 48;
    directory(root, 1);
    Put32(r, root + 16, 11);
    // The high bit marks a subdirectory; the language entries below leave it clear because they
    // lead to data entries.
    Put32(r, root + 20, 0x80000000u | names);
    directory(names, 1);
    Put32(r, names + 16, 1);
    Put32(r, names + 20, 0x80000000u | languages);
    const std::size_t count = image.tables.size();
    directory(languages, static_cast<std::uint16_t>(count));
    const std::size_t entries = languages + 16 + 8 * count;
    // Reserves all data entries first, so that r.size() in the loop is where the next table's data
    // begins.
    r.resize(entries + 16 * count);
    for (std::size_t k = 0; k < count; ++k) {
        Put32(r, languages + 16 + 8 * k, image.tables[k].first);
        Put32(r, languages + 20 + 8 * k, static_cast<std::uint32_t>(entries + 16 * k));
        // Unlike the directory offsets this is an RVA, and it must be taken before the data is
        // appended. With one language the data starts at 88, giving 0x3058.
        Put32(r, entries + 16 * k, static_cast<std::uint32_t>(kResourceRva + r.size()));
        Put32(r, entries + 16 * k + 4, static_cast<std::uint32_t>(image.tables[k].second.size()));
        Put32(r, entries + 16 * k + 8, 1200);
        r.insert(r.end(), image.tables[k].second.begin(), image.tables[k].second.end());
        while (r.size() % 8)
            r.push_back(0);
    }
    return r;
}

inline Bytes Build(const Image& image)
{
    const Bytes rsrc = ResourceSection(image);
    // Includes the 16 data directories of 8 bytes each, behind 112 bytes of other fields in PE32+
    // or 96 in PE32.
    const std::uint32_t optionalSize = image.pe64 ? 240 : 224;
    const std::uint16_t sections = image.withCodeSection ? 2 : 1;
    // One block holds all headers: with PE32+ and two sections they end at 128 + 24 + 240 + 80 =
    // 472, below 512.
    Bytes b(kFileAlignment, 0);
    b[0] = 'M';
    b[1] = 'Z';
    const std::size_t pe = 0x80;
    Put32(b, 0x3C, pe);
    std::memcpy(&b[pe], "PE\0\0", 4);
    Put16(b, pe + 4, image.pe64 ? 0x8664 : 0x14C);
    Put16(b, pe + 6, sections);
    Put16(b, pe + 20, optionalSize);
    Put16(b, pe + 22, 0x2102);
    const std::size_t opt = pe + 24;
    Put16(b, opt, image.pe64 ? 0x20B : 0x10B);
    Put32(b, opt + 32, 0x1000);         // section alignment
    Put32(b, opt + 36, kFileAlignment); // file alignment
    const std::size_t countAt = opt + (image.pe64 ? 108 : 92);
    Put32(b, countAt, 16);
    const std::size_t dirs = countAt + 4;
    // Directory index 2 is the resource table; readers find the section's data through it.
    Put32(b, dirs + 2 * 8, kResourceRva);
    Put32(b, dirs + 2 * 8 + 4, static_cast<std::uint32_t>(rsrc.size()));

    std::size_t table = opt + optionalSize;
    std::uint32_t raw = kFileAlignment;
    // Writes the next 40-byte section header and answers the file offset reserved for its data.
    // The raw size is rounded up to the file alignment, so 16 bytes of code reserve 0x200 and
    // .rsrc moves from 0x200 to 0x400.
    auto section = [&](const char* name, std::uint32_t rva, std::uint32_t size) {
        std::memcpy(&b[table], name, std::strlen(name));
        Put32(b, table + 8, size);
        Put32(b, table + 12, rva);
        const std::uint32_t rawSize = (size + kFileAlignment - 1) / kFileAlignment * kFileAlignment;
        Put32(b, table + 16, rawSize);
        Put32(b, table + 20, raw);
        table += 40;
        const std::uint32_t at = raw;
        raw += rawSize;
        return at;
    };
    if (image.withCodeSection) {
        const std::uint32_t at = section(".text", 0x1000, 16);
        b.resize(at + kFileAlignment, 0);
        b[at] = 0xC3;
    }
    const std::uint32_t at = section(".rsrc", kResourceRva, static_cast<std::uint32_t>(rsrc.size()));
    b.resize(at, 0);
    b.insert(b.end(), rsrc.begin(), rsrc.end());
    // Fills the file up to the rounded raw size that the .rsrc header states.
    b.resize((b.size() + kFileAlignment - 1) / kFileAlignment * kFileAlignment, 0);
    return b;
}

inline void WriteFile(const std::string& path, const Bytes& bytes)
{
    // Binary mode keeps bytes equal to a newline from being translated on Windows.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

} // namespace testpe
