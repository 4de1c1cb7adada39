// The vendor sources' saved indexes are used only for the bytes they were made from.

#include "vendorplugin/QORVLog.h"
#include "vendorplugin/RarIvi.h"

#include "formats/SourceTestSupport.h"
#include "helpers/LogFileWriter.h"
#include "helpers/QorvLogWriter.h"
#include "helpers/RarIviWriter.h"
#include "helpers/TempFolder.h"
#include "platform/StreamStore.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

using sourcetest::IndexView;
using sourcetest::OpenAndIndex;
using sourcetest::SetOptionByName;

namespace {

std::string Message(std::size_t i, bool rewritten)
{
    return rewritten ? "NEW-" + std::to_string(i) + " rewritten in place with longer lines than before"
                     : "OLD-" + std::to_string(i) + " short";
}

// The first sameHead lines are a banner that reads the same each time the log is written; a log
// written again with no such banner gets a new id too.
std::string QorvLog(std::size_t count, bool rewritten, std::size_t sameHead = 0)
{
    const bool newId = rewritten && sameHead == 0;
    testqorv::LogFile log(
        3, 0, {{"UUID", newId ? "00112233-4455-6677-8899-aabbccddee02" : "00112233-4455-6677-8899-aabbccddee01"}});
    for (std::size_t i = 0; i < count; ++i) {
        const bool banner = i < sameHead;
        testqorv::Message m;
        m.typeByte = rewritten && !banner ? testqorv::kWarning : testqorv::kNote;
        m.message3.text = banner ? "the same banner line" : Message(i, rewritten);
        m.function3.text = "F";
        m.file3.text = "f.cpp";
        log.Add(m);
    }
    return log.Bytes();
}

std::string RarIviFile(std::size_t count, bool rewritten, std::size_t sameHead = 0)
{
    testrarivi::File file(10);
    for (std::size_t i = 0; i < count; ++i) {
        testrarivi::Line line;
        line.message = i < sameHead ? "the same banner line" : Message(i, rewritten);
        line.time = 128790414000000000ull + i * 10000000ull;
        file.Add(line);
    }
    return file.Bytes();
}

} // namespace

// A log truncated in place and written again past its old size: the index saved of its old
// contents (the vendor log's embedded index, the RarIvi stream) is not used, and each source
// shows what a full scan of the new contents shows.
TEST(SavedIndex, AVendorLogWrittenAgainInPlaceIsScannedAgain)
{
    struct Case {
        const char* name;
        const char* file;
        std::function<std::unique_ptr<LogSource>()> make;
        const char* option;
        const char* stream;
        std::function<std::string(std::size_t, bool)> contents;
    };
    const Case cases[] = {
        {"vendor log", "day.qorvlog", [] { return std::make_unique<QORVLog>(); }, "Use embedded index",
         QORVLog::kIndexStreamName, [](std::size_t count, bool rewritten) { return QorvLog(count, rewritten); }},
        {"RarIvi", "day.RarIvi", [] { return std::make_unique<RarIvi>(); }, "Load / Save Full Index",
         RarIvi::kIndexStreamName, [](std::size_t count, bool rewritten) { return RarIviFile(count, rewritten); }},
    };
    constexpr std::size_t kOld = 150000;
    constexpr std::size_t kNew = 160000;
    const std::vector<unsigned> places = {0, 1, 2, kOld - 1, kOld, kNew - 1};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testhelpers::TempFolder folder;
        const std::string path = folder / c.file;
        const auto index = [&](bool loadSave) {
            const std::unique_ptr<LogSource> source = c.make();
            SetOptionByName(*source, c.option, loadSave ? "Yes" : "No");
            return OpenAndIndex(*source, path, places);
        };
        testhelpers::TempFolder::Write(path, c.contents(kOld, false));
        ASSERT_EQ(index(true).count, kOld);
        ASSERT_TRUE(platform::StreamReader().Open(path, c.stream)) << "the index was saved";
        // Written again in place: the same file, larger and newer.
        testhelpers::TempFolder::Write(path, c.contents(kNew, true));

        const IndexView fresh = index(false);
        ASSERT_EQ(fresh.count, kNew);
        ASSERT_NE(fresh.texts[0].find("NEW-0 "), std::string::npos) << fresh;
        EXPECT_EQ(index(true), fresh);
        // The scan saved the index of the new contents, which the next open takes.
        EXPECT_EQ(index(true), fresh);
    }
}

namespace {

// Lines that begin the same each time the log is written (the first hundreds), then the day's.
constexpr std::size_t kSameHead = 300;

} // namespace

// A vendor log that begins with the same lines each time it is written, written over in place
// while its first index is built: the index holds offsets of the old contents and of the new,
// and is never loaded.
TEST(SavedIndex, AVendorLogWrittenOverWithTheSameHeadDuringItsFirstBuildIsScannedAgain)
{
    struct Case {
        const char* name;
        const char* file;
        sourcetest::SourceMaker make;
        const char* option;
        std::function<std::string(std::size_t, bool)> contents;
    };
    const Case cases[] = {
        {"vendor log", "day.qorvlog", [] { return std::make_unique<QORVLog>(); }, "Use embedded index",
         [](std::size_t count, bool rewritten) { return QorvLog(count, rewritten, kSameHead); }},
        {"RarIvi", "day.RarIvi", [] { return std::make_unique<RarIvi>(); }, "Load / Save Full Index",
         [](std::size_t count, bool rewritten) { return RarIviFile(count, rewritten, kSameHead); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testhelpers::TempFolder folder;
        testhelpers::LogFileWriter writer(folder / c.file);
        writer.Append(c.contents(400000, false));
        const sourcetest::SourceMaker make = [&c] {
            std::unique_ptr<LogSource> source = c.make();
            SetOptionByName(*source, c.option, "Yes");
            return source;
        };
        ASSERT_TRUE(sourcetest::BuildWhileWrittenOver(make, writer, c.contents(500000, true)));

        const std::vector<unsigned> places = {0, 1, 1000, 399999, 400000, 499999};
        const IndexView scanned = sourcetest::IndexWith(c.make, writer.Path(), {{c.option, "No"}}, places);
        ASSERT_EQ(scanned.count, 500000u);
        EXPECT_EQ(sourcetest::IndexWith(c.make, writer.Path(), {{c.option, "Yes"}}, places), scanned);
    }
}
