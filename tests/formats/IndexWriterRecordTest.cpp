#include "formats/IndexWriterRecord.h"
#include "formats/CsvLog.h"
#include "formats/IndexStream.h"
#include "formats/TxtLog.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/StreamStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

class IndexWriterRecordTest : public ::testing::Test {
protected:
    TempFolder folder;
    LogFileWriter writer{folder / "rows.csv"};

    // More rows than a build saves for, each over two lines: a quoted field holds a line end.
    void WriteTwoLineRows(std::size_t rows)
    {
        std::string text;
        for (std::size_t i = 0; i < rows; ++i)
            text += std::to_string(i) + ",\"first\nsecond\"\n";
        writer.Append(text);
    }

    std::uint64_t FileSize() { return std::filesystem::file_size(writer.Path()); }

    unsigned Indexed(LogSource& log)
    {
        EXPECT_EQ(log.Open(writer.Path().c_str()), nullptr);
        EXPECT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        return log.GetEntryCount();
    }
};

} // namespace

TEST(IndexWriterRecord, NamesOneWriterExactly)
{
    TempFolder folder;
    LogFileWriter writer{folder / "a.log"};
    writer.AppendLine("x");
    const IndexWriterRecord text{"Text File", {}};
    EXPECT_FALSE(IndexWriterRecordMatches(writer.Path(), text)) << "no record yet";
    ASSERT_TRUE(SaveIndexWriterRecord(writer.Path(), text));
    EXPECT_TRUE(IndexWriterRecordMatches(writer.Path(), text));

    const IndexWriterRecord others[] = {
        {"Text", {}},
        {"Text File ", {}},
        {"Text File", HashProfile("a")},
        {"Comma Separated Values File", {}},
    };
    for (const IndexWriterRecord& other : others)
        EXPECT_FALSE(IndexWriterRecordMatches(writer.Path(), other)) << other.typeName << "/" << other.profileHash;

    const IndexWriterRecord profiled{"Server Log", HashProfile("<profile a/>")};
    ASSERT_TRUE(SaveIndexWriterRecord(writer.Path(), profiled));
    EXPECT_TRUE(IndexWriterRecordMatches(writer.Path(), profiled));
    EXPECT_FALSE(IndexWriterRecordMatches(writer.Path(), {"Server Log", HashProfile("<profile b/>")}))
        << "the same type with an edited profile";
    EXPECT_TRUE(DeleteIndexWriterRecord(writer.Path()));
    EXPECT_FALSE(IndexWriterRecordMatches(writer.Path(), profiled));
}

TEST(IndexWriterRecord, ProfileHashesAreStableAndTellTextsApart)
{
    EXPECT_EQ(HashProfile(""), "cbf29ce484222325");
    EXPECT_EQ(HashProfile("abc"), HashProfile("abc"));
    EXPECT_NE(HashProfile("abc"), HashProfile("abd"));
    EXPECT_NE(HashProfile(std::string("a\0b", 3)), HashProfile("a"));
    EXPECT_EQ(HashProfile("anything").size(), 16u);
}

TEST_F(IndexWriterRecordTest, AnIndexOfAnotherTypeIsNotLoaded)
{
    // Rows over two lines: the comma-separated index holds every other line start, which a
    // text source taking it would show as half the lines.
    const std::size_t rows = 0x19000 + 10;
    WriteTwoLineRows(rows);
    {
        CsvLog csv;
        csv.SetOptionValue(0, "Normal Data"); // so both indexes begin at offset 0
        EXPECT_EQ(Indexed(csv), rows);
    }
    ASSERT_TRUE(IndexWriterRecordMatches(writer.Path(), {"Comma Separated Values File", {}}));
    {
        TxtLog txt;
        EXPECT_EQ(Indexed(txt), 2 * rows) << "the text source scans every line";
    }
    EXPECT_TRUE(IndexWriterRecordMatches(writer.Path(), {"Text File", {}})) << "and its save names it";
    {
        CsvLog csv;
        csv.SetOptionValue(0, "Normal Data");
        EXPECT_EQ(Indexed(csv), rows) << "the text index is not taken for rows either";
    }
}

TEST_F(IndexWriterRecordTest, AnIndexWithoutARecordIsScannedAgain)
{
    writer.AppendLines(0x19000 + 1, "entry ");
    {
        TxtLog log;
        EXPECT_EQ(Indexed(log), 0x19001u);
    }
    // A stream that a scan would never find shows whether the stream was used: the first line
    // and the last, after which the build goes on.
    const std::uint32_t lastLine = static_cast<std::uint32_t>(FileSize() - std::string("entry 102400\n").size());
    platform::StreamWriter stream;
    const std::uint32_t words[] = {kIndexStreamMagic, 2, 0, lastLine};
    ASSERT_TRUE(stream.Create(writer.Path(), kIndexStreamName));
    ASSERT_TRUE(stream.Write(words, sizeof words));
    ASSERT_TRUE(stream.Commit());
    {
        TxtLog log;
        EXPECT_EQ(Indexed(log), 2u) << "with its record the stream is used";
    }
    ASSERT_TRUE(DeleteIndexWriterRecord(writer.Path()));
    ASSERT_TRUE(stream.Create(writer.Path(), kIndexStreamName));
    ASSERT_TRUE(stream.Write(words, sizeof words));
    ASSERT_TRUE(stream.Commit());
    {
        TxtLog log;
        EXPECT_EQ(Indexed(log), 0x19001u) << "without it the file is scanned";
    }
    EXPECT_TRUE(IndexWriterRecordMatches(writer.Path(), {"Text File", {}}));
}
