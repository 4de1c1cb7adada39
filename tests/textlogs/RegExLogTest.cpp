/*
 * Drives RegExLog from outside: a test writes profiles into a sandboxed documents folder and bytes
 * into a log file, opens the log, builds its index and compares the rows read back. Profiles have
 * to be written before the open, which reads them, and a file that has changed is reopened before
 * the next build or read. Beyond plain rows, the tests cover growing files, the limits of the
 * options, failed opens and the index stream saved with the log, including when that stream must
 * be refused. An index record holds an offset, a length and a type number; the text is read from
 * the file again for each row.
 */
#include "textlogs/RegExLog.h"

#include "core/TextConversion.h"
#include "core/htmlreader/HtmlReader.h"
#include "formats/IndexWriterRecord.h"
#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "platform/StreamStore.h"
#include "textlogs/TextLogTestSupport.h"
#include "textlogs/XmlRegExProfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

using namespace sourcetest;
using namespace textlogtest;
using regexlog::RegExLog;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

// The color is a COLORREF, with blue in the high byte and red in the low one: 0x0000FF is red and
// the default 0xC00000 a dark blue.
XmlRegExProfile Type(const std::string& label, const std::string& expression, COLORREF color = 0xC00000)
{
    XmlRegExProfile profile;
    profile.label = label;
    profile.regEx = expression;
    profile.color = color;
    return profile;
}

// The test framework makes a new fixture for each test, so profiles, log file and index do not
// carry over from one to another.
class RegExLogTest : public ::testing::Test {
protected:
    // An assert that fails in here leaves only this helper, and the test goes on with whatever
    // profiles were there before.
    void UseProfiles(const std::vector<XmlRegExProfile>& profiles)
    {
        VarnexDocumentsFolder(); // the reader makes it; the writer does not
        std::string error;
        ASSERT_TRUE(WriteRegExProfiles(profiles, error)) << error;
    }
    // Replaces the whole file, opens it and builds from scratch; the false asks for a full build,
    // where the growing-file tests pass true. It returns a value, so it uses EXPECT: the ASSERT
    // macros need a void function.
    Rows Load(const std::string& bytes, RegExLog& source)
    {
        writer.Rewrite(bytes);
        EXPECT_EQ(OpenResult(source, writer.Path()), "");
        EXPECT_TRUE(source.BuildIndex(false, nullptr, nullptr));
        return ReadRows(source);
    }

    // Members are destroyed in reverse order: the log goes before the folder that holds its file,
    // and the sandbox goes last. The writer takes its path from folder, so it has to stay below
    // it.
    DocumentsSandbox sandbox;
    TempFolder folder;
    LogFileWriter writer{folder / "app.log"};
    RegExLog log;
};

} // namespace

TEST_F(RegExLogTest, GroupsBecomeColumns)
{
    UseProfiles({Type("Error", "ERROR (\\w+): ([^\\n]*)\\n", 0x0000FF), Type("Info", "INFO [^\\n]*\\n")});
    // "ERROR disk: full" with its line feed is 17 bytes, so INFO starts at 17 and is 10 long.
    // "noise" matches no type and takes the 6 bytes up to 33, where the last entry begins.
    const Rows rows = Load("ERROR disk: full\nINFO fine\nnoise\nERROR net: down\n", log);
    EXPECT_EQ(ColumnNames(log),
              (std::vector<std::string>{"File Offset", "Match Length", "RegEx ID", "Message", "Column 4"}));
    // The number of group columns follows the type with the most groups, here two. A type without
    // groups puts its whole match, line feed included, in the message and leaves the rest empty.
    EXPECT_EQ(rows, (Rows{{"0", "17", "0", "disk", "full"},
                          {"17", "10", "1", "INFO fine\n", ""},
                          {"33", "16", "0", "net", "down"}}));
    EXPECT_EQ(log.GetMessageColumn(), 3);
    EXPECT_EQ(log.GetEntryTypeCount(), 2);
    EXPECT_STREQ(log.GetEntryTypeName(1), "Info");
    EXPECT_EQ(log.GetColumnWidth(3), 500);
    EXPECT_EQ(log.GetColumnWidth(4), -1);
    EXPECT_EQ(log.GetColumnOrder(4), 4);

    LogEntry* entry = log.CreateEntry();
    ASSERT_TRUE(log.ReadEntry(0, entry, -1));
    EXPECT_EQ(entry->GetEntryType(), 0);
    // The type's color goes on the message column; the file offset column stays at 0.
    EXPECT_EQ(entry->GetColumnColor(3), 0x0000FFu);
    EXPECT_EQ(entry->GetColumnColor(0), 0u);
    // These expressions read no time from the text, so the entry carries the last write time of
    // the file.
    EXPECT_EQ(entry->GetTime(), FileTimeToU64(log.GetLastWriteTime()));
    // A column number out of range gives an empty string, not null.
    EXPECT_STREQ(entry->GetColumnText(9), "");
    // Three entries were found, so index 3 is one past the last.
    EXPECT_FALSE(log.ReadEntry(3, entry, -1));
    log.DeleteEntry(entry);
}

TEST_F(RegExLogTest, ColumnPagesShowTheLogTextAsPlainText)
{
    // Each line is one entry; the page of its message is the text with "&", "<" and ">"
    // escaped, and reads back as the text in the page's plain style.
    struct Case {
        const char* text;
        const char* html;
    };
    // The fourth case already holds entities. Its "&" is escaped once more, so "&amp;" becomes
    // "&amp;amp;" and the page shows the five characters of the log and not a bare "&". Single
    // quotes stay as they are.
    const Case cases[] = {
        {"if a<b then c>d", "if a&lt;b then c&gt;d"},
        {"trace <script> everything after", "trace &lt;script&gt; everything after"},
        {"<b>bold</b>", "&lt;b&gt;bold&lt;/b&gt;"},
        {"a &amp; b &lt;", "a &amp;amp; b &amp;lt;"},
        {"<!-- c --> <a name='x'>", "&lt;!-- c --&gt; &lt;a name='x'&gt;"},
        {"plain", "plain"},
    };
    // The group leaves out the line feed, so the message column equals the case's text exactly.
    UseProfiles({Type("Line", "([^\\n]*)\\n")});
    std::string bytes;
    for (const Case& c : cases)
        bytes += std::string(c.text) + "\n";
    Load(bytes, log);
    // One entry per case is what lets the loop use i for both.
    ASSERT_EQ(log.GetEntryCount(), std::size(cases));
    LogEntry* entry = log.CreateEntry();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        ASSERT_TRUE(log.ReadEntry(i, entry, -1));
        EXPECT_STREQ(entry->GetColumnText(3), c.text);
        EXPECT_STREQ(entry->GetColumnHtml(3), c.html);
        const htmlreader::Page page = htmlreader::ReadPage(entry->GetColumnHtml(3));
        EXPECT_EQ(page.text, Utf8ToWide(std::string_view(c.text))) << c.text;
        // One style and no links or anchors show that no tag from the log was taken as markup,
        // which equal text alone would not prove.
        EXPECT_EQ(page.styles.size(), 1u) << c.text;
        EXPECT_TRUE(page.links.empty() && page.anchors.empty()) << c.text;
    }
    // The five lines before it take 16 + 32 + 12 + 15 + 24 = 99 bytes, line feeds included. The
    // entry still holds the last row the loop read.
    EXPECT_STREQ(entry->GetColumnHtml(0), "99"); // the last entry's file offset
    EXPECT_STREQ(entry->GetColumnHtml(9), "");
    log.DeleteEntry(entry);
}

TEST_F(RegExLogTest, ProfilesWithoutGroupsShowTheWholeMatch)
{
    UseProfiles({Type("Any", "[A-Z]+ [a-z]+")});
    // The match stops before the line feed, so the length is 10 and not 11.
    const Rows rows = Load("ERROR disk\n", log);
    EXPECT_EQ(ColumnNames(log), (std::vector<std::string>{"File Offset", "Match Length", "RegEx ID", "Message"}));
    EXPECT_EQ(rows, (Rows{{"0", "10", "0", "ERROR disk"}}));
}

TEST_F(RegExLogTest, WindowsAcrossTheFile)
{
    // 1 KB matches: windows of 2048 bytes that move over 100,000 bytes of lines.
    UseProfiles({Type("End", "END[0-9]+\\n"), Type("Line", "L[0-9]+\\n")});
    // Option 2 is the largest match in KB, and the window is twice that, so a match of the allowed
    // size that starts in the first half still fits whole.
    log.SetOptionValue(2, "1");
    EXPECT_EQ(log.GetWindowSize(), 2048u);
    std::string text;
    std::vector<std::string> expected;
    for (int i = 0; text.size() < 100000; ++i) {
        // Every seventh line is of the type listed first: 0 to 5 give L lines and 6 gives END6. A
        // window therefore often holds L lines in front of an END line.
        const std::string line = (i % 7 == 6 ? "END" : "L") + std::to_string(i) + "\n";
        expected.push_back(line);
        text += line;
        if (i % 50 == 0)
            text += std::string(1500, '.'); // long gaps move by half a window
    }
    const Rows rows = Load(text, log);
    std::vector<std::string> messages;
    for (const Row& row : rows)
        messages.push_back(row[3]);
    // Every line once, in order: none lost before a match of the first type, none twice.
    EXPECT_EQ(messages, expected);
}

TEST_F(RegExLogTest, IncrementalRuns)
{
    UseProfiles({Type("Line", "L[0-9]+\\n")});
    // Keeps the saved stream out of it, so each run continues from the index in memory.
    log.SetOptionValue(0, "No");
    writer.Rewrite("nothing yet");
    ASSERT_EQ(OpenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 0u);
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    // Without a record there is no range to report.
    EXPECT_FALSE(log.GetIndexedBytes(begin, end));
    writer.Append("\nL1\nL2\n");
    // The append becomes visible through the reopen; the index built so far is kept and the
    // incremental build adds to it.
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(log.GetEntryCount(), 2u);
    writer.Append("L3\n");
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(ReadRows(log).back()[3], "L3\n");
    // The index rests on the bytes before its last record.
    begin = 1;
    // begin was set to 1 so that the 0 below can only come from this call.
    ASSERT_TRUE(log.GetIndexedBytes(begin, end));
    EXPECT_EQ(begin, 0u);
    // That is 12 + 3 + 3 = 18 bytes, the offset where L3 starts.
    EXPECT_EQ(end, std::string("nothing yet\nL1\nL2\n").size());
}

// A match that reached the end of the data may be a line still being written: the next
// incremental build scans it again, so that growth ends as a fresh build of the file does, and
// the stream never keeps it.
TEST_F(RegExLogTest, AnEntryCutByTheEndOfAGrowingFileIsScannedAgain)
{
    struct Case {
        const char* expression;
        std::string written;
        std::string rest;
    };
    // The first text is a single match that touches the end, so no finished record comes before
    // it. The second gives "first line" as a finished record and "second li" as an open one.
    const Case cases[] = {
        {"([^\\n]*)", "a line being writ", "ten\n"},
        {"[^\\n]+\\n?", "first line\nsecond li", "ne, longer\nthird\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        UseProfiles({Type("Line", c.expression)});
        RegExLog grown;
        grown.SetOptionValue(0, "No");
        const Rows before = Load(c.written, grown);
        ASSERT_FALSE(before.empty());
        // Offset plus length of the last row is the file size: the last match does touch the end,
        // which the rest of the case depends on.
        EXPECT_EQ(std::stoul(before.back()[0]) + std::stoul(before.back()[1]), c.written.size());
        // The open record is not saved, so with only one record there is nothing to save and
        // SaveIndex answers false.
        ASSERT_TRUE(grown.SaveIndex() == (before.size() > 1));
        RegExLog loaded;
        ASSERT_EQ(OpenResult(loaded, writer.Path()), "");
        if (before.size() > 1) {
            ASSERT_TRUE(loaded.LoadIndex());
            EXPECT_EQ(loaded.GetEntryCount(), before.size() - 1);
        }
        // A build that cannot read the file keeps the open record's row.
        const std::string away = writer.Path() + ".away";
        // Moves the file away so that the build below has nothing to read.
        ASSERT_EQ(std::rename(writer.Path().c_str(), away.c_str()), 0);
        // Its answer is left unchecked on purpose: what matters is that the open record is not
        // dropped before its bytes could be scanned again.
        grown.BuildIndex(true, nullptr, nullptr);
        EXPECT_EQ(grown.GetEntryCount(), before.size());
        ASSERT_EQ(std::rename(away.c_str(), writer.Path().c_str()), 0);

        writer.Append(c.rest);
        ASSERT_EQ(ReopenResult(grown, writer.Path()), "");
        ASSERT_TRUE(grown.BuildIndex(true, nullptr, nullptr));
        const Rows after = ReadRows(grown);
        RegExLog fresh;
        fresh.SetOptionValue(0, "No");
        // A full build of the complete text is the measure. after is read beforehand, because Load
        // rewrites the file.
        EXPECT_EQ(after, Load(c.written + c.rest, fresh));
        // Both cases use the same path, and a stream left by one could be loaded by the next.
        platform::DeleteStream(writer.Path(), RegExLog::kStreamName);
    }
}

TEST_F(RegExLogTest, OptionsAndTheirLimits)
{
    // The last two strings of a row are the value given and the value read back: "12abc" keeps its
    // leading number, and the match size is held between 1 and 32.
    ExpectOptions(log, {{0, "Load / Save Full Index", 2, "No", "No"},
                        {0, "Load / Save Full Index", 2, "Yes", "Yes"},
                        {1, "Free Index Reserve >(KB)", 0, "12abc", "12"},
                        {2, "Max Match Size(KB)", 0, "16", "16"},
                        {2, "Max Match Size(KB)", 0, "64", "32"},
                        {2, "Max Match Size(KB)", 0, "0", "1"},
                        {3, "Invalid Option", 0, "1", "Invalid Option"}});
    log.SetOptionValue(2, "16");
    EXPECT_EQ(log.GetWindowSize(), 32768u);
    log.SetOptionValue(2, "32");
    // Twice 32 KB would be 65536; the window stops one byte below, at the largest 16-bit number.
    EXPECT_EQ(log.GetWindowSize(), 65535u);
    EXPECT_STREQ(log.GetOptionChoice(1, 0), "0");
    EXPECT_STREQ(log.GetTypeName(), "Regular Expression Parsed Logs");
}

TEST_F(RegExLogTest, OpenFailures)
{
    writer.Rewrite("x");
    // No profiles have been written in this sandbox yet, so the file is missing and the message
    // names the path that was tried.
    EXPECT_EQ(OpenResult(log, writer.Path()),
              "No regular expression profiles found: " + sandbox.home.Path() + "/Documents/Varnex/RegExProfiles.xml");
    TempFolder::Write(RegExProfilesPath(), "<RegExProfilesDoc><Other/></RegExProfilesDoc>");
    EXPECT_EQ(OpenResult(log, writer.Path()), "XmlParserError: Unknown element, Other");
    UseProfiles({Type("Bad", "(")});
    EXPECT_EQ(OpenResult(log, writer.Path()), "Error compiling the regular expression of entry type \"Bad\": "
                                              "Mismatched '(' and ')'.");
    UseProfiles({Type("Good", "x")});
    // The profiles are good again by now, so only the log file can be at fault.
    const std::string missing = folder / "missing.log";
    // Calling rfind with position 0 asks whether the message starts with this text. 0x2 is the
    // system's number for a file not found; its wording after that is not compared.
    EXPECT_EQ(OpenResult(log, missing).rfind("Error opening log file: " + missing + "\n 0x2, ", 0), 0u);
}

TEST_F(RegExLogTest, TheStreamIsWrittenAboveTheThresholdAndReadOnlyForTheSameProfiles)
{
    UseProfiles({Type("Line", "L[0-9]+\\n")});
    struct Case {
        std::size_t records;
        bool written;
    };
    for (const Case& c : {Case{RegExLog::kSaveThreshold, false}, Case{RegExLog::kSaveThreshold + 1, true}}) {
        std::string text;
        for (std::size_t i = 0; i < c.records; ++i)
            text += "L" + std::to_string(i) + "\n";
        // Clears what the previous pass may have saved, so a stream found below was written by
        // this build.
        platform::DeleteStream(folder / "app.log", RegExLog::kStreamName);
        RegExLog source;
        Load(text, source);
        EXPECT_EQ(source.GetEntryCount(), c.records);
        platform::StreamReader stream;
        EXPECT_EQ(stream.Open(writer.Path(), RegExLog::kStreamName), c.written) << c.records;
        // The last record reached the end of the file: it is not kept, and a build that loads
        // the stream scans it again.
        if (c.written) {
            // The header is two 32-bit numbers, 8 bytes, and a record takes 8 more.
            EXPECT_EQ(stream.Size(), 8 + 8 * (c.records - 1));
        }
    }
    // Opens the file as the second pass left it, with a stream of one record fewer than the file
    // has lines.
    RegExLog same;
    ASSERT_EQ(OpenResult(same, writer.Path()), "");
    EXPECT_TRUE(same.LoadIndex());
    EXPECT_EQ(same.GetEntryCount(), RegExLog::kSaveThreshold);
    ASSERT_TRUE(same.BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(same.GetEntryCount(), RegExLog::kSaveThreshold + 1);

    // Other profiles do not take it: the file is scanned again.
    UseProfiles({Type("Line", "L[0-9]+\\n"), Type("Other", "Q")});
    RegExLog other;
    ASSERT_EQ(OpenResult(other, writer.Path()), "");
    // Type "Other" matches nothing in this file, so a scan would find the same entries; a
    // different list of profiles is enough to refuse the stream, since records name their type by
    // number.
    EXPECT_FALSE(other.LoadIndex());
}

TEST_F(RegExLogTest, AStreamWhoseCountDisagreesWithItsSizeIsNotRead)
{
    UseProfiles({Type("Line", "L[0-9]+\\n")});
    Load("L1\nL2\n", log);
    // A stream that claims a huge count: refused before anything is allocated.
    platform::StreamWriter stream;
    ASSERT_TRUE(stream.Create(writer.Path(), RegExLog::kStreamName));
    // The count claims 4294967280 records, over 34 billion bytes, while the stream holds a single
    // record of 8.
    const std::uint32_t header[2] = {RegExLog::kStreamMagic, 0xFFFFFFF0u};
    const regexlog::IndexRecord record{0, 3, 0, 0};
    ASSERT_TRUE(stream.Write(header, sizeof header) && stream.Write(&record, sizeof record) && stream.Commit());
    // Sealed for the records below, whose last begins at 3.
    ASSERT_TRUE(SaveIndexWriterRecord(writer.Path(), log.IndexWriter(), 0, 3, TakeIndexHead(writer.Path(), 0)));
    EXPECT_FALSE(log.LoadIndex());

    // Records beyond the file are dropped.
    platform::StreamWriter beyond;
    ASSERT_TRUE(beyond.Create(writer.Path(), RegExLog::kStreamName));
    const std::uint32_t two[2] = {RegExLog::kStreamMagic, 2};
    // The count now agrees with the size, but the second record would end at 3 + 100 = 103 in a
    // file of 6 bytes.
    const regexlog::IndexRecord records[2] = {{0, 3, 0, 0}, {3, 100, 0, 0}};
    ASSERT_TRUE(beyond.Write(two, sizeof two) && beyond.Write(records, sizeof records) && beyond.Commit());
    EXPECT_TRUE(log.LoadIndex());
    // Only the bad record goes; the one before it stays usable.
    EXPECT_EQ(log.GetEntryCount(), 1u);
}

TEST_F(RegExLogTest, AnEntryOfATypeNoLongerInTheProfilesReadsAsAMarker)
{
    UseProfiles({Type("A", "a+"), Type("B", "b+")});
    Load("aaa bbb", log);
    ASSERT_EQ(log.GetEntryCount(), 2u);
    // Type numbers are positions in the profile list, so without B the second record's type 1
    // points past its end.
    UseProfiles({Type("A", "a+")});
    ASSERT_EQ(ReopenResult(log, writer.Path()), ""); // the index stays
    const Rows rows = ReadRows(log);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1][3], "[ERROR: Entry type 1 is not in the profiles]");
}

TEST_F(RegExLogTest, AnEntryThatNoLongerMatchesSaysSo)
{
    UseProfiles({Type("A", "a+")});
    Load("aaa", log);
    // Three bytes again, so the record's range still lies inside the file and only the match
    // fails.
    writer.Replace("xyz");
    LogEntry* entry = log.CreateEntry();
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    // The entry can be read, so the answer is true and the marker stands in the message; after the
    // truncation below the bytes are gone and the answer is false.
    ASSERT_TRUE(log.ReadEntry(0, entry, -1));
    EXPECT_STREQ(entry->GetColumnText(3), "[ERROR: No regex match found in entry]");
    writer.Truncate(0);
    ASSERT_EQ(ReopenResult(log, writer.Path()), "");
    EXPECT_FALSE(log.ReadEntry(0, entry, -1));
    EXPECT_STREQ(entry->GetColumnText(3), "[EOF reached while reading raw message.]");
    log.DeleteEntry(entry);
}

TEST_F(RegExLogTest, ABacktrackingProfileOverAMegabyteEndsInSeconds)
{
    // The scanner gives an expression up after a few hits of the engine's complexity limit, so
    // the load ends; its speed is not measured here (a busy machine makes it slow).
    UseProfiles({Type("Slow", "(\\w*)*\\d"), Type("Line", "L\\n")});
    const Rows rows = Load(std::string(1 << 20, 'a') + "L\n", log);
    // The first type finds no digit anywhere and is given up, yet the second still finds its line
    // after 1 << 20 = 1048576 bytes. Its number stays 1.
    EXPECT_EQ(rows, (Rows{{"1048576", "2", "1", "L\n"}}));
}

TEST_F(RegExLogTest, Properties)
{
    UseProfiles({Type("Line", "L\\n")});
    Load("L\nL\n", log);
    EXPECT_STREQ(log.GetPropertyName(4), "Index Size");
    // The size of the log file itself, two lines of 2 bytes.
    EXPECT_STREQ(log.GetPropertyValue(3), "4 bytes");
    EXPECT_STREQ(log.GetPropertyValue(5), "2 bytes");
    // The creation time differs on each run, so only its ending is compared.
    const std::string created = log.GetPropertyValue(0);
    EXPECT_EQ(created.substr(created.size() - 4), " UTC");
}

// The match size bounds the text a record is found in: an index saved under one size is not
// loaded under another, and an open shows what a scan under its own size shows.
TEST_F(RegExLogTest, AnIndexSavedUnderAnotherMatchSizeIsNotLoaded)
{
    UseProfiles({Type("Record", "R[^\\n]*\\n")});
    // More records than a build saves for, every other one longer than a small match size.
    std::string text;
    for (int i = 0; i < 1200; ++i)
        text += "R" + std::string(3000, 'x') + "\nR" + std::to_string(i) + "\n";
    writer.Rewrite(text);
    // Each call opens a new log, so nothing but the file and its stream passes from one to the
    // next. The rows asked for include 1199 and 2399, the last ones when the short records alone
    // or all 2400 are found.
    const auto index = [&](const char* matchKB, const char* loadSave) {
        RegExLog source;
        SetOptionByName(source, "Max Match Size(KB)", matchKB);
        SetOptionByName(source, "Load / Save Full Index", loadSave);
        return OpenAndIndex(source, writer.Path(), {0, 1, 2, 1000, 1199, 2399});
    };
    // Both directions: a larger size finds long records of 3002 bytes that a 1 KB size cannot, so
    // either index is wrong under the other.
    const std::pair<const char*, const char*> cases[] = {{"32", "1"}, {"1", "32"}};
    for (const auto& [saved, opened] : cases) {
        SCOPED_TRACE(std::string("saved under ") + saved + " KB");
        index(saved, "Yes");
        // Without a saved stream the comparison below would pass and prove nothing.
        ASSERT_TRUE(platform::StreamReader().Open(writer.Path(), RegExLog::kStreamName)) << "the index was saved";
        // Loading is off here, so this is what a scan under the second size shows, and the open
        // with loading on has to equal it.
        const IndexView scanned = index(opened, "No");
        EXPECT_EQ(index(opened, "Yes"), scanned);
    }
}
