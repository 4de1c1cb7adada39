// What a refresh's build hands over as it ends (ThreadBuildIndex::TakeBuiltContent), which the
// refresh later compares with the file, is of the bytes the build read. A log grows; the
// index thread's incremental build indexes the new entries, and while it makes its last
// progress report the new entries are written again in place, in as many bytes but with their
// line ends elsewhere. The contents taken at the build's end then no longer match the file,
// so the refresh finds the log written anew; without the rewrite they match it.

#include "FileSourceCases.h"

#include "core/LogFileDigest.h"
#include "core/LogSourceIndexedBytes.h"
#include "core/ThreadBuildIndex.h"
#include "platform/PreadFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

// Readable failures of the look at the file.
static void PrintTo(DigestRead read, std::ostream* os)
{
    *os << (read == DigestRead::Whole ? "Whole" : read == DigestRead::Gone ? "Gone" : "Failed");
}

namespace {

using indexbuild::Case;
using testhelpers::LogFileWriter;

// More than the first bytes the index rests on, so that a rewrite of the added entries shows only
// in the bytes before the last entry.
constexpr int kFirstEntries = 400;
// Past a multiple of every source's reporting batch: some entries are found after the last
// report, from bytes the build read before it.
constexpr int kAddedEntries = 24 * 1024 + 10;

enum class During { Nothing, RewrittenInPlace };

void PrintTo(During during, std::ostream* os)
{
    *os << (during == During::Nothing ? "nothing" : "rewritten in place");
}

// The log of the first entries and the added ones, whose messages are short and long by turns;
// swapped, long and short: as many bytes, the entry starts elsewhere.
std::string GrownLog(const Case& c, bool swapped)
{
    std::vector<std::string> messages = indexbuild::Messages(c, 0, kFirstEntries);
    for (int i = 0; i < kAddedEntries; ++i) {
        const bool longOne = (i % 2 == 1) != swapped;
        messages.push_back((i % 2 == 0 ? "a" : "b") + std::string(longOne ? 23 : 7, 'x'));
    }
    return c.log(messages);
}

// The log of the first entries at the writer's path, opened and indexed by the index thread;
// then it grows to grown, and the thread runs the refresh's build, which calls hook after each
// report of progress.
void OpenAndRefresh(const Case& c, LogFileWriter& writer, const std::string& first, const std::string& grown,
                    std::unique_ptr<LogSource>& source, ThreadBuildIndex::ProgressHook hook,
                    std::optional<ThreadBuildIndex::BuiltContent>& built)
{
    writer.Rewrite(first);
    source = c.make();
    const char* error = source->Open(writer.Path().c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ThreadBuildIndex thread(source.get());
    thread.Run();
    ASSERT_EQ(source->GetEntryCount(), unsigned(kFirstEntries));
    ASSERT_TRUE(thread.TakeBuiltContent().has_value());

    writer.Append(grown.substr(first.size()));
    thread.SetProgressHook(std::move(hook));
    thread.SetIncremental(true);
    thread.Run();
    built = thread.TakeBuiltContent();
}

class BuiltContent : public indexbuild::FileSourceTest, public ::testing::WithParamInterface<std::tuple<int, During>> {
protected:
    testhelpers::TempFolder twinFolder;
};

TEST_P(BuiltContent, IsOfTheBytesTheBuildRead)
{
    const auto [index, during] = GetParam();
    const TextLogProfile profile = indexbuild::FieldProfile();
    const Case c = indexbuild::Cases(profile)[static_cast<std::size_t>(index)];
    const std::string first = indexbuild::Log(c, kFirstEntries);
    const std::string grown = GrownLog(c, false);
    const std::string moved = GrownLog(c, true);
    ASSERT_EQ(grown.size(), moved.size());
    ASSERT_EQ(grown.compare(0, first.size(), first), 0);
    ASSERT_NE(grown, moved);

    // How many reports the refresh's build makes, counted on a twin of the log.
    std::size_t reports = 0;
    {
        LogFileWriter twin(twinFolder / c.file);
        std::unique_ptr<LogSource> source;
        std::optional<ThreadBuildIndex::BuiltContent> built;
        const auto count = [&](unsigned) { ++reports; };
        OpenAndRefresh(c, twin, first, grown, source, count, built);
        ASSERT_FALSE(HasFatalFailure());
        ASSERT_GT(reports, 0u) << "the build made no report";
    }

    LogFileWriter writer(folder / c.file);
    std::unique_ptr<LogSource> source;
    std::optional<ThreadBuildIndex::BuiltContent> built;
    std::size_t reported = 0;
    const auto hook = [&](unsigned) {
        if (++reported == reports && during == During::RewrittenInPlace)
            writer.Overwrite(moved);
    };
    OpenAndRefresh(c, writer, first, grown, source, hook, built);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(reported, reports);
    ASSERT_EQ(source->GetEntryCount(), unsigned(kFirstEntries + kAddedEntries));
    ASSERT_TRUE(built.has_value());
    ASSERT_EQ(built->read, DigestRead::Whole);
    // The bytes before the start of the last entry the build indexed.
    auto* indexed = dynamic_cast<LogSourceIndexedBytes*>(source.get());
    ASSERT_NE(indexed, nullptr);
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    ASSERT_TRUE(indexed->GetIndexedBytes(begin, end));
    EXPECT_EQ(built->content.head.begin, begin);
    EXPECT_EQ(built->content.head.end - built->content.head.begin, kLogFileDigestBytes);
    EXPECT_LE(built->content.head.end, first.size());
    EXPECT_EQ(built->content.tail.end, end);
    EXPECT_EQ(built->content.tail.end - built->content.tail.begin, kLogFileDigestBytes);

    platform::PreadFile file;
    ASSERT_TRUE(file.Open(writer.Path()));
    EXPECT_EQ(StillHolds(file, built->content), during == During::Nothing ? DigestRead::Whole : DigestRead::Gone);
}

using SourceContent = indexbuild::FileSourceTest;

// Every source says what its index rests on as its builds read it, and the file, only appended
// to, still holds it: after a first build and after builds that go on, from a log of one entry to
// one of thousands, its bytes just before the last entry and its first bytes, each as many as the
// file's own digests take (TakeIndexedContent).
TEST_F(SourceContent, IsWhatTheFileHoldsAsALogGrows)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    for (const Case& c : indexbuild::Cases(profile)) {
        SCOPED_TRACE(c.name);
        LogFileWriter writer(folder / c.file);
        std::unique_ptr<LogSource> source = indexbuild::OpenWritten(c, writer, 1);
        ASSERT_TRUE(source);
        auto* indexed = dynamic_cast<LogSourceIndexedBytes*>(source.get());
        ASSERT_NE(indexed, nullptr);
        int count = 1;
        for (const int grown : {1, 2, 40, 150, 3000}) {
            SCOPED_TRACE(std::to_string(grown) + " entries");
            writer.Append(indexbuild::Entries(c, count, grown - count));
            count = grown;
            const char* error = source->Reopen(writer.Path().c_str());
            ASSERT_TRUE(!error || !*error) << error;
            ASSERT_TRUE(source->BuildIndex(grown > 1, nullptr, nullptr));
            ASSERT_EQ(source->GetEntryCount(), unsigned(grown));

            std::uint64_t begin = 0;
            std::uint64_t end = 0;
            ASSERT_TRUE(indexed->GetIndexedBytes(begin, end));
            IndexedContent content;
            ASSERT_TRUE(indexed->GetIndexedContent(content));
            const std::uint64_t length = std::min(end - begin, kLogFileDigestBytes);
            EXPECT_EQ(content.tail.begin, end - length);
            EXPECT_EQ(content.tail.end, end);
            EXPECT_EQ(content.head.begin, begin);
            EXPECT_EQ(content.head.end, begin + length);
            platform::PreadFile file;
            ASSERT_TRUE(file.Open(writer.Path()));
            EXPECT_EQ(StillHolds(file, content), DigestRead::Whole);
        }
    }
}

// The regular-expression log reports no progress in a build's first half second, which builds of
// these logs never outlast: no report comes to rewrite the log in.
std::vector<int> ReportingCases()
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    const std::vector<Case> cases = indexbuild::Cases(profile);
    std::vector<int> indices;
    for (std::size_t i = 0; i < cases.size(); ++i)
        if (std::strcmp(cases[i].name, "regular-expression profile") != 0)
            indices.push_back(static_cast<int>(i));
    return indices;
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, During>>& info)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    std::string name;
    for (const char* p = indexbuild::Cases(profile)[static_cast<std::size_t>(std::get<0>(info.param))].name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    name += std::get<1>(info.param) == During::Nothing ? "_Unchanged" : "_RewrittenInPlace";
    return name;
}

INSTANTIATE_TEST_SUITE_P(EveryReportingSource, BuiltContent,
                         ::testing::Combine(::testing::ValuesIn(ReportingCases()),
                                            ::testing::Values(During::Nothing, During::RewrittenInPlace)),
                         CaseName);

} // namespace
