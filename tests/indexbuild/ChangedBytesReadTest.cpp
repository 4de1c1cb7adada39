// Entries read after the next refresh (the source opened again, as the index thread does, and
// an incremental build) read what the file holds then, as a fresh source reads them, never
// bytes read before a change: the last entry written again in place in as many bytes, a last
// entry that was written as far as its size with zeros for its end (as a writer that sizes the
// file first fills it) and is then written whole, both with a new write time or the old one
// put back, and a last entry cut anywhere and then written whole.

#include "FileSourceCases.h"
#include "helpers/SourceRows.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

namespace {

using indexbuild::Case;
using testhelpers::LogFileWriter;

constexpr int kEntries = 40;

using testhelpers::FirstDifference;
using testhelpers::ReadAllRows;

std::vector<std::string> FreshRead(const Case& c, const std::string& path)
{
    const std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(path.c_str());
    EXPECT_TRUE(!error || !*error) << error;
    EXPECT_TRUE(source->BuildIndex(false, nullptr, nullptr));
    return ReadAllRows(*source);
}

// The index thread's refresh, then the entries as the view reads them.
std::vector<std::string> Refreshed(LogSource& source, const std::string& path)
{
    const char* error = source.Reopen(path.c_str());
    EXPECT_TRUE(!error || !*error) << error;
    EXPECT_TRUE(source.BuildIndex(true, nullptr, nullptr));
    return ReadAllRows(source);
}

std::unique_ptr<LogSource> OpenBuilt(const Case& c, const std::string& path)
{
    std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(path.c_str());
    EXPECT_TRUE(!error || !*error) << error;
    EXPECT_TRUE(source->BuildIndex(false, nullptr, nullptr));
    return source;
}

// The log of kEntries entries whose last message is twelve times the letter.
std::string LogEndingIn(const Case& c, char letter)
{
    std::vector<std::string> messages = indexbuild::Messages(c, 0, kEntries);
    messages.back() = std::string(12, letter);
    return c.log(messages);
}

enum class Change { Rewritten, FilledOverZeros };
enum class Time { New, PutBack };

void PrintTo(Change change, std::ostream* os)
{
    *os << (change == Change::Rewritten ? "last entry written again" : "last entry filled over zeros");
}
void PrintTo(Time time, std::ostream* os)
{
    *os << (time == Time::New ? "new write time" : "write time put back");
}

class SameSizeChange : public indexbuild::FileSourceTest,
                       public ::testing::WithParamInterface<std::tuple<int, Change, Time>> {};

TEST_P(SameSizeChange, ReadsAsAFreshSourceAfterTheRefresh)
{
    const auto [index, change, time] = GetParam();
    const TextLogProfile profile = indexbuild::FieldProfile();
    const Case c = indexbuild::Cases(profile)[static_cast<std::size_t>(index)];
    std::string before, after;
    if (change == Change::Rewritten) {
        before = LogEndingIn(c, 'a');
        after = LogEndingIn(c, 'z');
    } else {
        after = LogEndingIn(c, 'a');
        const std::size_t last = indexbuild::Log(c, kEntries - 1).size();
        const std::size_t half = last + (after.size() - last) / 2;
        before = after.substr(0, half) + std::string(after.size() - half, '\0');
    }
    ASSERT_EQ(before.size(), after.size());

    LogFileWriter writer(folder / c.file);
    writer.Rewrite(before);
    const std::unique_ptr<LogSource> source = OpenBuilt(c, writer.Path());
    const std::vector<std::string> old = ReadAllRows(*source);
    ASSERT_EQ(FirstDifference(old, FreshRead(c, writer.Path())), "");
    // A refresh of the log unchanged, read again.
    ASSERT_EQ(FirstDifference(Refreshed(*source, writer.Path()), old), "");

    struct stat st {};
    ASSERT_EQ(::stat(writer.Path().c_str(), &st), 0);
    writer.Overwrite(after);
    timespec times[2] = {st.st_atim, st.st_mtim};
    // A new time is set outright, so that it differs on a file system of coarse times too.
    if (time == Time::New)
        times[1].tv_sec += 10;
    ASSERT_EQ(::utimensat(AT_FDCWD, writer.Path().c_str(), times, 0), 0) << std::strerror(errno);

    const std::vector<std::string> fresh = FreshRead(c, writer.Path());
    ASSERT_NE(FirstDifference(old, fresh), "") << "the change reads as the log before it";
    EXPECT_EQ(FirstDifference(Refreshed(*source, writer.Path()), fresh), "");
    EXPECT_EQ(FirstDifference(Refreshed(*source, writer.Path()), fresh), "");
}

std::string SameSizeName(const ::testing::TestParamInfo<std::tuple<int, Change, Time>>& info)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    std::string name;
    for (const char* p = indexbuild::Cases(profile)[static_cast<std::size_t>(std::get<0>(info.param))].name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    name += std::get<1>(info.param) == Change::Rewritten ? "_LastEntryRewritten" : "_LastEntryFilledOverZeros";
    name += std::get<2>(info.param) == Time::New ? "_NewTime" : "_TimePutBack";
    return name;
}

INSTANTIATE_TEST_SUITE_P(EverySource, SameSizeChange,
                         ::testing::Combine(::testing::Range(0, 8),
                                            ::testing::Values(Change::Rewritten, Change::FilledOverZeros),
                                            ::testing::Values(Time::New, Time::PutBack)),
                         SameSizeName);

using CutLastEntry = indexbuild::FileSourceTest;

// The last entry is appended cut after any of its bytes, read, refreshed and read again; then
// its rest is appended.
TEST_F(CutLastEntry, WrittenWholeReadsAsAFreshSourceAfterTheRefresh)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    for (const Case& c : indexbuild::Cases(profile)) {
        SCOPED_TRACE(c.name);
        const std::string whole = indexbuild::Log(c, kEntries);
        const std::size_t from = indexbuild::Log(c, kEntries - 1).size();
        for (std::size_t cut = from + 1; cut < whole.size(); ++cut) {
            SCOPED_TRACE("cut after " + std::to_string(cut - from) + " of " + std::to_string(whole.size() - from) +
                         " bytes");
            LogFileWriter writer(folder / c.file);
            writer.Rewrite(whole.substr(0, from));
            const std::unique_ptr<LogSource> source = OpenBuilt(c, writer.Path());
            ReadAllRows(*source);
            writer.Append(whole.substr(from, cut - from));
            ReadAllRows(*source);
            const std::vector<std::string> cutRead = Refreshed(*source, writer.Path());
            ASSERT_EQ(FirstDifference(cutRead, FreshRead(c, writer.Path())), "");
            writer.Append(whole.substr(cut));
            const std::vector<std::string> fresh = FreshRead(c, writer.Path());
            ASSERT_EQ(fresh.size(), std::size_t(kEntries));
            EXPECT_EQ(FirstDifference(Refreshed(*source, writer.Path()), fresh), "");
        }
    }
}

} // namespace
