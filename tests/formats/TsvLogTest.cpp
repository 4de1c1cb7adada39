#include "formats/TsvLog.h"
#include "formats/TsvLogEntry.h"
#include "formats/TxtLog.h"

#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/StreamStore.h"

#include <gtest/gtest.h>

#include <atomic>
#include <set>
#include <string>
#include <thread>

using namespace sourcetest;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

class TsvLogTest : public SourceFixture<TsvLog> {
protected:
    TsvLogTest() : SourceFixture("log.tsv") {}
};

using Names = std::vector<std::string>;

} // namespace

TEST_F(TsvLogTest, TheFirstRowGivesTitlesOrIsData)
{
    struct Case {
        const char* name;
        const char* firstRow;
        std::string bytes;
        Names columns;
        Rows rows;
        int messageColumn;
        std::uint64_t headerLength;
    };
    const Case cases[] = {
        {"titles", "Column Titles", "id\ttext\n1\thello\n2\tx\n", {"id", "text"}, {{"1", "hello"}, {"2", "x"}}, 1, 8},
        {"data",
         "Normal Data",
         "a\tb\tc\nd\te\tf\n",
         {"Column 0", "Column 1", "Column 2"},
         {{"a", "b", "c"}, {"d", "e", "f"}},
         0,
         0},
        {"title row only", "Column Titles", "id\tlonger title\n", {"id", "longer title"}, {}, 1, 16},
        {"longest field of the second row, first of equals",
         "Column Titles",
         "aaaa\tb\tc\nx\tyy\tzz\n",
         {"aaaa", "b", "c"},
         {{"x", "yy", "zz"}},
         1,
         9},
        {"windows line ends", "Column Titles", "a\tb\r\n1\t2\r\n", {"a", "b"}, {{"1", "2"}}, 0, 5},
        {"UTF-8 mark before the titles",
         "Column Titles",
         "\xEF\xBB\xBF"
         "id\ttext\n1\thello\n",
         {"id", "text"},
         {{"1", "hello"}},
         1,
         11},
        {"UTF-8 mark before the first data row",
         "Normal Data",
         "\xEF\xBB\xBF"
         "a\tbb\nc\td\n",
         {"Column 0", "Column 1"},
         {{"a", "bb"}, {"c", "d"}},
         0,
         3},
    };
    for (const Case& c : cases) {
        log.SetOptionValue(0, c.firstRow);
        EXPECT_EQ(Load(c.bytes), c.rows) << c.name;
        EXPECT_EQ(ColumnNames(log), c.columns) << c.name;
        EXPECT_EQ(log.GetMessageColumn(), c.messageColumn) << c.name;
        EXPECT_EQ(log.GetHeaderLength(), c.headerLength) << c.name;
    }
    // Reopening replaces the columns rather than adding to them.
    log.SetOptionValue(0, "Normal Data");
    Load("a\tb\tc\n");
    EXPECT_EQ(OpenResult(log, writer.Path()), "");
    EXPECT_EQ(ColumnNames(log), (Names{"Column 0", "Column 1", "Column 2"}));
}

TEST_F(TsvLogTest, EveryRowKeepsToItsOwnLine)
{
    struct Case {
        const char* name;
        std::string bytes;
        Rows rows;
    };
    const Case cases[] = {
        {"short row, then a long one",
         "a\tb\tc\n1\n2\t3\t4\t5\n6\t7\t8\n",
         {{"1", "", ""}, {"2", "3", "4"}, {"6", "7", "8"}}},
        {"empty line", "a\tb\n\nx\ty\n", {{"", ""}, {"x", "y"}}},
        {"last row without a line end", "a\tb\n1\t2\n3", {{"1", "2"}, {"3", ""}}},
        {"last row ends in a tab", "a\tb\n1\t", {{"1", ""}}},
        {"a zero byte ends the row's data", std::string("a\tb\n1\0x\t2\n3\t4\n", 14), {{"1", ""}, {"3", "4"}}},
        {"carriage returns are dropped", "a\tb\n1\r\t2\r\n", {{"1", "2"}}},
        {"file ending with a line end has no empty last row", "a\tb\n1\t2\n", {{"1", "2"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.bytes), c.rows) << c.name;
}

TEST_F(TsvLogTest, ALastRowWithoutLineEndIsReadWhateverItsLength)
{
    // Rows of exactly one and two blocks of the reader, and one more byte.
    for (std::size_t length : {127u, 128u, 129u, 256u, 4096u, 4097u}) {
        const std::string last(length, 'z');
        EXPECT_EQ(Load("t\n1\n" + last), (Rows{{"1"}, {last}})) << length;
    }
}

TEST_F(TsvLogTest, MacintoshLineEndsLeaveTheLineFeedInTheNextRow)
{
    log.SetOptionValue(0, "Normal Data");
    log.SetOptionValue(3, "macintosh(cr)");
    EXPECT_STREQ(log.GetOptionValue(3), "Macintosh(CR)");
    EXPECT_EQ(Load("a\tb\r\nc\td\r\n"), (Rows{{"a", "b"}, {"\nc", "d"}, {"\n", ""}}));
}

TEST_F(TsvLogTest, OpenFailures)
{
    const std::string missing = folder / "missing.tsv";
    const std::string result = OpenResult(log, missing);
    EXPECT_EQ(result.rfind("Error opening log file: " + missing + "\n 0x2, ", 0), 0u) << result;
    EXPECT_FALSE(log.IsOpen());

    for (const char* bytes : {"", "no line end"}) {
        writer.Rewrite(bytes);
        EXPECT_EQ(OpenResult(log, writer.Path()), "No tab delimited row found in tsv file: " + writer.Path()) << bytes;
        EXPECT_TRUE(log.IsOpen()) << "the reader stays open until closed";
    }
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(std::string(log.GetPropertyValue(3)), "0 bytes") << "closing clears the file state";
}

TEST_F(TsvLogTest, Options)
{
    ExpectOptions(log, {
                           {0, "First Row", 2, "column titles", "Normal Data"},
                           {0, "First Row", 2, "Column Titles", "Column Titles"},
                           {1, "Load / Save Full Index", 2, "yes", "No"},
                           {1, "Load / Save Full Index", 2, "Yes", "Yes"},
                           {2, "Free index reserve >(KB)", 0, "  250KB", "250"},
                           {2, "Free index reserve >(KB)", 0, "none", "0"},
                           {3, "Line Endings", 3, "UNIX(LF)", "Unix(LF)"},
                           {3, "Line Endings", 3, "something else", "Unix(LF)"},
                           {4, "Invalid Option", 0, "x", "Invalid Option"},
                           {-1, "Invalid Option", 0, "x", "Invalid Option"},
                       });
    EXPECT_STREQ(log.GetOptionChoice(0, 0), "Column Titles");
    EXPECT_STREQ(log.GetOptionChoice(0, 1), "Normal Data");
    EXPECT_STREQ(log.GetOptionChoice(1, 1), "No");
    EXPECT_STREQ(log.GetOptionChoice(3, 2), "Macintosh(CR)");
    EXPECT_STREQ(log.GetOptionChoice(3, 3), "Unknown");
    EXPECT_STREQ(log.GetOptionChoice(2, 0), "");
    EXPECT_STREQ(log.GetOptionChoice(7, 0), "");
}

TEST_F(TsvLogTest, SlotsPropertiesAndEntries)
{
    Load("id\ttext\n1\thello there\n2\tx\n");
    EXPECT_STREQ(log.GetTypeName(), "Tab Separated Values File");
    EXPECT_EQ(log.GetPropertyCount(), 6);
    EXPECT_STREQ(log.GetPropertyName(5), "Average Line Size");
    EXPECT_STREQ(log.GetPropertyName(6), "Invalid Property");
    EXPECT_STREQ(log.GetPropertyValue(3), "26 bytes");
    // (26 - 8 title bytes) / 2 rows
    EXPECT_STREQ(log.GetPropertyValue(5), "9 bytes");
    EXPECT_STREQ(log.GetPropertyValue(6), "");
    EXPECT_EQ(std::string(log.GetDescription()), writer.Path() + "(26 bytes)");
    EXPECT_EQ(log.GetColumnWidth(0), -1);
    EXPECT_EQ(log.GetColumnOrder(1), 1);
    EXPECT_STREQ(log.GetColumnLabel(1), "text");
    EXPECT_STREQ(log.GetColumnName(2), "");
    EXPECT_EQ(log.GetTimeColumn(), -1);
    EXPECT_EQ(log.GetContextColumn(), -1);
    EXPECT_STREQ(log.GetEntryTypeName(0), "Row");
    EXPECT_EQ(log.CountEntriesOfType(3), 2);
    EXPECT_FALSE(log.UseFixedFont());
    EXPECT_EQ(log.GetBookmarkCount(), 0);

    for (int i : {0, 31, 32, 40}) {
        std::unique_ptr<Icon> icon(log.GetColumnIcon(i)), alt(log.GetColumnAltIcon(i));
        EXPECT_TRUE(icon && alt) << i;
    }
    std::unique_ptr<Icon> type(log.GetEntryTypeIcon(0));
    EXPECT_TRUE(type);

    LogEntry* entry = log.CreateEntry();
    ASSERT_TRUE(log.ReadEntry(0, entry, 0));
    EXPECT_STREQ(entry->GetColumnText(1), "hello there");
    EXPECT_STREQ(entry->GetColumnText(2), "[BAD DATA]");
    EXPECT_STREQ(entry->GetColumnText(-1), "[BAD DATA]");
    EXPECT_EQ(entry->GetColumnColor(1), 0xFFFFFFu);
    EXPECT_EQ(entry->GetColumnColor(0), 0u);
    EXPECT_EQ(entry->GetColumnHtml(0), nullptr);
    EXPECT_EQ(entry->GetTime(), FileTimeToU64(log.GetLastWriteTime()));
    EXPECT_NE(entry->GetTime(), 0u);
    EXPECT_FALSE(log.ReadEntry(2, entry, -1));
    EXPECT_STREQ(entry->GetColumnText(0), "[BAD DATA]") << "a failed read leaves the entry empty";
    log.DeleteEntry(entry);
    log.DeleteEntry(nullptr);
}

TEST_F(TsvLogTest, TheGrowthTestUsesItsFourMebibyteThreshold)
{
    Load("a\n1\n");
    const std::string block(TsvLog::kGrowthThreshold, 'x');
    writer.Append(block);
    EXPECT_EQ(log.CheckFileChange(), 0) << "grown by exactly the threshold";
    writer.Append(block + "\n");
    EXPECT_EQ(log.CheckFileChange(), 1);
    writer.Truncate(3);
    EXPECT_EQ(log.CheckFileChange(), -1);
    writer.Remove();
    EXPECT_EQ(log.CheckFileChange(), -1);
}

TEST_F(TsvLogTest, IncrementalBuildsGoOnAfterTheLastRow)
{
    EXPECT_EQ(Load("a\tb\n1\t2\n3"), (Rows{{"1", "2"}, {"3", ""}}));
    // The last row was still being written.
    writer.Append("\t4\n5\t6\n");
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(ReadRows(log), (Rows{{"1", "2"}, {"3", "4"}, {"5", "6"}}));

    // An incremental build on an empty index starts at the first data row.
    TsvLog fresh;
    ASSERT_EQ(OpenResult(fresh, writer.Path()), "");
    ASSERT_TRUE(fresh.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(ReadRows(fresh), (Rows{{"1", "2"}, {"3", "4"}, {"5", "6"}}));
}

TEST_F(TsvLogTest, ProgressEveryThousandRowsAndStop)
{
    std::string bytes = "n\n";
    for (int i = 0; i < 3000; ++i)
        bytes += std::to_string(i) + "\n";
    writer.Rewrite(bytes);
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    Progress progress;
    ASSERT_TRUE(log.BuildIndex(false, &Progress::Record, &progress));
    EXPECT_EQ(progress.counts, (std::vector<unsigned>{1024, 2048}));
    ASSERT_EQ(progress.percents.size(), 2u);
    EXPECT_GT(progress.percents[0], 20);
    EXPECT_LT(progress.percents[1], 100);
    EXPECT_EQ(log.GetEntryCount(), 3000u);

    Progress stopping;
    stopping.stopAfter = 0;
    ASSERT_TRUE(log.BuildIndex(false, &Progress::Record, &stopping)) << "a stopped build still answers true";
    EXPECT_EQ(log.GetEntryCount(), 1024u);
}

TEST_F(TsvLogTest, TheIndexStreamIsSavedAndUsedOnlyWhereTheRowsBegin)
{
    std::string bytes = "title\n";
    for (int i = 0; i < 110000; ++i)
        bytes += "r" + std::to_string(i) + "\n";
    Load(bytes);
    EXPECT_EQ(log.GetEntryCount(), 110000u);
    platform::StreamReader stream;
    ASSERT_TRUE(stream.Open(writer.Path(), "VarnexIndex")) << "more than 102,400 new rows are saved";
    stream.Close();

    TsvLog reopened;
    ASSERT_EQ(OpenResult(reopened, writer.Path()), "");
    ASSERT_TRUE(reopened.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(reopened.GetEntryCount(), 110000u);

    // The plain text source of the same file does not use it either: its lines begin at the
    // file's start (it then stores its own index, which begins at the title row).
    {
        TxtLog asText;
        ASSERT_EQ(OpenResult(asText, writer.Path()), "");
        ASSERT_TRUE(asText.BuildIndex(false, nullptr, nullptr));
        EXPECT_EQ(asText.GetEntryCount(), 110001u);
        LogEntry* line = asText.CreateEntry();
        ASSERT_TRUE(asText.ReadEntry(0, line, -1));
        EXPECT_STREQ(line->GetColumnText(0), "title");
        asText.DeleteEntry(line);
    }
    ASSERT_TRUE(reopened.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(reopened.GetEntryCount(), 110000u);

    // Taken as data, the title row is a row: the stored index, which starts after it, is not used.
    TsvLog asData;
    asData.SetOptionValue(0, "Normal Data");
    ASSERT_EQ(OpenResult(asData, writer.Path()), "");
    ASSERT_TRUE(asData.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(asData.GetEntryCount(), 110001u);
    LogEntry* entry = asData.CreateEntry();
    ASSERT_TRUE(asData.ReadEntry(0, entry, -1));
    EXPECT_STREQ(entry->GetColumnText(0), "title");
    asData.DeleteEntry(entry);
}

TEST_F(TsvLogTest, TheFreeReserveOptionTrimsTheIndex)
{
    std::string bytes = "t\n";
    for (int i = 0; i < 1000; ++i)
        bytes += "1\n";
    // One reserved entry per 80 bytes would be a few; pad the file so that many are reserved.
    bytes += std::string(8 << 20, 'x') + "\n";
    writer.Rewrite(bytes);
    log.SetOptionValue(1, "No");
    log.SetOptionValue(2, "0");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 1001u);
    EXPECT_STREQ(log.GetPropertyValue(4), "3.91 KB(4.00 KB reserved)");

    TsvLog generous;
    generous.SetOptionValue(1, "No");
    ASSERT_EQ(OpenResult(generous, writer.Path()), "");
    ASSERT_TRUE(generous.BuildIndex(false, nullptr, nullptr));
    EXPECT_STREQ(generous.GetPropertyValue(4), "3.91 KB(412.00 KB reserved)") << "within the default 4000 KB";
}

TEST_F(TsvLogTest, ColumnNamesStayReadableWhileTheIndexThreadReopens)
{
    writer.Rewrite("first\tsecond\tthird\n1\t2\t3\n");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    std::atomic<bool> stop{false};
    std::thread reopener([&] {
        while (!stop.load()) {
            log.SetOptionValue(0, "Normal Data");
            log.Reopen(writer.Path().c_str());
            log.SetOptionValue(0, "Column Titles");
            log.Reopen(writer.Path().c_str());
        }
    });
    const std::set<std::string> valid{"first", "second", "third", "Column 0", "Column 1", "Column 2", ""};
    for (int i = 0; i < 3000; ++i) {
        const std::string name = log.GetColumnName(i % 3);
        ASSERT_TRUE(valid.count(name)) << name;
        const std::string option = log.GetOptionValue(0);
        ASSERT_TRUE(option == "Normal Data" || option == "Column Titles") << option;
    }
    stop = true;
    reopener.join();
}
