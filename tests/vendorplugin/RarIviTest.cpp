// RarIvi files: line headers of versions 8 to 10, variable integers, names by reference,
// substitution, the recovery from corrupt headers, the source's options, index and columns.

#include "vendorplugin/RarIvi.h"
#include "helpers/LogFileWriter.h"
#include "helpers/RarIviWriter.h"
#include "helpers/ScopedEnv.h"
#include "helpers/SourceRows.h"
#include "helpers/TempFolder.h"
#include "platform/StreamStore.h"
#include "vendorplugin/RarIviLine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <memory>

using namespace testrarivi;

namespace {

constexpr std::uint64_t kHour = 36000000000ull;
// 2009-02-13 23:30:00 UTC plus 7 ms and 1234 ticks.
constexpr std::uint64_t kTime = 128790414000000000ull + 70000 + 1234;

struct OpenFile {
    testhelpers::TempFolder folder;
    std::string path;
    std::unique_ptr<RarIvi> source = std::make_unique<RarIvi>();
    std::unique_ptr<RarIviLine> entry{static_cast<RarIviLine*>(source->CreateEntry())};
    std::vector<int> progress;

    explicit OpenFile(const std::string& bytes, bool build = true)
    {
        path = folder / "test.RarIvi";
        testhelpers::TempFolder::Write(path, bytes);
        const char* error = source->Open(path.c_str());
        EXPECT_EQ(error, nullptr) << error;
        if (build) {
            EXPECT_TRUE(source->BuildIndex(false, &OpenFile::Progress, this));
        }
    }
    static int Progress(int percent, unsigned, void* context)
    {
        static_cast<OpenFile*>(context)->progress.push_back(percent);
        return 1;
    }
    std::string Text(unsigned i)
    {
        source->ReadEntry(i, entry.get(), -1);
        return entry->GetColumnText(0);
    }
};

Line Note(const std::string& message)
{
    Line l;
    l.message = message;
    l.time = kTime;
    return l;
}

// A line with its parameters, its function name and its own format text.
Line Formatted(const std::string& parameters, const std::string& format, const std::string& function)
{
    Line l = Note(parameters);
    l.namesFormat = true;
    l.formatText = format;
    l.functionName = function;
    return l;
}

std::string OpenError(const std::string& bytes)
{
    testhelpers::TempFolder folder;
    testhelpers::TempFolder::Write(folder / "x.RarIvi", bytes);
    RarIvi source;
    const char* error = source.Open((folder / "x.RarIvi").c_str());
    return error ? error : "";
}

} // namespace

TEST(RarIviFormat, VariableIntegers)
{
    struct Case {
        std::string bytes;
        std::uint32_t value;
        std::size_t used;
    };
    const Case cases[] = {
        {"\x2A\x05", 2565, 2},
        {std::string("\x51\x00\x00\x01\x02", 5), 258, 5},
        {"\x07", 7, 1},
        {"\x1F", 15, 1},
        {"\x3F\xFF\xFF", 0xFFFFF, 3},
        {"\x4A\xBC\xDE\xF0", 0xABCDEF0, 4},
        {"\x9A", 0, 0}, // an unknown form consumes nothing
    };
    for (const Case& c : cases) {
        std::size_t pos = 0;
        std::uint32_t value = 1;
        ASSERT_TRUE(
            rarivi::ReadVarInt(reinterpret_cast<const std::uint8_t*>(c.bytes.data()), c.bytes.size(), pos, value));
        EXPECT_EQ(value, c.value);
        EXPECT_EQ(pos, c.used);
    }
    // The writer's forms read back; an integer cut short is refused.
    for (std::uint32_t v : {0u, 15u, 16u, 4095u, 4096u, 0xFFFFFu, 0x100000u, 0xFFFFFFFu, 0x10000000u, 0xFFFFFFFFu}) {
        const std::string bytes = VarInt(v);
        std::size_t pos = 0;
        std::uint32_t value = 0;
        ASSERT_TRUE(rarivi::ReadVarInt(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(), pos, value));
        EXPECT_EQ(value, v);
        pos = 0;
        EXPECT_EQ(rarivi::ReadVarInt(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size() - 1, pos, value),
                  bytes.size() == 1 && false);
    }
    EXPECT_EQ(rarivi::TypeOfCode(16), 25);
    EXPECT_EQ(rarivi::TypeOfCode(19), 25);
    EXPECT_EQ(rarivi::TypeOfCode(29), 25);
    EXPECT_EQ(rarivi::TypeOfCode(20), 14);
    EXPECT_EQ(rarivi::TypeOfCode(28), 22);
}

TEST(RarIviSource, OpenErrors)
{
    EXPECT_EQ(OpenError(File(10).Bytes()), "");
    EXPECT_EQ(OpenError(File(7).Bytes()), "Log file version 7 is less than minimum supported version 8");
    EXPECT_EQ(OpenError(File(11).Bytes()), "Log file version 11 is greater than maximum supported version 10.");
    EXPECT_EQ(OpenError(FileHeader(9, 0, "H", "RARIVX")), ""); // the sixth cookie byte is not checked
    EXPECT_EQ(OpenError(FileHeader(9, 0, "H", "RXRIVI")),
              "Invalid RARIVI binary log file.  Magic cookie does not match."
              "This file is either not a real qorvlog file or the file's contents are corrupt.");
    // A file shorter than the header reads as far as it goes; the cookie and version decide.
    EXPECT_EQ(OpenError(FileHeader(10).substr(0, 100)), "");
    EXPECT_EQ(OpenError(FileHeader(7).substr(0, 10)), "Log file version 7 is less than minimum supported version 8");
    EXPECT_EQ(OpenError("RAR"), "Invalid RARIVI binary log file.  Magic cookie does not match."
                                "This file is either not a real qorvlog file or the file's contents are corrupt.");
    EXPECT_EQ(OpenError(""), OpenError("RAR"));
    RarIvi source;
    const std::string first = source.Open("/no/such.RarIvi");
    EXPECT_TRUE(first.starts_with("Error opening log file: /no/such.RarIvi\n 0x2, ")) << first;
    EXPECT_EQ(std::string(source.Open("/no/such.RarIvi")).size(), first.size());
}

TEST(RarIviSource, VersionsEightAndNineReadFieldsAndTrailers)
{
    for (std::uint16_t version : {8, 9}) {
        File file(version);
        Line l = Note("hello world");
        l.fileName = "C:\\src\\mod\\x.cpp";
        l.line = 7;
        l.level = 21;
        l.indent = 2;
        l.threadId = 0x1A2C;
        l.context[0] = 300;
        if (version == 9)
            l.context[2] = 0x12345;
        file.Add(l);
        Line context = Note("ctx ");
        context.typeCode = kAddContext;
        context.context[0] = 42;
        file.Add(context);
        OpenFile open(file.Bytes());
        SCOPED_TRACE(version);
        ASSERT_EQ(open.source->GetEntryCount(), 2u);
        EXPECT_EQ(open.Text(0), "hello world");
        RarIviLine& e = *open.entry;
        EXPECT_STREQ(e.GetColumnText(4), "x.cpp(7)");
        EXPECT_STREQ(e.GetColumnRawText(4), "C:\\src\\mod\\x.cpp");
        EXPECT_STREQ(e.GetColumnText(5), "Warning(21)");
        EXPECT_STREQ(e.GetColumnText(1), "1a2c");
        EXPECT_STREQ(e.GetColumnText(7), "300");
        EXPECT_STREQ(e.GetColumnText(9), version == 9 ? "74565" : "0");
        EXPECT_EQ(e.GetIndent(), 2);
        EXPECT_EQ(open.Text(1), "[Add Context] ctx 42");
    }
}

TEST(RarIviSource, VersionTenNamesFormatsAndParameters)
{
    File file(10);
    Line named = Note("");
    named.fileName = "src\\named.cpp";
    named.functionName = "Named::Run";
    const std::uint32_t namedLine = file.Add(named);
    Line onward = Note("");
    onward.fileReference = namedLine;
    onward.functionReference = namedLine;
    const std::uint32_t onwardLine = file.Add(onward);
    Line formatted;
    formatted.time = kTime;
    formatted.namesFormat = true;
    formatted.formatText = "a={} b={}";
    formatted.message = std::string("1\0"
                                    "22\0",
                                    5);
    formatted.functionName = "Fn";
    const std::uint32_t formatLine = file.Add(formatted);
    struct Case {
        std::string parameters;
        std::string text;
    };
    const Case cases[] = {
        {std::string("1\0", 2), "Fn: a=1 b="},
        {"\x01", "Fn: a=[BINARY:.. - 0100] b={}"},
        {std::string("x\0y\0rest", 8), "Fn: a=x b=yrest"},
    };
    for (const Case& c : cases) {
        Line reuse = Note(c.parameters);
        reuse.functionName = "Fn";
        reuse.namesFormat = true;
        reuse.formatA = 0;
        reuse.formatB = formatLine;
        file.Add(reuse);
    }
    Line byReference = Note("msg");
    byReference.fileReference = onwardLine; // that line refers on: no name
    file.Add(byReference);
    Line raw = Note(std::string("raw text\0hidden", 15));
    raw.functionReference = namedLine;
    file.Add(raw);
    OpenFile open(file.Bytes());
    ASSERT_EQ(open.source->GetEntryCount(), 8u);
    EXPECT_EQ(open.Text(0), "Named::Run");
    EXPECT_STREQ(open.entry->GetColumnText(4), "named.cpp");
    EXPECT_EQ(open.Text(1), "Named::Run");
    EXPECT_STREQ(open.entry->GetColumnRawText(4), "src\\named.cpp");
    EXPECT_EQ(open.Text(2), "Fn: a=1 b=22");
    for (unsigned i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(open.Text(3 + i), cases[i].text) << i;
    EXPECT_EQ(open.Text(6), "[FILE NAME BAD FILE FORMAT]msg");
    EXPECT_EQ(open.Text(7), "Named::Run: raw text");
    EXPECT_STREQ(open.source->GetPropertyValue(19), "1");
    // Without function names a referenced name stays out; an inline one still leads.
    open.source->SetOptionValue(3, "No");
    EXPECT_EQ(open.Text(7), "raw text");
    EXPECT_EQ(open.Text(2), "Fna=1 b=22");
}

TEST(RarIviSource, CorruptHeadersOfVersionTenAreSkipped)
{
    File file(10);
    file.Add(Note("before"));
    file.Raw(std::string(13, '\x77'));
    file.Add(Note("after"));
    // A header whose lengths do not fit its line is corrupt too.
    std::string bad = LineV10(Note("short"));
    bad[0] = 19;
    file.Raw(bad);
    file.Add(Note("last"));
    OpenFile open(file.Bytes());
    ASSERT_EQ(open.source->GetEntryCount(), 5u);
    EXPECT_EQ(open.Text(0), "before");
    EXPECT_EQ(open.Text(1), "[Corrupt] ");
    EXPECT_EQ(open.entry->GetEntryType(), 11);
    EXPECT_EQ(open.Text(2), "after");
    EXPECT_EQ(open.Text(3), "[Corrupt] ");
    EXPECT_EQ(open.Text(4), "last");
    EXPECT_TRUE(open.progress.empty() || open.progress.back() != -1);
}

TEST(RarIviSource, CorruptHeadersOfVersionsEightAndNineStopTheScan)
{
    for (std::uint16_t version : {8, 9}) {
        File file(version);
        for (int i = 0; i < 3; ++i)
            file.Add(Note("x"));
        std::string bad = version == 8 ? LineV8(Note("y")) : LineV9(Note("y"));
        bad[0] = 10; // a header length below the header's own
        file.Raw(bad);
        file.Add(Note("z"));
        OpenFile open(file.Bytes());
        EXPECT_EQ(open.source->GetEntryCount(), 4u) << version;
        EXPECT_EQ(open.source->CountEntriesOfType(11), 1);
        EXPECT_EQ(open.progress.back(), -1);
    }
}

TEST(RarIviSource, TopicsThreadNamesAndColumns)
{
    File file(10, -60);
    Line topic = Note("Net|Sock");
    topic.typeCode = kAddTopic;
    topic.topic = 5;
    file.Add(topic);
    Line bare = Note("Plain");
    bare.typeCode = kAddTopic;
    bare.topic = 6;
    file.Add(bare);
    Line name = Note("worker");
    name.typeCode = kAddThreadName;
    name.threadId = 0x2A;
    file.Add(name);
    for (int i = 3; i < 30; ++i) {
        Line l = Note("n");
        l.threadId = 0x2A;
        l.topic = i == 4 ? 5 : i == 5 ? 6 : static_cast<std::uint16_t>(40000);
        file.Add(l);
    }
    Line start = Note("again");
    start.typeCode = kStart;
    file.Add(start);
    Line after = Note("late");
    after.threadId = 0x2A;
    file.Add(after);
    OpenFile open(file.Bytes());
    RarIviLine& e = *open.entry;
    open.Text(4);
    EXPECT_STREQ(e.GetColumnText(1), "2a worker");
    EXPECT_STREQ(e.GetColumnText(3), "Sock");
    EXPECT_STREQ(e.GetColumnText(6), "Net");
    EXPECT_EQ(e.GetColumnColor(3), 0u);
    open.Text(5);
    EXPECT_STREQ(e.GetColumnText(3), "Plain");
    EXPECT_STREQ(e.GetColumnText(6), "[System]");
    EXPECT_EQ(e.GetColumnColor(6), 0xFFFFFFu);
    open.Text(6);
    EXPECT_STREQ(e.GetColumnText(3), "[System]");
    EXPECT_STREQ(e.GetColumnText(6), "[System]");
    EXPECT_EQ(open.Text(30).substr(0, 15), "[Start Logging ");
    EXPECT_STREQ(e.GetColumnText(1), "0");
    open.Text(31);
    EXPECT_STREQ(e.GetColumnText(1), "2a"); // the start of a new session ends the name
    EXPECT_STREQ(open.source->GetPropertyValue(15), "2");
    EXPECT_STREQ(open.source->GetPropertyValue(16), "1");

    // Times at the log's origin (UTC + 1), in UTC, and in a zone half an hour off the hour.
    open.Text(4);
    EXPECT_STREQ(e.GetColumnText(2), "00:30:00.007");
    EXPECT_EQ(e.GetTime(), kTime + kHour);
    open.source->SetOptionValue(2, "Yes");
    EXPECT_STREQ(e.GetColumnText(2), "00:30:00.007_1234");
    open.source->SetOptionValue(4, "UTC");
    EXPECT_STREQ(e.GetColumnText(2), "00:30:00.007_1234");
    open.source->SetOptionValue(4, "Coordinated Universal Time (UTC)");
    EXPECT_STREQ(e.GetColumnText(2), "23:30:00.007_1234");
    {
        ScopedEnv zone("TZ", "Asia/Kolkata");
        ::tzset();
        open.source->SetOptionValue(4, "Local");
        EXPECT_STREQ(e.GetColumnText(2), "05:00:00.007_1234");
        EXPECT_STREQ(open.source->GetOptionValue(4), "Local (UTC +5)");
    }
    ::tzset();
    EXPECT_STREQ(open.source->GetPropertyValue(9), "+1 UTC");
    EXPECT_STREQ(open.source->GetPropertyValue(3), "12345678-9ABC-DEF0-12-345678");
    EXPECT_STREQ(open.source->GetPropertyValue(10), "HOST");
    EXPECT_EQ(open.source->GetColumnOrder(0), 2);
    e.Clear();
    EXPECT_STREQ(e.GetColumnText(14), "0");

    // Time stamps are the file's: any value, however far from a real time, gives a time.
    open.source->SetOptionValue(4, "Log Origin");
    e.time = 0;
    EXPECT_STREQ(e.GetColumnText(2), "01:00:00.000_0000");
    EXPECT_EQ(e.GetTime(), kHour);
    open.source->SetOptionValue(4, "Coordinated Universal Time (UTC)");
    for (std::uint64_t time : {0x8000000000000000ull, 0xFFFFFFFFFFFFFFFFull}) {
        e.time = time;
        e.GetColumnText(2);
        EXPECT_EQ(e.GetTime(), time);
    }
    {
        ScopedEnv zone("TZ", "America/Los_Angeles");
        ::tzset();
        open.source->SetOptionValue(4, "Local");
        const std::uint64_t shift = static_cast<std::uint64_t>(open.source->TimeZoneBias()) * 600000000;
        ASSERT_GT(shift, 0u);
        e.time = 0;
        EXPECT_EQ(e.GetTime(), 0u); // before 1601 counts as its start
        e.time = 0xFFFFFFFFFFFFFFFFull;
        EXPECT_EQ(e.GetTime(), e.time - shift);
    }
    ::tzset();
}

namespace {

// A version 10 log whose names are made of the letter: the machine in its header, a topic with
// its subsystem, a thread name, and notes of that topic and thread with a format text, a
// function and a file name of their own, and then notes that name those by reference.
std::string NamedLog(char letter)
{
    const std::string five(5, letter);
    File file(10);
    file.Mutable().replace(0, rarivi::kFileHeaderSize, FileHeader(10, 0, "host-" + five));
    Line topic = Note("subsystem-" + five + "|topic-" + five);
    topic.typeCode = kAddTopic;
    topic.topic = 5;
    file.Add(topic);
    Line name = Note("thread-" + five);
    name.typeCode = kAddThreadName;
    name.threadId = 0x2A;
    file.Add(name);
    std::vector<std::uint32_t> named;
    for (int i = 0; i < 10; ++i) {
        Line l = Formatted(std::string("1\0", 2), "format-" + five + " {}", "function_" + five);
        l.fileName = "file-" + five + ".cpp";
        l.threadId = 0x2A;
        l.topic = 5;
        named.push_back(file.Add(l));
    }
    for (const std::uint32_t at : named) {
        Line again = Note(std::string("2\0", 2));
        again.namesFormat = true;
        again.formatA = 0;
        again.formatB = at;
        again.functionReference = at;
        again.fileReference = at;
        again.threadId = 0x2A;
        again.topic = 5;
        file.Add(again);
    }
    return file.Bytes();
}

} // namespace

// The program's refresh of a log found replaced opens it again on the same source and builds its
// index from the start: from the open on, the source answers as a fresh one, with the names and
// texts of the new log, none of the old one's.
TEST(RarIviSource, AReplacedLogReadsItsOwnNamesOnceOpenedAgain)
{
    for (const bool renamed : {true, false}) {
        SCOPED_TRACE(renamed ? "another log renamed over it" : "written again in place");
        OpenFile open(NamedLog('a'));
        std::vector<std::string> rows = testhelpers::ReadAllRows(*open.source);
        ASSERT_EQ(rows.size(), 22u);
        ASSERT_NE(rows[2].find("| topic-aaaaa |"), std::string::npos) << rows[2];
        const std::string other = NamedLog('z');
        ASSERT_EQ(other.size(), NamedLog('a').size());
        if (renamed) {
            testhelpers::TempFolder::Write(open.path + ".new", other);
            ASSERT_EQ(std::rename((open.path + ".new").c_str(), open.path.c_str()), 0);
        } else {
            testhelpers::LogFileWriter(open.path).Overwrite(other);
        }
        const char* error = open.source->Open(open.path.c_str());
        ASSERT_EQ(error, nullptr) << error;
        RarIvi fresh;
        error = fresh.Open(open.path.c_str());
        ASSERT_EQ(error, nullptr) << error;
        EXPECT_EQ(testhelpers::FirstDifference(testhelpers::DescribeAndRead(*open.source, 22),
                                               testhelpers::DescribeAndRead(fresh, 22)),
                  "")
            << "right after the open";

        ASSERT_TRUE(open.source->BuildIndex(false, nullptr, nullptr));
        ASSERT_TRUE(fresh.BuildIndex(false, nullptr, nullptr));
        EXPECT_EQ(testhelpers::FirstDifference(testhelpers::DescribeAndRead(*open.source, 22),
                                               testhelpers::DescribeAndRead(fresh, 22)),
                  "");
        rows = testhelpers::ReadAllRows(*open.source);
        ASSERT_EQ(rows.size(), 22u);
        for (std::size_t i = 2; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].find("aaaaa"), std::string::npos) << rows[i];
            for (const char* text : {"| topic-zzzzz |", "| subsystem-zzzzz", "thread-zzzzz", "format-zzzzz",
                                     "function_zzzzz", "file-zzzzz.cpp"})
                EXPECT_NE(rows[i].find(text), std::string::npos) << text << " in " << rows[i];
        }
        for (const std::string& line : testhelpers::DescribeSource(*open.source))
            EXPECT_EQ(line.find("aaaaa"), std::string::npos) << line;
    }
}

TEST(RarIviSource, OptionsAndGrowth)
{
    RarIvi source;
    source.SetOptionValue(5, "c:\\src; d:\\lib , e:\\x\\");
    EXPECT_EQ(source.GetSourceDirectories(), (std::vector<std::string>{"c:\\src\\", " d:\\lib\\", "e:\\x\\"}));
    source.SetOptionValue(0, "yes");
    EXPECT_STREQ(source.GetOptionValue(0), "No");
    EXPECT_STREQ(source.GetOptionName(6), "Invalid Option");
    EXPECT_STREQ(source.GetOptionChoice(4, 3), "");

    File file(9);
    file.Add(Note("x"));
    OpenFile open(file.Bytes());
    EXPECT_EQ(open.source->CheckFileChange(), -1);
    testhelpers::TempFolder::Write(open.path, file.Bytes() + std::string(1048576, 'z'));
    EXPECT_EQ(open.source->CheckFileChange(), 0);
    testhelpers::TempFolder::Write(open.path, file.Bytes() + std::string(2 * 1048576 + 1, 'z'));
    EXPECT_EQ(open.source->CheckFileChange(), 1);
}

TEST(RarIviSource, IndexStreamIsSavedCheckedAndLoaded)
{
    File file(10);
    Line topic = Note("Sub|Topic");
    topic.typeCode = kAddTopic;
    topic.topic = 3;
    file.Add(topic);
    for (int i = 0; i < 102401; ++i)
        file.Add(Note("m"));
    OpenFile open(file.Bytes());
    platform::StreamReader reader;
    ASSERT_TRUE(reader.Open(open.path, RarIvi::kIndexStreamName));
    std::string stream(reader.Size(), '\0');
    reader.Read(stream.data(), stream.size());
    reader.Close();

    // A second source loads it, and reads the topic from it.
    RarIvi again;
    ASSERT_EQ(again.Open(open.path.c_str()), nullptr);
    ASSERT_TRUE(again.BuildIndex(false, nullptr, nullptr));
    EXPECT_EQ(again.GetEntryCount(), 102402u);
    EXPECT_EQ(again.GetTopicText(3), "Sub|Topic");

    // Streams of another layout, with counts that do not fit, or with more lines of a type than
    // lines, are not used.
    for (auto [at, value] : {std::pair<std::size_t, std::uint32_t>{0, 0x20041124},
                             {4, 0x7FFFFFFF},
                             {8, 0x7FFFFFFF},
                             {132 + 4 * 7, 5},
                             {28 + 4 * 3, 0x7FFFFFF0}}) {
        std::string changed = stream;
        for (int i = 0; i < 4; ++i)
            changed[at + i] = static_cast<char>(value >> (8 * i));
        platform::StreamWriter writer;
        ASSERT_TRUE(writer.Create(open.path, RarIvi::kIndexStreamName));
        writer.Write(changed.data(), changed.size());
        ASSERT_TRUE(writer.Commit());
        RarIvi source;
        source.SetOptionValue(1, "No");
        ASSERT_EQ(source.Open(open.path.c_str()), nullptr);
        source.SetOptionValue(1, "Yes");
        ASSERT_TRUE(source.BuildIndex(false, nullptr, nullptr));
        EXPECT_EQ(source.GetEntryCount(), 102402u) << at;
        std::int64_t typed = 0;
        for (int t = 0; t < source.GetEntryTypeCount(); ++t)
            typed += source.CountEntriesOfType(t);
        EXPECT_EQ(typed, 102402) << at;
    }
}

TEST(RarIviSource, TimeColumnOfTimesTheClockCannotShow)
{
    struct Case {
        std::uint64_t time;
        const char* sequenceNumbers;
        const char* shown;
    };
    // Log origin UTC+1: the column shows the time plus an hour.
    const Case cases[] = {
        {kTime, "No", "00:30:00.007"},
        {kTime, "Yes", "00:30:00.007_1234"},
        {kHour - 1, "Yes", "01:59:59.999_9999"},
        // Beyond what a system time holds: midnight, and never what the memory held before.
        {0xFFFFFFFFFFFFFFF0ull, "No", "00:00:00.000"},
        {0x8000000000000000ull, "Yes", "00:00:00.000_5808"},
    };
    for (const Case& c : cases) {
        File file(10, -60);
        Line l = Note("t");
        l.time = c.time;
        file.Add(l);
        OpenFile open(file.Bytes());
        open.source->SetOptionValue(2, c.sequenceNumbers);
        open.Text(0);
        EXPECT_STREQ(open.entry->GetColumnText(2), c.shown) << c.time;
    }
}

// One entry shows times one after the other in any order as each would show alone: the same
// second, the next, one before, the day's first and last, and times the clock cannot show.
TEST(RarIviSource, TimeColumnOfEntriesReadInAnyOrder)
{
    constexpr std::uint64_t kSecond = 10000000;
    constexpr std::uint64_t kDay = 86400 * kSecond;
    const std::uint64_t times[] = {kTime,
                                   kTime + 1,
                                   kTime + kSecond - 1,
                                   kTime + kSecond,
                                   kTime - 1,
                                   kTime + 5 * kSecond,
                                   0,
                                   1,
                                   kSecond - 1,
                                   kSecond,
                                   kDay - 1,
                                   kDay,
                                   1ull << 63,
                                   (1ull << 63) - 1,
                                   ~0ull,
                                   kTime + 9999,
                                   kTime + 10000,
                                   kTime};
    File file(10);
    for (const std::uint64_t time : times) {
        Line l = Note("t");
        l.time = time;
        file.Add(l);
    }
    OpenFile open(file.Bytes());
    open.source->SetOptionValue(2, "Yes");
    auto expected = [](std::uint64_t time) {
        const std::uint64_t rest = time < (1ull << 63) ? time % kDay : 0;
        const auto seconds = static_cast<unsigned>(rest / kSecond);
        char text[32];
        std::snprintf(text, sizeof text, "%02u:%02u:%02u.%03u_%04u", seconds / 3600, seconds / 60 % 60, seconds % 60,
                      static_cast<unsigned>(rest % kSecond / 10000), static_cast<unsigned>(time % 10000));
        return std::string(text);
    };
    const unsigned n = std::size(times);
    for (unsigned k = 0; k < 3 * n; ++k) {
        // In order, backwards, then by a stride that jumps about.
        const unsigned i = k < n ? k : k < 2 * n ? 2 * n - 1 - k : (k * 7) % n;
        open.Text(i);
        EXPECT_EQ(open.entry->GetColumnText(2), expected(times[i])) << i;
    }
}

// Parameters cut off by a file that shrank after the index was built: the message keeps its
// name and format text, then says what the read answered.
TEST(RarIviSource, ParametersCutOffKeepTheFormatText)
{
    struct Case {
        std::size_t cut; // bytes of the last line's parameters that remain
        const char* text;
    };
    const Case cases[] = {
        {0, "[Corrupt] Fn: a={} b={}[EOF reached while reading parameter values.]"},
        {2, "[Corrupt] Fn: a={} b={}[Reading parameter values failed, result=2, msgLength=5, error=0, "
            "RarIvi::GetEntry]"},
    };
    for (const Case& c : cases) {
        File file(10);
        Line formatted = Note(std::string("1\0", 2));
        formatted.namesFormat = true;
        formatted.formatText = "a={} b={}";
        formatted.functionName = "Fn";
        const std::uint32_t formatLine = file.Add(formatted);
        Line reuse = Note(std::string("1\0"
                                      "22\0",
                                      5));
        reuse.functionName = "Fn";
        reuse.namesFormat = true;
        reuse.formatA = 0;
        reuse.formatB = formatLine;
        file.Add(reuse);
        OpenFile open(file.Bytes());
        ASSERT_EQ(open.source->GetEntryCount(), 2u);
        std::filesystem::resize_file(open.path, file.Bytes().size() - 5 + c.cut);
        EXPECT_EQ(open.Text(1), c.text) << c.cut;
    }
}

// File names end at a zero byte and are Windows-1252, short and long alike.
TEST(RarIviSource, FileNamesEndAtZeroAndTurnIntoUtf8)
{
    struct Case {
        std::string name;
        const char* raw;
    };
    const Case cases[] = {
        {"caf\xE9.cpp", "caf\xC3\xA9.cpp"},
        {"dir\\na\xEFve-source-file.cpp", "dir\\na\xC3\xAFve-source-file.cpp"},
        {std::string("ab\0cd.cpp", 9), "ab"},
        {std::string("0123456789\0abcdef", 17), "0123456789"},
        {std::string("0123456789abcdef\0", 17), "0123456789abcdef"},
        {std::string("\xE9\0\xE9", 3), "\xC3\xA9"},
        {"plain\\ascii-name-of-some-length.cpp", "plain\\ascii-name-of-some-length.cpp"},
    };
    File file(10);
    for (const Case& c : cases) {
        Line l = Note("m");
        l.fileName = c.name;
        file.Add(l);
    }
    OpenFile open(file.Bytes());
    ASSERT_EQ(open.source->GetEntryCount(), std::size(cases));
    for (unsigned i = 0; i < std::size(cases); ++i) {
        open.Text(i);
        EXPECT_STREQ(open.entry->GetColumnRawText(4), cases[i].raw) << i;
    }
}

// Parameters fill every "{}" of the message in order, the function name's as well, and a "{" at
// the name's end pairs with no "}" of the format text.
TEST(RarIviSource, ParametersFillBracesOfTheWholeMessage)
{
    struct Case {
        std::string function;
        std::string format;
        std::string parameters;
        const char* text;
    };
    const Case cases[] = {
        {"op{}", "a={} b={}",
         std::string("1\0"
                     "2\0"
                     "3\0",
                     6),
         "op1: a=2 b=3"},
        {"op{", "}a={}", std::string("1\0", 2), "op{: }a=1"},
        {"Fn", "{}{}{", std::string("x\0y\0z", 5), "Fn: xy{z"},
        {"Fn", "{{}}", std::string("{}\0", 3), "Fn: {{}}"},
        {"Fn", "", std::string("rest\0", 5), "Fn: rest"},
    };
    File file(10);
    for (const Case& c : cases) {
        const Line formatted = Formatted(c.parameters, c.format, c.function);
        const std::uint32_t formatLine = file.Add(formatted);
        Line reuse = formatted;
        reuse.formatText.clear();
        reuse.formatA = 0;
        reuse.formatB = formatLine;
        file.Add(reuse);
    }
    OpenFile open(file.Bytes());
    ASSERT_EQ(open.source->GetEntryCount(), 2 * std::size(cases));
    for (unsigned i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(open.Text(2 * i), cases[i].text) << i;
        EXPECT_EQ(open.Text(2 * i + 1), cases[i].text) << i;
    }
}

// A line that names another's function name, file name and format text reads as that line:
// Windows-1252 bytes in any part turn into UTF-8, a name ends at a zero byte, and "{}" in a
// function name is filled first.
TEST(RarIviSource, NamesAndFormatsByReferenceReadAsInTheirLine)
{
    struct Case {
        std::string function;
        std::string file;
        std::string format;
        std::string parameters;
        const char* text;
        const char* raw;
    };
    const Case cases[] = {
        {"caf\xE9", "d\\\xE9t\xE9.cpp", "v={}", std::string("1\0", 2), "caf\xC3\xA9: v=1", "d\\\xC3\xA9t\xC3\xA9.cpp"},
        {"Fn", "plain.cpp", "\xB0{}", std::string("5\0", 2),
         "Fn: \xC2\xB0"
         "5",
         "plain.cpp"},
        {"Fn", "x.cpp", "v={}", std::string("a\xE9\0", 3), "Fn: v=a\xC3\xA9", "x.cpp"},
        {"Fn", "x.cpp", "v={}", std::string("1\0r\xE9st", 7), "Fn: v=1r\xC3\xA9st", "x.cpp"},
        {"op{}", "x.cpp", "a={}",
         std::string("1\0"
                     "2\0",
                     4),
         "op1: a=2", "x.cpp"},
        {"Fn", std::string("ab\0cd.cpp", 9), "v={}{}", std::string("\x01\x02", 2), "Fn: v=[BINARY:... - 010200]{}",
         "ab"},
        {"Fn", std::string("0123456789abcdef\0", 17), "plain text", "", "Fn: plain text", "0123456789abcdef"},
    };
    File file(10);
    for (const Case& c : cases) {
        Line first = Formatted(c.parameters, c.format, c.function);
        first.fileName = c.file;
        const std::uint32_t at = file.Add(first);
        Line again = Note(c.parameters);
        again.namesFormat = true;
        again.formatA = 0;
        again.formatB = at;
        again.functionReference = at;
        again.fileReference = at;
        file.Add(again);
    }
    OpenFile open(file.Bytes());
    ASSERT_EQ(open.source->GetEntryCount(), 2 * std::size(cases));
    for (unsigned i = 0; i < 2 * std::size(cases); ++i) {
        EXPECT_EQ(open.Text(i), cases[i / 2].text) << i;
        EXPECT_STREQ(open.entry->GetColumnRawText(4), cases[i / 2].raw) << i;
    }
}

namespace {

// Every field an entry shows, as one text: its columns, type, indent and time.
std::string Shown(RarIviLine& e)
{
    std::string shown =
        std::to_string(e.GetEntryType()) + "/" + std::to_string(e.GetIndent()) + "/" + std::to_string(e.GetTime());
    for (int c = 0; c < 15; ++c)
        shown += std::string("|") + e.GetColumnText(c) + "|" + e.GetColumnRawText(c);
    return shown;
}

} // namespace

// A read that fails shows the same whatever the entry held before.
TEST(RarIviSource, AFailedReadShowsOnlyWhatItsLineGave)
{
    for (std::uint16_t version : {8, 9}) {
        SCOPED_TRACE(version);
        File file(version);
        file.Add(Note("first"));
        Line error = Note("second");
        error.typeCode = kError;
        error.threadId = 0x2222;
        error.level = 3;
        error.context[0] = 77;
        error.fileName = "b.cpp";
        file.Add(error);
        std::string bad = version == 8 ? LineV8(Note("third")) : LineV9(Note("third"));
        bad[6] = static_cast<char>(bad[6] ^ 1); // one bit of the check word
        file.Raw(bad);
        OpenFile open(file.Bytes());
        ASSERT_EQ(open.source->GetEntryCount(), 3u);
        std::unique_ptr<RarIviLine> fresh(static_cast<RarIviLine*>(open.source->CreateEntry()));
        EXPECT_FALSE(open.source->ReadEntry(2, fresh.get(), -1));
        EXPECT_EQ(fresh->text, "[Corrupt] ");
        EXPECT_STREQ(fresh->GetColumnText(1), "0");
        EXPECT_STREQ(fresh->GetColumnText(5), "Always(0)");
        EXPECT_EQ(fresh->time, 0u);
        open.Text(1);
        EXPECT_STREQ(open.entry->GetColumnText(1), "2222");
        EXPECT_FALSE(open.source->ReadEntry(2, open.entry.get(), -1));
        EXPECT_EQ(Shown(*open.entry), Shown(*fresh));
    }
}

// A line that defines a name and stands cut at the end of a log being written is read once it
// is whole: the scan ends before it, and the next build goes on from there.
TEST(RarIviSource, ANameLineCutByTheEndOfAGrowingLogIsReadOnceWhole)
{
    struct Case {
        std::uint16_t version;
        std::uint8_t typeCode;
    };
    const Case cases[] = {{8, kAddTopic},      {9, kAddTopic},      {10, kAddTopic},
                          {8, kAddThreadName}, {9, kAddThreadName}, {10, kAddThreadName}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.version) + "/" + std::to_string(c.typeCode));
        File file(c.version);
        file.Add(Note("before"));
        Line naming = Note(c.typeCode == kAddTopic ? "Net|Sockets and more..." : "Receiver");
        naming.typeCode = c.typeCode;
        naming.topic = 7;
        naming.threadId = 0x2222;
        const std::string line = c.version == 8 ? LineV8(naming) : c.version == 9 ? LineV9(naming) : LineV10(naming);
        const std::uint32_t at = file.Raw(line);
        for (int i = 0; i < 3; ++i) {
            Line after = Note("after");
            after.topic = 7;
            after.threadId = 0x2222;
            file.Add(after);
        }
        const std::string bytes = file.Bytes();
        // Two bytes of the name are written so far.
        OpenFile open(bytes.substr(0, at + line.size() - naming.message.size() + 2));
        EXPECT_EQ(open.source->GetEntryCount(), 1u);
        EXPECT_TRUE(open.progress.empty() || open.progress.back() != -1);
        testhelpers::TempFolder::Write(open.path, bytes);
        ASSERT_TRUE(open.source->BuildIndex(true, nullptr, nullptr));
        ASSERT_EQ(open.source->GetEntryCount(), 5u);
        OpenFile fresh(bytes);
        for (unsigned i = 0; i < 5; ++i) {
            open.Text(i);
            fresh.Text(i);
            EXPECT_EQ(Shown(*open.entry), Shown(*fresh.entry)) << i;
        }
        open.Text(4);
        if (c.typeCode == kAddTopic) {
            EXPECT_STREQ(open.entry->GetColumnText(3), "Sockets and more...");
            EXPECT_STREQ(open.entry->GetColumnText(6), "Net");
        } else {
            EXPECT_STREQ(open.entry->GetColumnText(1), "2222 Receiver");
        }
    }
}
