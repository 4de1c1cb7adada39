// An incremental index build of a log that has not changed since a build read it to its end
// reads the file's last entry again, without the source's lock, and holds the lock only to
// look: it allocates nothing and opens no file. Growth after that is still indexed.

#include "CallCounts.h"

#include "FileSourceCases.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using indexbuild::Case;
using indexbuild::Cases;
using indexbuild::Entries;
using indexbuild::FieldProfile;
using indexbuild::OpenWritten;
using testhelpers::LogFileWriter;

using UnchangedLogBuild = indexbuild::FileSourceTest;

// What an incremental build of the source does on the calling thread.
callcount::Counts CountedBuild(LogSource& source)
{
    const callcount::Scope count;
    EXPECT_TRUE(source.BuildIndex(true, nullptr, nullptr));
    return count.Taken();
}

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
            const callcount::Counts taken = CountedBuild(*source);
            EXPECT_EQ(taken.allocations, 0u) << "round " << round;
            EXPECT_EQ(taken.opens, 0u) << "round " << round;
            // The end of the file is read again (a size and a time do not tell a file written
            // again in place), never under a lock.
            EXPECT_GT(taken.reads, 0u) << "round " << round;
            EXPECT_EQ(taken.readsUnderLock, 0u) << "round " << round;
            EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries));
        }

        // What is written next is indexed by the next build once the growth is seen.
        writer.Append(Entries(c, kEntries, 1));
        EXPECT_GE(source->CheckFileChange(), 0);
        EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
        EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries + 1));
        EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
        EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries + 1));
    }
}

// A log that ends in bytes no build takes as an entry yet (a line still being written, lines
// that belong to the next entry): a build of it unchanged finds nothing to read as well, and
// opens no file; once the entry is whole, the next build indexes it.
TEST_F(UnchangedLogBuild, AnUnfinishedEntryAtTheEndIsNothingToReadUntilItIsWhole)
{
    const TextLogProfile profile = FieldProfile();
    constexpr int kEntries = 200;
    for (const Case& c : Cases(profile)) {
        if (!c.unfinished)
            continue;
        SCOPED_TRACE(c.name);
        LogFileWriter writer(folder / c.file);
        const auto [unfinished, rest] = c.unfinished(c, kEntries);
        const std::unique_ptr<LogSource> source = OpenWritten(c, writer, kEntries);
        ASSERT_TRUE(source);
        writer.Append(unfinished);
        EXPECT_GE(source->CheckFileChange(), 0);
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
        ASSERT_EQ(source->GetEntryCount(), unsigned(kEntries));
        ASSERT_EQ(indexbuild::FreshCount(c, writer.Path()), kEntries);

        for (int round = 0; round < 3; ++round) {
            const callcount::Counts taken = CountedBuild(*source);
            EXPECT_EQ(taken.opens, 0u) << "round " << round;
            EXPECT_EQ(taken.readsUnderLock, 0u) << "round " << round;
            EXPECT_EQ(source->GetEntryCount(), unsigned(kEntries));
        }

        writer.Append(rest);
        ASSERT_EQ(indexbuild::FreshCount(c, writer.Path()), kEntries + 1);
        EXPECT_GE(source->CheckFileChange(), 0);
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
