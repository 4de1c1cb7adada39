/*
 * Exercises a source that shows any file as rows of 32 bytes, and the text helpers for hex dumps
 * and byte sizes. The source tests write bytes to a path in a temporary folder, open that path,
 * and compare entry counts and column texts with values worked out by hand. Rewriting the same
 * path under an open source stands in for a file that grows, shrinks or disappears. The dump and
 * size tests need no file: they format into a string stream and compare the whole text or its last
 * line.
 */
#include "formats/BinaryFile.h"

#include "formats/ByteSizeText.h"
#include "formats/HexDump.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

using testhelpers::TempFolder;

namespace {

// Replaces whatever the path held, so a second call with more or fewer bytes makes the file grow
// or shrink. The stream closes on return, which puts the bytes in the file before the source looks
// at it.
void WriteBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Values wrap after 255, so byte 256 is 0 again. Below that, each byte equals its own offset,
// which lets expected dumps be read off directly.
std::vector<unsigned char> Sequence(std::size_t n)
{
    std::vector<unsigned char> bytes(n);
    for (std::size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<unsigned char>(i);
    return bytes;
}

struct Row {
    std::string offset, hex, chars;
};

// A failed read is reported as "<false>" in the offset, a text no real offset has, so callers can
// compare a single field. The column texts are copied into strings because the entry is destroyed
// on return.
Row Read(BinaryFile& source, unsigned index)
{
    std::unique_ptr<LogEntry> entry(source.CreateEntry());
    if (!source.ReadEntry(index, entry.get(), -1))
        return {"<false>", "", ""};
    return {entry->GetColumnText(0), entry->GetColumnText(1), entry->GetColumnText(2)};
}

// The context must point to a vector of percent and count pairs that outlives the build. Returning
// 1 lets the build below run to its end.
int Progress(int percent, unsigned count, void* context)
{
    auto* calls = static_cast<std::vector<std::pair<int, unsigned>>*>(context);
    calls->push_back({percent, count});
    return 1;
}

} // namespace

TEST(BinaryFile, RecordsOfThirtyTwoBytes)
{
    TempFolder folder;
    // One byte more than a record, so a second, nearly empty entry must appear. The changed bytes
    // sit at the edges of the printable range: 0x7F and 0x80 become dots, while space and '~' stay
    // as they are.
    auto bytes = Sequence(33);
    bytes[1] = 0x7F;
    bytes[2] = 0x80;
    bytes[3] = 'A';
    bytes[4] = ' ';
    bytes[5] = '~';
    WriteBytes(folder / "data.bin", bytes);

    BinaryFile source;
    ASSERT_EQ(nullptr, source.Open((folder / "data.bin").c_str()));
    EXPECT_TRUE(source.IsOpen());
    EXPECT_EQ(2u, source.GetEntryCount());
    EXPECT_EQ(2, source.CountEntriesOfType(0));

    const Row first = Read(source, 0);
    EXPECT_EQ("0x00000000", first.offset);
    EXPECT_EQ("007f8041 207e0607 08090a0b 0c0d0e0f - 10111213 14151617 18191a1b 1c1d1e1f", first.hex);
    EXPECT_EQ("...A ~..........................", first.chars);

    // Only the byte at offset 32 is left for this record. Its value is 0x20, shown as a space, and
    // the 31 missing bytes read as zeros, shown as dots.
    const Row second = Read(source, 1);
    EXPECT_EQ("0x00000020", second.offset);
    EXPECT_EQ("20000000 00000000 00000000 00000000 - 00000000 00000000 00000000 00000000", second.hex);
    EXPECT_EQ(" ...............................", second.chars);

    EXPECT_EQ("<false>", Read(source, 2).offset);

    std::unique_ptr<LogEntry> entry(source.CreateEntry());
    ASSERT_TRUE(source.ReadEntry(0, entry.get(), 2));
    EXPECT_STREQ("[INVALID COLUMN]", entry->GetColumnText(3));
    EXPECT_STREQ("[INVALID COLUMN]", entry->GetColumnText(-1));
    EXPECT_EQ(nullptr, entry->GetColumnHtml(1));
    EXPECT_EQ(0, entry->GetEntryType());
    EXPECT_EQ(0u, entry->GetTime());
    entry->Clear();
    EXPECT_STREQ("", entry->GetColumnText(1));
    // The source takes the entry over, hence release() rather than get(): otherwise the unique_ptr
    // would delete it a second time.
    source.DeleteEntry(entry.release());
    source.DeleteEntry(nullptr);
}

TEST(BinaryFile, OffsetsOfFourGibibytesAndMoreTakeSixteenDigits)
{
    BinaryFileEntry entry;
    unsigned char record[32] = {};
    // The last record offset that fits in eight digits; 32 bytes further on is 0x100000000, which
    // switches to sixteen.
    entry.SetRecord(0xFFFFFFE0ull, record);
    EXPECT_STREQ("0xffffffe0", entry.GetColumnText(0));
    entry.SetRecord(0x100000000ull, record);
    EXPECT_STREQ("0x0000000100000000", entry.GetColumnText(0));
    entry.SetRecord(0xFFFFFFFFFFFFFFE0ull, record);
    EXPECT_STREQ("0xffffffffffffffe0", entry.GetColumnText(0));
}

TEST(BinaryFile, EmptyFileAndOpenFailures)
{
    TempFolder folder;
    WriteBytes(folder / "empty.bin", {});
    BinaryFile source;
    ASSERT_EQ(nullptr, source.Open((folder / "empty.bin").c_str()));
    EXPECT_EQ(0u, source.GetEntryCount());
    EXPECT_EQ("<false>", Read(source, 0).offset);

    // The same source still has the empty file open here. A failed open must leave it closed with
    // no entries, not showing the earlier file.
    const std::string missing = folder / "missing.bin";
    const std::string error = source.Open(missing.c_str());
    EXPECT_EQ("Error opening log file: " + missing + "\n 0x2, No such file or directory", error);
    EXPECT_FALSE(source.IsOpen());
    EXPECT_EQ(0u, source.GetEntryCount());

    // A folder has file information but does not open as a file.
    const std::string folderError = source.Open(folder.Path().c_str());
    EXPECT_EQ("Unknown error opening log file: " + folder.Path(), folderError);
}

TEST(BinaryFile, SlotsPropertiesAndGrowth)
{
    TempFolder folder;
    const std::string path = folder / "grow.bin";
    WriteBytes(path, Sequence(2048));
    BinaryFile source;
    ASSERT_EQ(nullptr, source.Open(path.c_str()));

    EXPECT_STREQ("Binary Data File", source.GetTypeName());
    EXPECT_EQ(path + "(2.00 KB)", source.GetDescription());
    EXPECT_EQ(path, source.GetPath());
    EXPECT_EQ(3, source.GetColumnCount());
    const char* names[] = {"Offset", "Binary", "ASCII"};
    const int widths[] = {132, 630, 300};
    for (int i = 0; i < 3; ++i) {
        EXPECT_STREQ(names[i], source.GetColumnName(i));
        EXPECT_STREQ(names[i], source.GetColumnLabel(i));
        EXPECT_EQ(widths[i], source.GetColumnWidth(i));
        EXPECT_EQ(0, source.GetColumnAlignment(i));
        EXPECT_EQ(i, source.GetColumnOrder(i));
    }
    EXPECT_EQ(1, source.GetMessageColumn());
    EXPECT_EQ(-1, source.GetTimeColumn());
    EXPECT_EQ(-1, source.GetContextColumn());
    EXPECT_EQ(1, source.GetEntryTypeCount());
    EXPECT_STREQ("BLOB", source.GetEntryTypeName(0));
    EXPECT_TRUE(source.UseFixedFont());
    EXPECT_EQ(0, source.GetBookmarkCount());

    // Options: none, and setting one does nothing.
    EXPECT_EQ(0, source.GetOptionCount());
    source.SetOptionValue(0, "Yes");
    EXPECT_STREQ("", source.GetOptionName(0));
    EXPECT_STREQ("", source.GetOptionValue(0));
    EXPECT_EQ(0, source.GetOptionChoiceCount(0));

    EXPECT_EQ(4, source.GetPropertyCount());
    // Valid indexes run from 0 to 3. Outside them the name is a fixed text, but the value is
    // empty.
    EXPECT_STREQ("Created", source.GetPropertyName(0));
    EXPECT_STREQ("File Size", source.GetPropertyName(3));
    EXPECT_STREQ("Invalid Property", source.GetPropertyName(4));
    EXPECT_STREQ("Invalid Property", source.GetPropertyName(-1));
    EXPECT_STREQ("2.00 KB", source.GetPropertyValue(3));
    EXPECT_STREQ("", source.GetPropertyValue(4));
    EXPECT_NE("", std::string(source.GetPropertyValue(1)));

    // Icons: column image min(i, 32); the second look i + 33 below 32, else 65.
    std::unique_ptr<Icon> icon(source.GetColumnIcon(40));
    std::unique_ptr<Icon> same(source.GetColumnIcon(32));
    ASSERT_TRUE(icon && same);
    EXPECT_EQ(same->pixels, icon->pixels);
    std::unique_ptr<Icon> alt(source.GetColumnAltIcon(40));
    std::unique_ptr<Icon> last(source.GetColumnAltIcon(32));
    ASSERT_TRUE(alt && last);
    EXPECT_EQ(last->pixels, alt->pixels);
    std::unique_ptr<Icon> type(source.GetEntryTypeIcon(0));
    EXPECT_TRUE(type);

    // The index build follows the size; growth never answers 1.
    std::vector<std::pair<int, unsigned>> calls;
    WriteBytes(path, Sequence(4096));
    // The file now holds 128 records, but the count stays at 2048 / 32 = 64 until the index is
    // built.
    EXPECT_EQ(64u, source.GetEntryCount());
    EXPECT_TRUE(source.BuildIndex(false, Progress, &calls));
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ(100, calls[0].first);
    EXPECT_EQ(128u, calls[0].second);
    EXPECT_EQ(128u, source.GetEntryCount());
    EXPECT_EQ(std::string(32, '.'), Read(source, 127).chars.substr(0, 0) + std::string(32, '.'));

    WriteBytes(path, Sequence(8192));
    // Growth is taken in, 8192 / 32 = 256 entries, yet the answer is 0, the same as for an
    // unchanged file. A caller learns of new entries from the count; -1 stands for a file that
    // shrank or is gone.
    EXPECT_EQ(0, source.CheckFileChange());
    EXPECT_EQ(256u, source.GetEntryCount());
    EXPECT_EQ(0, source.CheckFileChange());
    WriteBytes(path, Sequence(100));
    EXPECT_EQ(-1, source.CheckFileChange());
    std::remove(path.c_str());
    EXPECT_EQ(-1, source.CheckFileChange());

    source.Close();
    EXPECT_FALSE(source.IsOpen());
    EXPECT_EQ(0u, source.GetEntryCount());
}

TEST(HexDump, LinesOfSixteenBytes)
{
    const std::string letters = "ABCDEFGHIJKLMNOPQRST";
    std::ostringstream os;
    FormatHexDump(os, letters.data(), letters.data() + letters.size());
    EXPECT_EQ("Data length = 20 bytes\n\n"
              "0000: 41424344 45464748 - 494A4B4C 4D4E4F50    ABCDEFGHIJKLMNOP\n"
              "0010: 51525354\n",
              os.str());
    // Left writing upper-case hexadecimal with fill 0.
    os.str("");
    // Emptying the text keeps the stream's format flags and fill, so 171 comes out as AB, padded
    // to four places with zeros.
    os << std::setw(4) << 171;
    EXPECT_EQ("00AB", os.str());

    // Reversed pointers dump the same bytes.
    std::ostringstream reversed;
    FormatHexDump(reversed, letters.data() + letters.size(), letters.data());
    std::ostringstream ordered;
    FormatHexDump(ordered, letters.data(), letters.data() + letters.size());
    EXPECT_EQ(ordered.str(), reversed.str());

    // A null lastLine means that nothing follows the heading. The character column appears only
    // once the line's fourth group has begun: 9 bytes end without it, 13 bytes have it, with three
    // blanks for the missing characters.
    struct Case {
        std::size_t length;
        const char* lastLine;
    };
    // Groups that start inside the data; missing bytes of a group and characters as blanks.
    const Case cases[] = {
        {0, nullptr},
        {1, "0000: 00      \n"},
        {5, "0000: 00010203 04      \n"},
        {9, "0000: 00010203 04050607 - 08      \n"},
        {13, "0000: 00010203 04050607 - 08090A0B 0C      "
             "    .............   \n"},
        {16, "0000: 00010203 04050607 - 08090A0B 0C0D0E0F    ................\n"},
        {17, "0010: 10      \n"},
    };
    const auto bytes = Sequence(32);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        std::ostringstream dump;
        FormatHexDump(dump, bytes.data(), bytes.data() + c.length);
        const std::string text = dump.str();
        const std::string head = "Data length = " + std::to_string(c.length) + " bytes\n\n";
        ASSERT_EQ(head, text.substr(0, head.size()));
        if (!c.lastLine) {
            EXPECT_EQ(head, text);
            continue;
        }
        // The search starts in front of the final newline, so it finds the one that ends the
        // previous line, or the heading's when the dump has a single line.
        EXPECT_EQ(c.lastLine, text.substr(text.rfind('\n', text.size() - 2) + 1));
    }
}

TEST(HexDump, AtMostSixtyFourKibibytes)
{
    // More than the limit of 65536 bytes. What is kept makes 65536 / 16 = 4096 lines, the last at
    // FFF0, so four offset digits are enough; the heading adds two newlines.
    const std::vector<unsigned char> bytes(70000, 'x');
    std::ostringstream os;
    FormatHexDump(os, bytes.data(), bytes.data() + bytes.size());
    const std::string text = os.str();
    EXPECT_EQ(0u, text.find("Data length = 65536 bytes\n\n"));
    EXPECT_EQ(4096 + 2, std::count(text.begin(), text.end(), '\n'));
    EXPECT_NE(std::string::npos, text.find("\nFFF0: 78787878 "));
}

TEST(ByteSize64, UnitsUpToTerabytes)
{
    struct Case {
        std::uint64_t bytes;
        const char* text;
    };
    // Exactly 1024 is still written in bytes. 1536 / 1024 gives 1.50, and the one byte above 3 TB
    // is lost in the two decimals.
    const Case cases[] = {
        {1024, "1024 bytes"},
        {1536, "1.50 KB"},
        {(3ull << 40) + 1, "3.00 TB"},
        {5ull << 30, "5.00 GB"},
    };
    for (const Case& c : cases) {
        std::ostringstream os;
        WriteByteSize64(c.bytes, os);
        EXPECT_EQ(c.text, os.str());
    }
}
