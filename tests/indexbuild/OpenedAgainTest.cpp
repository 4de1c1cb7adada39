// A source that opens its path again after the log there was replaced (another log renamed over
// it, or the log written again in place, shorter or in as many bytes with other texts) answers as
// a fresh source that opened the new log: right after the open, before any build (its count,
// what it tells of the log, and every entry it reads, at the numbers of the old log's entries
// too), and after a build from the start, as the program's refresh does them.

#include "FileSourceCases.h"
#include "helpers/SourceRows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

namespace {

using indexbuild::Case;
using testhelpers::DescribeAndRead;
using testhelpers::DescribeSource;
using testhelpers::FirstDifference;
using testhelpers::LogFileWriter;
using testhelpers::ReadRows;

constexpr int kEntries = 40;

// The usual messages of count entries with every letter and digit made the letter, and longer by
// extra letters: logs of the same count, extra and other letters have the same size.
std::string Log(const Case& c, int count, char letter, int extra = 0)
{
    std::vector<std::string> messages = indexbuild::Messages(c, 0, count);
    for (std::string& message : messages) {
        std::replace_if(
            message.begin(), message.end(), [](char ch) { return std::isalnum(static_cast<unsigned char>(ch)); },
            letter);
        message.append(static_cast<std::size_t>(extra), letter);
    }
    return c.log(messages);
}

std::unique_ptr<LogSource> Opened(const Case& c, const std::string& path)
{
    std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(path.c_str());
    EXPECT_TRUE(!error || !*error) << error;
    return source;
}

enum class Replace { RenamedOver, WrittenShorter, WrittenSameSize };

void PrintTo(Replace replace, std::ostream* os)
{
    *os << (replace == Replace::RenamedOver      ? "another log renamed over it"
            : replace == Replace::WrittenShorter ? "written again shorter"
                                                 : "written again in as many bytes");
}

class OpenedAgain : public indexbuild::FileSourceTest,
                    public ::testing::WithParamInterface<std::tuple<int, Replace>> {};

TEST_P(OpenedAgain, AnswersAsAFreshSourceOfTheNewLog)
{
    const auto [index, replace] = GetParam();
    const TextLogProfile profile = indexbuild::FieldProfile();
    const Case c = indexbuild::Cases(profile)[static_cast<std::size_t>(index)];
    LogFileWriter writer(folder / c.file);
    writer.Rewrite(Log(c, kEntries, 'a'));
    const std::unique_ptr<LogSource> source = Opened(c, writer.Path());
    ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
    // Every entry read once, so that whatever the source keeps of what it read is kept.
    const std::vector<std::string> old = DescribeAndRead(*source, kEntries);
    ASSERT_EQ(source->GetEntryCount(), unsigned(kEntries));

    switch (replace) {
    case Replace::RenamedOver:
        writer.Replace(Log(c, kEntries - 10, 'z'));
        break;
    case Replace::WrittenShorter:
        writer.Rewrite(Log(c, kEntries / 2, 'z'));
        break;
    case Replace::WrittenSameSize: {
        const std::string same = Log(c, kEntries, 'z');
        ASSERT_EQ(same.size(), Log(c, kEntries, 'a').size());
        writer.Overwrite(same);
        break;
    }
    }

    const char* error = source->Open(writer.Path().c_str());
    ASSERT_TRUE(!error || !*error) << error;
    const std::unique_ptr<LogSource> fresh = Opened(c, writer.Path());
    EXPECT_EQ(FirstDifference(DescribeAndRead(*source, kEntries), DescribeAndRead(*fresh, kEntries)), "")
        << "right after the open";

    ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
    ASSERT_TRUE(fresh->BuildIndex(false, nullptr, nullptr));
    ASSERT_GT(fresh->GetEntryCount(), 0u);
    const std::vector<std::string> now = DescribeAndRead(*fresh, kEntries);
    ASSERT_NE(FirstDifference(old, now), "") << "the new log reads as the old one";
    EXPECT_EQ(FirstDifference(DescribeAndRead(*source, kEntries), now), "") << "after a build from the start";
}

std::string OpenedAgainName(const ::testing::TestParamInfo<std::tuple<int, Replace>>& info)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    std::string name;
    for (const char* p = indexbuild::Cases(profile)[static_cast<std::size_t>(std::get<0>(info.param))].name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    const Replace replace = std::get<1>(info.param);
    return name + (replace == Replace::RenamedOver      ? "_RenamedOver"
                   : replace == Replace::WrittenShorter ? "_WrittenShorter"
                                                        : "_WrittenSameSize");
}

INSTANTIATE_TEST_SUITE_P(EverySource, OpenedAgain,
                         ::testing::Combine(::testing::Range(0, 8),
                                            ::testing::Values(Replace::RenamedOver, Replace::WrittenShorter,
                                                              Replace::WrittenSameSize)),
                         OpenedAgainName);

// A reader on another thread while the source opens the log that was renamed over its own (the
// index thread stopped, as the program opens it), then builds its index from the start: while
// the log is opened each entry it reads is the old log's as the source read it, or what a fresh
// source of the new log reads right after its open; once the open has returned, only the latter
// until the build, and then that or what the fresh source reads after its build (or nothing,
// past the entries indexed so far). The ThreadSanitizer tree runs it, where a race ends it.
using OpenedUnderAReader = indexbuild::FileSourceTest;

TEST_F(OpenedUnderAReader, ReadsTheOldLogOrTheNewOneNeverAMix)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    for (const Case& c : indexbuild::Cases(profile)) {
        SCOPED_TRACE(c.name);
        LogFileWriter writer(folder / c.file);
        writer.Rewrite(Log(c, kEntries, 'a'));
        const std::unique_ptr<LogSource> source = Opened(c, writer.Path());
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
        const std::vector<std::string> old = ReadRows(*source, kEntries);
        // Entries that begin elsewhere: the old offsets read pieces of them.
        writer.Replace(Log(c, kEntries - 10, 'z', 3));
        const std::unique_ptr<LogSource> fresh = Opened(c, writer.Path());
        const std::vector<std::string> opened = ReadRows(*fresh, kEntries);
        ASSERT_TRUE(fresh->BuildIndex(false, nullptr, nullptr));
        const std::vector<std::string> built = ReadRows(*fresh, kEntries);

        // 0 before the open, 1 while it runs, 2 once it has returned, 3 from the build on.
        std::atomic<int> phase{0};
        std::atomic<int> passes{0};
        std::atomic<bool> stop{false};
        std::atomic<bool> ended{false};
        std::string fault;
        std::jthread reader([&] {
            while (!stop.load() && fault.empty()) {
                const int began = phase.load();
                const std::vector<std::string> rows = ReadRows(*source, kEntries);
                const bool beforeTheBuild = phase.load() < 3;
                for (unsigned i = 0; i < rows.size() && fault.empty(); ++i) {
                    const std::string& row = rows[i];
                    if (began < 2) {
                        if (row != old[i] && row != opened[i])
                            fault = row + " while the log was opened";
                    } else if (beforeTheBuild) {
                        if (row != opened[i])
                            fault = row + " once the open returned";
                    } else if (row != opened[i] && row != built[i] && row != std::to_string(i) + ": not read") {
                        fault = row + " while the index was built";
                    }
                }
                DescribeSource(*source);
                passes.fetch_add(1);
                passes.notify_all();
            }
            ended.store(true);
            passes.fetch_add(1);
            passes.notify_all();
        });
        // However the test ends, the reader does.
        const struct Stop {
            std::atomic<bool>& stop;
            ~Stop() { stop.store(true); }
        } stopReader{stop};
        const auto awaitPasses = [&](int more) {
            const int target = passes.load() + more;
            for (int seen = passes.load(); seen < target && !ended.load(); seen = passes.load())
                passes.wait(seen);
        };
        awaitPasses(1);
        phase.store(1);
        const char* error = source->Open(writer.Path().c_str());
        phase.store(2);
        ASSERT_TRUE(!error || !*error) << error;
        // At least one whole pass between the open and the build.
        awaitPasses(2);
        phase.store(3);
        // The index thread's build from the start.
        error = source->Reopen(writer.Path().c_str());
        ASSERT_TRUE(!error || !*error) << error;
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
        awaitPasses(2);
        stop.store(true);
        reader.join();
        EXPECT_EQ(fault, "");
        EXPECT_EQ(FirstDifference(ReadRows(*source, kEntries), built), "");
    }
}

// DescribeAndRead but for the properties: some tell what the source holds for its log (the
// index's reserve, the strings it keeps of what was read), which depends on how the log grew
// and what was read of it before.
std::vector<std::string> Built(LogSource& source, unsigned entries)
{
    std::vector<std::string> lines = DescribeAndRead(source, entries);
    std::erase_if(lines, [](const std::string& line) { return line.starts_with("property "); });
    return lines;
}

// The log through a random run of changes, each followed by what the program's refresh does
// then: a log that grew is opened again as the index thread does (Reopen) and indexed on from
// where it was; a log replaced (renamed over, written again shorter or in as many bytes) is
// opened afresh and indexed from the start. After each step the source reads as a fresh source
// of the log as it stands, right after the open too.
using OpenedAgainRandomly = indexbuild::FileSourceTest;

TEST_F(OpenedAgainRandomly, EveryStepReadsAsAFreshSource)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    const std::vector<Case> cases = indexbuild::Cases(profile);
    for (std::size_t index = 0; index < cases.size(); ++index) {
        const Case& c = cases[index];
        SCOPED_TRACE(c.name);
        std::mt19937 random(static_cast<std::uint32_t>(1 + index));
        const auto pick = [&random](int from, int to) { return std::uniform_int_distribution<int>(from, to)(random); };
        // The model: the messages the log holds.
        std::vector<std::string> messages;
        const auto letters = [&](int count, char letter) {
            std::vector<std::string> texts;
            for (int i = 0; i < count; ++i)
                texts.push_back(std::string(static_cast<std::size_t>(pick(1, 12)), letter));
            return texts;
        };
        messages = letters(pick(1, 30), 'a');
        LogFileWriter writer(folder / c.file);
        writer.Rewrite(c.log(messages));
        const std::unique_ptr<LogSource> source = Opened(c, writer.Path());
        ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
        for (int step = 0; step < 16; ++step) {
            const std::string before = c.log(messages);
            const unsigned shown = source->GetEntryCount();
            const int change = pick(0, 3);
            const char letter = static_cast<char>('a' + pick(0, 25));
            std::string trace;
            if (change == 0) {
                const std::vector<std::string> more = letters(pick(1, 10), letter);
                messages.insert(messages.end(), more.begin(), more.end());
                const std::string after = c.log(messages);
                ASSERT_EQ(after.substr(0, before.size()), before);
                writer.Append(after.substr(before.size()));
                trace = "grown by " + std::to_string(more.size());
            } else if (change == 1) {
                messages = letters(pick(1, 30), letter);
                writer.Replace(c.log(messages));
                trace = "renamed over";
            } else if (change == 2) {
                messages = letters(pick(1, static_cast<int>(messages.size())), letter);
                writer.Rewrite(c.log(messages));
                trace = "written again";
            } else {
                for (std::string& message : messages)
                    message.assign(message.size(), letter);
                const std::string same = c.log(messages);
                ASSERT_EQ(same.size(), before.size());
                writer.Overwrite(same);
                trace = "written again in as many bytes";
            }
            SCOPED_TRACE("step " + std::to_string(step) + ": " + trace + " to " + std::to_string(messages.size()) +
                         " entries");
            const std::unique_ptr<LogSource> fresh = Opened(c, writer.Path());
            if (change == 0) {
                const char* error = source->Reopen(writer.Path().c_str());
                ASSERT_TRUE(!error || !*error) << error;
                ASSERT_TRUE(source->BuildIndex(true, nullptr, nullptr));
            } else {
                const char* error = source->Open(writer.Path().c_str());
                ASSERT_TRUE(!error || !*error) << error;
                ASSERT_EQ(FirstDifference(DescribeAndRead(*source, shown), DescribeAndRead(*fresh, shown)), "")
                    << "right after the open";
                error = source->Reopen(writer.Path().c_str());
                ASSERT_TRUE(!error || !*error) << error;
                ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
            }
            ASSERT_TRUE(fresh->BuildIndex(false, nullptr, nullptr));
            ASSERT_EQ(fresh->GetEntryCount(), messages.size());
            ASSERT_EQ(FirstDifference(Built(*source, shown), Built(*fresh, shown)), "");
        }
    }
}

} // namespace
