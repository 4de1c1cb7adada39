#include "formats/IndexWriterRecord.h"
#include "formats/CsvLog.h"
#include "formats/IndexStream.h"
#include "formats/TsvLog.h"
#include "formats/TxtLog.h"
#include "formats/W3CExtendedLog.h"

#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/StreamStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

using sourcetest::IndexView;
using sourcetest::OpenAndIndex;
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
    const LogFileDigest head = TakeIndexHead(writer.Path(), 0);
    ASSERT_TRUE(SaveIndexWriterRecord(writer.Path(), text, 0, 0, head));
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
    ASSERT_TRUE(SaveIndexWriterRecord(writer.Path(), profiled, 0, 0, head));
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

namespace {

// Lines of a day's log: short ones first, then, written again in place, more and longer ones.
std::string OldMessage(std::size_t i)
{
    return "OLD-" + std::to_string(i) + " short";
}
std::string NewMessage(std::size_t i)
{
    return "NEW-" + std::to_string(i) + " rewritten in place with longer lines than before";
}

} // namespace

// A log truncated in place and written again past its old size is the same file, no smaller
// and no older: its saved index is of other bytes and is not used. Each source that keeps its
// index in the stream shows what a full scan of the new contents shows.
TEST(IndexWriterRecordSeal, ALogWrittenAgainInPlaceIsScannedAgain)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<std::unique_ptr<LogSource>()> make;
        std::string head;
        std::function<std::string(std::size_t, const std::string&)> row;
    };
    const auto stamp = [](std::size_t i) {
        char text[32];
        std::snprintf(text, sizeof text, "2024-05-02 %02zu:%02zu:%02zu", 9 + i / 3600 % 10, i / 60 % 60, i % 60);
        return std::string(text);
    };
    const Case cases[] = {
        {"text", "day.log", [] { return std::make_unique<TxtLog>(); }, "",
         [&](std::size_t i, const std::string& m) { return stamp(i) + ".000 INFO " + m; }},
        {"tab-separated", "day.tsv", [] { return std::make_unique<TsvLog>(); }, "id\tmessage\n",
         [](std::size_t i, const std::string& m) { return std::to_string(i) + "\t" + m; }},
        {"comma-separated", "day.csv", [] { return std::make_unique<CsvLog>(); }, "id,message\n",
         [](std::size_t i, const std::string& m) { return std::to_string(i) + ",\"" + m + "\""; }},
        {"W3C", "day.w3c", [] { return std::make_unique<W3CExtendedLog>(); },
         "#Version: 1.0\n#Fields: date time cs-uri-stem\n",
         [&](std::size_t i, const std::string& m) { return stamp(i) + " /" + m.substr(0, m.find(' ')); }},
    };
    constexpr std::size_t kOld = 150000;
    constexpr std::size_t kNew = 160000;
    const std::vector<unsigned> places = {0, 1, 2, kOld - 1, kOld, kNew - 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        LogFileWriter writer(folder / c.file);
        const auto contents = [&c](std::size_t count, std::string (*message)(std::size_t)) {
            std::string text = c.head;
            for (std::size_t i = 0; i < count; ++i)
                text += c.row(i, message(i)) + "\n";
            return text;
        };
        // A source of its own for each open, as the program makes one.
        const auto index = [&](bool loadSave) {
            const std::unique_ptr<LogSource> source = c.make();
            sourcetest::SetOptionByName(*source, "Load / Save Full Index", loadSave ? "Yes" : "No");
            return OpenAndIndex(*source, writer.Path(), places);
        };
        writer.Append(contents(kOld, OldMessage));
        ASSERT_EQ(index(true).count, kOld);
        ASSERT_TRUE(platform::StreamReader().Open(writer.Path(), kIndexStreamName)) << "the index was saved";
        writer.Truncate(0).Append(contents(kNew, NewMessage));

        const IndexView fresh = index(false);
        ASSERT_EQ(fresh.count, kNew);
        ASSERT_NE(fresh.texts[0].find("NEW-0"), std::string::npos) << fresh;
        EXPECT_EQ(index(true), fresh);
        // The scan saved the index of the new contents: the next open takes it.
        ASSERT_TRUE(IndexWriterRecordMatches(writer.Path(), {c.make()->GetTypeName(), {}}));
        EXPECT_EQ(index(true), fresh);
    }
}

// An index saved before its record kept the digests of the bytes it rests on is not used: the
// file is scanned, and the index saved again.
TEST_F(IndexWriterRecordTest, AnIndexWhoseRecordKeepsNoDigestsIsScannedAgain)
{
    writer.AppendLines(0x19000 + 1, "entry ");
    // A stream that a scan would never find shows whether the stream was used: the first line
    // and the last, after which the build goes on.
    const std::uint32_t lastLine = static_cast<std::uint32_t>(FileSize() - std::string("entry 102400\n").size());
    const std::uint32_t words[] = {kIndexStreamMagic, 2, 0, lastLine};
    const std::string oldRecord = std::string("VarnexIndexWriter 1\nText File\0\0", 31);
    {
        platform::StreamWriter stream;
        ASSERT_TRUE(stream.Create(writer.Path(), kIndexStreamName));
        ASSERT_TRUE(stream.Write(words, sizeof words));
        ASSERT_TRUE(stream.Commit());
        platform::StreamWriter record;
        ASSERT_TRUE(record.Create(writer.Path(), kIndexWriterStreamName));
        ASSERT_TRUE(record.Write(oldRecord.data(), oldRecord.size()));
        ASSERT_TRUE(record.Commit());
    }
    {
        TxtLog log;
        EXPECT_EQ(Indexed(log), 0x19001u) << "the file is scanned";
    }
    {
        platform::StreamReader record;
        ASSERT_TRUE(record.Open(writer.Path(), kIndexWriterStreamName));
        EXPECT_GT(record.Size(), oldRecord.size()) << "the record is written again, with its digests";
    }
    {
        TxtLog log;
        EXPECT_EQ(Indexed(log), 0x19001u);
    }
}

// A log written again in place while its index grows: the offsets saved at the build's end are
// of the old contents and the new alike, and are never used.
TEST_F(IndexWriterRecordTest, AnIndexBuiltWhileTheLogWasWrittenAgainIsNotUsed)
{
    writer.AppendLines(400000, "old entry ");
    struct Rewrite {
        LogFileWriter* writer;
        bool done = false;
    } rewrite{&writer};
    // Written again once the build is under way, more lines than before.
    auto progress = [](int percent, unsigned, void* context) {
        auto* r = static_cast<Rewrite*>(context);
        if (!r->done && percent >= 20) {
            r->done = true;
            std::string text;
            for (int i = 0; i < 500000; ++i)
                text += "rewritten while indexed " + std::to_string(i) + "\n";
            r->writer->Truncate(0).Append(text);
        }
        return 1;
    };
    {
        TxtLog log;
        ASSERT_EQ(log.Open(writer.Path().c_str()), nullptr);
        ASSERT_TRUE(log.BuildIndex(false, progress, &rewrite));
        ASSERT_TRUE(rewrite.done);
    }
    TxtLog fresh;
    fresh.SetOptionValue(0, "No");
    const unsigned scanned = Indexed(fresh);
    ASSERT_EQ(scanned, 500000u);
    TxtLog reopened;
    EXPECT_EQ(Indexed(reopened), scanned);
    std::unique_ptr<LogEntry> entry(reopened.CreateEntry());
    ASSERT_TRUE(reopened.ReadEntry(1, entry.get(), -1));
    EXPECT_STREQ(entry->GetColumnText(0), "rewritten while indexed 1");
    reopened.DeleteEntry(entry.release());
}

namespace {

// A table case: a source, its log, and what each open sets.
struct SourceCase {
    const char* name;
    const char* file;
    sourcetest::SourceMaker make;
};

const SourceCase kText{"text", "day.log", [] { return std::make_unique<TxtLog>(); }};
const SourceCase kTsv{"tab-separated", "day.tsv", [] { return std::make_unique<TsvLog>(); }};
const SourceCase kCsv{"comma-separated", "day.csv", [] { return std::make_unique<CsvLog>(); }};
const SourceCase kW3C{"W3C", "day.w3c", [] { return std::make_unique<W3CExtendedLog>(); }};

std::string Repeated(std::size_t count, const std::function<std::string(std::size_t)>& line)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += line(i);
    return text;
}

} // namespace

// An index saved under options that decide where entries start is not loaded under others: the
// file is scanned under the options of the open, as though no index had been saved.
TEST(IndexWriterRecordOptions, AnIndexSavedUnderOtherOptionsIsNotLoaded)
{
    using sourcetest::OptionSettings;
    struct Case {
        SourceCase source;
        std::string contents;
        OptionSettings saved;
        OptionSettings opened;
    };
    // More entries than a build saves for, each holding a byte that ends a line under one
    // choice and not under the other.
    constexpr std::size_t kRows = 110000;
    const std::string crLines =
        Repeated(kRows, [](std::size_t i) { return "part A " + std::to_string(i) + "\rpart B\n"; });
    const std::string quoted =
        Repeated(kRows, [](std::size_t i) { return std::to_string(i) + ",\"first\nsecond\"\n"; });
    const OptionSettings data = {{"First Row", "Normal Data"}};
    const auto with = [](OptionSettings settings, const char* name, const char* value) {
        settings.emplace_back(name, value);
        return settings;
    };
    const Case cases[] = {
        {kText, crLines, {{"Line Endings", "Macintosh(CR)"}}, {{"Line Endings", "Unix(LF)"}}},
        {kText, crLines, {{"Line Endings", "Unix(LF)"}}, {{"Line Endings", "Macintosh(CR)"}}},
        {kTsv, Repeated(kRows, [](std::size_t i) { return std::to_string(i) + "\tpart A\rpart B\n"; }),
         with(data, "Line Endings", "Macintosh(CR)"), with(data, "Line Endings", "Unix(LF)")},
        {kCsv, quoted, with(data, "Text Qualifier", "\""), with(data, "Text Qualifier", "'")},
        {kCsv, quoted, with(data, "Field Delimeter", ","), with(data, "Field Delimeter", ";")},
        {kW3C, "#Fields: cs-uri-stem\n" + crLines, {{"Line Endings", "Macintosh(CR)"}}, {{"Line Endings", "Unix(LF)"}}},
    };
    const std::vector<unsigned> places = {0, 1, 2, 1000, kRows - 1, kRows, 2 * kRows - 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.source.name) + " saved under " + c.saved.back().first + " " + c.saved.back().second);
        TempFolder folder;
        LogFileWriter writer(folder / c.source.file);
        writer.Append(c.contents);
        sourcetest::IndexWith(c.source.make, writer.Path(), with(c.saved, "Load / Save Full Index", "Yes"), places);
        ASSERT_TRUE(platform::StreamReader().Open(writer.Path(), kIndexStreamName)) << "the index was saved";

        const IndexView scanned =
            sourcetest::IndexWith(c.source.make, writer.Path(), with(c.opened, "Load / Save Full Index", "No"), places);
        const OptionSettings loading = with(c.opened, "Load / Save Full Index", "Yes");
        EXPECT_EQ(sourcetest::IndexWith(c.source.make, writer.Path(), loading, places), scanned);
        // That open saved the index of its own options, which the next open under them takes.
        EXPECT_EQ(sourcetest::IndexWith(c.source.make, writer.Path(), loading, places), scanned);
    }
}

// An index that went on growing after the line ends were changed holds offsets of both choices:
// it is not saved, and an open under either choice shows what a scan under it shows.
TEST(IndexWriterRecordOptions, AnIndexGrownUnderChangedOptionsIsNotSaved)
{
    TempFolder folder;
    LogFileWriter writer(folder / "day.log");
    const auto lines = [](std::size_t first) {
        return Repeated(110000,
                        [first](std::size_t i) { return "part A " + std::to_string(first + i) + "\rpart B\n"; });
    };
    writer.Append(lines(0));
    {
        TxtLog log;
        sourcetest::SetOptionByName(log, "Line Endings", "Unix(LF)");
        ASSERT_EQ(sourcetest::OpenResult(log, writer.Path()), "");
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        ASSERT_EQ(log.GetEntryCount(), 110000u);
        sourcetest::SetOptionByName(log, "Line Endings", "Macintosh(CR)");
        writer.Append(lines(110000));
        ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
    }
    const std::vector<unsigned> places = {0, 1, 109999, 110000, 110001, 219999, 220000};
    for (const char* choice : {"Unix(LF)", "Macintosh(CR)"}) {
        SCOPED_TRACE(choice);
        const IndexView scanned = sourcetest::IndexWith(
            kText.make, writer.Path(), {{"Line Endings", choice}, {"Load / Save Full Index", "No"}}, places);
        EXPECT_EQ(sourcetest::IndexWith(kText.make, writer.Path(),
                                        {{"Line Endings", choice}, {"Load / Save Full Index", "Yes"}}, places),
                  scanned);
    }
}

// A log that begins with the same lines each time it is written (a banner, a title row, W3C
// directives: more than the first digest covers), written over in place while its first index
// is built: the index holds offsets of the old contents and of the new, and is never loaded.
TEST(IndexWriterRecordSeal, ALogWrittenOverWithTheSameHeadDuringItsFirstBuildIsScannedAgain)
{
    struct Case {
        SourceCase source;
        std::string head;
        std::function<std::string(std::size_t, const char*)> row;
    };
    const std::string banner = Repeated(300, [](std::size_t) { return std::string("# the same banner line\n"); });
    const std::string directives =
        "#Version: 1.0\n" + Repeated(298, [](std::size_t) { return std::string("#Remark: the same directive\n"); }) +
        "#Fields: cs-uri-stem cs-uri-query\n";
    const std::string titles =
        "id\tmessage\n" + Repeated(299, [](std::size_t) { return std::string("0\tthe same row of the header\n"); });
    const Case cases[] = {
        {kText, banner, [](std::size_t i, const char* m) { return std::string(m) + std::to_string(i) + "\n"; }},
        {kTsv, titles, [](std::size_t i, const char* m) { return std::to_string(i) + "\t" + m + "\n"; }},
        {kCsv,
         "id,message\n" + Repeated(299, [](std::size_t) { return std::string("0,the same row of the header\n"); }),
         [](std::size_t i, const char* m) { return std::to_string(i) + ",\"" + m + "\"\n"; }},
        {kW3C, directives, [](std::size_t i, const char* m) { return "/" + std::to_string(i) + " " + m + "\n"; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source.name);
        TempFolder folder;
        LogFileWriter writer(folder / c.source.file);
        writer.Append(c.head + Repeated(400000, [&](std::size_t i) { return c.row(i, "old-entry-"); }));
        const std::string written =
            c.head + Repeated(500000, [&](std::size_t i) { return c.row(i, "rewritten-while-indexed-"); });
        ASSERT_TRUE(sourcetest::BuildWhileWrittenOver(c.source.make, writer, written));

        const std::vector<unsigned> places = {0, 1, 1000, 399999, 400000, 499999, 500299};
        const IndexView scanned =
            sourcetest::IndexWith(c.source.make, writer.Path(), {{"Load / Save Full Index", "No"}}, places);
        ASSERT_GE(scanned.count, 500000u);
        EXPECT_EQ(sourcetest::IndexWith(c.source.make, writer.Path(), {{"Load / Save Full Index", "Yes"}}, places),
                  scanned);
    }
}
