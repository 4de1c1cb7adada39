// Strings of a vendor log that later lines refer to, after the log was written again: a line
// that refers to a string of a last line written again in place reads the string the file
// holds now, whether the write time is new or was put back; and a log replaced at its path
// shows its own names and strings once the source opens it again, before and after its index is
// built from the start.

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
// whose function name, file name and message refer to those of the last. With names the log's
// header property, topic (its subsystem and name), context field and the notes' thread names
// are made of the letter too, and every note is of that topic and thread.
std::string Log(int major, char letter, bool refer, bool names = false)
{
    const std::string five(5, letter);
    std::vector<std::pair<std::string, std::string>> properties;
    if (names)
        properties = {{"UUID", "00112233-4455-6677-8899-aabbccddee01"}, {"Machine", "machine-" + five}};
    LogFile log(static_cast<std::uint8_t>(major), 0, properties);
    const std::string message(12, letter);
    const std::string file = std::string(1, letter) + ".cpp";
    const std::string function(3, letter);
    if (names) {
        log.Topic(1, "subsystem-" + five, "topic-" + five);
        log.Context(0, "Thread", 5, "thread-label-" + five);
        log.Context(1, "Count-" + five, 1, "count-label-" + five);
    }
    const auto name = [&](Message& m) {
        if (!names)
            return;
        m.topic = 1;
        m.contexts = {CtxString2(0, "thread-" + five), Ctx32(1, 7)};
    };
    for (int i = 0; i + 1 < kNotes; ++i) {
        Message m;
        m.function2.text = m.function3.text = "F";
        m.file2.text = m.file3.text = "f.cpp";
        m.message2.text = m.message3.text = "note " + std::to_string(i);
        name(m);
        log.Add(m);
    }
    Message last;
    last.function2.text = last.function3.text = function;
    last.file2.text = last.file3.text = file;
    last.message2.text = last.message3.text = message;
    name(last);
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
        name(m);
        log.Add(m);
    }
    return log.Bytes();
}

using testhelpers::DescribeAndRead;
using testhelpers::DescribeSource;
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

enum class Replace { RenamedOver, WrittenAgain };

void PrintTo(Replace replace, std::ostream* os)
{
    *os << (replace == Replace::RenamedOver ? "another log renamed over it" : "written again in place");
}

class QorvReplacedLog : public ::testing::TestWithParam<std::tuple<int, Replace>> {};

// The program's refresh of a log found replaced opens it again on the same source and builds its
// index from the start: from the open on, the source answers as a fresh one, with the names and
// strings of the new log, none of the old one's.
TEST_P(QorvReplacedLog, ReadsItsOwnNamesAndStringsOnceOpenedAgain)
{
    const auto [major, replace] = GetParam();
    testhelpers::TempFolder folder;
    const std::string path = folder / "day.qorvlog";
    testhelpers::TempFolder::Write(path, Log(major, 'a', true, true));
    QORVLog source;
    const char* error = source.Open(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
    ASSERT_EQ(FirstDifference(ReadAllRows(source), FreshRead(path)), "");
    ASSERT_NE(ReadAllRows(source)[3].find("| topic-aaaaa |"), std::string::npos) << ReadAllRows(source)[3];
    const unsigned entries = source.GetEntryCount();

    // Another log of the same shape and size.
    const std::string other = Log(major, 'z', true, true);
    if (replace == Replace::RenamedOver) {
        testhelpers::TempFolder::Write(path + ".new", other);
        ASSERT_EQ(std::rename((path + ".new").c_str(), path.c_str()), 0);
    } else {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, other.data(), other.size(), 0), static_cast<ssize_t>(other.size()));
        ::close(fd);
    }
    error = source.Open(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    QORVLog fresh;
    error = fresh.Open(path.c_str());
    ASSERT_TRUE(!error || !*error) << error;
    EXPECT_EQ(FirstDifference(DescribeAndRead(source, entries), DescribeAndRead(fresh, entries)), "")
        << "right after the open";

    ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
    ASSERT_TRUE(fresh.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(FirstDifference(DescribeAndRead(source, entries), DescribeAndRead(fresh, entries)), "");
    const std::vector<std::string> rows = ReadAllRows(source);
    EXPECT_EQ(FirstDifference(rows, FreshRead(path)), "");
    for (const std::string& row : rows)
        EXPECT_EQ(row.find("aaaaa"), std::string::npos) << row;
    // The notes follow the topic and the two context lines.
    ASSERT_EQ(rows.size(), std::size_t(kNotes + 4));
    for (std::size_t i = 3; i < rows.size(); ++i) {
        EXPECT_NE(rows[i].find("| topic-zzzzz |"), std::string::npos) << rows[i];
        EXPECT_NE(rows[i].find("| subsystem-zzzzz"), std::string::npos) << rows[i];
        EXPECT_NE(rows[i].find(" thread-zzzzz |"), std::string::npos) << rows[i];
    }
    for (const std::string& line : DescribeSource(source))
        EXPECT_EQ(line.find("aaaaa"), std::string::npos) << line;
}

INSTANTIATE_TEST_SUITE_P(BothMajors, QorvReplacedLog,
                         ::testing::Combine(::testing::Values(2, 3),
                                            ::testing::Values(Replace::RenamedOver, Replace::WrittenAgain)),
                         [](const auto& info) {
                             return "Major" + std::to_string(std::get<0>(info.param)) +
                                    (std::get<1>(info.param) == Replace::RenamedOver ? "_RenamedOver"
                                                                                     : "_WrittenAgain");
                         });

} // namespace
