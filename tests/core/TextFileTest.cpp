/*
 * Checks how a text file is probed for its encoding and line ending, read line by line and
 * sampled, and tests the detection functions separately on plain byte strings. Fixture tests write
 * small files into a directory of their own and mostly call Probe before they read. Reading is
 * driven by a byte offset that the caller holds and ReadLine moves on, so offsets are checked next
 * to the text. They count from the start of the file, with byte order mark and terminators
 * included.
 */
#include "core/TextFile.h"

#include "helpers/NamedPipe.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

using namespace std::string_literals;

namespace {

// TearDown removes what files_ lists and then the directory, which has to be empty by then. A test
// that creates a file without Write must add the path to files_ itself, or the directory stays
// behind.
class TextFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = testing::TempDir() + "textfileXXXXXX";
        // mkdtemp writes the chosen name over the six X's, so pattern is the real path afterwards.
        // If it fails, the test body is skipped and TearDown finds nothing to delete.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        for (const std::string& f : files_)
            ::unlink(f.c_str());
        ::rmdir(dir_.c_str());
    }

    std::string Write(const std::string& content)
    {
        // The number of files so far goes into the name, so several files of one test do not
        // overwrite each other.
        std::string path = dir_ + "/f" + std::to_string(files_.size()) + ".txt";
        // The stream is a temporary and closes at the end of this statement, so the content is in
        // the file before the path is returned. Binary mode keeps CR and LF as given.
        std::ofstream(path, std::ios::binary) << content;
        files_.push_back(path);
        return path;
    }

    // Every line ReadLine gives from the start, and the offset after each.
    static std::vector<std::pair<std::string, std::uint64_t>> ReadAll(TextFile& file)
    {
        std::vector<std::pair<std::string, std::uint64_t>> lines;
        // The old content shows that ReadLine empties the line when it reports the end; the check
        // after the loop relies on it.
        std::string line = "stale";
        std::uint64_t offset = 0;
        while (file.ReadLine(line, offset))
            lines.emplace_back(line, offset);
        EXPECT_EQ(line, "");
        return lines;
    }

    std::string dir_;
    std::vector<std::string> files_;
};

} // namespace

// Three bytes are too few for the encoding, though the size is still known. Four settle the
// encoding but not the line ending, and the terminator then falls back to CR LF.
TEST_F(TextFileTest, ProbeNeedsFourBytesAndFiveForTheLineEnding)
{
    TextFile tooShort(Write("abc"));
    EXPECT_FALSE(tooShort.Probe());
    EXPECT_EQ(tooShort.GetSize(), 3u);

    TextFile four(Write("abcd"));
    ASSERT_TRUE(four.Probe());
    EXPECT_EQ(four.GetEncoding(), TextEncoding::Ascii);
    EXPECT_EQ(four.GetLineEnding(), LineEnding::Unknown);
    EXPECT_STREQ(four.GetLineTerminator(), "\r\n");

    TextFile missing(dir_ + "/none.txt");
    EXPECT_FALSE(missing.Probe());
    std::string line;
    std::uint64_t offset = 0;
    EXPECT_FALSE(missing.ReadLine(line, offset));
}

TEST_F(TextFileTest, ProbeSetsEncodingLineEndingTerminatorAndFileState)
{
    // Nine bytes: three of the byte order mark and twice a letter with CR LF.
    const std::string path = Write("\xEF\xBB\xBF"
                                   "a\r\nb\r\n");
    TextFile file(path);
    ASSERT_TRUE(file.Probe());
    EXPECT_EQ(file.GetEncoding(), TextEncoding::Utf8);
    EXPECT_STREQ(file.GetEncodingName(), "UTF-8");
    EXPECT_EQ(file.GetLineEnding(), LineEnding::Windows);
    EXPECT_EQ(file.GetTerminatorLength(), 2);
    EXPECT_EQ(file.GetSize(), 9u);
    // The sample leaves out the byte order mark and ends its lines with a bare LF, whatever the
    // file uses.
    EXPECT_EQ(file.SampleText(1, 0, ""), "a\n");

    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // A FILETIME counts steps of 100 nanoseconds from 1601, so the Unix time is shifted by the
    // constant, each second adds ten million, and nanoseconds are divided by 100.
    const std::uint64_t mtime = 116'444'736'000'000'000ull +
                                static_cast<std::uint64_t>(st.st_mtim.tv_sec) * 10'000'000 +
                                static_cast<std::uint64_t>(st.st_mtim.tv_nsec) / 100;
    EXPECT_EQ(FileTimeToU64(file.GetLastWriteTime()), mtime);
    EXPECT_NE(FileTimeToU64(file.GetCreationTime()), 0u);
    EXPECT_NE(FileTimeToU64(file.GetLastAccessTime()), 0u);

    TextFile unix(Write("x\ny\nz"));
    ASSERT_TRUE(unix.Probe());
    EXPECT_EQ(unix.GetLineEnding(), LineEnding::Unix);
    EXPECT_STREQ(unix.GetLineTerminator(), "\n");
    EXPECT_EQ(unix.GetTerminatorLength(), 1);

    // A NUL ends the sample: the CRs behind it are not seen.
    TextFile nul(Write("ab\ncd\0\r\r\r\r"s));
    ASSERT_TRUE(nul.Probe());
    // Were the whole content counted, four CRs would outvote the single LF and the answer would be
    // Macintosh.
    EXPECT_EQ(nul.GetLineEnding(), LineEnding::Unix);
}

// The function takes a pointer without a length, so its caller must have four readable bytes.
TEST(TextFileDetect, EncodingFromTheFirstFourBytes)
{
    struct Case {
        const char* bytes;
        TextEncoding expected;
    };
    // FF FE starts both little-endian marks, so the two bytes after it decide: zeros mean UTF-32,
    // 'a' and zero mean UTF-16. Without a mark, a byte above 7F or a NUL makes the file Binary,
    // even where the bytes are good UTF-8, as in the row with C3 A9.
    const Case cases[] = {
        {"abcd", TextEncoding::Ascii},
        {"\xFF\xFE\0\0", TextEncoding::Utf32LE},
        {"\xFF\xFE"
         "a\0",
         TextEncoding::Utf16LE},
        {"\0\0\xFE\xFF", TextEncoding::Utf32BE},
        {"\xFE\xFF\0a", TextEncoding::Utf16BE},
        {"\xEF\xBB\xBF"
         "a",
         TextEncoding::Utf8},
        {"ab\xC3\xA9", TextEncoding::Binary},
        {"ab\0d", TextEncoding::Binary},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectTextEncoding(reinterpret_cast<const unsigned char*>(c.bytes)), c.expected) << c.bytes;
}

TEST(TextFileDetect, LineEndingByMajorityWithTiesToWindows)
{
    struct Case {
        const char* text;
        LineEnding expected;
    };
    // CR LF counts as one break, not as a CR and an LF. Two of each kind in the second row is a
    // tie that goes to Windows, as does a text with no breaks. One CR against one LF is a tie as
    // well, but without CR LF in it, and goes to Unix.
    const Case cases[] = {
        {"no breaks", LineEnding::Windows},   {"a\r\nb\r\nc\nd\n", LineEnding::Windows},
        {"a\r\nb\nc\n", LineEnding::Unix},    {"a\rb\n", LineEnding::Unix},
        {"a\rb\rc\n", LineEnding::Macintosh}, {"a\r\r\nb", LineEnding::Windows},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DetectLineEnding(c.text), c.expected) << c.text;
}

TEST(TextFileDetect, DelimiterIsTheFirstOfTheMostFrequent)
{
    struct Case {
        const char* text;
        char expected;
    };
    // In the first row two commas tie with two tabs and the comma wins; a text without any
    // delimiter also gives the comma.
    const Case cases[] = {
        {"a,b,c\td\te", ','}, {"a,b;c;d", ';'}, {"plain", ','}, {"a|b|c,d", '|'}, {"a:b\tc\td", '\t'},
    };
    for (const Case& c : cases)
        EXPECT_EQ(GuessFieldDelimiter(c.text, std::strlen(c.text)), c.expected) << c.text;
}

TEST(TextFileDetect, NamesOfEncodingsAndLineEndings)
{
    EXPECT_STREQ(LineEndingName(LineEnding::Windows), "Windows(CR LF)");
    EXPECT_STREQ(LineEndingName(LineEnding::Macintosh), "Macintosh(CR)");
    EXPECT_STREQ(LineEndingName(LineEnding::UnicodeLineSeparator), "Unicode Line Separator(\\u2028)");
    // A value outside the enumeration still gets a text that can be shown.
    EXPECT_STREQ(LineEndingName(static_cast<LineEnding>(9)), "Unrecognized text line ending");
}

TEST_F(TextFileTest, ReadLineFindsATerminatorSplitAcrossBlocks)
{
    // With 127 letters the CR is the last byte of the first 128-byte block and the LF the first of
    // the next. The line ends at 127 + 2 = 129 and the second at 129 + 8 = 137.
    const std::string first(127, 'a');
    TextFile file(Write(first + "\r\nsecond\r\n"));
    ASSERT_TRUE(file.Probe());
    const auto lines = ReadAll(file);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].first, first);
    EXPECT_EQ(lines[0].second, 129u);
    EXPECT_EQ(lines[1].first, "second");
    EXPECT_EQ(lines[1].second, 137u);
}

TEST_F(TextFileTest, ReadLineReturnsALastLineWithoutTerminatorOfAnyLength)
{
    // 128 and 256 bytes fill their last block exactly; such a line used to be lost.
    for (std::size_t length : {5u, 127u, 128u, 256u, 300u}) {
        // The line begins at offset 5, behind "head" and its LF, and has no terminator to add, so
        // the offset after it is 5 plus its length, the size of the file.
        const std::string last(length, 'z');
        TextFile file(Write("head\n" + last));
        ASSERT_TRUE(file.Probe());
        const auto lines = ReadAll(file);
        ASSERT_EQ(lines.size(), 2u) << length;
        EXPECT_EQ(lines[1].first, last) << length;
        EXPECT_EQ(lines[1].second, 5 + length) << length;
    }
}

TEST_F(TextFileTest, SampleSkipsLeadingLinesAndCommentsButCountsThem)
{
    TextFile file(Write("#x\na\n#y\nb\nc\nd\n"));
    ASSERT_TRUE(file.Probe());
    std::vector<std::string> lines;
    // The limit of five counts lines read, not lines returned: two are skipped, "#y" is dropped as
    // a comment, and only b and c are left. The result is the offset behind them, 3 + 2 + 3 + 2 +
    // 2 = 12.
    EXPECT_EQ(file.SampleLines(5, 2, "#", lines), 12u);
    EXPECT_EQ(lines, (std::vector<std::string>{"b", "c"}));
    EXPECT_EQ(file.SampleText(5, 2, "#"), "b\nc\n");
    // A limit beyond the end gives what there is. An empty prefix marks no line as a comment,
    // although any line could be said to begin with it.
    EXPECT_EQ(file.SampleText(100, 0, ""), "#x\na\n#y\nb\nc\nd\n");

    // Skipping n of n lines gives the offset where the data after them begins.
    lines.clear();
    EXPECT_EQ(file.SampleLines(2, 2, "", lines), 5u);
    EXPECT_TRUE(lines.empty());

    // A prefix longer than the line does not match it.
    TextFile shortLines(Write("ab\nabc\n"));
    ASSERT_TRUE(shortLines.Probe());
    EXPECT_EQ(shortLines.SampleText(10, 0, "abc"), "ab\n");
}

TEST_F(TextFileTest, HeaderFieldsSkipLeadingBlanksAndKeepTrailingOnes)
{
    // The offset behind the header is 3 for the mark, 13 for the text and 1 for the LF, which
    // makes 17.
    TextFile file(Write("\xEF\xBB\xBF  Date\t Time \nrow\n"));
    ASSERT_TRUE(file.Probe());
    // Filled beforehand to show that the call replaces old fields instead of adding to them.
    std::vector<std::string> fields = {"old"};
    std::uint64_t offset = 99;
    ASSERT_TRUE(file.ReadHeaderFields('\t', fields, offset));
    EXPECT_EQ(fields, (std::vector<std::string>{"Date", "Time "}));
    EXPECT_EQ(offset, 17u);

    TextFile empty(Write(""));
    // A failed read leaves nothing of the earlier header behind: the fields are emptied and the
    // offset goes back from 17 to 0.
    EXPECT_FALSE(empty.ReadHeaderFields(',', fields, offset));
    EXPECT_TRUE(fields.empty());
    EXPECT_EQ(offset, 0u);
}

TEST_F(TextFileTest, ANamedPipeIsNoTextFileAndIsNeverWaitedFor)
{
    const std::string pipe = dir_ + "/pipe.txt";
    ASSERT_TRUE(testhelpers::MakeNamedPipe(pipe));
    files_.push_back(pipe);
    // Starts as true, so the last check passes only if Probe really ran and returned false.
    // Opening a pipe for reading normally blocks until a writer comes, which would hang the
    // caller.
    bool probed = true;
    EXPECT_TRUE(testhelpers::ReturnsWithoutAWriter(pipe, [&] { probed = TextFile(pipe).Probe(); }));
    EXPECT_FALSE(probed);
}
