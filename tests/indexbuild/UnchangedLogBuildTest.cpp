// An incremental index build of a log that has not changed since a build read it to its end is
// answered from what the source knows: it allocates nothing and opens no file, so it holds the
// source's lock only to look. Growth after that is still indexed.

#include "CallCounts.h"

#include "formats/CsvLog.h"
#include "formats/TsvLog.h"
#include "formats/TxtLog.h"
#include "formats/W3CExtendedLog.h"
#include "helpers/LogFileWriter.h"
#include "helpers/QorvLogWriter.h"
#include "helpers/RarIviWriter.h"
#include "helpers/TempFolder.h"
#include "textlogs/FieldLog.h"
#include "textlogs/RegExLog.h"
#include "textlogs/TextLogTestSupport.h"
#include "textlogs/XmlRegExProfile.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/RarIvi.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string TextLines(int first, int count)
{
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += "line " + std::to_string(i) + " of the log\n";
    return text;
}

std::string TabRows(int first, int count)
{
    std::string text = first == 0 ? "Time\tLevel\tMessage\n" : "";
    for (int i = first; i < first + count; ++i)
        text += "10:00:" + Two(i % 60) + "\tINFO\tmessage " + std::to_string(i) + "\n";
    return text;
}

std::string CommaRows(int first, int count)
{
    std::string text = first == 0 ? "Time,Level,Message\n" : "";
    for (int i = first; i < first + count; ++i)
        text += "10:00:" + Two(i % 60) + ",INFO,\"message, " + std::to_string(i) + "\"\n";
    return text;
}

std::string W3CRows(int first, int count)
{
    std::string text = first == 0 ? "#Software: Example Web Server 10.0\r\n#Version: 1.0\r\n"
                                    "#Fields: date time cs-method cs-uri sc-status\r\n"
                                  : "";
    for (int i = first; i < first + count; ++i)
        text += "2024-03-05 10:00:" + Two(i % 60) + " GET /page/" + std::to_string(i) + " 200\r\n";
    return text;
}

std::string FieldLines(int first, int count)
{
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += "2024-03-05 10:00:" + Two(i % 60) + " [INFO] t" + std::to_string(i % 4) + ",message " +
                std::to_string(i) + "\n";
    return text;
}

std::string RegExLines(int first, int count)
{
    std::string text;
    for (int i = first; i < first + count; ++i)
        text += "L" + std::to_string(i) + " some text\n";
    return text;
}

// The vendor formats: the bytes of a whole log of count entries; a log of more entries begins
// with the same bytes.
std::string QorvBytes(int count)
{
    testqorv::LogFile log(3, 0, {{"UUID", "00112233-4455-6677-8899-aabbccddee01"}});
    for (int i = 0; i < count; ++i) {
        testqorv::Message m;
        m.typeByte = testqorv::kNote;
        m.message3.text = "message " + std::to_string(i);
        m.function3.text = "F";
        m.file3.text = "f.cpp";
        log.Add(m);
    }
    return log.Bytes();
}

std::string RarIviBytes(int count)
{
    testrarivi::File file(10);
    for (int i = 0; i < count; ++i) {
        testrarivi::Line line;
        line.message = "message " + std::to_string(i);
        line.time = 128790414000000000ull + static_cast<std::uint64_t>(i) * 10000000ull;
        file.Add(line);
    }
    return file.Bytes();
}

struct Case {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<LogSource>()> make;
    // The log's bytes when it holds count entries, and the bytes of the entries from first on.
    std::function<std::string(int first, int count)> entries;
};

std::string Whole(const std::function<std::string(int)>& bytes, int first, int count)
{
    return bytes(first + count).substr(first == 0 ? 0 : bytes(first).size());
}

TextLogProfile FieldProfile()
{
    return textlogtest::MakeProfile({{"Time", "Date/Time", "%Y-%m-%d %H:%M:%S"},
                                     {"Level", "Enclosure"},
                                     {"Thread", "Delimited", ","},
                                     {"Message", "Delimited", "\n"}},
                                    2);
}

// Every file source that builds an index, with the bytes of its logs.
std::vector<Case> Cases(const TextLogProfile& profile)
{
    return {
        {"text", "app.log", [] { return std::make_unique<TxtLog>(); }, TextLines},
        {"tab-separated", "app.tsv", [] { return std::make_unique<TsvLog>(); }, TabRows},
        {"comma-separated", "app.csv", [] { return std::make_unique<CsvLog>(); }, CommaRows},
        {"W3C", "ex240305.log", [] { return std::make_unique<W3CExtendedLog>(); }, W3CRows},
        {"field profile", "fields.log", [&] { return std::make_unique<FieldLog>(profile); }, FieldLines},
        {"regular-expression profile", "regex.log", [] { return std::make_unique<regexlog::RegExLog>(); },
         RegExLines},
        {"vendor log", "day.qorvlog", [] { return std::make_unique<QORVLog>(); },
         [](int first, int count) { return Whole(QorvBytes, first, count); }},
        {"RarIvi", "day.RarIvi", [] { return std::make_unique<RarIvi>(); },
         [](int first, int count) { return Whole(RarIviBytes, first, count); }},
    };
}

// The log of count entries written and opened by a source of its case; null when it does not
// open.
std::unique_ptr<LogSource> OpenWritten(const Case& c, LogFileWriter& writer, int count)
{
    writer.Rewrite(c.entries(0, count));
    std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(writer.Path().c_str());
    EXPECT_TRUE(!error || !*error) << error;
    return !error || !*error ? std::move(source) : nullptr;
}

class UnchangedLogBuild : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The regular-expression log reads its profiles from the documents folder.
        VarnexDocumentsFolder();
        XmlRegExProfile line;
        line.label = "Line";
        line.regEx = "L[0-9]+[^\\n]*\\n";
        std::string error;
        ASSERT_TRUE(WriteRegExProfiles({line}, error)) << error;
    }

    textlogtest::DocumentsSandbox sandbox;
    TempFolder folder;
};

TEST_F(UnchangedLogBuild, AllocatesNothingAndOpensNoFileInEverySource)
{
    const TextLogProfile profile = FieldProfile();
    const std::vector<Case> cases = Cases(profile);
    constexpr int kEntries = 2000;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogFileWriter writer(folder / c.file);
        const std::unique_ptr<LogSource> source = OpenWritten(c, writer, kEntries);
        ASSERT_TRUE(source);
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
        ASSERT_EQ(source->GetEntryCount(), unsigned(kEntries));

        for (int round = 0; round < 3; ++round) {
            callcount::Counts taken;
            {
                const callcount::Scope count;
                EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
                taken = count.Taken();
            }
            EXPECT_EQ(taken.allocations, 0u) << "round " << round;
            EXPECT_EQ(taken.opens, 0u) << "round " << round;
            EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries));
        }

        // What is written next is indexed by the next build once the growth is seen.
        writer.Append(c.entries(kEntries, 1));
        EXPECT_GE(source->CheckFileChange(), 0);
        EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
        EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries + 1));
        EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
        EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries + 1));
    }
}

// A build called while another build of the same source runs (here from its progress call)
// leaves the index alone: lines appended by both would be there twice.
TEST_F(UnchangedLogBuild, ASecondBuildWhileOneRunsLeavesTheIndexAlone)
{
    const TextLogProfile profile = FieldProfile();
    constexpr int kEntries = 60000;
    for (const Case& c : Cases(profile)) {
        // Its progress calls come by the clock, not by the bytes read.
        if (std::string(c.name) == "regular-expression profile")
            continue;
        SCOPED_TRACE(c.name);
        LogFileWriter writer(folder / c.file);
        const std::unique_ptr<LogSource> source = OpenWritten(c, writer, kEntries);
        ASSERT_TRUE(source);
        struct Nested {
            LogSource* source;
            int calls = 0;
            int answered = -1;
        } nested{source.get()};
        const IndexProgressFn progress = [](int, unsigned, void* context) {
            auto* n = static_cast<Nested*>(context);
            if (n->calls++ == 0)
                n->answered = n->source->BuildIndex(true, nullptr, nullptr) ? 1 : 0;
            return 1;
        };
        ASSERT_TRUE(source->BuildIndex(false, progress, &nested));
        ASSERT_GT(nested.calls, 0) << "the build ended before its first progress call";
        EXPECT_EQ(nested.answered, 0);
        EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries));
        // The next build goes on as usual.
        EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
        EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries));
    }
}

} // namespace
