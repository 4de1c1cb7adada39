// What the program does to a filtered log that grows while it is watched, all at once: the
// writer appends lines (some of them written in two pieces), the index thread opens the log
// again and indexes what it gained (in the background, or run on the calling thread as a
// refresh in the foreground does), the filter is switched off and on (the pipeline stopped and
// resumed, or applied anew), and rows are read through the view's entry cache, copied, checked
// again and read past the end (which opens the source again). No thread may race another (the
// sanitizer trees run this, ThreadSanitizer included), every text read must be the line's, and
// the filter results must end equal to a plain scan.

#include "FilterTestSupport.h"

#include "core/LogEntryCache.h"
#include "core/ThreadBuildIndex.h"
#include "formats/TxtLog.h"
#include "helpers/LogFileWriter.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <random>
#include <thread>

namespace {

using namespace filtertest;

constexpr const char* kErrorKey = "errors";
constexpr const char* kErrorText = "$Text contains \"ERROR\"";

// Line n of the log, whole.
std::string Line(unsigned n)
{
    return "2024-05-01 10:00:00 " + std::string(n % 5 == 0 ? "ERROR" : "info") + " request " + std::to_string(n) +
           " of the live log";
}

std::vector<std::uint32_t> Errors(unsigned count)
{
    std::vector<std::uint32_t> numbers;
    for (unsigned n = 0; n < count; n += 5)
        numbers.push_back(n);
    return numbers;
}

// What the index thread reports, kept for the end (nothing here waits on a send: a text log
// never stops at a corrupt entry).
class NoteSink : public WorkerNotifySink {
public:
    void PostNotify(WorkerNotifyCode code, long) override
    {
        std::lock_guard lock(mutex_);
        if (code == IndexDone)
            ++done_;
    }
    void SendNotify(WorkerNotifyCode, long) override {}
    unsigned Done() const
    {
        std::lock_guard lock(mutex_);
        return done_;
    }

private:
    mutable std::mutex mutex_;
    unsigned done_ = 0;
};

// Appends a few lines at each step it is given, the last of them now and then in two pieces
// (the second piece with the next step), as a logger that is cut off mid-line does.
class Writer {
public:
    explicit Writer(testhelpers::LogFileWriter& log, unsigned first) : log_(log), next_(first) {}

    ~Writer() { Finish(); }

    void Start(unsigned steps)
    {
        thread_ = std::thread([this, steps] {
            std::mt19937 rng(11);
            for (unsigned step = 0; step < steps; ++step) {
                {
                    std::unique_lock lock(mutex_);
                    go_.wait(lock, [&] { return given_ > step; });
                }
                std::string bytes = std::move(pending_);
                pending_.clear();
                const unsigned lines = 1 + rng() % 40;
                for (unsigned i = 0; i < lines; ++i)
                    bytes += Line(next_++) + "\n";
                if (rng() % 3 == 0) {
                    // Cut anywhere, the tag too: a line filtered while cut is filtered again.
                    const std::string cut = Line(next_++) + "\n";
                    const std::size_t at = 1 + rng() % (cut.size() - 1);
                    bytes += cut.substr(0, at);
                    pending_ = cut.substr(at);
                }
                log_.Append(bytes);
            }
            if (!pending_.empty())
                log_.Append(pending_);
        });
    }

    // Lets the writer take one more step, while the caller goes on.
    void Give()
    {
        std::lock_guard lock(mutex_);
        ++given_;
        go_.notify_all();
    }

    // Gives the remaining steps and waits until every line is whole in the file; answers
    // how many lines the log holds.
    unsigned Finish()
    {
        if (thread_.joinable()) {
            {
                std::lock_guard lock(mutex_);
                given_ = ~0u;
            }
            go_.notify_all();
            thread_.join();
        }
        return next_;
    }

private:
    testhelpers::LogFileWriter& log_;
    unsigned next_;
    std::string pending_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable go_;
    unsigned given_ = 0;
};

TEST(RefreshStress, RefreshFilterTogglesReadsAndCopiesWhileTheLogGrows)
{
    testhelpers::TempFolder folder;
    testhelpers::LogFileWriter log(folder / "live.log");
    constexpr unsigned kFirstLines = 12000;
    {
        std::string bytes;
        for (unsigned n = 0; n < kFirstLines; ++n)
            bytes += Line(n) + "\n";
        log.Append(bytes);
    }

    TxtLog source;
    const char* error = source.Open(log.Path().c_str());
    ASSERT_TRUE(!error || !*error) << error;
    NoteSink notes;
    // Declared before the manager: the stages post to them until the manager stops them.
    RecordingFilterSink sink;
    FilterMgr mgr;
    LogEntryCache cache;
    cache.SetSource(&source);
    // The cache gives its entries back however the test ends.
    struct CacheReset {
        LogEntryCache& cache;
        ~CacheReset() { cache.Reset(); }
    } cacheReset{cache};
    ThreadBuildIndex indexer(&source);

    // The first build, in the background, as after an open.
    indexer.SetEntryReports(true);
    indexer.SetNotifySink(&notes);
    indexer.SetIncremental(false);
    ASSERT_TRUE(indexer.Start());

    constexpr unsigned kRounds = 150;
    Writer writer(log, kFirstLines);
    writer.Start(kRounds);

    std::mt19937 rng(5);
    bool filtered = false;
    // Every text read must be line n as far as the file held it.
    auto checkText = [](LogEntry* entry, unsigned n) {
        ASSERT_NE(entry, nullptr);
        const char* text = entry->GetColumnText(0);
        ASSERT_NE(text, nullptr);
        const std::string line = Line(n);
        ASSERT_EQ(line.compare(0, std::strlen(text), text), 0) << "entry " << n << " reads \"" << text << "\"";
    };
    // Switches the filter on: the cached set goes on where it ended, a set that is gone is
    // filtered anew.
    auto filterOn = [&] {
        const unsigned count = source.GetEntryCount();
        if (count == 0)
            return;
        mgr.StopPipeline();
        if (mgr.FindResultSet(kErrorKey) && rng() % 4 != 0) {
            mgr.SetCurrentFilter(kErrorKey);
            mgr.ResumeFilter(&source, &sink, &sink, 0, count - 1);
        } else {
            mgr.ApplyFilter(kErrorKey, kErrorText, &source, &sink, &sink, 0, count - 1);
        }
        filtered = mgr.GetCurrentResultSet() != nullptr;
    };
    auto filterOff = [&] {
        mgr.StopPipeline();
        mgr.ClearCurrentResultSet();
        filtered = false;
    };
    auto prepare = [&](bool incremental) {
        indexer.SetEntryReports(true);
        indexer.SetNotifySink(&notes);
        indexer.SetIncremental(incremental);
        indexer.SetEntryLimit(ThreadBuildIndex::NoEntryLimit);
    };

    filterOn();
    for (unsigned round = 0; round < kRounds; ++round) {
        writer.Give();
        switch (rng() % 8) {
        case 0: {
            // A refresh in the foreground: filter off, the build on this thread, filter on.
            const bool was = filtered;
            if (was)
                filterOff();
            indexer.Stop();
            prepare(true);
            indexer.Run();
            if (was)
                filterOn();
            break;
        }
        case 1:
            // A refresh in the background; the user may switch the filter on meanwhile.
            if (filtered)
                filterOff();
            indexer.Stop();
            prepare(true);
            indexer.Start();
            break;
        case 2:
            if (filtered)
                filterOff();
            else
                filterOn();
            break;
        case 3: {
            // A copy: entries read past the cache.
            const unsigned count = source.GetEntryCount();
            const std::shared_ptr<ResultSet> set = mgr.GetCurrentResultSet();
            for (unsigned i = 0; i < 20 && count > 0; ++i) {
                const unsigned item = rng() % count;
                const std::uint32_t n = set ? set->At(item) : item;
                if (n == ResultSet::None)
                    continue;
                checkText(cache.GetEntry(n, false, -1), n);
            }
            break;
        }
        case 4:
            // A row read past the end of the index: the cache opens the source again.
            cache.GetEntry(source.GetEntryCount() + 1 + rng() % 100, true, -1);
            break;
        case 5:
            if (const unsigned count = source.GetEntryCount())
                mgr.RecheckEntry(rng() % count, &source);
            break;
        default: {
            // The rows on screen, through the result set while a filter is on.
            const std::shared_ptr<ResultSet> set = mgr.GetCurrentResultSet();
            const std::size_t rows = set ? set->Size() : source.GetEntryCount();
            const std::size_t top = rows > 30 ? rng() % (rows - 30) : 0;
            for (std::size_t item = top; item < std::min(rows, top + 30); ++item) {
                const std::uint32_t n = set ? set->At(item) : std::uint32_t(item);
                if (n == ResultSet::None)
                    continue;
                checkText(cache.GetEntry(n, true, -1), n);
            }
            break;
        }
        }
        if (HasFatalFailure())
            break;
    }

    const unsigned lines = writer.Finish();
    filterOff();
    indexer.Stop();
    // A build over the whole file as it now stands.
    ASSERT_TRUE(source.RefreshFileInfo());
    prepare(true);
    indexer.Run();
    ASSERT_EQ(source.GetEntryCount(), lines);
    EXPECT_GT(notes.Done(), 0u);

    // The set that followed the growth, resumed to the end, and a fresh run agree with a scan.
    mgr.SetCurrentFilter(kErrorKey);
    if (mgr.GetCurrentResultSet()) {
        mgr.ResumeFilter(&source, &sink, &sink, 0, lines - 1);
        ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
        mgr.StopPipeline();
        EXPECT_EQ(mgr.FindResultSet(kErrorKey)->CopyEntries(), Errors(lines));
    }
    mgr.ApplyFilter("fresh", kErrorText, &source, &sink, &sink, 0, lines - 1);
    ASSERT_TRUE(sink.WaitForDone(mgr.GetRunId()));
    mgr.StopPipeline();
    EXPECT_EQ(mgr.FindResultSet("fresh")->CopyEntries(), Errors(lines));
    for (unsigned n = lines - 50; n < lines; ++n)
        checkText(cache.GetEntry(n, false, -1), n);
}

} // namespace
