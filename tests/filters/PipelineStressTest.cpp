// Starting and stopping the pipeline many times against a text log that is still being
// written and indexed: no run may hang, race (the sanitizer build runs this too) or leave a
// result that differs from a plain scan.

#include "FilterTestSupport.h"

#include "formats/TxtLog.h"
#include "helpers/LogFileWriter.h"

#include <gtest/gtest.h>

#include <atomic>
#include <random>
#include <thread>

namespace {

using namespace filtertest;

// One thread appends chunks and another indexes them while the test thread starts and stops filter
// runs over whatever is indexed. The checks on results come only after both threads have joined,
// when the log no longer changes.
TEST(PipelineStress, StartAndStopWhileTheSourceIsIndexing)
{
    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter writer(folder / "growing.log");
    constexpr unsigned kChunks = 40;
    constexpr unsigned kChunkLines = 2500;
    auto chunk = [](unsigned c) {
        std::string text;
        for (unsigned i = 0; i < kChunkLines; ++i) {
            const unsigned n = c * kChunkLines + i;
            text += (n % 7 == 0 ? "ERROR request " : "info request ") + std::to_string(n) + "\n";
        }
        return text;
    };
    // Written and indexed before the threads start, so the first round already finds entries to
    // filter.
    writer.Append(chunk(0));

    TxtLog source;
    source.SetOptionValue(0, "No"); // no index stream
    const char* error = source.Open(writer.Path().c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));

    // The log grows and is indexed on other threads the whole time.
    std::atomic<bool> writing{true};
    std::thread producer([&] {
        for (unsigned c = 1; c < kChunks; ++c) {
            writer.Append(chunk(c));
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        writing = false;
    });
    std::atomic<bool> indexing{true};
    std::thread indexer([&] {
        while (indexing) {
            source.RefreshFileInfo();
            source.BuildIndex(true, nullptr, nullptr);
            std::this_thread::yield();
        }
    });

    // Declared before the manager, so it is destroyed after it and outlives the runs that post to
    // it.
    RecordingFilterSink sink;
    FilterMgr mgr;
    // The seed fixes the sequence of draws, but the ranges still vary with how far the indexer has
    // got.
    std::mt19937 rng(7);
    const char* texts[] = {"ERROR", "$Text regex_search \"ERROR|request 1\"", "request AND NOT info"};
    for (int round = 0; round < 150; ++round) {
        const unsigned count = source.GetEntryCount();
        ASSERT_GT(count, 0u);
        const std::uint32_t first = rng() % 3 == 0 ? rng() % count : 0;
        // Taken from the one count read above, so the range stays fixed for the round while the
        // index grows; a count of zero would wrap here.
        const std::uint32_t last = count - 1;
        const int what = int(rng() % 6);
        // The first round has no current set and so applies a filter whatever was drawn.
        if (what == 0 || !mgr.GetCurrentResultSet()) {
            const std::string text = texts[rng() % 3];
            mgr.ApplyFilter(text, text, &source, &sink, &sink, first, last);
        } else if (what == 1) {
            mgr.ClipResultSets(first, last);
            mgr.ResumeFilter(&source, &sink, &sink, first, last);
        } else if (what == 2) {
            mgr.TrimResultSetsAfter(rng() % count);
            mgr.ResumeFilter(&source, &sink, &sink, first, last);
        } else if (what == 3) {
            mgr.RecheckEntry(rng() % count, &source);
            mgr.ResumeFilter(&source, &sink, &sink, first, last);
        } else {
            mgr.ResumeFilter(&source, &sink, &sink, first, last);
        }
        // About half the rounds stop the run at once, the others after up to 2999 microseconds, so
        // stops hit different stages.
        if (rng() % 2)
            std::this_thread::sleep_for(std::chrono::microseconds(rng() % 3000));
        mgr.StopPipeline();
        ASSERT_FALSE(mgr.IsPipelineRunning());
    }
    // The writer ends first, then the indexer, so the last build below sees the whole file and has
    // the source to itself.
    producer.join();
    indexing = false;
    indexer.join();
    source.RefreshFileInfo();
    ASSERT_TRUE(source.BuildIndex(true, nullptr, nullptr));
    const unsigned total = source.GetEntryCount();
    ASSERT_EQ(total, kChunks * kChunkLines);

    // Each cached set finishes over the whole log and must equal a plain scan.
    for (const char* text : texts) {
        // The text is also the key, so this takes up the sets the rounds left under it.
        mgr.ApplyFilter(text, text, &source, &sink, &sink, 0, total - 1);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();
    }
    auto errors = mgr.FindResultSet("ERROR");
    ASSERT_TRUE(errors);
    EXPECT_EQ(errors->CopyEntries(), Multiples(0, total - 1, 7));
    auto notInfo = mgr.FindResultSet("request AND NOT info");
    ASSERT_TRUE(notInfo);
    // Each line holds "request" and starts with either ERROR or info, so excluding info leaves the
    // same multiples of 7, 0 to 99995.
    EXPECT_EQ(notInfo->CopyEntries(), Multiples(0, total - 1, 7));
}

} // namespace
