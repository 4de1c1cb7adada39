// The saved index of the profile-driven text logs is used only for the bytes it was made from.

#include "textlogs/FieldLog.h"
#include "textlogs/RegExLog.h"

#include "formats/IndexStream.h"
#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "platform/StreamStore.h"
#include "textlogs/TextLogTestSupport.h"
#include "textlogs/XmlRegExProfile.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

using namespace sourcetest;
using namespace textlogtest;
using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

std::string Line(std::size_t i, const std::string& level, const std::string& message)
{
    char stamp[40];
    std::snprintf(stamp, sizeof stamp, "2024-05-02 %02zu:%02zu:%02zu.000 ", 9 + i / 3600 % 10, i / 60 % 60, i % 60);
    return stamp + level + " " + message + "\n";
}

std::string Lines(std::size_t count, bool rewritten)
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += rewritten
                    ? Line(i, "WARN", "NEW-" + std::to_string(i) + " rewritten in place with longer lines than before")
                    : Line(i, "INFO", "OLD-" + std::to_string(i) + " short");
    return text;
}

// The regular-expression profile "Line": one entry a line.
void WriteLineProfile()
{
    XmlRegExProfile line;
    line.label = "Line";
    line.regEx = "[^\\n]*\\n";
    std::string error;
    ASSERT_TRUE(WriteRegExProfiles({line}, error)) << error;
}

} // namespace

// A log truncated in place and written again past its old size: the index saved of its old
// contents is not used, and each source shows what a full scan of the new contents shows.
TEST(SavedIndex, AProfileLogWrittenAgainInPlaceIsScannedAgain)
{
    DocumentsSandbox sandbox;
    VarnexDocumentsFolder();
    ASSERT_NO_FATAL_FAILURE(WriteLineProfile());
    const TextLogProfile profile = MakeProfile({{"Message", "Delimited", "\n"}}, 2);

    struct Case {
        const char* name;
        std::function<std::unique_ptr<LogSource>()> make;
        const char* stream;
        // More entries than the source saves an index for, and more again when written anew.
        unsigned oldCount;
        unsigned newCount;
    };
    const Case cases[] = {
        {"field profile", [&] { return std::make_unique<FieldLog>(profile); }, kIndexStreamName, 150000, 160000},
        {"regular expressions", [] { return std::make_unique<regexlog::RegExLog>(); }, regexlog::RegExLog::kStreamName,
         1500, 1600},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        LogFileWriter writer(folder / "day.log");
        const std::vector<unsigned> places = {0, 1, 2, c.oldCount - 1, c.oldCount, c.newCount - 1};
        const auto index = [&](bool loadSave) {
            const std::unique_ptr<LogSource> source = c.make();
            SetOptionByName(*source, "Load / Save Full Index", loadSave ? "Yes" : "No");
            return OpenAndIndex(*source, writer.Path(), places);
        };
        writer.Append(Lines(c.oldCount, false));
        ASSERT_EQ(index(true).count, c.oldCount);
        ASSERT_TRUE(platform::StreamReader().Open(writer.Path(), c.stream)) << "the index was saved";
        writer.Truncate(0).Append(Lines(c.newCount, true));

        const IndexView fresh = index(false);
        ASSERT_EQ(fresh.count, c.newCount);
        ASSERT_NE(fresh.texts[0].find("NEW-0 "), std::string::npos) << fresh;
        EXPECT_EQ(index(true), fresh);
        // The scan saved the index of the new contents, which the next open takes.
        EXPECT_EQ(index(true), fresh);
    }
}

// A profile log that begins with the same lines each time it is written, written over in place
// while its first index is built: the index holds offsets of the old contents and of the new,
// and is never loaded.
TEST(SavedIndex, AProfileLogWrittenOverWithTheSameHeadDuringItsFirstBuildIsScannedAgain)
{
    DocumentsSandbox sandbox;
    VarnexDocumentsFolder();
    const TextLogProfile profile = MakeProfile({{"Message", "Delimited", "\n"}}, 2);
    const SourceMaker make = [&] { return std::make_unique<FieldLog>(profile); };
    TempFolder folder;
    LogFileWriter writer(folder / "day.log");
    std::string head;
    for (int i = 0; i < 300; ++i)
        head += Line(0, "INFO", "the same banner line");
    writer.Append(head + Lines(400000, false));
    ASSERT_TRUE(BuildWhileWrittenOver(make, writer, head + Lines(500000, true)));

    const std::vector<unsigned> places = {0, 1, 1000, 399999, 400000, 500299};
    const IndexView scanned = IndexWith(make, writer.Path(), {{"Load / Save Full Index", "No"}}, places);
    ASSERT_EQ(scanned.count, 500300u);
    EXPECT_EQ(IndexWith(make, writer.Path(), {{"Load / Save Full Index", "Yes"}}, places), scanned);
}

// A regular-expression log written over in place with the same head and more bytes, then
// refreshed: the refresh takes it for grown, and the index holds offsets of the old contents
// and of the new. Its save is not sealed, and a reopen scans the new contents.
TEST(SavedIndex, ARegExLogWrittenOverWithTheSameHeadWhileItsIndexGrowsIsScannedAgain)
{
    DocumentsSandbox sandbox;
    VarnexDocumentsFolder();
    ASSERT_NO_FATAL_FAILURE(WriteLineProfile());
    const SourceMaker make = [] { return std::make_unique<regexlog::RegExLog>(); };
    TempFolder folder;
    LogFileWriter writer(folder / "day.log");
    std::string head;
    for (int i = 0; i < 300; ++i)
        head += Line(0, "INFO", "the same banner line");
    writer.Append(head + Lines(40000, false));
    {
        regexlog::RegExLog log;
        SetOptionByName(log, "Load / Save Full Index", "Yes");
        ASSERT_EQ(OpenResult(log, writer.Path()), "");
        ASSERT_TRUE(log.BuildIndex(false, nullptr, nullptr));
        ASSERT_TRUE(platform::StreamReader().Open(writer.Path(), regexlog::RegExLog::kStreamName));
        writer.Overwrite(head + Lines(100000, true));
        ASSERT_EQ(log.CheckFileChange(), 1) << "taken for grown";
        ASSERT_TRUE(log.BuildIndex(true, nullptr, nullptr));
        EXPECT_FALSE(platform::StreamReader().Open(writer.Path(), regexlog::RegExLog::kStreamName))
            << "the save of the grown index removed the stream";
    }

    const std::vector<unsigned> places = {0, 1, 1000, 39999, 40000, 100299};
    const IndexView scanned = IndexWith(make, writer.Path(), {{"Load / Save Full Index", "No"}}, places);
    ASSERT_EQ(scanned.count, 100300u);
    EXPECT_EQ(IndexWith(make, writer.Path(), {{"Load / Save Full Index", "Yes"}}, places), scanned);
}
