/*
 * Checks how a FieldLog turns the bytes of a file into rows, as laid down by a profile of fields.
 * The usual path is to write the bytes through a LogFileWriter, open the file, build the index,
 * then read entries by number and compare their texts. Opening comes before each build, because a
 * build works on the file that the log has open. Most tests share the fixture's folder and writer
 * and either use its typical log or make their own with another profile. BuildIndex takes false
 * for a full run and true for one that goes on from the entries already held.
 */
#include "textlogs/FieldLog.h"
#include "textlogs/EntryScanner.h"

#include "core/LogFileDigest.h"
#include "formats/IndexStream.h"
#include "formats/IndexWriterRecord.h"
#include "formats/SourceTestSupport.h"
#include "formats/TxtLog.h"
#include "helpers/LogFileWriter.h"
#include "platform/PreadFile.h"
#include "platform/StreamStore.h"
#include "platform/Time.h"
#include "textlogs/TextLogTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace sourcetest;
using namespace textlogtest;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

TextLogProfile TypicalProfile()
{
    // The closing 2 stands for LF line ends; the CR LF case in the layout table passes 1. A
    // delimited field starts right after the field before it, so the blank after "]" stays in
    // Thread, which reads " main" and not "main".
    return MakeProfile({{"Time", "Date/Time", "%Y-%m-%d %H:%M:%S"},
                        {"Level", "Enclosure"},
                        {"Thread", "Delimited", ","},
                        {"Message", "Delimited", "\n"}},
                       2);
}

// The order of the members matters: the writer takes its path from the folder, so the folder is
// built first. Destruction runs the other way, so the log goes before the writer and the folder.
class FieldLogFixture : public ::testing::Test {
protected:
    explicit FieldLogFixture(TextLogProfile profile = TypicalProfile()) : log(profile) {}

    // Replaces the whole file, then opens it, builds a full index and reads back every row. The
    // checks are EXPECTs because a function that returns a value cannot hold an ASSERT, so a
    // failure here is noted and the test goes on.
    Rows Load(const std::string& bytes)
    {
        writer.Rewrite(bytes);
        EXPECT_EQ(OpenResult(log, writer.Path()), "");
        EXPECT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        return ReadRows(log);
    }

    TempFolder folder;
    LogFileWriter writer{folder / "app.log"};
    FieldLog log;
};

class FieldLogTest : public FieldLogFixture {};

// For a one-digit number the line is 40 bytes with its line end, which the size properties below
// rely on.
std::string TypicalLine(int i)
{
    return "2024-03-05 10:00:" + std::string(i < 10 ? "0" : "") + std::to_string(i % 60) + " [INFO] t" +
           std::to_string(i) + ",message " + std::to_string(i) + "\n";
}

} // namespace

TEST_F(FieldLogTest, EntriesColumnsAndTheLastLine)
{
    const Rows rows = Load("2024-03-05 10:11:12 [INFO] main, started\n"
                           "2024-03-05 10:11:13 [WARN] io,slow disk\n"
                           "2024-03-05 10:11:14 [INFO] main,no line end");
    // Three lines but two rows: the third has no line end, so its Message field is not complete
    // and it is no entry yet.
    EXPECT_EQ(rows, (Rows{{"2024-03-05 10:11:12", "INFO", " main", " started"},
                          {"2024-03-05 10:11:13", "WARN", " io", "slow disk"}}));
    EXPECT_EQ(ColumnNames(log), (std::vector<std::string>{"Time", "Level", "Thread", "Message"}));
    EXPECT_EQ(log.GetTimeColumn(), 0);
    EXPECT_EQ(log.GetMessageColumn(), 3);
    EXPECT_EQ(log.GetColumnWidth(1), 5 * 10 + 32);
    EXPECT_STREQ(log.GetTypeName(), "Text Log File");
    EXPECT_STREQ(log.GetEntryTypeName(0), "Row");

    LogEntry* entry = log.CreateEntry();
    // A column of -1 asks for the whole entry.
    ASSERT_TRUE(log.ReadEntry(1, entry, -1));
    SYSTEMTIME st{};
    st.wYear = 2024;
    st.wMonth = 3;
    st.wDay = 5;
    st.wHour = 10;
    st.wMinute = 11;
    st.wSecond = 13;
    FILETIME ft;
    ASSERT_TRUE(SystemTimeToFileTime(st, ft));
    EXPECT_EQ(entry->GetTime(), FileTimeToU64(ft));
    EXPECT_EQ(entry->GetColumnColor(3), 0xFFFFFFu);
    EXPECT_EQ(entry->GetColumnColor(2), 0u);
    // The columns run from 0 to 3, so 4 is past the last one and gives a fixed text.
    EXPECT_STREQ(entry->GetColumnText(4), "[BAD DATA]");
    // A request for one column reads up to it.
    ASSERT_TRUE(log.ReadEntry(0, entry, 1));
    // The same entry object held row 1 before. Column 3 now reads empty, so "slow disk" has not
    // been left over from that read.
    EXPECT_STREQ(entry->GetColumnText(1), "INFO");
    EXPECT_STREQ(entry->GetColumnText(3), "");
    EXPECT_FALSE(log.ReadEntry(2, entry, -1));
    log.DeleteEntry(entry);

    // The last line joins once it ends; an incremental run goes on after the last entry.
    writer.Append("\n2024-03-05 10:11:15 [INFO] main,more\n");
    // The file is opened again before the incremental run. The appended text starts with the line
    // end that was missing, so two entries become four: the cut line and the new one.
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 4u);
    EXPECT_EQ(ReadRows(log)[3], (Row{"2024-03-05 10:11:15", "INFO", " main", "more"}));
}

TEST_F(FieldLogTest, AnIncrementalRunOnAnEmptyIndexStartsAtTheDataStart)
{
    // This text gives no entry, yet the build still returns true. With no last entry to go on
    // from, the incremental run must find the new line at the very start of the replaced file.
    writer.Rewrite("no entry here");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 0u);
    writer.Rewrite(TypicalLine(1));
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 1u);
}

TEST_F(FieldLogTest, LongEntriesAreMeasuredWhole)
{
    const std::string longMessage(300000, 'm');
    // A short entry follows the first long one, so a wrong length for the long entry would show up
    // as a wrong start for "message 3".
    const Rows rows = Load(TypicalLine(1) + "2024-03-05 10:00:02 [INFO] t," + longMessage + "\n" + TypicalLine(3) +
                           "2024-03-05 10:00:04 [INFO] t," + longMessage + "\n");
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1][3], longMessage);
    EXPECT_EQ(rows[2][3], "message 3");
    // The last entry is measured again when it is read.
    EXPECT_EQ(rows[3][3], longMessage);
}

TEST_F(FieldLogTest, TextThatDoesNotFitStopsTheBuildAndSaysSo)
{
    BoxRecorder boxes;
    FieldLog pairs(MakeProfile({{"A", "Delimited", ","}, {"B", "Delimited", "\n"}}, 2));
    // The count of 12 takes in the literal's own closing zero after its 11 characters. With the
    // one added, two zero bytes follow "not".
    std::string text = std::string("a,b\nc,d\nnot", 12) + std::string(1, '\0') + "fitting,x\n";
    // These lines would all fit the profile. That none of them becomes a row shows that the build
    // stops at the bad text and does not skip over it.
    for (int i = 0; i < 20000; ++i)
        text += "e,f\n";
    writer.Rewrite(text);
    ASSERT_EQ(OpenResult(pairs, writer.Path()), "");
    ASSERT_TRUE(pairs.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(ReadRows(pairs), (Rows{{"a", "b"}, {"c", "d"}}));
    ASSERT_EQ(boxes.Texts().size(), 1u);
    // Calling rfind with position 0 and comparing to 0 tests for a prefix, so the dump after it is
    // left unchecked. Entries count from 0: after "a,b" and "c,d" the failing one is 2.
    EXPECT_EQ(boxes.Texts()[0].rfind("Parsing error: text does not fit the profile\nentry=2\n0x0000:", 0), 0u)
        << boxes.Texts()[0];

    // A line longer than the longest entry ends the build too.
    FieldLog noEnd(MakeProfile({{"Message", "Delimited", "\n"}}, 2));
    writer.Rewrite("one\n" + std::string(EntryScanner::kMaxEntryBytes + 10, 'x') + "\nthree\n");
    ASSERT_EQ(OpenResult(noEnd, writer.Path()), "");
    ASSERT_TRUE(noEnd.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(noEnd.GetEntryCount(), 1u);
    // The recorder keeps the texts of both builds, so 2 means that the second build showed one
    // box.
    EXPECT_EQ(boxes.Texts().size(), 2u);
}

TEST_F(FieldLogTest, ADateThatDoesNotMatchStopsTheBuildWithTheParsersMessage)
{
    BoxRecorder boxes;
    // The bad hour is in the second line, so the row before it stays, the good line after it is
    // not reached, and the message names entry 1.
    const Rows rows = Load(TypicalLine(1) + "2024-03-05 xx:00:00 [INFO] t,m\n" + TypicalLine(3));
    EXPECT_EQ(rows.size(), 1u);
    ASSERT_EQ(boxes.Texts().size(), 1u);
    EXPECT_EQ(boxes.Texts()[0].rfind("Parsing error: expected numeric hour in 24-hour format (00 - 23)\nentry=1\n", 0),
              0u)
        << boxes.Texts()[0];
}

TEST_F(FieldLogTest, GrowthAnswers)
{
    Load(TypicalLine(1));
    writer.Append(std::string(1048576, 'x'));
    // Growth of exactly 1 MiB still answers 0. The next append, one byte more than that, gives 1,
    // and a file cut to 10 bytes, shorter than the 40 that were loaded, gives -1.
    EXPECT_EQ(log.CheckFileChange(), 0);
    writer.Append(std::string(1048577, 'x'));
    EXPECT_EQ(log.CheckFileChange(), 1);
    writer.Truncate(10);
    EXPECT_EQ(log.CheckFileChange(), -1);
}

TEST_F(FieldLogTest, OptionsAndProperties)
{
    Load(TypicalLine(1) + TypicalLine(2));
    ExpectOptions(log, {{0, "Load / Save Full Index", 2, "Yes", "Yes"},
                        {0, "Load / Save Full Index", 2, "yes", "No"},
                        {1, "Invalid Option", 0, "x", "Invalid Option"}});
    EXPECT_STREQ(log.GetOptionChoice(0, 0), "Yes");
    EXPECT_STREQ(log.GetOptionChoice(0, 1), "No");
    EXPECT_STREQ(log.GetPropertyName(5), "Average Line Size");
    EXPECT_STREQ(log.GetPropertyName(6), "Invalid Property");
    // Two lines of 40 bytes make 80 in total and 40 on average.
    EXPECT_STREQ(log.GetPropertyValue(3), "80 bytes");
    EXPECT_STREQ(log.GetPropertyValue(5), "40 bytes");
}

// One profile and file with what they should give. Column numbers count the shown columns and not
// the profile's fields, so a message behind an excluded field is column 0. A time column of -1
// means there is none.
struct LayoutCase {
    const char* label;
    TextLogProfile profile;
    std::string bytes;
    std::string openError; // with "%s" for the path
    std::vector<std::string> columns;
    int messageColumn;
    int timeColumn;
    Rows rows;
};

TEST(FieldLogLayout, HeadersSkippedLinesAndTheMessageColumn)
{
    TextLogProfile header = MakeProfile({{"A", "Delimited", ","}, {"B", "Delimited", "\n"}}, 2);
    // The header line is passed over and does not become a row. The column names still come from
    // the profile: the file says "a,b" and the columns stay "A" and "B".
    header.isFirstLineHeader = true;
    header.headerDelimiter = ",";
    TextLogProfile skipped = MakeProfile({{"A", "Delimited", ","}, {"B", "Delimited", "\n"}}, 2);
    skipped.ignoreFirstNLines = 2;
    // In the fixed-width case each record takes 3 + 2 bytes, so 11 bytes give two records and the
    // "k" left over is no entry. In the CR LF case a lone CR is part of the text: "c\r\r\n" loses
    // its last two bytes and reads "c\r".
    const std::vector<LayoutCase> cases = {
        {"header line", header, "a,b\n1,2\n", "", {"A", "B"}, 1, -1, {{"1", "2"}}},
        {"header on an empty file", header, "", "No header row found in file: %s", {"A", "B"}, 1, -1, {}},
        {"two lines skipped", skipped, "x\ny\n1,2\n", "", {"A", "B"}, 1, -1, {{"1", "2"}}},
        {"excluded field before the message",
         MakeProfile({{"X", "Delimited", ",", true}, {"Message", "Delimited", ","}, {"C", "Delimited", "\n"}}, 2),
         "x,m,c\n",
         "",
         {"Message", "C"},
         0,
         -1,
         {{"m", "c"}}},
        {"no message field: the last column",
         MakeProfile({{"A", "Delimited", ","}, {"B", "Delimited", "\n"}}, 2),
         "1,2\n",
         "",
         {"A", "B"},
         1,
         -1,
         {{"1", "2"}}},
        {"excluded time field gives no time column",
         MakeProfile({{"T", "Date/Time", "%H:%M", true}, {"Message", "Delimited", "\n"}}, 2),
         "10:11 m\n",
         "",
         {"Message"},
         0,
         -1,
         {{" m"}}},
        {"fixed-width records without line ends",
         MakeProfile({{"A", "Fixed Width", "3"}, {"B", "Fixed Width", "2"}}, 2),
         "abcdefghijk",
         "",
         {"A", "B"},
         1,
         -1,
         {{"abc", "de"}, {"fgh", "ij"}}},
        {"crlf lines",
         MakeProfile({{"A", "Delimited", ","}, {"Message", "Delimited", "\n"}}, 1),
         "1,a\rb\r\n2,c\r\r\n",
         "",
         {"A", "Message"},
         1,
         -1,
         {{"1", "a\rb"}, {"2", "c\r"}}},
    };
    for (const LayoutCase& c : cases) {
        TempFolder folder;
        LogFileWriter writer(folder / "layout.log");
        writer.Rewrite(c.bytes);
        FieldLog log(c.profile);
        std::string expectedError = c.openError;
        if (const auto at = expectedError.find("%s"); at != std::string::npos)
            expectedError.replace(at, 2, writer.Path());
        EXPECT_EQ(OpenResult(log, writer.Path()), expectedError) << c.label;
        EXPECT_EQ(ColumnNames(log), c.columns) << c.label;
        EXPECT_EQ(log.GetMessageColumn(), c.messageColumn) << c.label;
        EXPECT_EQ(log.GetTimeColumn(), c.timeColumn) << c.label;
        // A failed open still has to give the columns checked above, but there is nothing to
        // index.
        if (!expectedError.empty())
            continue;
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr)) << c.label;
        EXPECT_EQ(ReadRows(log), c.rows) << c.label;
        // Reopening keeps the columns.
        EXPECT_EQ(OpenResult(log, writer.Path()), "") << c.label;
        EXPECT_EQ(log.GetMessageColumn(), c.messageColumn) << c.label;
    }
}

// A read that asks for one column still gives the entry's time, also when the time field
// comes after that column.
TEST_F(FieldLogTest, AReadOfOneColumnKeepsTheEntrysTime)
{
    FieldLog late(MakeProfile({{"Thread", "Delimited", ","},
                               {"Message", "Delimited", ","},
                               {"Time", "Date/Time", "%Y-%m-%d %H:%M:%S"},
                               {"Tail", "Delimited", "\n"}},
                              2));
    writer.Rewrite("t1,hello,2024-03-05 10:11:12 x\nt2,bye,2024-03-05 10:11:19 y\n");
    ASSERT_EQ(OpenResult(late, writer.Path()), "");
    ASSERT_TRUE(late.BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(late.GetTimeColumn(), 2);
    LogEntry* all = late.CreateEntry();
    LogEntry* one = late.CreateEntry();
    for (unsigned index = 0; index < 2; ++index) {
        ASSERT_TRUE(late.ReadEntry(index, all, -1));
        // Without this, two times of zero would count as equal below.
        ASSERT_NE(all->GetTime(), 0u);
        for (int column = 0; column < late.GetColumnCount(); ++column) {
            // One entry object serves all these reads. At entry 1, column 0 it still holds the
            // time of entry 0, 10:11:12, so a read that left the time alone would not match
            // 10:11:19.
            ASSERT_TRUE(late.ReadEntry(index, one, column));
            EXPECT_EQ(one->GetTime(), all->GetTime()) << "entry " << index << ", column " << column;
            EXPECT_STREQ(one->GetColumnText(column), all->GetColumnText(column));
        }
    }
    late.DeleteEntry(one);
    late.DeleteEntry(all);
}

TEST_F(FieldLogTest, WithoutATimeColumnEntriesShowTheFilesCreationTime)
{
    FieldLog plain(MakeProfile({{"Message", "Delimited", "\n"}}, 2));
    writer.Rewrite("a\nb\n");
    ASSERT_EQ(OpenResult(plain, writer.Path()), "");
    ASSERT_TRUE(plain.BuildIndex(false, nullptr, nullptr));
    LogEntry* entry = plain.CreateEntry();
    ASSERT_TRUE(plain.ReadEntry(1, entry, -1));
    EXPECT_EQ(entry->GetTime(), FileTimeToU64(plain.GetCreationTime()));
    // Rules out that both sides of the comparison above are merely zero.
    EXPECT_NE(entry->GetTime(), 0u);
    plain.DeleteEntry(entry);
}

TEST_F(FieldLogTest, TheStreamIsWrittenAboveTheThresholdAndReadOnlyByItsWriter)
{
    FieldLog::Profile profile = MakeProfile({{"Message", "Delimited", "\n"}}, 2);
    struct Case {
        std::size_t lines;
        bool written;
    };
    // Tests both sides of the limit: an index of exactly kSaveThreshold entries is not saved, one
    // more entry and it is.
    for (const Case& c : {Case{FieldLog::kSaveThreshold, false}, Case{FieldLog::kSaveThreshold + 1, true}}) {
        writer.Rewrite("");
        writer.AppendLines(c.lines);
        // Clears any stream from an earlier round, so that the one found below can only come from
        // this build.
        platform::DeleteStream(writer.Path(), kIndexStreamName);
        FieldLog source(profile);
        source.SetOptionValue(0, "Yes");
        ASSERT_EQ(OpenResult(source, writer.Path()), "");
        ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
        platform::StreamReader stream;
        EXPECT_EQ(stream.Open(writer.Path(), kIndexStreamName), c.written) << c.lines;
    }
    // The same profile loads it; another profile and the plain text source do not.
    FieldLog same(profile);
    // The file and stream of the last round are still there. This log never builds, so its entry
    // count can come only from the stream.
    ASSERT_EQ(OpenResult(same, writer.Path()), "");
    EXPECT_TRUE(same.LoadIndexStream());
    EXPECT_EQ(same.GetEntryCount(), FieldLog::kSaveThreshold + 1);

    FieldLog::Profile other = profile;
    // One changed setting is enough for the stream to be refused.
    other.ignoreFirstNLines = 1;
    FieldLog different(other);
    ASSERT_EQ(OpenResult(different, writer.Path()), "");
    EXPECT_FALSE(different.LoadIndexStream());
    TxtLog text;
    ASSERT_EQ(OpenResult(text, writer.Path()), "");
    EXPECT_FALSE(text.LoadIndexStream());
}

TEST_F(FieldLogTest, ABacktrackingFieldOverAMegabyteEndsInSeconds)
{
    // The nested repeats can split a run of letters in a huge number of ways, and with no digit in
    // the line a backtracking matcher may try them all. The test reads no clock; unbounded
    // matching would keep it from ending.
    FieldLog slow(MakeProfile({{"Slow", "Regular Expression", "(\\w*)*\\d"}, {"Message", "Delimited", "\n"}}, 2));
    std::string text;
    while (text.size() < (1 << 20))
        text += std::string(100, 'a') + "\n";
    writer.Rewrite(text);
    ASSERT_EQ(OpenResult(slow, writer.Path()), "");
    ASSERT_TRUE(slow.BuildIndex(false, nullptr, nullptr));
    // Each line is 101 bytes, and lines are added until the text reaches 1048576 bytes, which
    // makes 10382 entries.
    EXPECT_EQ(slow.GetEntryCount(), text.size() / 101);
    const Rows rows = ReadRows(slow);
    // A field that finds no match is empty and uses up no text, so Message gets the whole line.
    EXPECT_EQ(rows[0], (Row{"", std::string(100, 'a')}));
}

TEST_F(FieldLogTest, ProgressComesEvery1024EntriesAndCanStopTheBuild)
{
    FieldLog lines(MakeProfile({{"Message", "Delimited", "\n"}}, 2));
    writer.Rewrite("");
    writer.AppendLines(5000);
    ASSERT_EQ(OpenResult(lines, writer.Path()), "");
    Progress all;
    ASSERT_TRUE(lines.BuildIndex(false, &Progress::Record, &all));
    // A fifth report would come at 5120, beyond the 5000 entries.
    EXPECT_EQ(all.counts, (std::vector<unsigned>{1024, 2048, 3072, 4096}));
    EXPECT_EQ(lines.GetEntryCount(), 5000u);

    Progress stop;
    stop.stopAfter = 0;
    // The first report asks for the stop. The build still returns true and keeps the 1024 entries
    // found so far.
    ASSERT_TRUE(lines.BuildIndex(false, &Progress::Record, &stop));
    EXPECT_EQ(lines.GetEntryCount(), 1024u);
    // An incremental run goes on from there.
    ASSERT_TRUE(lines.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(lines.GetEntryCount(), 5000u);
    EXPECT_EQ(ReadRows(lines)[4999], (Row{"line 4999"}));
}

// A log that ends just where the scanner's first read ends: the scanner reads once more to learn
// that the file ends, after its last entry was found. The bytes before that entry, as the build
// read them, are still what the index says it rests on.
TEST_F(FieldLogTest, TheBytesBeforeTheLastEntryAreTheBuildsWhenTheLogEndsWhereAReadEnds)
{
    constexpr std::size_t kSize = EntryScanner::kMaxEntryBytes;
    std::string text;
    // Leaves room for more than one typical line, at least 40 bytes. The last line needs 31 for
    // its head and line end, so the unsigned subtraction below cannot wrap.
    for (int i = 0; text.size() + 2 * TypicalLine(i).size() < kSize; ++i)
        text += TypicalLine(i);
    const std::string lastHead = "2024-03-05 10:00:00 [INFO] t1,";
    text += lastHead + std::string(kSize - text.size() - lastHead.size() - 1, 'x') + "\n";
    ASSERT_EQ(text.size(), kSize);
    writer.Rewrite(text);
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));

    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    ASSERT_TRUE(log.GetIndexedBytes(begin, end));
    // The indexed bytes end where the last entry starts, not at the end of the file.
    ASSERT_EQ(end, text.rfind(lastHead));
    IndexedContent content;
    ASSERT_TRUE(log.GetIndexedContent(content));
    EXPECT_EQ(content.tail.end, end);
    platform::PreadFile file;
    ASSERT_TRUE(file.Open(writer.Path()));
    // Reads the file through a handle of its own and compares it with what the build recorded.
    EXPECT_EQ(StillHolds(file, content), DigestRead::Whole);
}
