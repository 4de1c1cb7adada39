// Every file source under the threads that meet on it in the program while its log is written:
// the index thread refreshing it in a loop (the file's change asked for, the source opened
// again, an incremental build with progress calls), a second thread that asks and builds the
// same way, a reader of every entry's columns, and a writer that appends entries (some a piece
// at a time) and writes the last one again in place in as many bytes. Once the writer is done,
// one more refresh leaves the entries a fresh source reads. The ThreadSanitizer tree runs it,
// where a race ends it.

#include "FileSourceCases.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cctype>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using indexbuild::Case;
using testhelpers::LogFileWriter;

constexpr int kFirstEntries = 60;
// Each round appends an entry and writes it again; a bounded number, so the test ends.
constexpr int kRounds = 16;

int KeepGoing(int, unsigned, void*)
{
    return 1;
}

// The index thread's refresh as a refresh of the program makes it.
void Refresh(LogSource& source, const std::string& path)
{
    source.CheckFileChange();
    const char* error = source.Reopen(path.c_str());
    if ((!error || !*error) && source.IsOpen())
        source.BuildIndex(true, &KeepGoing, nullptr);
}

std::vector<std::string> ReadAll(LogSource& source)
{
    std::vector<std::string> rows;
    LogEntry* entry = source.CreateEntry();
    const int columns = source.GetColumnCount();
    for (unsigned i = 0; i < source.GetEntryCount(); ++i) {
        std::string row;
        if (source.ReadEntry(i, entry, -1))
            for (int c = 0; c < columns; ++c) {
                const char* text = entry->GetColumnText(c);
                row += std::string(text ? text : "") + " | ";
            }
        rows.push_back(row);
    }
    source.DeleteEntry(entry);
    return rows;
}

class SourceThreads : public indexbuild::FileSourceTest, public ::testing::WithParamInterface<int> {};

TEST_P(SourceThreads, EndAsAFreshSourceReadsTheLog)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    const Case c = indexbuild::Cases(profile)[static_cast<std::size_t>(GetParam())];
    std::vector<std::string> messages = indexbuild::Messages(c, 0, kFirstEntries);
    LogFileWriter writer(folder / c.file);
    // The file's bytes as written.
    std::string log = c.log(messages);
    writer.Rewrite(log);
    const std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(writer.Path().c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source->BuildIndex(false, &KeepGoing, nullptr));
    const std::string path = writer.Path();

    std::atomic<bool> writing{true};
    // Refreshes the index thread finished; the writer waits for them, never for a time.
    std::atomic<unsigned> refreshes{0};
    std::jthread indexThread([&] {
        while (writing.load()) {
            Refresh(*source, path);
            refreshes.fetch_add(1);
            refreshes.notify_all();
        }
    });
    std::jthread secondBuilder([&] {
        while (writing.load()) {
            source->CheckFileChange();
            source->BuildIndex(true, &KeepGoing, nullptr);
        }
    });
    std::jthread reader([&] {
        while (writing.load())
            ReadAll(*source);
    });
    // Two refreshes end after a write: one of them began after it.
    const auto refreshedTwice = [&] {
        const unsigned seen = refreshes.load();
        for (unsigned now = seen; now < seen + 2; now = refreshes.load())
            refreshes.wait(now);
    };

    std::string failure;
    for (int round = 0; round < kRounds && failure.empty(); ++round) {
        const int count = static_cast<int>(messages.size());
        if (c.unfinished && round % 2 == 0) {
            const auto [first, rest] = c.unfinished(c, count);
            writer.Append(first);
            refreshedTwice();
            writer.Append(rest);
            log += first + rest;
        } else {
            const std::string entry = indexbuild::Entries(c, count, 1);
            writer.Append(entry);
            log += entry;
        }
        messages.push_back(c.message(count));
        refreshedTwice();
        // The last entry written again in place, in as many bytes: its message in other letters.
        const std::size_t at = log.rfind(messages.back());
        if (at == std::string::npos) {
            failure = "the last message is not in the log";
            break;
        }
        messages.back() = std::string(messages.back().size(), static_cast<char>('a' + round));
        log.replace(at, messages.back().size(), messages.back());
        writer.Overwrite(log);
        refreshedTwice();
    }
    writing = false;
    indexThread.join();
    secondBuilder.join();
    reader.join();
    ASSERT_EQ(failure, "");

    Refresh(*source, path);
    const std::unique_ptr<LogSource> fresh = c.make();
    error = fresh->Open(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(fresh->BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(fresh->GetEntryCount(), messages.size());
    EXPECT_EQ(source->GetEntryCount(), fresh->GetEntryCount());
    EXPECT_EQ(ReadAll(*source), ReadAll(*fresh));
}

INSTANTIATE_TEST_SUITE_P(EverySource, SourceThreads, ::testing::Range(0, 8), [](const auto& info) {
    const TextLogProfile profile = indexbuild::FieldProfile();
    std::string name;
    for (const char* p = indexbuild::Cases(profile)[static_cast<std::size_t>(info.param)].name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    return name;
});

} // namespace
