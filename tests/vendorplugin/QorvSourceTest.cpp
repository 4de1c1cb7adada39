// The vendor log source: opening, options, properties, columns and the entry's texts.

#include "QorvTestSupport.h"
#include "helpers/ScopedEnv.h"

#include <ctime>

using namespace testqorv;
using qorvtest::OpenLog;

namespace {

// Fills in the version 3 message text and nothing else. Callers that need a file, level, topic or
// time set those fields before adding the message to a log.
Message Note(const std::string& message)
{
    Message m;
    m.message3.text = message;
    return m;
}

// Gives back the text Open reports, with a null result and an empty string both meaning success.
// The text is copied while the source still exists, and a failed open must leave the source
// closed.
std::string Opened(const std::string& bytes)
{
    testhelpers::TempFolder folder;
    testhelpers::TempFolder::Write(folder / "x.qorvlog", bytes);
    QORVLog source;
    const char* error = source.Open((folder / "x.qorvlog").c_str());
    std::string text = error ? error : "";
    if (!text.empty()) {
        EXPECT_FALSE(source.IsOpen()) << text;
    }
    return text;
}

} // namespace

TEST(QorvSource, OpenErrors)
{
    std::string bytes = LogFile(3).Bytes();
    EXPECT_EQ(Opened(bytes), "");

    std::string badMagic = bytes;
    badMagic[11] = 'X';
    EXPECT_EQ(Opened(badMagic), "Invalid QORV binary log file.  Magic cookie does not match.\n"
                                "This file is either not a real qorvlog file or the file's contents are corrupt.");
    EXPECT_EQ(Opened(LogFile(4, 0, {}, 1).Bytes()),
              "Log file version 4.1 is greater than maximum supported version 3.x");
    EXPECT_EQ(Opened(LogFile(1, 0, {}, 5).Bytes()), "Log file version 1.5 is less than minimum supported version 2.0");
    // A log with no lines takes 22 bytes, as the next test measures, so 21 bytes end inside the
    // header. Just the start is compared because what follows error= comes from the system.
    EXPECT_TRUE(Opened(bytes.substr(0, 21)).starts_with("Reading file header failed\nerror="));

    QORVLog source;
    // Building a string straight from the result relies on Open failing here, since a null pointer
    // must not reach the std::string constructor. Error 2 is the system's number for a file not
    // found.
    const std::string missing = source.Open("/nonexistent/x.qorvlog");
    EXPECT_TRUE(missing.starts_with("Error opening log file: /nonexistent/x.qorvlog, error=2, ")) << missing;
}

TEST(QorvSource, HeaderOnlyLogHoldsNoLine)
{
    LogFile log(2);
    ASSERT_EQ(log.Bytes().size(), 22u);
    OpenLog open(log.Bytes());
    EXPECT_EQ(open.source->GetEntryCount(), 0u);
    // No Add Context line: six columns, no Subsystem column.
    EXPECT_EQ(open.source->GetColumnCount(), 6);
    // An index equal to the count reads nothing and succeeds.
    EXPECT_TRUE(open.source->ReadEntry(0, open.entry.get(), -1));
    // A new entry starts as type 14 and a cleared one has type 15, so this shows that the read did
    // reset the entry.
    EXPECT_EQ(open.entry->GetEntryType(), 15);
}

TEST(QorvSource, Properties)
{
    // Host is given twice on purpose. The two names follow the 15 fixed properties, 0 to 14, so
    // the count is 17, and index 16 holds the later value, box2. Index 17 is the first invalid
    // one.
    LogFile log(3, -60, {{"UUID", "00112233-4455-6677-8899-aabbccddeeff"}, {"Host", "box"}, {"Host", "box2"}}, 7);
    log.Topic(1, "S", "T");
    log.Context(0, "Thread", 5, "Thread Name");
    log.Context(2, "Obj", 1, "Ctx Attrib 2");
    log.Add(Note("x"));
    OpenLog open(log.Bytes());
    ASSERT_EQ(open.source->GetPropertyCount(), 17);
    const std::pair<int, const char*> expected[] = {
        {2, "3.7"}, {8, "QORVLOG"}, {9, " + 1 UTC"}, {10, "1"}, {14, "0+0+0 = 0"}, {16, "box2"},
    };
    for (const auto& [i, value] : expected)
        EXPECT_STREQ(open.source->GetPropertyValue(i), value) << i;
    EXPECT_STREQ(open.source->GetPropertyName(15), "UUID");
    EXPECT_STREQ(open.source->GetPropertyName(17), "Invalid Property");
    EXPECT_STREQ(open.source->GetPropertyName(9), "Time Zone");
    // The log has four lines, one topic, two contexts and one note, so 16 bytes come to four per
    // line. The reserved amount is left open.
    const std::string indexSize = open.source->GetPropertyValue(6);
    EXPECT_TRUE(indexSize.starts_with("16 bytes (") && indexSize.ends_with(" reserved)")) << indexSize;

    // The attribute columns: a label "Ctx Attrib n" picks its own images.
    EXPECT_EQ(open.source->GetColumnCount(), 9);
    // Slot 0, the thread, gets no attribute column. Slot n stands in column 6 + n, so defining
    // slot 2 also brings in column 7 for the undefined slot 1, which makes nine columns.
    EXPECT_STREQ(open.source->GetColumnName(6), "Subsystem");
    EXPECT_STREQ(open.source->GetColumnName(7), ""); // slot 1 keeps the defaults: no label
    EXPECT_STREQ(open.source->GetColumnName(8), "Ctx Attrib 2");
    EXPECT_EQ(open.source->GetColumnAlignment(7), 0);
    // The caller owns the returned icon, hence the unique_ptr.
    std::unique_ptr<Icon> icon(open.source->GetColumnIcon(8));
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->width, 16);
    std::unique_ptr<Icon> type(open.source->GetEntryTypeIcon(15));
    EXPECT_TRUE(type);
    EXPECT_STREQ(open.source->GetEntryTypeName(13), "Add Security Context");
}

TEST(QorvSource, Options)
{
    QORVLog source;
    EXPECT_STREQ(source.GetOptionValue(0), "No");
    // Choices are matched by exact case, and a text that matches none leaves the value as it was.
    source.SetOptionValue(0, "yes");
    EXPECT_STREQ(source.GetOptionValue(0), "No");
    source.SetOptionValue(0, "Yes");
    EXPECT_STREQ(source.GetOptionValue(0), "Yes");
    EXPECT_STREQ(source.GetOptionValue(4), "Yes");
    EXPECT_STREQ(source.GetOptionValue(7), "2048");
    source.SetOptionValue(7, "512");
    // The option is in megabytes and the limit in bytes: 512 * 1024 * 1024 = 536870912.
    EXPECT_EQ(source.GetFileCacheLimit(), 536870912u);
    EXPECT_STREQ(source.GetOptionValue(7), "512");
    // Both separators, the blanks around them and a missing or present final backslash are
    // covered. Reading the option back gives the normalized list joined by semicolons.
    source.SetOptionValue(6, "C:\\src;D:\\inc , E:\\x\\");
    EXPECT_EQ(source.GetSourceDirectories(), (std::vector<std::string>{"C:\\src\\", "D:\\inc\\", "E:\\x\\"}));
    EXPECT_STREQ(source.GetOptionValue(6), "C:\\src\\;D:\\inc\\;E:\\x\\");
    EXPECT_STREQ(source.GetOptionName(9), "Invalid Option");
    EXPECT_STREQ(source.GetOptionValue(9), "Invalid Option");
    EXPECT_EQ(source.GetOptionChoiceCount(5), 3);
    EXPECT_EQ(source.GetOptionChoiceCount(6), 0);
    EXPECT_STREQ(source.GetOptionChoice(8, 1), "No");
    EXPECT_STREQ(source.GetOptionChoice(5, 2), "Coordinated Universal Time (UTC)");

    // The origin choice taken before Open applies the file's own bias at Open.
    source.SetOptionValue(5, "Coordinated Universal Time (UTC)");
    // The offset in the text need not fit the file: +2 is accepted here, and after Open the option
    // reads +1, from the file's bias of -60 minutes. Choosing UTC first makes sure that this call
    // is what selects the origin.
    source.SetOptionValue(5, "Log Origin (UTC +2)");
    testhelpers::TempFolder folder;
    testhelpers::TempFolder::Write(folder / "x.qorvlog", LogFile(3, -60).Bytes());
    ASSERT_EQ(source.Open((folder / "x.qorvlog").c_str()), nullptr);
    EXPECT_STREQ(source.GetOptionValue(5), "Log Origin (UTC +1)");
    EXPECT_EQ(source.TimeZoneBias(), -60);
    source.SetOptionValue(5, "Coordinated Universal Time (UTC)");
    EXPECT_EQ(source.TimeZoneBias(), 0);
    source.SetOptionValue(5, "whatever");
    EXPECT_STREQ(source.GetOptionValue(5), "Coordinated Universal Time (UTC)");
    EXPECT_STREQ(source.GetOptionChoice(5, 0), "Local (UTC -0)"); // the tests run in UTC
}

TEST(QorvSource, EntryColumnsAndTimes)
{
    LogFile log(3, -60);
    log.Topic(5, "Net", "Sock");
    Message m = Note("x");
    m.ns = Ns(23 * 3600 + 30 * 60);
    m.sequence = 42;
    m.topic = 5;
    m.level = 20;
    m.file3.text = "src/win\\a.cpp";
    log.Add(m);
    // The same message is changed and added again, so fields not set anew, such as the time, carry
    // over to the later lines. The topic definition is entry 0, which puts the four messages at
    // entries 1 to 4.
    m.sequence = 123456;
    m.topic = 9;
    m.level = 21;
    m.file3.text = "";
    m.line = 120;
    log.Add(m);
    m.level = 100;
    m.topic = 0;
    log.Add(m);
    m.level = 101;
    log.Add(m);
    OpenLog open(log.Bytes());
    QORVLogEntry& e = *open.entry;
    open.Text(1);
    // Log origin is UTC + 1.
    EXPECT_STREQ(e.GetColumnText(2), "00:30:00.000");
    // The entry keeps UTC in units of 100 ns, and GetTime adds the zone: 60 minutes * 60 s *
    // 10000000 = 36000000000.
    EXPECT_EQ(e.GetTime(), e.time + 36000000000ull);
    EXPECT_STREQ(e.GetColumnText(3), "Sock");
    EXPECT_STREQ(e.GetColumnText(6), "Net");
    EXPECT_EQ(e.GetColumnColor(3), 0u);
    EXPECT_STREQ(e.GetColumnText(4), "win\\a.cpp");
    // Levels 20, 21, 100 and 101 stand on both sides of the limits where the level's name changes.
    EXPECT_STREQ(e.GetColumnText(5), "Error(20)");
    EXPECT_EQ(e.GetColumnColor(5), 0xC0C0FFu);
    // The entry is not read again after the option changes, so its text must follow the source's
    // current options.
    open.source->SetOptionValue(3, "Yes");
    EXPECT_STREQ(e.GetColumnText(2), "00:30:00.000_0042");
    open.source->SetOptionValue(5, "Coordinated Universal Time (UTC)");
    EXPECT_STREQ(e.GetColumnText(2), "23:30:00.000_0042");
    EXPECT_EQ(e.GetTime(), e.time);

    open.Text(2);
    // Four digits are a minimum width: 42 is padded to 0042, while 123456 is shown whole.
    EXPECT_STREQ(e.GetColumnText(2), "23:30:00.000_123456");
    // Topic 9 was not defined, so its number stands in for the name. Topic 0, used from entry 3
    // on, shows nothing.
    EXPECT_STREQ(e.GetColumnText(3), "9");
    EXPECT_STREQ(e.GetColumnText(4), "(120)");
    EXPECT_STREQ(e.GetColumnText(5), "Warning(21)");
    open.Text(3);
    EXPECT_STREQ(e.GetColumnText(5), "Verbose(100)");
    EXPECT_STREQ(e.GetColumnText(3), "");
    EXPECT_EQ(e.GetColumnColor(3), 0xFFFFFFu);
    EXPECT_EQ(e.GetColumnColor(6), 0xFFFFFFu);
    open.Text(4);
    EXPECT_STREQ(e.GetColumnText(5), "Level(101)");
    EXPECT_EQ(e.GetColumnColor(5), 0xFFFFFFu);
    // Column numbers outside the range, on either side, must give an empty string and not null.
    EXPECT_STREQ(e.GetColumnText(-1), "");
    EXPECT_STREQ(e.GetColumnText(40), "");

    // A zone half an hour off the hour: 23:30 UTC is 05:00 in India.
    {
        // The C library takes up a changed TZ when tzset runs, so it is called here and once more
        // after the old value is back.
        ScopedEnv zone("TZ", "Asia/Kolkata");
        ::tzset();
        open.source->SetOptionValue(5, "Local");
        EXPECT_EQ(open.source->TimeZoneBias(), -330);
        EXPECT_STREQ(e.GetColumnText(2), "05:00:00.000_123456");
        // The label shows whole hours, while the bias above keeps the full 330 minutes.
        EXPECT_STREQ(open.source->GetOptionValue(5), "Local (UTC +5)");
    }
    ::tzset();
}

TEST(QorvSource, NewAndClearedEntries)
{
    QORVLog source;
    // With UTC chosen, the zero time of a new entry reads as midnight whatever the machine's zone.
    source.SetOptionValue(5, "Coordinated Universal Time (UTC)");
    std::unique_ptr<LogEntry> entry(source.CreateEntry());
    EXPECT_EQ(entry->GetEntryType(), 14);
    EXPECT_STREQ(entry->GetColumnText(0), "");
    EXPECT_STREQ(entry->GetColumnText(1), "0");
    EXPECT_STREQ(entry->GetColumnText(2), "00:00:00.000");
    EXPECT_STREQ(entry->GetColumnText(5), "Always(0)");
    EXPECT_STREQ(entry->GetColumnText(4), "");
    entry->Clear();
    EXPECT_EQ(entry->GetEntryType(), 15);
    EXPECT_EQ(entry->GetColumnColor(0), 0u);

    // A thread name longer than the text buffer is cut and stays terminated.
    auto* e = static_cast<QORVLogEntry*>(entry.get());
    e->threadId = 0x1a2c;
    // The hex id, a space and 500 letters make 505 characters. The column text stops at kMinBuffer
    // - 1, leaving one byte for the terminator.
    e->threadName = std::string(500, 'n');
    const std::string thread = e->GetColumnText(1);
    EXPECT_EQ(thread.size(), QORVLogEntry::kMinBuffer - 1);
    EXPECT_TRUE(thread.starts_with("1a2c nnn"));
    // A page grows the storage to hold it whole.
    EXPECT_NE(std::string(e->GetColumnHtml(1)).find("Thread Name: " + std::string(500, 'n')), std::string::npos);
    // release() hands the entry over, so that the unique_ptr does not delete it a second time. A
    // null entry must be accepted too.
    source.DeleteEntry(entry.release());
    source.DeleteEntry(nullptr);
}

TEST(QorvSource, CheckFileChange)
{
    LogFile log(3);
    log.Add(Note("x"));
    OpenLog open(log.Bytes());
    EXPECT_EQ(open.source->CheckFileChange(), -1);
    const std::string bytes = log.Bytes();
    // Growth of exactly 10485760 bytes still gives 0. The next write is 10485761 bytes longer than
    // this one and gives 1.
    testhelpers::TempFolder::Write(open.path, bytes + std::string(10485760, 'z'));
    EXPECT_EQ(open.source->CheckFileChange(), 0);
    testhelpers::TempFolder::Write(open.path, bytes + std::string(2 * 10485760 + 1, 'z'));
    EXPECT_EQ(open.source->CheckFileChange(), 1);
    // Back at the size it was opened with, the file counts as unchanged, and a removed file gives
    // the same -1.
    testhelpers::TempFolder::Write(open.path, bytes);
    EXPECT_EQ(open.source->CheckFileChange(), -1);
    std::remove(open.path.c_str());
    EXPECT_EQ(open.source->CheckFileChange(), -1);
}
