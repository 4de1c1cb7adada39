/*
 * Finds message texts in PE files read as plain data. Load and FromImage wrap their source in a
 * ByteReader and pass it to FromReader, where ReadPeMessageTable walks the headers, the section
 * table and the resource tree; the module keeps its own copy of the table found, so the source is
 * needed only while loading. Offsets in the resource tree pass through ResourceDirectory, which
 * adds the directory's RVA, then Image::ReadRva, which turns it into a file offset, then
 * Image::ReadAt, which holds it to the file's size. A PE image without a readable table still
 * loads, and FindMessage then reports NoMessageTable.
 */
#include "platform/MessageModule.h"

#include "platform/CodePage.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr WORD RT_MESSAGETABLE = 11;
constexpr WORD LANG_NEUTRAL = 0x0000;
constexpr WORD LANG_ENGLISH_US = 0x0409;
constexpr WORD MESSAGE_RESOURCE_UNICODE = 0x0001;
// A message table larger than this is not taken (the largest system ones are a few MiB).
constexpr std::uint64_t kMaxTableSize = 64ull << 20;

// Built byte by byte, low byte first, so neither the host's byte order nor the alignment of p
// matters: the bytes 34 12 give 0x1234.
std::uint16_t U16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p)
{
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would be
    // shifted into the sign bit.
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Filled by position in ReadPeMessageTable, so the order of these fields must match the order of
// the offsets 12, 8, 16 and 20 read there.
struct Section {
    std::uint32_t virtualAddress;
    std::uint32_t virtualSize;
    std::uint32_t rawSize;
    std::uint32_t rawPointer;
};

// Holds the reader by reference, so it must not outlive the call that was given the reader.
class Image {
public:
    Image(const ByteReader& read, std::uint64_t size) : read_(read), size_(size) {}

    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t count) const
    {
        // Subtracting from size_ instead of adding to offset keeps the test from wrapping: with
        // size 100 and offset 90, a count of 10 passes and 11 is refused.
        if (offset > size_ || count > size_ - offset)
            return false;
        // An empty read succeeds without calling the reader, so the null data() of an empty vector
        // is not handed on.
        return count == 0 || read_(offset, buffer, count);
    }

    // Maps an RVA range through the section table; the whole range must lie in the raw data
    // of one section.
    bool ReadRva(std::uint64_t rva, void* buffer, std::size_t count) const
    {
        for (const Section& s : sections_) {
            // The raw data is usually padded beyond the section's real size, so the shorter length
            // counts. With virtualAddress 0x2000, rawSize 0x400, virtualSize 0x350 and rawPointer
            // 0x600, RVA 0x2010 is read at file offset 0x610, while 0x2350 is outside the section.
            std::uint64_t length = s.rawSize;
            if (s.virtualSize != 0)
                length = std::min<std::uint64_t>(length, s.virtualSize);
            if (rva < s.virtualAddress || rva - s.virtualAddress >= length)
                continue;
            const std::uint64_t within = rva - s.virtualAddress;
            // The first section that holds the start decides; a range running past its end is
            // refused, not continued in the next section.
            if (count > length - within)
                return false;
            return ReadAt(static_cast<std::uint64_t>(s.rawPointer) + within, buffer, count);
        }
        return false;
    }

    std::vector<Section>& Sections() { return sections_; }
    std::uint64_t Size() const { return size_; }

private:
    const ByteReader& read_;
    std::uint64_t size_;
    std::vector<Section> sections_;
};

// The top bit of each field tells what the rest means. In name it marks a named entry, which has
// no numeric id; in offset it marks a subdirectory, so 0x80000018 is a directory at 0x18 and 0x18
// a data entry there.
struct DirEntry {
    std::uint32_t name;
    std::uint32_t offset;

    bool HasId(WORD id) const { return (name & 0x80000000u) == 0 && name == id; }
    bool IsDirectory() const { return (offset & 0x80000000u) != 0; }
    std::uint32_t Target() const { return offset & 0x7FFFFFFFu; }
};

// The resource directory: offsets inside it are relative to its start.
class ResourceDirectory {
public:
    ResourceDirectory(const Image& image, std::uint32_t rva, std::uint32_t size) : image_(image), rva_(rva), size_(size)
    {
    }

    bool ReadEntries(std::uint32_t offset, std::vector<DirEntry>& entries) const
    {
        entries.clear();
        std::uint8_t header[16];
        if (!Read(offset, header, sizeof header))
            return false;
        // Named entries and entries with an id are counted separately but stored as one run, so
        // the sum covers both.
        std::uint64_t count = static_cast<std::uint64_t>(U16(header + 12)) + U16(header + 14);
        // Only the entries that lie inside the directory.
        const std::uint64_t room = (static_cast<std::uint64_t>(size_) - offset - sizeof header) / 8;
        // The header was read, so size_ is at least offset + 16 and room can't have wrapped. In a
        // directory of 100 bytes, a header at offset 16 leaves room for (100 - 16 - 16) / 8 = 8
        // entries, even if it claims 500.
        count = std::min(count, room);
        std::vector<std::uint8_t> raw(static_cast<std::size_t>(count) * 8);
        if (!Read(static_cast<std::uint64_t>(offset) + sizeof header, raw.data(), raw.size()))
            return false;
        entries.reserve(static_cast<std::size_t>(count));
        for (std::size_t i = 0; i < count; ++i)
            entries.push_back(DirEntry{U32(&raw[i * 8]), U32(&raw[i * 8 + 4])});
        return true;
    }

    bool Read(std::uint64_t offset, void* buffer, std::size_t count) const
    {
        if (offset > size_ || count > size_ - offset)
            return false;
        return image_.ReadRva(static_cast<std::uint64_t>(rva_) + offset, buffer, count);
    }

private:
    const Image& image_;
    std::uint32_t rva_;
    std::uint32_t size_;
};

// Copies the resource a data entry describes. The entry itself lies at an offset in the directory,
// but the address in it is an RVA of the image, hence dir for the first read and image for the
// second.
bool ReadData(const Image& image, const ResourceDirectory& dir, std::uint32_t entryOffset,
              std::vector<std::uint8_t>& data)
{
    std::uint8_t entry[16];
    if (!dir.Read(entryOffset, entry, sizeof entry))
        return false;
    const std::uint32_t rva = U32(entry);
    const std::uint32_t size = U32(entry + 4);
    // Checked before the resize, so that a false size can't cause a huge allocation.
    if (size > kMaxTableSize || size > image.Size())
        return false;
    data.resize(size);
    return image.ReadRva(rva, data.data(), data.size());
}

} // namespace

bool ReadPeMessageTable(const ByteReader& read, std::uint64_t fileSize, MessageTableResource& table, DWORD& error)
{
    table = MessageTableResource{};
    Image image(read, fileSize);

    std::uint8_t dos[64];
    if (!image.ReadAt(0, dos, sizeof dos) || dos[0] != 'M' || dos[1] != 'Z') {
        error = message_error::BadImage;
        return false;
    }
    // Held in 64 bits, so that adding the header sizes to a large 32-bit offset can't wrap back
    // into the file.
    const std::uint64_t peOffset = U32(dos + 0x3C);
    std::uint8_t pe[24];
    if (!image.ReadAt(peOffset, pe, sizeof pe) || std::memcmp(pe, "PE\0\0", 4) != 0) {
        error = message_error::BadImage;
        return false;
    }
    // Offsets in pe count the 4 bytes of the signature: the section count is at 2 in the file
    // header, the optional header's size at 16.
    const std::uint16_t sectionCount = U16(pe + 6);
    const std::uint16_t optionalSize = U16(pe + 20);
    const std::uint64_t optionalOffset = peOffset + sizeof pe;

    std::vector<std::uint8_t> optional(optionalSize);
    if (!image.ReadAt(optionalOffset, optional.data(), optional.size()) || optionalSize < 2) {
        error = message_error::BadImage;
        return false;
    }
    // Where the optional header keeps its number of data directories; PE32+ has it 16 bytes later
    // because its stack and heap sizes are 64-bit. The 8-byte directories follow the number, so
    // the resource entry (index 2) is at 92 + 4 + 16 = 112 in PE32 and at 128 in PE32+.
    std::size_t countOffset;
    switch (U16(optional.data())) {
    case 0x10B: // PE32
        countOffset = 92;
        break;
    case 0x20B: // PE32+
        countOffset = 108;
        break;
    default:
        error = message_error::BadImage;
        return false;
    }
    const std::size_t directoriesOffset = countOffset + 4;
    constexpr std::size_t kResourceDirectory = 2;
    const std::size_t resourceEntry = directoriesOffset + kResourceDirectory * 8;
    if (optional.size() < countOffset + 4) {
        error = message_error::BadImage;
        return false;
    }

    // The count has 16 bits, so this takes at most 65535 * 40 bytes, about 2.6 MB, even before the
    // read shows whether the table is there.
    std::vector<std::uint8_t> sectionTable(static_cast<std::size_t>(sectionCount) * 40);
    if (!image.ReadAt(optionalOffset + optionalSize, sectionTable.data(), sectionTable.size())) {
        error = message_error::BadImage;
        return false;
    }
    for (std::size_t i = 0; i < sectionCount; ++i) {
        const std::uint8_t* s = &sectionTable[i * 40];
        image.Sections().push_back(Section{U32(s + 12), U32(s + 8), U32(s + 16), U32(s + 20)});
    }

    // From here on the file is a PE image; a missing or unreadable table is not an error of
    // the load.
    if (U32(optional.data() + countOffset) <= kResourceDirectory || optional.size() < resourceEntry + 8)
        return true;
    const std::uint32_t resourceRva = U32(optional.data() + resourceEntry);
    const std::uint32_t resourceSize = U32(optional.data() + resourceEntry + 4);
    if (resourceRva == 0 || resourceSize == 0)
        return true;
    const ResourceDirectory dir(image, resourceRva, resourceSize);

    // Type, then name (1, as the platform's formatter asks, else the first), then language.
    std::vector<DirEntry> entries;
    if (!dir.ReadEntries(0, entries))
        return true;
    auto type = std::find_if(entries.begin(), entries.end(),
                             [](const DirEntry& e) { return e.HasId(RT_MESSAGETABLE) && e.IsDirectory(); });
    // type points into entries, which ReadEntries clears and refills. Target() is evaluated before
    // the call, but type must not be used after it; the same holds for name below.
    if (type == entries.end() || !dir.ReadEntries(type->Target(), entries))
        return true;
    auto name =
        std::find_if(entries.begin(), entries.end(), [](const DirEntry& e) { return e.HasId(1) && e.IsDirectory(); });
    if (name == entries.end())
        name = std::find_if(entries.begin(), entries.end(), [](const DirEntry& e) { return e.IsDirectory(); });
    if (name == entries.end() || !dir.ReadEntries(name->Target(), entries))
        return true;

    // The languages to try, best first, as pointers into entries, which must stay unchanged from
    // here on. A preferred language is listed again by the second loop: 0x407, 0x409 gives 0x409,
    // 0x407, 0x409. The repeat is reached only after its first read failed.
    std::vector<const DirEntry*> order;
    for (WORD preferred : {LANG_NEUTRAL, LANG_ENGLISH_US})
        for (const DirEntry& e : entries)
            if (e.HasId(preferred) && !e.IsDirectory())
                order.push_back(&e);
    for (const DirEntry& e : entries)
        if (!e.IsDirectory() && (e.name & 0x80000000u) == 0)
            order.push_back(&e);
    for (const DirEntry* e : order) {
        if (ReadData(image, dir, e->Target(), table.data)) {
            table.language = static_cast<WORD>(e->name);
            return true;
        }
    }
    // A failed ReadData can leave a resized buffer behind; FromReader takes non-empty data for a
    // table.
    table.data.clear();
    return true;
}

// The table is a 4-byte block count, then blocks of 12 bytes (lowest id, highest id, offset of the
// first entry). An entry starts with its length, these 4 header bytes included, and its flags.
bool FindMessageInTable(std::span<const std::uint8_t> table, DWORD id, std::u16string& text)
{
    text.clear();
    const std::uint64_t size = table.size();
    if (size < 4)
        return false;
    // Cut to the blocks that fit: a table of 40 bytes has room for (40 - 4) / 12 = 3, whatever its
    // count says.
    const std::uint64_t blockCount = std::min<std::uint64_t>(U32(table.data()), (size - 4) / 12);
    for (std::uint64_t b = 0; b < blockCount; ++b) {
        const std::uint8_t* block = table.data() + 4 + b * 12;
        const std::uint32_t low = U32(block);
        const std::uint32_t high = U32(block + 4);
        if (id < low || id > high)
            continue;
        // Entries are stored one after the other from the block's lowest id; each step moves
        // at least 4 bytes forward, so the walk ends within the table.
        std::uint64_t pos = U32(block + 8);
        // Entries carry no id, so the position is counted: in a block from 100, id 103 is reached
        // after skipping three entries.
        const std::uint64_t steps = static_cast<std::uint64_t>(id) - low;
        for (std::uint64_t i = 0;; ++i) {
            // The block claims the id, so a broken walk ends the lookup instead of trying later
            // blocks.
            if (pos > size || size - pos < 4)
                return false;
            const std::uint16_t length = U16(table.data() + pos);
            if (length < 4 || length > size - pos)
                return false;
            if (i == steps) {
                const std::uint16_t flags = U16(table.data() + pos + 2);
                const std::uint8_t* p = table.data() + pos + 4;
                const std::size_t bytes = length - 4u;
                if (flags & MESSAGE_RESOURCE_UNICODE) {
                    // Takes whole 16-bit units only; an odd last byte is dropped, so 5 bytes give
                    // at most two characters.
                    for (std::size_t k = 0; k + 1 < bytes; k += 2) {
                        const char16_t c = static_cast<char16_t>(U16(p + k));
                        if (c == 0)
                            break;
                        text += c;
                    }
                } else {
                    const std::size_t n = static_cast<std::size_t>(std::find(p, p + bytes, 0) - p);
                    text = AnsiToUtf16(std::string_view(reinterpret_cast<const char*>(p), n));
                }
                return true;
            }
            pos += length;
        }
    }
    return false;
}

std::unique_ptr<MessageModule> MessageModule::FromReader(const ByteReader& read, std::uint64_t size, DWORD& error)
{
    MessageTableResource table;
    if (!ReadPeMessageTable(read, size, table, error))
        return nullptr;
    std::unique_ptr<MessageModule> module(new MessageModule);
    // Must come before the move below, which empties table.data.
    module->hasTable_ = !table.data.empty();
    module->language_ = table.language;
    module->table_ = std::move(table.data);
    return module;
}

std::unique_ptr<MessageModule> MessageModule::FromImage(std::span<const std::uint8_t> image, DWORD& error)
{
    // The lambda copies the span, not the bytes, so the caller's image must stay valid until
    // FromReader returns.
    const ByteReader read = [image](std::uint64_t offset, void* buffer, std::size_t count) {
        if (offset > image.size() || count > image.size() - offset)
            return false;
        std::memcpy(buffer, image.data() + offset, count);
        return true;
    };
    return FromReader(read, image.size(), error);
}

std::unique_ptr<MessageModule> MessageModule::Load(const std::string& path, DWORD& error)
{
    // Without O_NONBLOCK the open of a named pipe would wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        error = static_cast<DWORD>(errno);
        return nullptr;
    }
    struct stat st {};
    // Only a regular file goes on, since st_size is used as the limit for the reads.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = static_cast<DWORD>(S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return nullptr;
    }
    const ByteReader read = [fd](std::uint64_t offset, void* buffer, std::size_t count) {
        auto* out = static_cast<char*>(buffer);
        while (count > 0) {
            const ssize_t n = ::pread(fd, out, count, static_cast<off_t>(offset));
            if (n < 0 && errno == EINTR)
                continue;
            // The end of the file counts as failure, because a ByteReader must deliver all bytes;
            // this also covers a file that shrank after the fstat. A short read just goes round
            // again.
            if (n <= 0)
                return false;
            out += n;
            offset += static_cast<std::uint64_t>(n);
            count -= static_cast<std::size_t>(n);
        }
        return true;
    };
    // The reader uses fd, so the close has to wait until FromReader is done; the module keeps no
    // reader.
    auto module = FromReader(read, static_cast<std::uint64_t>(st.st_size), error);
    ::close(fd);
    return module;
}

bool MessageModule::FindMessage(DWORD id, std::u16string& text, DWORD& error) const
{
    text.clear();
    if (!hasTable_) {
        error = message_error::NoMessageTable;
        return false;
    }
    // A malformed entry also ends up as MessageNotFound, as the lookup doesn't tell the two apart.
    if (!FindMessageInTable(table_, id, text)) {
        error = message_error::MessageNotFound;
        return false;
    }
    return true;
}
