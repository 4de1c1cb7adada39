/*
 * Drives the build of a log source's index, directly through Run or on a worker thread through
 * Start, and compares the notes that reach a recording sink. The fake source indexes in batches
 * and calls onBatch after each, which is where tests move a fake clock, count, or hold the worker
 * at a known point. A run uses up its sink and its settings, so they have to be given again before
 * the next one. Tests in which the worker may send, not just post, hand the sink's queue to Wait
 * or Stop, so that the waiting thread can answer. Later tests cover the growth object, the digest
 * of the indexed bytes and files that change at their path.
 */
#include "FakeLogSource.h"
#include "RecordingSink.h"

#include "core/LogSourceIndexedBytes.h"
#include "core/NullLogSource.h"
#include "core/ThreadBuildIndex.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "platform/Event.h"
#include "platform/PreadFile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <functional>
#include <thread>
#include <unistd.h>

namespace {

using Note = RecordingSink::Note;

// A clock that moves only when a batch of the fake source is done.
struct FakeClock {
    // An unsigned 32-bit count, so adding to it wraps to zero as a tick counter does.
    std::atomic<DWORD> now;
    explicit FakeClock(DWORD start) : now(start) {}
    // The function refers to this clock, which therefore has to outlive the thread object; the
    // tests declare it first.
    ThreadBuildIndex::TickSource Source()
    {
        return [this] { return now.load(); };
    }
};

// Source and sink belong to the fixture and so outlive the thread objects, which are local to the
// tests.
struct IndexFixture : ::testing::Test {
    FakeLogSource source;
    RecordingSink sink;

    IndexFixture() { source.Open("/logs/fake.log"); }

    // Needed before each run, as a run clears both settings. Without the view, the entry counts
    // and the message about a corrupt entry are not sent.
    void Prime(ThreadBuildIndex& thread, bool withView = true)
    {
        thread.SetEntryReports(withView);
        thread.SetNotifySink(&sink);
    }

    // The build waits after its batch that reaches count: held is set, and it goes on once
    // letGo is.
    Event held{true};
    Event letGo{true};
    // The count must be one at which a batch ends, a multiple of 100 with the default batches;
    // otherwise held is never set and the test waits forever.
    void HoldAt(unsigned count)
    {
        source.onBatch = [this, count](unsigned indexed) {
            if (indexed == count) {
                held.Set();
                letGo.Wait();
            }
        };
    }
};

} // namespace

TEST_F(IndexFixture, ReportsAtMostOncePer100MillisecondsAlsoAcrossTheCounterWrap)
{
    // The second start is 64 ms before the counter wraps, so the third batch, at 90 ms, ends
    // behind the wrap. A comparison of absolute times would go wrong there, while an unsigned
    // difference does not.
    for (DWORD start : {DWORD{0}, DWORD{0xFFFFFFC0}}) {
        RecordingSink records;
        FakeClock clock(start);
        // At 90 ms the limit is not reached, at 120 it is, with 400 of 1000 entries done. The next
        // report is due 100 ms after that one and comes at 240 with 800. The end at 300 is only 60
        // ms later and brings no report of its own.
        source.onBatch = [&](unsigned) { clock.now += 30; };
        ThreadBuildIndex thread(&source, clock.Source());
        thread.SetEntryReports(true);
        thread.SetNotifySink(&records);
        thread.Run();
        // Batches end at 30, 60, ... 300 ms; reports at 120 and 240.
        EXPECT_EQ(records.Notes(), (std::vector<Note>{{IndexStarted, 0, false},
                                                      {IndexProgress, 40, false},
                                                      {IndexCount, 400, false},
                                                      {IndexProgress, 80, false},
                                                      {IndexCount, 800, false},
                                                      {IndexDone, 0, false}}))
            << "clock starting at " << start;
    }
}

// The clock stands still, so no report is due. A receiver cannot count on a progress of 100 before
// the end; IndexDone is the only sign of it.
TEST_F(IndexFixture, AQuickSourceOnlyStartsAndEnds)
{
    FakeClock clock(5000);
    ThreadBuildIndex thread(&source, clock.Source());
    Prime(thread);
    thread.Run();
    EXPECT_EQ(sink.Notes(), (std::vector<Note>{{IndexStarted, 0, false}, {IndexDone, 0, false}}));
}

TEST_F(IndexFixture, WithoutViewNoCountsAndNoCorruptEntryMessage)
{
    FakeClock clock(0);
    // Two batches make 120 ms, so each second batch reports, and the last falls on 100 percent.
    source.onBatch = [&](unsigned) { clock.now += 60; };
    ThreadBuildIndex thread(&source, clock.Source());
    Prime(thread, false);
    thread.Run();
    EXPECT_EQ(sink.Notes(), (std::vector<Note>{{IndexStarted, 0, false},
                                               {IndexProgress, 20, false},
                                               {IndexProgress, 40, false},
                                               {IndexProgress, 60, false},
                                               {IndexProgress, 80, false},
                                               {IndexProgress, 100, false},
                                               {IndexDone, 0, false}}));

    RecordingSink corrupt;
    source.corruptAt = 250;
    source.onBatch = nullptr;
    // Only the sink is set again. The entry reports stay off since the first run, so the corrupt
    // entry shows just as a progress of -1.
    thread.SetNotifySink(&corrupt);
    thread.Run();
    EXPECT_EQ(corrupt.Notes(),
              (std::vector<Note>{{IndexStarted, 0, false}, {IndexProgress, -1, false}, {IndexDone, 0, false}}));
}

TEST_F(IndexFixture, ACorruptEntryInTheForegroundIsHandledAtOnce)
{
    source.corruptAt = 250;
    FakeClock clock(0);
    ThreadBuildIndex thread(&source, clock.Source());
    Prime(thread);
    thread.Run();
    // The clock does not move here, so the -1 and the count are sent without regard to the 100 ms
    // limit. The count comes before the corrupt message, so the receiver already knows of the 250
    // good entries when it handles that.
    EXPECT_EQ(sink.Notes(), (std::vector<Note>{{IndexStarted, 0, false},
                                               {IndexProgress, -1, false},
                                               {IndexCount, 250, false},
                                               {IndexCorrupt, 0, true},
                                               {IndexDone, 0, false}}));
    // The entries before the corrupt one stay indexed, including the 50 of the batch that broke
    // off.
    EXPECT_EQ(source.GetEntryCount(), 250u);
}

TEST_F(IndexFixture, TheEntryLimitCapsEveryCount)
{
    FakeClock clock(0);
    source.onBatch = [&](unsigned) { clock.now += 30; };
    ThreadBuildIndex thread(&source, clock.Source());
    Prime(thread);
    // The reports fall due at 400 and 800 entries, as with the same clock steps above, and both
    // are cut to 250. The limit is checked on the counts alone, not on the percentages.
    thread.SetEntryLimit(250);
    thread.Run();
    const std::vector<Note> notes = sink.Notes();
    ASSERT_EQ(notes.size(), 6u);
    EXPECT_EQ(notes[2], (Note{IndexCount, 250, false}));
    EXPECT_EQ(notes[4], (Note{IndexCount, 250, false}));
}

TEST_F(IndexFixture, EachRunClearsWhatItWasGivenAndIncrementalExtends)
{
    // With 500 entries there already, an incremental build ends its first batch at 600; one from
    // scratch ends it at 100. The first count thus tells which kind ran.
    source.SetIndexed(500);
    std::vector<unsigned> counts;
    source.onBatch = [&](unsigned count) { counts.push_back(count); };
    FakeClock clock(0);
    ThreadBuildIndex thread(&source, clock.Source());
    Prime(thread);
    thread.SetIncremental(true);
    thread.Run();
    ASSERT_FALSE(counts.empty());
    EXPECT_EQ(counts.front(), 600u);
    EXPECT_FALSE(thread.GetEntryReports());
    EXPECT_EQ(thread.GetNotifySink(), nullptr);
    EXPECT_FALSE(thread.GetIncremental());

    // Nothing is posted without a frame.
    counts.clear();
    thread.Run();
    // Back at 100: the incremental flag was cleared as well, so this run started over.
    EXPECT_EQ(counts.front(), 100u);
    // Both notes, the start and the end, are from the first run.
    EXPECT_EQ(sink.Notes().size(), 2u);
}

// A build that cannot begin sends neither a start nor an end, so a receiver that pairs the two is
// never left with half of a pair.
TEST_F(IndexFixture, AFailedReopenOrANullSourcePostsNothing)
{
    source.reopenError = "Error opening log file: /logs/fake.log\n 0x2, No such file or directory";
    ThreadBuildIndex failing(&source);
    Prime(failing);
    failing.Run();
    // Shows that the reopen was tried, and that the silence is not due to a run that did nothing.
    EXPECT_EQ(source.reopens, 1);

    ThreadBuildIndex empty(&NullLogSource::Instance());
    Prime(empty);
    empty.Run();
    EXPECT_TRUE(sink.Notes().empty());
}

TEST_F(IndexFixture, StoppingDuringIndexingStillPostsTheEnd)
{
    HoldAt(300);
    ThreadBuildIndex thread(&source);
    Prime(thread);
    EXPECT_TRUE(thread.Stop()); // idle
    ASSERT_TRUE(thread.Start());
    // From here on the worker is known to stand inside the indexing, with 300 entries done, so the
    // checks below do not depend on timing.
    held.Wait();
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_NE(thread.GetThreadId(), 0u);
    EXPECT_FALSE(thread.Start());

    // The stop has to be requested before the worker is let go; in the other order it could index
    // more batches first and the count of 300 would not be certain.
    thread.RequestStop();
    letGo.Set();
    EXPECT_TRUE(thread.Stop(&sink.queue));
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_FALSE(thread.HasThreadHandle());
    // One refusal and no entry beyond 300 mean that the source gave up the first time it was told
    // to.
    EXPECT_EQ(source.progressZeroAnswers, 1);
    EXPECT_EQ(source.GetEntryCount(), 300u);
    ASSERT_FALSE(sink.Notes().empty());
    EXPECT_EQ(sink.Notes().back(), (Note{IndexDone, 0, false}));

    // A new start has a new stop event and runs to the end.
    source.onBatch = nullptr;
    // The stopped run cleared the sink and the reports as well, so they are set anew.
    Prime(thread);
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Wait(&sink.queue));
    EXPECT_EQ(source.GetEntryCount(), 1000u);
}

TEST_F(IndexFixture, StoppingWhileTheWorkerWaitsInASendDoesNotDeadlock)
{
    source.corruptAt = 150;
    ThreadBuildIndex thread(&source);
    Prime(thread);
    ASSERT_TRUE(thread.Start());
    sink.WaitForSend();
    // The worker now waits for an answer that only this thread can give, and has not given yet.
    EXPECT_EQ(sink.queue.PendingCount(), 1u);
    // Stop serves the queue while it waits. Without that, this thread would wait for the worker
    // and the worker for this thread.
    EXPECT_TRUE(thread.Stop(&sink.queue));
    const std::vector<Note> notes = sink.Notes();
    ASSERT_GE(notes.size(), 2u);
    EXPECT_EQ(notes[notes.size() - 2], (Note{IndexCorrupt, 0, true}));
    EXPECT_EQ(notes.back(), (Note{IndexDone, 0, false}));
}

// Here the send may start before Stop or in the middle of its wait, so serving only what is
// pending at the start would not do.
TEST_F(IndexFixture, ASendThatBeginsWhileTheUiWaitsIsServed)
{
    source.corruptAt = 50;
    Event release(true);
    source.beforeCorrupt = [&] { release.Wait(); };
    ThreadBuildIndex thread(&source);
    Prime(thread);
    ASSERT_TRUE(thread.Start());
    sink.WaitForPost(IndexStarted);
    // Must come before Stop, which would otherwise wait for a worker that is itself waiting for
    // this event.
    release.Set();
    EXPECT_TRUE(thread.Stop(&sink.queue));
    EXPECT_EQ(sink.Notes().back(), (Note{IndexDone, 0, false}));
    EXPECT_EQ(sink.queue.PendingCount(), 0u);
}

TEST_F(IndexFixture, ReadersOnAnotherThreadSeeWholeEntriesWhileIndexingRuns)
{
    // 400 batches, enough for the reader to overlap with the indexing many times.
    source.totalEntries = 200000;
    source.batchSize = 500;
    ThreadBuildIndex thread(&source);
    Prime(thread);

    std::atomic<bool> done{false};
    std::atomic<int> bad{0};
    std::atomic<int> readsDone{0};
    std::thread reader([&] {
        // Reads through the base class, on the very object that the worker is extending.
        LogSource* shared = &source;
        LogEntry* entry = shared->CreateEntry();
        while (!done) {
            const unsigned count = shared->GetEntryCount();
            // Looks at the newest 64 entries, where an entry counted before it is complete would
            // show. The comparison keeps the unsigned subtraction from wrapping while there are
            // fewer.
            for (unsigned i = count > 64 ? count - 64 : 0; i < count; ++i) {
                if (!shared->ReadEntry(i, entry, -1) ||
                    std::string(entry->GetColumnText(1)) != "entry " + std::to_string(i))
                    ++bad;
                ++readsDone;
            }
            std::this_thread::yield();
        }
        shared->DeleteEntry(entry);
    });

    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Wait(&sink.queue));
    // Set only after the build has ended, so the reader runs alongside all of it, and before join,
    // which would not return otherwise.
    done = true;
    reader.join();

    EXPECT_EQ(bad, 0);
    EXPECT_EQ(source.GetEntryCount(), 200000u);
    EXPECT_EQ(sink.Notes().front(), (Note{IndexStarted, 0, false}));
    EXPECT_EQ(sink.Notes().back(), (Note{IndexDone, 0, false}));
}

// A reader that follows the build learns that it goes on from the moment Start returns, is
// woken at each report with the entries it added, and learns of its end, however it ends.
TEST_F(IndexFixture, TheGrowthTellsAFollowerOfEachReportAndOfTheEnd)
{
    HoldAt(300);
    ThreadBuildIndex thread(&source);
    std::vector<unsigned> hooked;
    thread.SetProgressHook([&](unsigned count) { hooked.push_back(count); });
    // Shared ownership lets a follower keep the growth independently of the thread object.
    const std::shared_ptr<IndexGrowth> growth = thread.GetGrowth();
    EXPECT_FALSE(growth->Now().building);
    Prime(thread);
    ASSERT_TRUE(thread.Start());
    // Taken straight after Start, whether or not the worker has begun: a follower must not mistake
    // a build that is about to begin for one that is over.
    const IndexGrowth::State started = growth->Now();
    EXPECT_TRUE(started.building);
    held.Wait();
    letGo.Set();
    // The state last seen is passed in, so that a change made since then counts too and is not
    // slept through. The function that returns false means that the follower does not give up.
    const IndexGrowth::State woken = growth->WaitForChange(started, [] { return false; });
    EXPECT_NE(woken.changes, started.changes);
    // The hook fills hooked on the worker thread without a lock, so the list is compared only once
    // the worker has ended.
    EXPECT_TRUE(thread.Wait(&sink.queue));
    const IndexGrowth::State ended = growth->Now();
    EXPECT_FALSE(ended.building);
    // Each batch of the fake source is a report.
    EXPECT_EQ(hooked, (std::vector<unsigned>{100, 200, 300, 400, 500, 600, 700, 800, 900, 1000}));

    // A build in the foreground, and one whose reopen fails, end too.
    thread.Run();
    EXPECT_FALSE(growth->Now().building);
    source.reopenError = "gone";
    // The start itself succeeds, since the reopen is tried on the worker; the follower still has
    // to learn that it is over.
    ASSERT_TRUE(thread.Start());
    EXPECT_TRUE(thread.Wait(&sink.queue));
    EXPECT_FALSE(growth->Now().building);
}

namespace {

// A source that says which bytes of its file the index rests on: all before its last line.
struct IndexedBytesSource : FakeLogSource, LogSourceIndexedBytes {
    std::uint64_t end = 0;
    // An end of 0 stands for an index that rests on nothing, which is told by returning false.
    bool GetIndexedBytes(std::uint64_t& begin, std::uint64_t& last) override
    {
        begin = 0;
        last = end;
        return end > 0;
    }
    std::uint64_t GetIndexedBytesBegin() override { return 0; }
};

} // namespace

// Taken as the build ends, the bytes are the ones it read: a rewrite before the frame handles
// the end shows against them. Taken once; a build that indexed nothing takes nothing.
TEST(ThreadBuildIndexContent, TheBuildTakesTheBytesItsIndexRestsOnAsItEnds)
{
    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter log(folder / "app.log");
    std::string text;
    for (int i = 0; i < 2000; ++i)
        text += "line " + std::to_string(i) + "\n";
    log.Append(text);
    IndexedBytesSource source;
    source.Open(log.Path().c_str());
    source.end = text.size() - 10;
    ThreadBuildIndex thread(&source);
    thread.Run();
    const auto built = thread.TakeBuiltContent();
    ASSERT_TRUE(built.has_value());
    EXPECT_EQ(built->read, DigestRead::Whole);
    EXPECT_EQ(built->content.tail.end, source.end);
    // Taking the content hands it over, so a second call finds nothing.
    EXPECT_FALSE(thread.TakeBuiltContent().has_value());

    // Changes one byte inside the indexed part and keeps the length, so the size of the file
    // cannot give the rewrite away; only the content can.
    text[source.end - 100] = 'X';
    log.Rewrite(text);
    platform::PreadFile file;
    ASSERT_TRUE(file.Open(log.Path()));
    EXPECT_EQ(StillHolds(file, built->content), DigestRead::Gone);

    source.end = 0;
    thread.Run();
    EXPECT_FALSE(thread.TakeBuiltContent().has_value());
}

namespace {

// The file at the source's path changes between the start and the thread's run.
class ChangedAtItsPath : public ThreadBuildIndex {
public:
    ChangedAtItsPath(LogSource* source, std::function<void()> change)
        : ThreadBuildIndex(source), change_(std::move(change))
    {
    }
    // Start has the worker call this override, so the change happens after Start was called but
    // before the build first looks at the file.
    unsigned Run() override
    {
        change_();
        return ThreadBuildIndex::Run();
    }

private:
    // Destroyed before the base class is, so a test has to wait for the worker before the object
    // goes out of scope.
    std::function<void()> change_;
};

} // namespace

// A log deleted after the build started: the source keeps the file it has open (no open of a
// path that names nothing, which would leave it closed and the build's end untold), and the end
// is told; the next refresh finds the log gone. A log replaced there is opened again, as the
// build reads the file at the path.
TEST_F(IndexFixture, ALogDeletedAfterTheStartKeepsTheFileTheSourceHasOpenAndTheEndIsTold)
{
    testhelpers::TempFolder folder;
    const std::string path = folder / "changing.log";
    const std::string other = folder / "other.log";
    struct Case {
        const char* name;
        std::function<void()> change;
        int reopens;
    };
    // The numbers are the reopens expected: one when the path still names a file, the same or
    // another, and none when it names nothing.
    const Case cases[] = {
        {"unchanged", [] {}, 1},
        {"deleted", [&] { ::unlink(path.c_str()); }, 0},
        {"replaced",
         [&] {
             // The new log is written under another name and then moved over the path, so the
             // source's open file is left untouched and the path names a different file.
             testhelpers::LogFileWriter(other).AppendLines(3, "other ");
             ::rename(other.c_str(), path.c_str());
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written again for each case, as each one ends with the file removed.
        testhelpers::LogFileWriter(path).AppendLines(5, "line ");
        source.Open(path.c_str());
        // The counter lives in the shared source, so it is reset to count this case alone.
        source.reopens = 0;
        RecordingSink records;
        ChangedAtItsPath thread(&source, c.change);
        thread.SetNotifySink(&records);
        ASSERT_TRUE(thread.Start());
        // No queue is passed: the entry reports are off and no entry is corrupt, so the worker has
        // nothing to send that needs an answer.
        ASSERT_TRUE(thread.Wait());
        EXPECT_EQ(source.reopens, c.reopens);
        ASSERT_FALSE(records.Notes().empty());
        EXPECT_EQ(records.Notes().back(), (Note{IndexDone, 0, false}));
        ::unlink(path.c_str());
    }
}
