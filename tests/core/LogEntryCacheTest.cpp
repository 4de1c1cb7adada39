#include "FakeLogSource.h"

#include "core/LogEntryCache.h"
#include "core/LogEntryPtr.h"

#include <gtest/gtest.h>

namespace {

FakeLogEntry* Fake(LogEntry* entry)
{
    return static_cast<FakeLogEntry*>(entry);
}

struct CacheFixture : ::testing::Test {
    FakeLogSource source;
    LogEntryCache cache;

    void SetUp() override
    {
        source.Open("/logs/fake.log");
        source.SetIndexed(100);
        cache.SetSource(&source);
    }
    void TearDown() override
    {
        cache.Reset();
        EXPECT_EQ(source.liveEntries, 0);
    }
};

} // namespace

TEST_F(CacheFixture, NinthEntryGivesTheFirstBackAndAHitIsNotReadAgain)
{
    for (unsigned i = 0; i < 8; ++i)
        EXPECT_EQ(Fake(cache.GetEntry(i, true, -1))->index, i);
    EXPECT_EQ(source.liveEntries, 8);
    cache.GetEntry(8, true, -1);
    // Entry 0 left; the spare was in use, so it went back to the source.
    EXPECT_EQ(source.liveEntries, 8);
    EXPECT_EQ(cache.Size(), 8u);

    const int readsBefore = source.reads;
    LogEntry* second = cache.GetEntry(1, true, -1);
    EXPECT_EQ(Fake(second)->index, 1u);
    EXPECT_EQ(source.reads, readsBefore);
    EXPECT_EQ(cache.Begin()->first, 1u);

    // Entry 0 is read anew; entry 2, now the oldest, leaves.
    cache.GetEntry(0, true, -1);
    EXPECT_EQ(source.reads, readsBefore + 1);
    EXPECT_EQ(cache.Find(2, false), cache.End());
}

TEST_F(CacheFixture, UncachedReadsUseTheSpareAndLeaveTheOrderAlone)
{
    LogEntry* three = cache.GetEntry(3, true, -1);
    cache.GetEntry(4, true, -1);
    // A hit without caching answers the cached entry where it is.
    EXPECT_EQ(cache.GetEntry(3, false, 1), three);
    EXPECT_EQ(cache.Begin()->first, 4u);

    // A miss without caching answers the spare; the next miss overwrites it.
    LogEntry* spare = cache.GetEntry(50, false, 1);
    EXPECT_EQ(Fake(spare)->index, 50u);
    EXPECT_EQ(Fake(spare)->columnRead, 1);
    EXPECT_EQ(cache.GetEntry(51, false, 1), spare);
    EXPECT_EQ(Fake(spare)->index, 51u);
    EXPECT_EQ(cache.Size(), 2u);
    EXPECT_EQ(source.liveEntries, 3);
}

TEST_F(CacheFixture, AFailedReadReopensOnceAndReadsEveryColumn)
{
    source.readsBroken = true;
    LogEntry* entry = cache.GetEntry(7, true, 0);
    EXPECT_EQ(source.opens, 2);
    EXPECT_EQ(Fake(entry)->index, 7u);
    EXPECT_EQ(Fake(entry)->columnRead, -1);
    EXPECT_EQ(Fake(entry)->message, "entry 7");
    EXPECT_EQ(cache.Find(7, false)->second, entry);
}

TEST_F(CacheFixture, AFailedReopenSkipsTheSecondReadAndLeavesTheEntryCleared)
{
    source.readsBroken = true;
    source.openError = "Error opening log file: /logs/fake.log";
    const int readsBefore = source.reads;
    LogEntry* entry = cache.GetEntry(7, false, -1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(source.opens, 2);
    EXPECT_EQ(source.reads, readsBefore + 1);
    EXPECT_EQ(Fake(entry)->columnRead, -2);
    EXPECT_STREQ(entry->GetColumnText(1), "");
}

TEST_F(CacheFixture, AfterResetAnotherSourceNeverFillsAnEntryOfTheFirst)
{
    for (unsigned i = 0; i < 5; ++i)
        cache.GetEntry(i, true, -1);
    cache.GetEntry(60, false, -1);
    cache.Reset();
    EXPECT_EQ(source.liveEntries, 0);
    EXPECT_EQ(cache.Size(), 0u);

    FakeLogSource other("Other Log");
    other.Open("/logs/other.log");
    other.SetIndexed(10);
    cache.SetSource(&other);
    cache.GetEntry(2, true, -1);
    EXPECT_EQ(source.liveEntries, 0);
    EXPECT_EQ(other.liveEntries, 1);

    // Switching without a reset still gives every entry back to the source it came from.
    cache.SetSource(&source);
    EXPECT_EQ(other.liveEntries, 0);
}

TEST(LogEntryCache, WithoutSourceAnswersNull)
{
    LogEntryCache cache;
    EXPECT_EQ(cache.GetEntry(0, true, -1), nullptr);
    cache.Reset();
}

TEST(LogEntryCache, DestructionGivesTheSpareBack)
{
    FakeLogSource source;
    source.SetIndexed(10);
    {
        LogEntryCache cache;
        cache.SetSource(&source);
        cache.GetEntry(1, false, -1);
        EXPECT_EQ(source.liveEntries, 1);
    }
    EXPECT_EQ(source.liveEntries, 0);
}

TEST(LogEntryPtr, GivesEntriesBackToTheirSource)
{
    FakeLogSource source;
    {
        LogEntryPtr held(&source);
        LogEntry* first = held.get();
        ASSERT_NE(first, nullptr);

        // Resetting to the entry it holds keeps it.
        held.reset(first);
        EXPECT_EQ(held.get(), first);
        EXPECT_EQ(source.liveEntries, 1);

        LogEntryPtr other(&source);
        LogEntry* second = other.get();
        held = std::move(other);
        EXPECT_EQ(held.get(), second);
        EXPECT_FALSE(other);
        EXPECT_EQ(source.liveEntries, 1);

        LogEntryPtr moved(std::move(held));
        EXPECT_EQ(moved.get(), second);
        EXPECT_EQ(moved.GetSource(), &source);

        LogEntry* kept = moved.release();
        EXPECT_EQ(source.liveEntries, 1);
        source.DeleteEntry(kept);
        EXPECT_EQ(source.liveEntries, 0);

        moved.reset(source.CreateEntry());
        EXPECT_EQ(source.liveEntries, 1);
    }
    EXPECT_EQ(source.liveEntries, 0);
}
