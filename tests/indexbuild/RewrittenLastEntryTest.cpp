// A log whose last entry is written again, in the same number of bytes, as two entries: the
// next incremental build (after the source is opened again, as the index thread does) finds
// them both, as a fresh build does, whether the file was written in place or renamed over the
// log, and whether its last write time is new or was put back as it was.

#include "FileSourceCases.h"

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

constexpr int kEntries = 200;

enum class Write { InPlace, RenamedOver };
enum class Time { New, PutBack };

void PrintTo(Write write, std::ostream* os)
{
    *os << (write == Write::InPlace ? "in place" : "renamed over");
}
void PrintTo(Time time, std::ostream* os)
{
    *os << (time == Time::New ? "new write time" : "write time put back");
}

// The log of kEntries entries whose last entry carries a message long enough that the log of
// the same entries but the last written as two (short messages each) has its size; false
// when no length fits.
bool SameSizeLogs(const Case& c, std::string& one, std::string& two)
{
    std::vector<std::string> messages = indexbuild::Messages(c, 0, kEntries + 1);
    messages[kEntries - 1] = "b1";
    messages[kEntries] = "b2";
    two = c.log(messages);
    messages.pop_back();
    for (std::size_t length = 1; length < 4096; ++length) {
        messages.back() = std::string(length, 'a');
        one = c.log(messages);
        if (one.size() == two.size())
            return true;
        if (one.size() > two.size())
            break;
    }
    return false;
}

bool SetTimes(const std::string& path, const timespec (&times)[2])
{
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

class RewrittenLastEntry : public indexbuild::FileSourceTest,
                           public ::testing::WithParamInterface<std::tuple<int, Write, Time>> {};

TEST_P(RewrittenLastEntry, IsFoundAsAFreshBuildFindsIt)
{
    const auto [index, write, time] = GetParam();
    const TextLogProfile profile = indexbuild::FieldProfile();
    const Case c = indexbuild::Cases(profile)[static_cast<std::size_t>(index)];
    std::string one, two;
    ASSERT_TRUE(SameSizeLogs(c, one, two));

    LogFileWriter writer(folder / c.file);
    writer.Rewrite(one);
    const std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(writer.Path().c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source->BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(source->GetEntryCount(), unsigned(kEntries));
    // An incremental build of the unchanged log, as every refresh makes.
    ASSERT_TRUE(source->BuildIndex(true, nullptr, nullptr));
    ASSERT_EQ(source->GetEntryCount(), unsigned(kEntries));

    struct stat before {};
    ASSERT_EQ(::stat(writer.Path().c_str(), &before), 0);
    if (write == Write::InPlace)
        writer.Overwrite(two);
    else
        writer.Replace(two);
    timespec times[2] = {before.st_atim, before.st_mtim};
    // A new time is set outright, so that it differs on a file system of coarse times too.
    if (time == Time::New)
        times[1].tv_sec += 10;
    ASSERT_TRUE(SetTimes(writer.Path(), times)) << std::strerror(errno);

    const int fresh = indexbuild::FreshCount(c, writer.Path());
    ASSERT_EQ(fresh, kEntries + 1) << "the rewritten log does not hold one entry more";
    error = source->Reopen(writer.Path().c_str());
    ASSERT_TRUE(!error || !*error) << error;
    EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(static_cast<int>(source->GetEntryCount()), fresh);
    // And the next build, of a log that has not changed since, keeps it so.
    EXPECT_TRUE(source->BuildIndex(true, nullptr, nullptr));
    EXPECT_EQ(static_cast<int>(source->GetEntryCount()), fresh);
}

std::string CaseName(const ::testing::TestParamInfo<std::tuple<int, Write, Time>>& info)
{
    const TextLogProfile profile = indexbuild::FieldProfile();
    std::string name;
    for (const char* p = indexbuild::Cases(profile)[static_cast<std::size_t>(std::get<0>(info.param))].name; *p; ++p)
        if (std::isalnum(static_cast<unsigned char>(*p)))
            name += *p;
    name += std::get<1>(info.param) == Write::InPlace ? "_InPlace" : "_RenamedOver";
    name += std::get<2>(info.param) == Time::New ? "_NewTime" : "_TimePutBack";
    return name;
}

INSTANTIATE_TEST_SUITE_P(EverySource, RewrittenLastEntry,
                         ::testing::Combine(::testing::Range(0, 8), ::testing::Values(Write::InPlace, Write::RenamedOver),
                                            ::testing::Values(Time::New, Time::PutBack)),
                         CaseName);

} // namespace
