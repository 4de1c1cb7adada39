/*
 * Checks how a space-separated log whose columns are declared by leading '#' directives is opened,
 * indexed, split into fields and dated. A typical test writes bytes to a temporary file, opens and
 * indexes them through the fixture's log object, then compares rows, column roles, properties or
 * entry times with literal expectations. Writer and log are shared by the steps of a test, so
 * after the file changes on disk the log has to reopen it or refresh its file information before
 * the new state counts. Entries are buffers obtained from the log, filled by single or batch
 * reads, reused between reads and handed back to the log at the end.
 */
#include "formats/W3CExtendedLog.h"
#include "formats/FieldsLogEntry.h"
#include "formats/W3CExtendedLogEntry.h"

#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/StreamStore.h"
#include "platform/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <thread>

using namespace sourcetest;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

const std::string kDirectives = "#Software: Example Web Server 10.0\r\n"
                                "#Version: 1.0\r\n"
                                "#Date: 2024-03-05 00:00:00\r\n"
                                "#Fields: date time c-ip cs-method cs-uri sc-status\r\n";

class W3CExtendedLogTest : public SourceFixture<W3CExtendedLog> {
protected:
    W3CExtendedLogTest() : SourceFixture("ex240305.log") {}

    // Sets the file's modification time.
    void SetModified(std::time_t seconds)
    {
        // Access and modification time are both set, because utimensat takes the pair. A failed
        // assertion leaves only this helper, not the calling test.
        const timespec times[2] = {{seconds, 0}, {seconds, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, writer.Path().c_str(), times, 0), 0);
    }

    // The time of entry i as civil UTC time.
    SYSTEMTIME EntryTimeOf(unsigned i)
    {
        // Column -1 reads the whole row. The checks here are EXPECT and not ASSERT because a fatal
        // assertion can't be used in a function that returns a value.
        LogEntry* entry = log.CreateEntry();
        EXPECT_TRUE(log.ReadEntry(i, entry, -1));
        // Zeroed first, so a failed conversion returns a date of zeros that matches no expected
        // text, instead of indeterminate values.
        SYSTEMTIME st{};
        EXPECT_TRUE(FileTimeToSystemTime(U64ToFileTime(entry->GetTime()), st));
        log.DeleteEntry(entry);
        return st;
    }
};

// Sets TZ for a scope and restores it.
class ScopedTimeZone {
public:
    // TZ belongs to the whole process, so the change reaches every thread until the destructor
    // runs. The tzset call makes the C library take up the new zone, since localtime_r isn't
    // required to do that itself.
    explicit ScopedTimeZone(const char* zone)
    {
        // The old value is copied into a string because the pointer from getenv may stop being
        // valid once setenv changes the same variable.
        if (const char* old = std::getenv("TZ"))
            old_ = old, had_ = true;
        ::setenv("TZ", zone, 1);
        ::tzset();
    }
    ~ScopedTimeZone()
    {
        // A variable that was unset is removed again instead of being set to an empty string,
        // because the C library treats an empty TZ and a missing one differently.
        if (had_)
            ::setenv("TZ", old_.c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }

private:
    std::string old_;
    bool had_ = false;
};

std::string Hms(const SYSTEMTIME& t)
{
    char text[64];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u %02u:%02u:%02u.%03u", t.wYear, t.wMonth, t.wDay, t.wHour,
                  t.wMinute, t.wSecond, t.wMilliseconds);
    return text;
}

using Names = std::vector<std::string>;

} // namespace

TEST_F(W3CExtendedLogTest, DirectivesNameTheColumnsAndTheirRoles)
{
    // With these six columns, the message role falls on cs-uri (4), the context role on c-ip (2)
    // and the time role on time (1), which wins over date (0).
    Load(kDirectives + "2024-03-05 10:11:12 192.0.2.1 GET /index.html 200\r\n");
    EXPECT_EQ(ColumnNames(log), (Names{"Request Date", "Request Time", "Client IP Address", "Request Method",
                                       "Request URI", "Status Code"}));
    EXPECT_STREQ(log.GetColumnLabel(4), "Request URI");
    EXPECT_EQ(log.GetMessageColumn(), 4);
    EXPECT_EQ(log.GetContextColumn(), 2);
    EXPECT_EQ(log.GetTimeColumn(), 1);

    // Switching option 3 changes the names at once, without loading the file again. The second
    // switch is written in capitals to show that choices are matched without regard to case.
    log.SetOptionValue(3, "Directive");
    EXPECT_EQ(ColumnNames(log), (Names{"date", "time", "c-ip", "cs-method", "cs-uri", "sc-status"}));
    log.SetOptionValue(3, "FRIENDLY NAMES");
    EXPECT_STREQ(log.GetColumnName(0), "Request Date");

    // Properties: the file's, then one per directive with its text as read.
    EXPECT_EQ(log.GetPropertyCount(), 10);
    // Indexes 0 to 5 are the file's own properties, so the four directives take 6 to 9 in file
    // order, and 10 is the first invalid index. The value starts right after the colon, which is
    // why it keeps its leading space.
    EXPECT_STREQ(log.GetPropertyName(6), "Software");
    EXPECT_STREQ(log.GetPropertyValue(6), " Example Web Server 10.0");
    EXPECT_STREQ(log.GetPropertyName(9), "Fields");
    EXPECT_STREQ(log.GetPropertyName(10), "Invalid Property");
    EXPECT_STREQ(log.GetPropertyValue(10), "");
    // The offset counts raw bytes, including both characters of each CR LF pair.
    EXPECT_EQ(log.GetDataOffset(), kDirectives.size());
}

TEST_F(W3CExtendedLogTest, RolesAndFieldsOfOtherDirectives)
{
    struct Case {
        const char* fields;
        Names names;
        int message, context, time;
    };
    // The roles fall back differently: without cs-uri the message column is 0, while context
    // without c-ip and time without date or time are -1. A cs-uri-stem or s-ip column doesn't take
    // the message or context role. Names match in any case, and a second #Fields line adds its
    // columns after those of the first, so s-ip becomes column 2.
    const Case cases[] = {
        {"#Fields: c-dns c-ip x-custom\n", {"Client Hostname", "Client IP Address", "x-custom"}, 0, 1, -1},
        {"#Fields: C-DNS cs-uri-stem\n", {"Client Hostname", "Request Stem"}, 0, -1, -1},
        {"#Fields: date cs-uri\n#Fields: s-ip\n", {"Request Date", "Request URI", "Server IP Address"}, 1, -1, 0},
        {"#Fields:\tc-auth-id   cs(User-Agent)\n", {"Authenticated User Name", "User Agent"}, 0, -1, -1},
    };
    for (const Case& c : cases) {
        Load(std::string(c.fields) + "a b c\n");
        EXPECT_EQ(ColumnNames(log), c.names) << c.fields;
        EXPECT_EQ(log.GetMessageColumn(), c.message) << c.fields;
        EXPECT_EQ(log.GetContextColumn(), c.context) << c.fields;
        EXPECT_EQ(log.GetTimeColumn(), c.time) << c.fields;
    }
    // A later directive of the same name replaces the text of the earlier one.
    Load("#Remark: first\n#Fields: a b\n#Remark: second\nx y\n");
    // Six file properties plus Remark and Fields make 8. The repeated Remark keeps the place of
    // its first appearance, index 6, and only its text changes.
    EXPECT_EQ(log.GetPropertyCount(), 8);
    EXPECT_STREQ(log.GetPropertyName(6), "Remark");
    EXPECT_STREQ(log.GetPropertyValue(6), " second");
}

TEST_F(W3CExtendedLogTest, EntriesAndTheirFields)
{
    struct Case {
        const char* name;
        std::string data;
        Rows rows;
    };
    const std::string fields = "#Fields: a b c\n";
    // Each row is expected at the full width of three columns: missing fields come back as empty
    // text and surplus ones are cut, so "2 3 4 5" gives 2, 3, 4. A line end inside quotes belongs
    // to the field and doesn't end the entry. A stray byte after a closing quote is dropped, so in
    // "a"x"b" c the next field starts at the second opening quote.
    const Case cases[] = {
        {"plain", "1 2 3\n4\t5  6\n", {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"dash is empty", "- 2 -\n", {{"", "2", ""}}},
        {"quoted with doubled quotes", "\"a \"\"b\"\" c\" x y\n", {{"a \"b\" c", "x", "y"}}},
        {"quoted line end", "\"one\ntwo\" x y\nz\n", {{"one\ntwo", "x", "y"}, {"z", "", ""}}},
        {"comment lines between entries are no entries",
         "1 2 3\n#Remark: restart\n#x\n4 5 6\n",
         {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"short row, then a long one", "1\n2 3 4 5\n6 7 8\n", {{"1", "", ""}, {"2", "3", "4"}, {"6", "7", "8"}}},
        {"last entry without a line end", "1 2 3\n4 5", {{"1", "2", "3"}, {"4", "5", ""}}},
        {"carriage returns are dropped", "1 2 3\r\n4 5 6\r\n", {{"1", "2", "3"}, {"4", "5", "6"}}},
        {"trailing blanks", "1 2 \n", {{"1", "2", ""}}},
        {"blanks after a closing quote", "\"a\"   \"b\" c\n", {{"a", "b", "c"}}},
        {"blanks and tabs after a closing quote", "\"a\" \t \tb\t\"c\"\n", {{"a", "b", "c"}}},
        {"blanks after a closing quote before the line end", "\"a\"  \nx y z\n", {{"a", "", ""}, {"x", "y", "z"}}},
        {"a byte other than a blank after a closing quote", "\"a\"x\"b\" c\n", {{"a", "b", "c"}}},
        {"comment lines at the end are no entry", "1 2 3\n#Remark: later\n", {{"1", "2", "3"}}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(fields + c.data), c.rows) << c.name;
}

TEST_F(W3CExtendedLogTest, AnEntryHoldsTheFieldsOfItsRowNotEveryDeclaredColumn)
{
    // Ten thousand declared columns against a row of three make it visible whether an entry's size
    // follows the row or the declaration.
    std::string fields = "#Fields:";
    for (int i = 0; i < 10000; ++i)
        fields += " f" + std::to_string(i);
    Load(fields + "\na b c\n\"q\"\n");
    ASSERT_EQ(log.GetColumnCount(), 10000);
    auto* entry = static_cast<FieldsLogEntry*>(log.CreateEntry());
    ASSERT_TRUE(log.ReadEntry(0, entry, -1));
    EXPECT_EQ(entry->GetFieldCount(), 3u);
    EXPECT_STREQ(entry->GetColumnText(2), "c");
    EXPECT_STREQ(entry->GetColumnText(9999), "") << "a column the row does not reach is empty";
    // Valid columns end at 9999, so 10000 gives the bad-data text, whereas a declared column
    // beyond the end of the row is merely empty.
    EXPECT_STREQ(entry->GetColumnText(10000), "[BAD DATA]");

    // Asking for column 1 leaves a field count of 2, since the positions up to the asked column
    // are counted and the rest of the row is not.
    ASSERT_TRUE(log.ReadEntry(0, entry, 1));
    EXPECT_EQ(entry->GetFieldCount(), 2u) << "only the asked column is read";
    EXPECT_STREQ(entry->GetColumnText(1), "b");
    // Row 1 has a single field. The reused entry must answer column 5 with empty text and not with
    // anything left from row 0.
    ASSERT_TRUE(log.ReadEntry(1, entry, 5));
    EXPECT_STREQ(entry->GetColumnText(5), "");

    LogEntry* batch[] = {entry};
    log.ReadEntries(0, 1, batch, 2);
    EXPECT_STREQ(entry->GetColumnText(2), "c");
    log.DeleteEntry(entry);
}

TEST_F(W3CExtendedLogTest, AnEntryThatCannotBeReadKeepsNoFieldsOfAnother)
{
    // The directive line takes 13 bytes, so the index places entry 0 at offset 13 and entry 1 at
    // 17. The rewrite below doesn't rebuild the index, so these offsets are applied to the new
    // bytes.
    Load("#Fields: a b\n1 2\n3 4\n");
    LogEntry* entry = log.CreateEntry();
    // Fills the entry with "3" and "4", the values that must be gone after the failed read.
    ASSERT_TRUE(log.ReadEntry(1, entry, -1));
    // Rewritten in place: the bytes of entry 0 are now the start of a comment line.
    writer.Rewrite("#Fields: a b\n#xx3 4\n5 6\n");
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    // Offset 13 now holds '#', so the read is refused.
    EXPECT_FALSE(log.ReadEntry(0, entry, -1));
    EXPECT_STRNE(entry->GetColumnText(0), "3");
    EXPECT_STRNE(entry->GetColumnText(1), "4");
    // The same through a batch read; entry 1 now reads " 4".
    ASSERT_TRUE(log.ReadEntry(1, entry, -1));
    // Offset 17 now points at the blank before the 4. That blank yields an empty first field and
    // puts "4" into column 1, which gives the batch read an old value to clear.
    ASSERT_STREQ(entry->GetColumnText(1), "4");
    log.ReadEntries(0, 1, &entry, -1);
    EXPECT_STRNE(entry->GetColumnText(1), "4");
    log.DeleteEntry(entry);
}

TEST_F(W3CExtendedLogTest, OpenFailures)
{
    struct Case {
        std::string bytes;
        const char* text;
    };
    // The directive block must be complete and followed by data: an empty file, a lone #Fields
    // line with or without its line end, and a #Fields line of more than 3 MiB all count as
    // invalid directives. A #Fields line that names no column is treated like a missing one.
    const Case cases[] = {
        {"", "Invalid directives found in W3C Extended Log File: "},
        {"#Fields: a b\n", "Invalid directives found in W3C Extended Log File: "},
        {"#Fields: a b", "Invalid directives found in W3C Extended Log File: "},
        {"#Fields: a b" + std::string(3 << 20, 'x') + "\n1 2\n", "Invalid directives found in W3C Extended Log File: "},
        {"a b\n", "No directives found in W3C Extended Log File: "},
        {"#Version: 1.0\n1 2\n", "Missing \"#Fields\" directive in W3C Extended Log File: "},
        {"#Fields:\n1 2\n", "Missing \"#Fields\" directive in W3C Extended Log File: "},
    };
    for (const Case& c : cases) {
        writer.Rewrite(c.bytes);
        EXPECT_EQ(OpenResult(log, writer.Path()), c.text + writer.Path()) << c.bytes;
        // A file with unusable directives still leaves the log open, so a failed result doesn't
        // mean that the file was closed.
        EXPECT_TRUE(log.IsOpen());
    }
    const std::string missing = folder / "missing.log";
    const std::string result = OpenResult(log, missing);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // The message text after the error code is left unchecked.
    EXPECT_EQ(result.rfind("Error opening log file: " + missing + "\n 0x2, ", 0), 0u) << result;
}

TEST_F(W3CExtendedLogTest, EntryTimesComeFromTheDateAndTimeFields)
{
    Load("#Fields: date time x\n"
         "2024-03-05 10:11:12 a\n"
         "2024-03-05 10:11:12.5 b\n"
         "2024-03-06 - c\n"
         "2024-03-07 12:xx d\n"
         "2024-03-08 25:00:00 e\n"
         "2024-13-08 08:00:00 f\n"
         "- 09:30:00 g\n");
    SetModified(1709596800 + 3600); // 2024-03-05 01:00:00 UTC
    // Load has already taken the file's information, so the new modification time counts only
    // after this refresh.
    ASSERT_TRUE(log.RefreshFileInfo());
    const char* expected[] = {
        "2024-03-05 10:11:12.000", "2024-03-05 10:11:12.500",
        "2024-03-06 00:00:00.000", // no time: the day at midnight
        "2024-03-07 12:00:00.000", // what could be read of a malformed time
        "2024-03-08 00:00:00.000", // an hour out of range adds nothing
        "2024-03-05 08:00:00.000", // a month out of range leaves the file's day
        "2024-03-05 09:30:00.000", // no date: the file's day
    };
    for (unsigned i = 0; i < 7; ++i)
        EXPECT_EQ(Hms(EntryTimeOf(i)), expected[i]) << i;
}

// A read that asks for one column still gives the entry's time, whichever column it asks for
// and wherever the date and time fields stand, one at a time or in batches.
TEST_F(W3CExtendedLogTest, AReadOfOneColumnKeepsTheEntrysTime)
{
    struct Case {
        const char* name;
        const char* log;
    };
    const Case cases[] = {
        {"date and time first", "#Fields: date time c-ip cs-uri\n2024-03-05 10:11:12.5 192.0.2.1 /a\n"},
        {"date and time last", "#Fields: c-ip cs-uri date time\n192.0.2.1 /a 2024-03-05 10:11:12.5\n"},
        {"time between", "#Fields: cs-uri time c-ip date\n/a 10:11:12.5 192.0.2.1 2024-03-05\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Load(c.log);
        LogEntry* all = log.CreateEntry();
        // The full read is the reference for the single-column reads. The next assertion pins it
        // to a literal time, so that two equally wrong times can't pass as equal.
        ASSERT_TRUE(log.ReadEntry(0, all, -1));
        ASSERT_EQ(Hms(EntryTimeOf(0)), "2024-03-05 10:11:12.500");
        // One entry serves every column and both ways of reading, so the results must also hold
        // for a buffer that has been used before.
        LogEntry* one = log.CreateEntry();
        for (int column = 0; column < log.GetColumnCount(); ++column) {
            ASSERT_TRUE(log.ReadEntry(0, one, column));
            EXPECT_EQ(one->GetTime(), all->GetTime()) << "column " << column;
            EXPECT_STREQ(one->GetColumnText(column), all->GetColumnText(column)) << "column " << column;
            LogEntry* batch[] = {one};
            log.ReadEntries(0, 1, batch, column);
            EXPECT_EQ(one->GetTime(), all->GetTime()) << "batch, column " << column;
        }
        log.DeleteEntry(one);
        log.DeleteEntry(all);
    }
}

TEST_F(W3CExtendedLogTest, WithoutADateTheDayIsTheFilesUtcDayInAnyZone)
{
    ScopedTimeZone zone("Asia/Kolkata"); // UTC+05:30
    // This is 20:00 UTC on 5 March 2024, which is 01:30 on 6 March at UTC+05:30. The two days
    // differ, so using the local day would show up in the result.
    const std::time_t moment = 1709668800;
    std::tm local{};
    ASSERT_TRUE(localtime_r(&moment, &local));
    // 19800 seconds are 5.5 hours. An unknown zone name would typically behave like UTC, and the
    // test would then pass without proving anything.
    ASSERT_EQ(local.tm_gmtoff, 19800) << "the zone is known (tz database)";
    Load("#Fields: time x\n23:59:59 a\n");
    // 2024-03-05 20:00 UTC is already 6 March in the zone.
    SetModified(moment);
    ASSERT_TRUE(log.RefreshFileInfo());
    EXPECT_EQ(Hms(EntryTimeOf(0)), "2024-03-05 23:59:59.000");
}

TEST_F(W3CExtendedLogTest, TimesWithoutATimeColumnOrWithOnlyADate)
{
    Load("#Fields: x y\n1 2\n");
    SetModified(1709668800);
    ASSERT_TRUE(log.RefreshFileInfo());
    EXPECT_EQ(Hms(EntryTimeOf(0)), "2024-03-05 20:00:00.000") << "the file's last-write time";

    Load("#Fields: date y\n2024-02-29 2\n");
    EXPECT_EQ(log.GetTimeColumn(), 0);
    EXPECT_EQ(Hms(EntryTimeOf(0)), "2024-02-29 00:00:00.000");
}

TEST_F(W3CExtendedLogTest, IncrementalBuildsAndPropertiesWithoutEntries)
{
    // The last row has no line end yet. The five bytes after the directives, "1 2", a line end and
    // "3", are the figure expected for the average line size.
    writer.Rewrite("#Fields: a b\n1 2\n3");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    // "Average Line Size" before any entry is indexed: the data after the directives.
    EXPECT_STREQ(log.GetPropertyValue(5), "5 bytes");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(ReadRows(log), (Rows{{"1", "2"}, {"3", ""}}));
    // Completes the unfinished row and adds one more after a comment line. The incremental build
    // must extend the entry that read {"3", ""} to {"3", "4"} instead of starting a new one at "
    // 4", so the total is 3.
    writer.Append(" 4\n#Remark: x\n5 6\n");
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(ReadRows(log), (Rows{{"1", "2"}, {"3", "4"}, {"5", "6"}}));
    EXPECT_EQ(log.CountEntriesOfType(0), 3);
}

TEST_F(W3CExtendedLogTest, AUtf8ByteOrderMarkBeforeTheDirectivesIsSkippedAndOffsetsCountFromTheFilesStart)
{
    const std::string mark = "\xEF\xBB\xBF";
    const std::string head = mark + kDirectives;
    // The three bytes of the mark must not hide the first '#'. If they did, the directives would
    // not be recognised and the columns could not be named.
    EXPECT_EQ(Load(head + "2024-03-05 10:11:12 192.0.2.1 GET /a 200\r\n2024-03-05 10:11:13 192.0.2.2 GET /b 404\r\n"),
              (Rows{{"2024-03-05", "10:11:12", "192.0.2.1", "GET", "/a", "200"},
                    {"2024-03-05", "10:11:13", "192.0.2.2", "GET", "/b", "404"}}));
    EXPECT_EQ(ColumnNames(log).size(), 6u);
    EXPECT_STREQ(log.GetPropertyName(6), "Software");
    EXPECT_EQ(log.GetDataOffset(), head.size());

    // Grown: the incremental pass finds the same rows as a full build.
    writer.Append("2024-03-05 10:11:14 192.0.2.3 POST /c 500\r\n");
    ASSERT_EQ(log.Reopen(writer.Path().c_str()), nullptr);
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    const Rows grown = ReadRows(log);
    // A second log object builds its index from the start and serves as the reference for the rows
    // found incrementally.
    W3CExtendedLog full;
    ASSERT_EQ(OpenResult(full, writer.Path()), "");
    ASSERT_TRUE(full.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(grown, ReadRows(full));
    EXPECT_EQ(grown.size(), 3u);

    // A mark alone is an empty file; a mark before plain rows is no directive block.
    writer.Rewrite(mark);
    EXPECT_EQ(OpenResult(log, writer.Path()), "Invalid directives found in W3C Extended Log File: " + writer.Path());
    writer.Rewrite(mark + "a b\n");
    EXPECT_EQ(OpenResult(log, writer.Path()), "No directives found in W3C Extended Log File: " + writer.Path());
}

TEST_F(W3CExtendedLogTest, TheIndexStreamOfAFileWithAByteOrderMarkHoldsOffsetsFromTheFilesStart)
{
    const std::string head = "\xEF\xBB\xBF#Fields: a b\n";
    std::string bytes = head;
    // Each row begins with its own number, so a row read from a wrong offset shows up as a wrong
    // first field.
    for (int i = 0; i < 110000; ++i)
        bytes += std::to_string(i) + " x\n";
    Load(bytes);
    ASSERT_EQ(log.GetEntryCount(), 110000u);
    platform::StreamReader stream;
    ASSERT_TRUE(stream.Open(writer.Path(), "VarnexIndex"));
    // The stream begins with three 32-bit values: a fixed tag, the number of entries and the
    // offset of the first row. That offset is 16 here, 3 bytes of mark plus 13 of directive line.
    std::uint32_t header[3] = {};
    ASSERT_EQ(stream.Read(header, sizeof header), sizeof header);
    EXPECT_EQ(header[0], 0x20041124u);
    EXPECT_EQ(header[1], 110000u);
    EXPECT_EQ(header[2], head.size()) << "the first row's offset counts the mark";
    stream.Close();

    W3CExtendedLog reopened;
    ASSERT_EQ(OpenResult(reopened, writer.Path()), "");
    ASSERT_TRUE(reopened.BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(reopened.GetEntryCount(), 110000u);
    LogEntry* entry = reopened.CreateEntry();
    // The first and the last entry are checked, because an offset base wrong by the mark's length
    // would shift both ends.
    for (unsigned i : {0u, 109999u}) {
        ASSERT_TRUE(reopened.ReadEntry(i, entry, -1));
        EXPECT_EQ(std::string(entry->GetColumnText(0)), std::to_string(i));
    }
    reopened.DeleteEntry(entry);
}

TEST_F(W3CExtendedLogTest, OptionsAndSlots)
{
    // Each line holds an option index, its name, its number of choices, the value to set and the
    // value read back. Choices are returned in their own spelling, so "friendly names" comes back
    // as "Friendly Names", and index 4 is past the last option.
    ExpectOptions(log, {
                           {0, "Load / Save Full Index", 2, "No", "No"},
                           {1, "Free index reserve >(KB)", 0, "64", "64"},
                           {2, "Line Endings", 3, "Macintosh(CR)", "Macintosh(CR)"},
                           {3, "Field Labels", 2, "Directive", "Directive"},
                           {3, "Field Labels", 2, "friendly names", "Friendly Names"},
                           {4, "Invalid Option", 0, "x", "Invalid Option"},
                       });
    EXPECT_STREQ(log.GetOptionChoice(3, 0), "Friendly Names");
    EXPECT_STREQ(log.GetOptionChoice(3, 1), "Directive");
    EXPECT_STREQ(log.GetOptionChoice(3, 2), "Unknown");
    EXPECT_STREQ(log.GetOptionChoice(1, 0), "");
    // The table above left the line ending at CR. The file loaded next ends its lines with LF, so
    // the option has to be set back first.
    log.SetOptionValue(2, "Unix(LF)");

    Load("#Fields: date x-mine\n2024-01-01 a\n");
    EXPECT_STREQ(log.GetTypeName(), "W3C Extended Log File");
    EXPECT_STREQ(log.GetEntryTypeName(0), "Entry");
    EXPECT_EQ(log.GetEntryTypeCount(), 1);
    EXPECT_EQ(log.GetColumnWidth(0), -1);
    EXPECT_EQ(log.GetColumnOrder(1), 1);
    EXPECT_FALSE(log.UseFixedFont());
    // A known field shows its own image, another its position's; both in two looks.
    std::unique_ptr<Icon> date(log.GetColumnIcon(0)), dateAlt(log.GetColumnAltIcon(0));
    std::unique_ptr<Icon> other(log.GetColumnIcon(1)), otherAlt(log.GetColumnAltIcon(1));
    ASSERT_TRUE(date && dateAlt && other && otherAlt);
    EXPECT_NE(date->pixels, dateAlt->pixels);
    EXPECT_NE(date->pixels, other->pixels);
    std::unique_ptr<Icon> type(log.GetEntryTypeIcon(0));
    EXPECT_TRUE(type);
    LogEntry* entry = log.CreateEntry();
    ASSERT_TRUE(log.ReadEntry(0, entry, -1));
    EXPECT_EQ(entry->GetColumnColor(0), 0xFFFFFFu) << "without cs-uri the message column is 0";
    EXPECT_EQ(entry->GetColumnColor(1), 0u);
    EXPECT_STREQ(entry->GetColumnText(2), "[BAD DATA]");
    log.DeleteEntry(entry);

    // Growth of exactly the threshold reports 0, and so does the single byte that follows. Only an
    // append of threshold + 1 bytes between two checks reports 1.
    writer.Append(std::string(W3CExtendedLog::kGrowthThreshold, 'x'));
    EXPECT_EQ(log.CheckFileChange(), 0);
    writer.Append("\n");
    EXPECT_EQ(log.CheckFileChange(), 0);
    writer.Append(std::string(W3CExtendedLog::kGrowthThreshold + 1, 'x'));
    EXPECT_EQ(log.CheckFileChange(), 1);
}

TEST_F(W3CExtendedLogTest, ColumnNamesStayReadableWhileTheIndexThreadReopens)
{
    writer.Rewrite(kDirectives + "2024-03-05 10:11:12 192.0.2.1 GET /index.html 200\n");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    std::atomic<bool> stop{false};
    std::thread reopener([&] {
        // Reopening reads the directives again and again while the main thread asks for names and
        // properties, so the two overlap many times.
        while (!stop.load())
            log.Reopen(writer.Path().c_str());
    });
    const std::set<std::string> valid{"Request Date", "Request Time", "Client IP Address"};
    for (int i = 0; i < 3000; ++i) {
        // The text is copied out of the returned pointer while the other thread may be reopening,
        // so the pointer has to stay readable for at least that long. A name outside the set would
        // mean that half-replaced columns were visible.
        const std::string name = log.GetColumnName(i % 3);
        ASSERT_TRUE(valid.count(name)) << name;
        const std::string property = log.GetPropertyValue(6);
        ASSERT_EQ(property, " Example Web Server 10.0");
    }
    // The flag must be set before the join, because the thread's loop has no other way to end.
    stop = true;
    reopener.join();
}
