#include "FakeLogSource.h"

#include "core/LogEntryCache.h"
#include "core/LogEntryPtr.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>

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
    // Opened again as the index thread does, which keeps the index; an Open would start afresh.
    EXPECT_EQ(source.reopens, 1);
    EXPECT_EQ(source.opens, 1);
    EXPECT_EQ(Fake(entry)->index, 7u);
    EXPECT_EQ(Fake(entry)->columnRead, -1);
    EXPECT_EQ(Fake(entry)->message, "entry 7");
    EXPECT_EQ(cache.Find(7, false)->second, entry);
}

TEST_F(CacheFixture, AFailedReopenSkipsTheSecondReadAndLeavesTheEntryCleared)
{
    source.readsBroken = true;
    source.reopenError = "Error opening log file: /logs/fake.log";
    const int readsBefore = source.reads;
    LogEntry* entry = cache.GetEntry(7, false, -1);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(source.reopens, 1);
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

// Every way the cache lets an entry go: a held entry keeps what was read into it until its
// hold ends, and only then goes back to the source.
TEST_F(CacheFixture, AHeldEntryOutlivesEveryWayTheCacheLetsItGo)
{
    struct Case {
        const char* name;
        // Answers the entry to hold.
        std::function<LogEntry*(LogEntryCache&)> take;
        // What lets it go.
        std::function<void(LogEntryCache&, FakeLogSource&)> letGo;
    };
    const auto fillAndTakeOldest = [](LogEntryCache& cache) {
        LogEntry* oldest = cache.GetEntry(0, true, -1);
        for (unsigned i = 1; i < 8; ++i)
            cache.GetEntry(i, true, -1);
        return oldest;
    };
    const Case cases[] = {
        {"evicted by a read while the spare is in use", fillAndTakeOldest,
         [](LogEntryCache& cache, FakeLogSource&) {
             for (unsigned i = 20; i < 30; ++i)
                 cache.GetEntry(i, true, -1);
         }},
        // With no spare, the first entry to leave would be cleared and refilled as the spare.
        {"evicted when no spare is kept", fillAndTakeOldest,
         [](LogEntryCache& cache, FakeLogSource&) {
             cache.EvictOldest();
             cache.GetEntry(40, false, -1);
         }},
        {"reset", fillAndTakeOldest, [](LogEntryCache& cache, FakeLogSource&) { cache.Reset(); }},
        {"spare refilled by an uncached read", [](LogEntryCache& cache) { return cache.GetEntry(0, false, -1); },
         [](LogEntryCache& cache, FakeLogSource&) {
             cache.GetEntry(41, false, -1);
             cache.GetEntry(42, true, -1);
         }},
        {"spare given back by a reset", [](LogEntryCache& cache) { return cache.GetEntry(0, false, -1); },
         [](LogEntryCache& cache, FakeLogSource&) { cache.Reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        cache.Reset();
        const int liveBefore = source.liveEntries;
        {
            LogEntryCache::Hold held = cache.HoldEntry(c.take(cache));
            ASSERT_TRUE(held);
            const int clearsBefore = Fake(held.get())->clears;
            c.letGo(cache, source);
            EXPECT_TRUE(cache.IsHeld(held.get()));
            EXPECT_EQ(Fake(held.get())->index, 0u);
            EXPECT_EQ(Fake(held.get())->message, "entry 0");
            EXPECT_EQ(Fake(held.get())->clears, clearsBefore);
            for (auto it = cache.Begin(); it != cache.End(); ++it)
                EXPECT_NE(it->second, held.get());
            EXPECT_NE(cache.GetEntry(50, false, -1), held.get());
            cache.Reset();
            // Only the held entry is still out.
            EXPECT_EQ(source.liveEntries, liveBefore + 1);
        }
        EXPECT_EQ(source.liveEntries, liveBefore);
    }
}

TEST_F(CacheFixture, AHeldEntryGoesBackOnlyWhenItsLastHoldEnds)
{
    LogEntry* first = cache.GetEntry(0, true, -1);
    LogEntryCache::Hold outer = cache.HoldEntry(first);
    {
        LogEntryCache::Hold inner = cache.HoldEntry(first);
        cache.Reset();
        LogEntryCache::Hold moved = std::move(inner);
        EXPECT_FALSE(inner);
        moved.reset();
        EXPECT_EQ(source.liveEntries, 1);
        EXPECT_EQ(Fake(outer.get())->message, "entry 0");
    }
    outer = LogEntryCache::Hold();
    EXPECT_EQ(source.liveEntries, 0);
    EXPECT_FALSE(cache.IsHeld(first));

    // A hold that ends while its entry is still cached leaves the entry there, unchanged.
    LogEntry* second = cache.GetEntry(1, true, -1);
    cache.HoldEntry(second).reset();
    EXPECT_EQ(cache.Find(1, false)->second, second);
    EXPECT_EQ(Fake(second)->message, "entry 1");
    EXPECT_FALSE(cache.HoldEntry(nullptr));
}

TEST_F(CacheFixture, AnEntrySetAsideGoesBackToTheSourceItCameFrom)
{
    FakeLogSource other("Other Log");
    other.Open("/logs/other.log");
    other.SetIndexed(10);
    {
        LogEntryCache::Hold held = cache.HoldEntry(cache.GetEntry(3, true, -1));
        cache.SetSource(&other);
        cache.GetEntry(2, true, -1);
        EXPECT_EQ(source.liveEntries, 1);
        EXPECT_EQ(Fake(held.get())->message, "entry 3");
    }
    EXPECT_EQ(source.liveEntries, 0);
    EXPECT_EQ(other.liveEntries, 1);
    cache.SetSource(&source);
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

// A read that fails opens the source again only while its path names the file it opened: a
// log replaced at its path, or gone, is the next refresh's to find, and no read switches the
// source to another file under its index.
TEST_F(CacheFixture, AFailedReadOpensTheSourceAgainOnlyWhileItsPathNamesTheFileItOpened)
{
    testhelpers::TempFolder folder;
    const std::string path = folder / "opened.log";
    const std::string other = folder / "other.log";
    testhelpers::LogFileWriter(path).AppendLines(3);
    source.Open(path.c_str());
    FileIdentity opened;
    ASSERT_TRUE(GetFileIdentity(path, opened));
    cache.SetOpenedFile(opened);
    source.readsBroken = true;
    cache.GetEntry(1, false, -1);
    EXPECT_EQ(source.reopens, 1);

    testhelpers::LogFileWriter(other).AppendLines(5);
    ASSERT_EQ(std::rename(other.c_str(), path.c_str()), 0);
    cache.GetEntry(2, false, -1);
    EXPECT_EQ(source.reopens, 1) << "replaced";
    ASSERT_EQ(std::remove(path.c_str()), 0);
    cache.GetEntry(3, false, -1);
    EXPECT_EQ(source.reopens, 1) << "gone";
}
