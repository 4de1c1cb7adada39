/*
 * Drives a text log source through its public calls and checks what a caller sees: error texts,
 * lines, properties and options. A typical test writes bytes to a temporary file, opens it, builds
 * the index and reads the entries back by number. That order matters, because the build scans the
 * opened file and reads rest on the index it made. Options stay set on the source, so later loads
 * in the same test still follow them. The last two tests run a second thread against a build to
 * see that it is served meanwhile.
 */
#include "formats/TxtLog.h"
#include "formats/TxtLogEntry.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <random>
#include <string>
#include <thread>
#include <vector>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

// Gathers what Record is told during a build. Its address travels through BuildIndex as the
// context pointer, so it has to outlive that call.
struct Progress {
    std::vector<int> percents;
    unsigned lastCount = 0;
    int stopAfter = -1; // answer 0 at this call
};

// Progress function for BuildIndex: an answer of 1 lets the build go on, 0 stops it.
int Record(int percent, unsigned count, void* context)
{
    auto* p = static_cast<Progress*>(context);
    p->percents.push_back(percent);
    p->lastCount = count;
    // The percent was added above, so the size is already 1 at the first call: stopAfter = 0
    // answers 0 there, stopAfter = 2 at the third call. The test for >= 0 keeps the default of -1
    // from stopping anything.
    return p->stopAfter >= 0 && static_cast<int>(p->percents.size()) > p->stopAfter ? 0 : 1;
}

// Reads the whole index through a single entry that is filled again for each line. A failed read
// leaves a placeholder instead of a gap, so the position in the result stays the line number. The
// entry goes back to the log that created it.
std::vector<std::string> Lines(TxtLog& log)
{
    std::vector<std::string> lines;
    LogEntry* e = log.CreateEntry();
    for (unsigned i = 0; i < log.GetEntryCount(); ++i) {
        if (log.ReadEntry(i, e, -1))
            lines.push_back(e->GetColumnText(0));
        else
            lines.push_back("<unreadable>");
    }
    log.DeleteEntry(e);
    return lines;
}

// Success may come back as a null pointer or as an empty text. Both become "" here, since a
// std::string must not be made from null, and tests can compare with one value.
std::string OpenResult(TxtLog& log, const std::string& path)
{
    const char* result = log.Open(path.c_str());
    return result ? result : "";
}

// The file opened again as the index thread does before a build that goes on with the index.
std::string ReopenResult(TxtLog& log, const std::string& path)
{
    const char* result = log.Reopen(path.c_str());
    return result ? result : "";
}

// The test framework makes a new fixture for each test, so neither options nor an index carry over
// from one test to the next.
class TxtLogTest : public ::testing::Test {
protected:
    // The order of these members matters: the writer's path is built from the folder, and as
    // members are destroyed in reverse, the log goes before the folder that holds its file.
    TempFolder folder;
    LogFileWriter writer{folder / "log.txt"};
    TxtLog log;

    // Writes the bytes, opens them and builds the index.
    std::vector<std::string> Load(const std::string& bytes)
    {
        writer.Rewrite(bytes);
        // EXPECT and not ASSERT, because the fatal form returns without a value and cannot be used
        // in a function that returns the lines.
        EXPECT_EQ(OpenResult(log, writer.Path()), "");
        EXPECT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        return Lines(log);
    }
};

using Strings = std::vector<std::string>;

} // namespace

// An expected result of "" means that the file opens; otherwise it is the full error text, and the
// encoding property is checked in both cases. Where the encoding is not recognized, the text shows
// the first four bytes as a little-endian number: C3 A9 61 61 gives 6161a9c3.
TEST_F(TxtLogTest, ByteOrderMarksChooseOrRefuseTheEncoding)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::string result;
        const char* encoding;
        std::string firstLine;
    };
    // The UTF-32LE mark starts with the two bytes of the UTF-16LE mark, so a test for the shorter
    // one alone would take the wrong encoding. In the case of the cut character, 2 + 4093 bytes
    // come before the euro sign, which puts its three bytes at offsets 4095 to 4097: a sample of
    // 4096 bytes ends after the first of them, and the file must still count as UTF-8.
    const Case cases[] = {
        {"no mark", "abcd\n", "", "ASCII", "abcd"},
        {"UTF-8",
         "\xEF\xBB\xBF"
         "abc\n",
         "", "UTF-8", "abc"},
        {"UTF-16LE",
         std::string("\xFF\xFE"
                     "a\0\n\0",
                     6),
         "", "UTF-16LE", "a"},
        {"UTF-32LE", std::string("\xFF\xFE\0\0a\0\0\0", 8), "UTF-32LE Byte Order Mark found.  Format not supported.",
         "UTF-32LE", ""},
        {"UTF-32BE", std::string("\0\0\xFE\xFF\0\0\0a", 8), "UTF-32BE Byte Order Mark found.  Format not supported.",
         "UTF-32BE", ""},
        {"UTF-16BE", std::string("\xFE\xFF\0a", 4), "UTF-16BE Byte Order Mark found.  Format not supported.",
         "UTF-16BE", ""},
        {"UTF-8 without a mark", "ao\xC3\xBBt 12:00\n", "", "UTF-8", "ao\xC3\xBBt 12:00"},
        {"UTF-8 without a mark, a character cut by the end of the sample",
         "\xC3\xA9" + std::string(4093, 'a') + "\xE2\x82\xAC\n", "", "UTF-8",
         "\xC3\xA9" + std::string(4093, 'a') + "\xE2\x82\xAC"},
        {"no UTF-8: a bad byte within the sample", "\xC3\xA9" + std::string(4000, 'a') + "\xFF\n",
         "Unrecognized text file encoding, BOM=6161a9c3.  Appears to contain binary data.", "Unknown", ""},
        {"no UTF-8: a character cut by the end of the file",
         "\xC3\xA9"
         "ab\xE2\x82",
         "Unrecognized text file encoding, BOM=6261a9c3.  Appears to contain binary data.", "Unknown", ""},
        {"no UTF-8: an overlong form",
         "\xC0\xAF"
         "abc",
         "Unrecognized text file encoding, BOM=6261afc0.  Appears to contain binary data.", "Unknown", ""},
        {"no UTF-8: a surrogate", "\xED\xA0\x80z",
         "Unrecognized text file encoding, BOM=7a80a0ed.  Appears to contain binary data.", "Unknown", ""},
        {"binary",
         "\x80"
         "abc",
         "Unrecognized text file encoding, BOM=63626180.  Appears to contain binary data.", "Unknown", ""},
        {"binary, high byte last", "abc\xF0",
         "Unrecognized text file encoding, BOM=f0636261.  Appears to contain binary data.", "Unknown", ""},
    };
    for (const Case& c : cases) {
        writer.Rewrite(c.bytes);
        // A source of its own for each case, so that no encoding or index from the case before can
        // show through.
        TxtLog source;
        EXPECT_EQ(OpenResult(source, writer.Path()), c.result) << c.name;
        EXPECT_STREQ(source.GetPropertyValue(6), c.encoding) << c.name;
        if (c.result.empty()) {
            ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr)) << c.name;
            const Strings lines = Lines(source);
            ASSERT_EQ(lines.size(), 1u) << c.name;
            EXPECT_EQ(lines[0], c.firstLine) << "the mark is not part of the first line: " << c.name;
        } else {
            EXPECT_TRUE(source.IsOpen()) << "a refused file stays open until closed: " << c.name;
        }
    }
}

// E9 followed by z is not valid UTF-8, yet the file is accepted: the first four bytes are plain
// ASCII. Compare "abc\xF0" above, where the high byte is the fourth one and the file is refused.
// The byte comes back as it is, without conversion.
TEST_F(TxtLogTest, AHighByteAfterTheFirstFourIsReadUnchanged)
{
    EXPECT_EQ(Load("abcd\xE9z\n"), Strings{"abcd\xE9z"});
    EXPECT_STREQ(log.GetPropertyValue(6), "ASCII");
}

// A zero byte must not end the search for the line end, but the column text is a C string and
// stops there. So "ab\0cd" is one line that shows as "ab", and the next line is "ef", not "cd".
TEST_F(TxtLogTest, ZeroBytesAreOrdinaryBytesToTheLineSearch)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string bytes;
        Strings lines;
    };
    // The s suffix keeps the zero bytes; a plain literal turned into a std::string would end at
    // the first one.
    const Case cases[] = {
        {"a line of one zero byte", "one\n\0\ntwo\nthree\n"s, {"one", "", "two", "three"}},
        {"a zero byte before the line end", "ab\0cd\nef\n"s, {"ab", "ef"}},
        {"zero bytes in a long line", std::string(300, 'x') + "\0\0\nlast"s, {std::string(300, 'x'), "last"}},
        {"UTF-8 with a zero byte",
         "\xEF\xBB\xBF"
         "a\0\nb\n"s,
         {"a", "b"}},
        {"UTF-16LE with a zero unit",
         "\xFF\xFE"
         "a\0\0\0\n\0b\0"s,
         {"a", "b"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Load(c.bytes), c.lines) << c.name;
}

// With only two or three bytes in the file the source reports ASCII, even when they are a whole
// mark. Once the file has grown, Reopen has to judge the encoding again, and the old index, made
// for single-byte text from the start of the file, no longer fits. The build is asked to go on
// with the index, but the result must equal that of a new one.
TEST_F(TxtLogTest, AFileThatGrowsIntoItsMarkIsIndexedAfreshOnReopen)
{
    using namespace std::string_literals;
    struct Case {
        const char* name;
        std::string first;
        std::string appended;
        const char* encoding;
        Strings lines;
    };
    const Case cases[] = {
        {"UTF-8 mark", "\xEF\xBB\xBF", "one\ntwo\n", "UTF-8", {"one", "two"}},
        {"UTF-16LE mark", "\xFF\xFE", "o\0\n\0t\0"s, "UTF-16LE", {"o", "t"}},
        {"UTF-8 without a mark",
         "\xC3\xA9",
         "t\u00E9\nx\n",
         "UTF-8",
         {"\xC3\xA9"
          "t\xC3\xA9",
          "x"}},
    };
    for (const Case& c : cases) {
        writer.Rewrite(c.first);
        TxtLog source;
        ASSERT_EQ(OpenResult(source, writer.Path()), "") << c.name;
        // Leaves an index behind that was made under the first encoding; without it the later
        // build would have nothing outdated to replace.
        ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
        EXPECT_STREQ(source.GetPropertyValue(6), "ASCII") << c.name;
        writer.Append(c.appended);
        // Stricter than ReopenResult: the comparison tells null from an empty text, so success has
        // to be a null pointer here.
        ASSERT_STREQ(source.Reopen(writer.Path().c_str()), nullptr) << c.name;
        ASSERT_TRUE(source.BuildIndex(true, nullptr, nullptr));
        EXPECT_STREQ(source.GetPropertyValue(6), c.encoding) << c.name;
        EXPECT_EQ(Lines(source), c.lines) << c.name;
    }
}

// The texts are compared whole, including the path and the line break within them.
TEST_F(TxtLogTest, OpenFailureTexts)
{
    const std::string missing = folder / "missing.txt";
    EXPECT_EQ(OpenResult(log, missing), "Error opening text file: " + missing + "\n 0x2, No such file or directory");
    EXPECT_FALSE(log.IsOpen());

    LogFileWriter empty(folder / "empty.txt");
    EXPECT_EQ(OpenResult(log, empty.Path()), "Error opening msi log file: " + empty.Path() + "\nFile is empty");
    // Option 3 is the cache limit in MB, 2048 unless set. An empty file is refused with that
    // default and accepted with 0, and then yields an index without entries.
    log.SetOptionValue(3, "0");
    EXPECT_EQ(OpenResult(log, empty.Path()), "") << "without a head an empty file opens";
    EXPECT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 0u);
}

// These files are too short to fill the four bytes that the encoding is judged by. C3 A9 x would
// be valid UTF-8 but is reported as ASCII at three bytes. Progress on such a small file must still
// arrive at 100, in a single call.
TEST_F(TxtLogTest, FilesOfOneToThreeBytesAreSingleByteTextAndFinishAtOneHundredPercent)
{
    for (const std::string bytes : {"a", "ab\n",
                                    "\xC3\xA9"
                                    "x"}) {
        writer.Rewrite(bytes);
        TxtLog source;
        ASSERT_EQ(OpenResult(source, writer.Path()), "") << bytes;
        Progress p;
        ASSERT_TRUE(source.BuildIndex(false, Record, &p));
        EXPECT_EQ(p.percents, std::vector<int>{100}) << bytes;
        EXPECT_EQ(source.GetEntryCount(), 1u);
        EXPECT_STREQ(source.GetPropertyValue(6), "ASCII");
    }
}

// A line loses its whole run of trailing CR and LF, so "four\r\r\n" becomes "four". A line end
// closes a line and does not open another: "\n\n" is two empty lines, not three, while a last line
// without an end still counts.
TEST_F(TxtLogTest, LineEndsAreTrimmedAndNoEmptyLastLineIsMade)
{
    EXPECT_EQ(Load("one\r\ntwo\n\nfour\r\r\n"), (Strings{"one", "two", "", "four"}));
    EXPECT_EQ(Load("one\ntwo without end"), (Strings{"one", "two without end"}));
    EXPECT_EQ(Load("\xEF\xBB\xBF"
                   "one\r\nlast"),
              (Strings{"one", "last"}));
    EXPECT_EQ(Load("\n\n"), (Strings{"", ""}));
}

// Only CR splits here, so the LF of a CR LF pair becomes the first character of the next line.
// Trimming works on the end of a line and leaves it there.
TEST_F(TxtLogTest, MacintoshLineEndsSplitAtCarriageReturns)
{
    // The option text is matched without regard to case and read back in its standard spelling.
    log.SetOptionValue(2, "macintosh(cr)");
    EXPECT_STREQ(log.GetOptionValue(2), "Macintosh(CR)");
    EXPECT_EQ(Load("one\r\ntwo\r\nthree"), (Strings{"one", "\ntwo", "\nthree"}));
    log.SetOptionValue(2, "something else");
    EXPECT_STREQ(log.GetOptionValue(2), "Macintosh(CR)") << "other texts change nothing";
    log.SetOptionValue(2, "Unix(LF)");
    EXPECT_EQ(Load("a\rb\nc"), (Strings{"a\rb", "c"}));
}

// A tab is replaced by a fixed number of blanks, not filled up to the next tab stop. The option
// reads back the number as given, while its use is bounded: 0 and negative values leave the tab in
// place, and 1000000 yields 64 blanks. Text after the number is ignored, and a text without a
// number counts as 0.
TEST_F(TxtLogTest, TabsBecomeAFixedNumberOfBlanksWithinBounds)
{
    struct Case {
        const char* option;
        const char* shown;
        std::string line;
    };
    const Case cases[] = {
        {"4", "4", "a    b"},
        {"0", "0", "a\tb"},
        {"2 blanks", "2", "a  b"},
        {"-3", "-3", "a\tb"},
        {"1000000", "1000000", "a" + std::string(64, ' ') + "b"},
        {"none", "0", "a\tb"},
    };
    for (const Case& c : cases) {
        log.SetOptionValue(1, c.option);
        EXPECT_STREQ(log.GetOptionValue(1), c.shown) << c.option;
        EXPECT_EQ(Load("a\tb\n"), Strings{c.line}) << c.option;
    }
}

// A line that holds an unpaired surrogate is replaced as a whole by a fixed text, including the
// characters that could be converted; the line after it is read normally.
TEST_F(TxtLogTest, Utf16LittleEndianLinesConvertToUtf8)
{
    // a, e acute, euro sign, a grinning face (a surrogate pair), tab, z; then CR LF.
    const std::u16string text = u"a\u00E9\u20AC\U0001F600\tz\r\nnext";
    std::string bytes = "\xFF\xFE";
    // Low byte first, written by hand so that the file does not depend on the byte order of the
    // machine.
    for (char16_t u : text) {
        bytes += static_cast<char>(u & 0xFF);
        bytes += static_cast<char>(u >> 8);
    }
    log.SetOptionValue(2, "Macintosh(CR)"); // no effect on UTF-16LE
    // The surrogate pair D83D DE00 must join into the one four-byte form F0 9F 98 80. The four
    // blanks before z are the tab at the default size of 4.
    EXPECT_EQ(Load(bytes), (Strings{"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80    z", "next"}));

    // An unpaired surrogate cannot be converted.
    EXPECT_EQ(Load(std::string("\xFF\xFE"
                               "a\0\x00\xD8"
                               "b\0\n\0o\0",
                               12)),
              (Strings{"[Cannot convert UNICODE 16LE character]", "o"}));
}

// Percents must rise strictly, so a value may be skipped but not repeated. A stop is not a
// failure: BuildIndex still returns true and keeps the lines found up to then.
TEST_F(TxtLogTest, ProgressIsReportedOncePerPercentAndCanStopTheBuild)
{
    writer.AppendLines(300000);
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    // Option 0 is "Load / Save Full Index". It is off so that the second build below scans the
    // file again and has a first report to stop at.
    log.SetOptionValue(0, "No");
    Progress p;
    ASSERT_TRUE(log.BuildIndex(false, Record, &p));
    ASSERT_FALSE(p.percents.empty());
    EXPECT_EQ(p.percents.back(), 100);
    for (std::size_t i = 1; i < p.percents.size(); ++i)
        EXPECT_GT(p.percents[i], p.percents[i - 1]);
    EXPECT_EQ(log.GetEntryCount(), 300000u);
    EXPECT_EQ(p.lastCount, 300000u);

    Progress stop;
    stop.stopAfter = 0;
    ASSERT_TRUE(log.BuildIndex(false, Record, &stop));
    EXPECT_EQ(stop.percents.size(), 1u);
    // The count told to the progress function is the count that stays, so nothing is added after
    // the answer of 0.
    EXPECT_EQ(log.GetEntryCount(), stop.lastCount);
    EXPECT_LT(log.GetEntryCount(), 300000u);
    // An incremental build goes on from there.
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 300000u);
    // Lines at the start, inside and at the end are compared by their number, which would be off
    // if the second build had repeated or lost a line where the first one stopped.
    const Strings lines = Lines(log);
    EXPECT_EQ(lines[0], "line 0");
    EXPECT_EQ(lines[123456], "line 123456");
    EXPECT_EQ(lines.back(), "line 299999");
}

// Two things are followed as the file grows: how far the index can be relied on, and what
// CheckFileChange answers (1 for enough growth, 0 for too little, -1 for a file that shrank or is
// gone).
TEST_F(TxtLogTest, GrowthTestAndIncrementalBuildFollowAGrowingLog)
{
    writer.Append("first\nsecond, partial");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    EXPECT_FALSE(log.GetIndexedBytes(begin, end)) << "nothing indexed yet";
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(Lines(log), (Strings{"first", "second, partial"}));
    // The index rests on the bytes before the line still being written.
    ASSERT_TRUE(log.GetIndexedBytes(begin, end));
    EXPECT_EQ(begin, 0u);
    // 6 is the length of "first\n". The partial line has an entry and can be read, but its bytes
    // are left out because its text may still change.
    EXPECT_EQ(end, 6u);

    writer.Append(" now whole\nthird\n");
    EXPECT_EQ(log.CheckFileChange(), 0) << "grown by less than 1 MiB";
    ASSERT_EQ(ReopenResult(log, log.GetPath()), ""); // what the index thread does first
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    // The second entry now holds the whole line. Had the build gone on behind the old partial
    // line, " now whole" would have become a line of its own.
    EXPECT_EQ(Lines(log), (Strings{"first", "second, partial now whole", "third"}));
    ASSERT_TRUE(log.GetIndexedBytes(begin, end));
    // 6 + 26 = 32 bytes. The last line is left out even though "third" already has its line end.
    EXPECT_EQ(end, std::string("first\nsecond, partial now whole\n").size());

    // The limit is exclusive: growth by 1048576 bytes answers 0, and the 1048577 bytes added next
    // answer 1.
    writer.Append(std::string(0x100000, 'x'));
    EXPECT_EQ(log.CheckFileChange(), 0) << "exactly 1 MiB more";
    writer.Append("y");
    writer.Append(std::string(0x100000, 'x'));
    EXPECT_EQ(log.CheckFileChange(), 1) << "more than 1 MiB since the last test";
    EXPECT_EQ(log.CheckFileChange(), 0) << "measured from the last test's size";
    writer.Truncate(10);
    EXPECT_EQ(log.CheckFileChange(), -1);
    writer.Remove();
    EXPECT_EQ(log.CheckFileChange(), -1);
}

TEST_F(TxtLogTest, ALogCutWhileOpenFailsItsReadsAndIsIndexedAfresh)
{
    writer.AppendLines(100000); // well beyond the reader's cached block
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    writer.Truncate(20);
    LogEntry* e = log.CreateEntry();
    EXPECT_FALSE(log.ReadEntry(50000, e, -1));
    EXPECT_FALSE(log.ReadEntry(99999, e, -1));
    EXPECT_TRUE(log.ReadEntry(0, e, -1));
    log.DeleteEntry(e);
    EXPECT_EQ(log.CheckFileChange(), -1);

    // Opening and building anew must drop the old entries; none of the 100000 may remain beside
    // the two new lines.
    writer.Rewrite("new\ncontent\n");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(Lines(log), (Strings{"new", "content"}));
}

// With two lines the valid numbers are 0 and 1, so 2 is the first one refused. A null entry is
// refused as well, and deleting a null entry does nothing harmful.
TEST_F(TxtLogTest, ReadingOutsideTheIndexFails)
{
    LogEntry* e = log.CreateEntry();
    EXPECT_FALSE(log.ReadEntry(0, e, -1)) << "empty index";
    Load("a\nb\n");
    EXPECT_FALSE(log.ReadEntry(2, e, -1));
    EXPECT_FALSE(log.ReadEntry(0, nullptr, -1));
    log.DeleteEntry(e);
    log.DeleteEntry(nullptr);
}

// Plain text has no time for a single line, so an entry takes the last write time of the file.
// Columns 0 to 2 give the text, the time and the line number; column 3 is past the end and gives
// an empty text.
TEST_F(TxtLogTest, EntriesCarryTheFilesTimeAndTheirNumber)
{
    Load("a\nb\n");
    LogEntry* e = log.CreateEntry();
    ASSERT_TRUE(log.ReadEntry(1, e, 0));
    EXPECT_STREQ(e->GetColumnText(0), "b");
    EXPECT_STREQ(e->GetColumnText(2), "1");
    EXPECT_STREQ(e->GetColumnText(3), "");
    EXPECT_EQ(e->GetTime(), FileTimeToU64(log.GetLastWriteTime()));
    EXPECT_NE(e->GetTime(), 0u);
    const std::string time = e->GetColumnText(1);
    // Twelve characters in the form 12:34:56.789, which puts a colon at index 2 and the point at
    // index 8.
    ASSERT_EQ(time.size(), 12u) << time;
    EXPECT_EQ(time[2], ':');
    EXPECT_EQ(time[8], '.');
    EXPECT_EQ(e->GetColumnColor(0), 0xFFFFFFu);
    EXPECT_EQ(e->GetColumnColor(1), 0u);
    EXPECT_STREQ(e->GetColumnRawText(0), "b");
    EXPECT_EQ(e->GetColumnHtml(0), nullptr);
    EXPECT_EQ(e->GetEntryType() + e->GetIndent() + e->GetSequence(), 0);
    e->Clear();
    EXPECT_STREQ(e->GetColumnText(0), "");
    log.DeleteEntry(e);
    EXPECT_EQ(TxtLog::Current(), &log);
}

// The sizes are chosen to give round texts: 16 lines of 128 bytes are 2048 bytes, or 2.00 KB, and
// 2048 / 16 is the average of 128. The index uses 64 bytes, which is 4 for each line.
TEST_F(TxtLogTest, PropertiesDescribeTheFileAndItsIndex)
{
    std::string bytes;
    for (int i = 0; i < 16; ++i)
        bytes += std::string(127, 'a') + "\n"; // 2048 bytes, 16 lines
    Load(bytes);
    EXPECT_EQ(log.GetPropertyCount(), 7);
    const char* names[] = {"Created",    "Modified",          "Accessed",     "File Size",
                           "Index Size", "Average Line Size", "Text Encoding"};
    for (int i = 0; i < 7; ++i)
        EXPECT_STREQ(log.GetPropertyName(i), names[i]);
    EXPECT_STREQ(log.GetPropertyName(7), "Invalid Property");
    EXPECT_STREQ(log.GetPropertyName(-1), "Invalid Property");
    EXPECT_STREQ(log.GetPropertyValue(7), "");
    EXPECT_STREQ(log.GetPropertyValue(3), "2.00 KB");
    EXPECT_STREQ(log.GetPropertyValue(4), "64 bytes(4.00 KB reserved)");
    EXPECT_STREQ(log.GetPropertyValue(5), "128 bytes");
    EXPECT_EQ(std::string(log.GetDescription()), writer.Path() + "(2.00 KB)");
    const std::string modified = log.GetPropertyValue(1);
    EXPECT_EQ(modified.size(), 17u) << modified; // mm/dd/yy hh:mm:ss in the C locale

    // Closing resets what describes the file but keeps the index. The date is that of a zero file
    // time, which counts from the start of 1601 and shows its year as 01.
    log.Close();
    EXPECT_FALSE(log.IsOpen());
    EXPECT_STREQ(log.GetPropertyValue(3), "0 bytes");
    EXPECT_STREQ(log.GetPropertyValue(5), "0 bytes");
    EXPECT_STREQ(log.GetPropertyValue(1), "01/01/01 00:00:00");
    EXPECT_EQ(log.GetEntryCount(), 16u) << "the index outlives Close";
}

// A choice count of 0 marks an option that takes free text. Numbers outside the four options get
// fixed texts instead of null.
TEST_F(TxtLogTest, OptionsAndTheirTexts)
{
    EXPECT_EQ(log.GetOptionCount(), 4);
    const char* names[] = {"Load / Save Full Index", "Tab Size", "Line Endings", "File cache limit (MB):"};
    const char* values[] = {"Yes", "4", "Windows(CR LF)", "2048"};
    const int choices[] = {2, 0, 3, 0};
    for (int i = 0; i < 4; ++i) {
        EXPECT_STREQ(log.GetOptionName(i), names[i]);
        EXPECT_STREQ(log.GetOptionValue(i), values[i]);
        EXPECT_EQ(log.GetOptionChoiceCount(i), choices[i]);
    }
    EXPECT_STREQ(log.GetOptionName(4), "Invalid Option");
    EXPECT_STREQ(log.GetOptionValue(4), "Invalid Option");
    EXPECT_EQ(log.GetOptionChoiceCount(4), 0);
    EXPECT_STREQ(log.GetOptionChoice(4, 0), "");
    EXPECT_STREQ(log.GetOptionChoice(0, 0), "Yes");
    EXPECT_STREQ(log.GetOptionChoice(0, 1), "No");
    // For option 0 a choice other than the first reads "No", even far out of range, while the line
    // endings answer "Unknown".
    EXPECT_STREQ(log.GetOptionChoice(0, 7), "No");
    EXPECT_STREQ(log.GetOptionChoice(2, 1), "Unix(LF)");
    EXPECT_STREQ(log.GetOptionChoice(2, 3), "Unknown");

    log.SetOptionValue(0, "yes");
    EXPECT_STREQ(log.GetOptionValue(0), "No") << "only exactly Yes turns it on";
    log.SetOptionValue(0, "Yes");
    EXPECT_STREQ(log.GetOptionValue(0), "Yes");
    // Leading blanks and the text after the number are skipped. Text without a number gives 0, and
    // a number too large for 32 bits is held at 4294967295.
    log.SetOptionValue(3, " 16 MB");
    EXPECT_STREQ(log.GetOptionValue(3), "16");
    log.SetOptionValue(3, "lots");
    EXPECT_STREQ(log.GetOptionValue(3), "0");
    log.SetOptionValue(3, "99999999999");
    EXPECT_STREQ(log.GetOptionValue(3), "4294967295");
    log.SetOptionValue(1, nullptr);
    EXPECT_STREQ(log.GetOptionValue(1), "0");

    EXPECT_STREQ(log.GetTypeName(), "Text File");
    EXPECT_EQ(log.GetColumnCount(), 1);
    EXPECT_STREQ(log.GetColumnName(0), "Text");
    EXPECT_STREQ(log.GetColumnLabel(0), "Text");
    EXPECT_EQ(log.GetColumnWidth(0), -1);
    EXPECT_EQ(log.GetTimeColumn(), -1);
    EXPECT_EQ(log.GetContextColumn(), -1);
    EXPECT_EQ(log.GetMessageColumn(), 0);
    EXPECT_STREQ(log.GetEntryTypeName(0), "Lines");
    EXPECT_EQ(log.GetEntryTypeCount(), 1);
    EXPECT_TRUE(log.UseFixedFont());
    int entry = 0, sequence = 0;
    EntryTime time = 0;
    EXPECT_EQ(log.GetBookmarkCount(), 0);
    EXPECT_EQ(log.GetBookmark(0, entry, time, sequence), nullptr);
}

// Valid icon numbers run from 0 to 65. Each call hands out an icon that the caller owns and must
// destroy.
TEST_F(TxtLogTest, IconsComeFromTheImageLists)
{
    for (int i : {0, 32, 33, 65}) {
        Icon* icon = log.GetColumnIcon(i);
        ASSERT_NE(icon, nullptr) << i;
        EXPECT_EQ(icon->width, 16);
        EXPECT_EQ(icon->height, 16);
        EXPECT_EQ(icon->At(0, 0), 0u) << "the magenta corner is transparent";
        DestroyIcon(icon);
        Icon* alt = log.GetColumnAltIcon(i);
        ASSERT_NE(alt, nullptr);
        DestroyIcon(alt);
    }
    EXPECT_EQ(log.GetColumnIcon(66), nullptr);
    EXPECT_EQ(log.GetColumnIcon(-1), nullptr);
    Icon* type = log.GetEntryTypeIcon(0);
    ASSERT_NE(type, nullptr);
    DestroyIcon(type);
    EXPECT_EQ(log.GetEntryTypeIcon(1), nullptr);
}

// The reader asks for the newest line again and again while the index grows. The count and the
// read are separate calls, so the build may move on between them; line n - 1 must still come back
// whole.
TEST_F(TxtLogTest, OtherThreadsReadBetweenBatchesOfTheBuild)
{
    writer.AppendLines(400000);
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    log.SetOptionValue(0, "No");
    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::thread reader([&] {
        LogEntry* e = log.CreateEntry();
        while (!done) {
            const unsigned n = log.GetEntryCount();
            // A read that fails is passed over; only a line with wrong text counts as bad.
            if (n > 0 && log.ReadEntry(n - 1, e, -1)) {
                const std::string text = e->GetColumnText(0);
                // Searching backwards from position 0 can match only at the start, so this tests
                // for the prefix "line ".
                if (text.rfind("line ", 0) != 0)
                    ++bad;
            }
        }
        log.DeleteEntry(e);
    });
    // EXPECT, so that a failed build still reaches the join below: destroying a thread that was
    // not joined would end the whole program.
    EXPECT_TRUE(log.BuildIndex(
        false, [](int, unsigned, void*) { return 1; }, nullptr));
    done = true;
    reader.join();
    EXPECT_EQ(bad, 0);
    EXPECT_EQ(log.GetEntryCount(), 400000u);
}

TEST_F(TxtLogTest, OtherThreadsAreServedWhileABuildWithoutProgressScans)
{
    // Sixteen windows of the scan. The refresh in the foreground builds without a progress
    // function: the build itself must give other threads their turn.
    writer.AppendLines(1500000);
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    log.SetOptionValue(0, "No");
    constexpr unsigned kLines = 1500000;
    // sawPart is set only by a count strictly between none and all, which can be seen only while a
    // build is under way.
    std::atomic<bool> running{false}, done{false}, sawPart{false};
    std::thread reader([&] {
        running = true;
        while (!done) {
            const unsigned n = log.GetEntryCount();
            if (n > 0 && n < kLines)
                sawPart = true;
        }
    });
    // Waits until the reader runs, as a build could otherwise be over before its first look at the
    // count.
    while (!running)
        std::this_thread::yield();
    // Whether the reader looks at the right moment is up to the scheduler, so the full build is
    // repeated up to 20 times and ends early once a partial count was seen.
    for (int attempt = 0; attempt < 20 && !sawPart; ++attempt)
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
    done = true;
    reader.join();
    EXPECT_TRUE(sawPart) << "no count between none and all was seen while the index grew";
    EXPECT_EQ(log.GetEntryCount(), kLines);
}
