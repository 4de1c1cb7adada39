// Strings of a vendor log that later lines refer to, after the log was written again: a line
// that refers to a string of a last line written again in place reads the string the file
// holds now, whether the write time is new or was put back; and a log replaced at its path
// reads its own strings once the source opens it again and builds its index from the start.

#include "QorvTestSupport.h"
#include "helpers/SourceRows.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <ostream>
#include <sys/stat.h>
#include <tuple>

using namespace testqorv;

namespace {

constexpr int kNotes = 30;

// kNotes notes, the last with every string made of the letter, and with refer one note more
// whose function name, file name and message refer to those of the last.
std::string Log(int major, char letter, bool refer)
{
    LogFile log(static_cast<std::uint8_t>(major));
    const std::string message(12, letter);
    const std::string file = std::string(1, letter) + ".cpp";
    const std::string function(3, letter);
    for (int i = 0; i + 1 < kNotes; ++i) {
        Message m;
        m.function2.text = m.function3.text = "F";
        m.file2.text = m.file3.text = "f.cpp";
        m.message2.text = m.message3.text = "note " + std::to_string(i);
        log.Add(m);
    }
    Message last;
    last.function2.text = last.function3.text = function;
    last.file2.text = last.file3.text = file;
    last.message2.text = last.message3.text = message;
    std::vector<std::uint32_t> words;
    const std::uint32_t offset = log.Add(last, &words);
    if (refer) {
        Message m;
        if (major == 2) {
            m.function2.reference = m.file2.reference = m.message2.reference = offset;
        } else {
            m.function3 = Ref3(words[0]);
            m.file3 = Ref3(words[1]);
            m.message3 = Ref3(words[2]);
        }
        log.Add(m);
    }
    return log.Bytes();
}

using testhelpers::FirstDifference;
using testhelpers::ReadAllRows;

std::vector<std::string> FreshRead(const std::string& path)
{
    QORVLog source;
    const char* error = source.Open(path.c_str());
    EXPECT_TRUE(!error || !*error) << error;
    EXPECT_TRUE(source.BuildIndex(false, nullptr, nullptr));
    return ReadAllRows(source);
}

// The index thread's refresh, then the entries.
std::vector<std::string> Refreshed(QORVLog& source, const std::string& path)
{
    const char* error = source.Reopen(path.c_str());
    EXPECT_TRUE(!error || !*error) << error;
    EXPECT_TRUE(source.BuildIndex(true, nullptr, nullptr));
    return ReadAllRows(source);
}

enum class Time { New, PutBack };

void PrintTo(Time time, std::ostream* os)
{
    *os << (time == Time::New ? "new write time" : "write time put back");
}

class QorvWrittenAgain : public ::testing::TestWithParam<std::tuple<int, Time>> {};

TEST_P(QorvWrittenAgain, ALineReferringToTheLastLineWrittenAgainReadsItsStringsAsTheyAreNow)
{
    const auto [major, time] = GetParam();
    testhelpers::TempFolder folder;
    const std::string path = folder / "day.qorvlog";
    const std::string before = Log(major, 'a', false);
    const std::string after = Log(major, 'z', false);
    ASSERT_EQ(before.size(), after.size());
    testhelpers::TempFolder::Write(path, before);
    QORVLog source;
    const char* error = source.Open(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(FirstDifference(ReadAllRows(source), FreshRead(path)), "");

    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
        ::close(fd);
    }
    timespec times[2] = {st.st_atim, st.st_mtim};
    if (time == Time::New)
        times[1].tv_sec += 10;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0) << std::strerror(errno);
    EXPECT_EQ(FirstDifference(Refreshed(source, path), FreshRead(path)), "");

    const std::string referred = Log(major, 'z', true);
    {
        const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        const std::string more = referred.substr(after.size());
        ASSERT_EQ(::write(fd, more.data(), more.size()), static_cast<ssize_t>(more.size()));
        ::close(fd);
    }
    const std::vector<std::string> fresh = FreshRead(path);
    ASSERT_EQ(fresh.size(), std::size_t(kNotes + 1));
    ASSERT_NE(fresh.back().find(std::string(12, 'z')), std::string::npos) << fresh.back();
    EXPECT_EQ(FirstDifference(Refreshed(source, path), fresh), "");
}

INSTANTIATE_TEST_SUITE_P(BothMajors, QorvWrittenAgain,
                         ::testing::Combine(::testing::Values(2, 3), ::testing::Values(Time::New, Time::PutBack)),
                         [](const auto& info) {
                             return "Major" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Time::New ? "_NewTime" : "_TimePutBack");
                         });

class QorvReplacedLog : public ::testing::TestWithParam<int> {};

TEST_P(QorvReplacedLog, ReadsItsOwnStringsOnceOpenedAndBuiltAgain)
{
    const int major = GetParam();
    testhelpers::TempFolder folder;
    const std::string path = folder / "day.qorvlog";
    testhelpers::TempFolder::Write(path, Log(major, 'a', true));
    QORVLog source;
    const char* error = source.Open(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(FirstDifference(ReadAllRows(source), FreshRead(path)), "");

    // Another log of the same shape renamed over it, as the program then opens it again.
    testhelpers::TempFolder::Write(path + ".new", Log(major, 'z', true));
    ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    error = source.Open(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(FirstDifference(ReadAllRows(source), FreshRead(path)), "");
}

INSTANTIATE_TEST_SUITE_P(BothMajors, QorvReplacedLog, ::testing::Values(2, 3),
                         [](const auto& info) { return "Major" + std::to_string(info.param); });

} // namespace
