// Entries read while another thread builds the index again and again (its size and times taken
// before each build, as the index thread and the pipeline's stress test do): every read gives
// its own entry, lines written meanwhile are indexed and read whole, and the sanitizer build
// finds no race between the builds' own readers and the source's.

#include "core/LogEntry.h"
#include "formats/TsvLog.h"
#include "formats/TxtLog.h"
#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

struct Case {
    const char* name;
    const char* file;
    std::function<std::unique_ptr<IndexedFileLog>()> make;
    // The file's bytes for entries [first, first + count), and what entry i's first column shows.
    std::function<std::string(unsigned first, unsigned count)> bytes;
    std::function<std::string(unsigned i)> text;
};

std::string Text(unsigned i)
{
    return "request " + std::to_string(i) + " handled";
}

TEST(BuildLoopRead, EveryReadBesideATightBuildLoopGivesItsOwnEntry)
{
    const Case cases[] = {
        {"text", "app.log", [] { return std::make_unique<TxtLog>(); },
         [](unsigned first, unsigned count) {
             std::string out;
             for (unsigned i = first; i < first + count; ++i)
                 out += Text(i) + "\n";
             return out;
         },
         Text},
        {"tab-separated", "app.tsv", [] { return std::make_unique<TsvLog>(); },
         [](unsigned first, unsigned count) {
             std::string out;
             for (unsigned i = first; i < first + count; ++i)
                 out += Text(i) + "\t" + std::to_string(i) + "\n";
             return out;
         },
         Text},
    };
    constexpr unsigned kEntries = 20000;
    constexpr unsigned kMore = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder;
        LogFileWriter writer(folder / c.file);
        writer.Rewrite(c.bytes(0, kEntries));
        const std::unique_ptr<IndexedFileLog> source = c.make();
        source->SetOptionValue(0, "No"); // no index stream
        const char* error = source->Open(writer.Path().c_str());
        ASSERT_TRUE(!error || !*error) << error;
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
        ASSERT_EQ(source->GetEntryCount(), kEntries);

        std::atomic<bool> looping{true};
        std::atomic<unsigned> builds{0};
        std::thread loop([&] {
            while (looping) {
                source->RefreshFileInfo();
                source->BuildIndex(true, nullptr, nullptr);
                ++builds;
            }
        });
        std::mt19937 rng(5);
        LogEntry* entry = source->CreateEntry();
        auto readsRight = [&](unsigned count, unsigned range) {
            unsigned wrong = 0;
            for (unsigned r = 0; r < count; ++r) {
                const unsigned i = rng() % range;
                if (!source->ReadEntry(i, entry, 0) || c.text(i) != entry->GetColumnText(0))
                    ++wrong;
            }
            return wrong;
        };
        EXPECT_EQ(readsRight(2000, kEntries), 0u);
        // Lines written now are indexed by the loop and read whole.
        writer.Append(c.bytes(kEntries, kMore));
        while (source->GetEntryCount() < kEntries + kMore)
            std::this_thread::yield();
        EXPECT_EQ(readsRight(2000, kEntries + kMore), 0u);
        looping = false;
        loop.join();
        source->DeleteEntry(entry);
        EXPECT_GT(builds.load(), 0u);
        EXPECT_EQ(source->GetEntryCount(), kEntries + kMore);
    }
}

} // namespace
