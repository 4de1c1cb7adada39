/*
 * Builds, in memory, the bytes of sample logs for eight kinds of log source, and opens sources on
 * them. Each case pairs a factory for its source with a function that turns a list of messages
 * into a whole log, so the helpers below work for any format without knowing it. Log numbers its
 * messages from 0, and Entries gets the bytes of later entries by cutting a shorter log off the
 * front of a longer one. That works only while an entry's bytes depend on its index and message
 * alone, never on the log's length.
 */
#include "FileSourceCases.h"

#include "formats/CsvLog.h"
#include "formats/TsvLog.h"
#include "formats/TxtLog.h"
#include "formats/W3CExtendedLog.h"
#include "helpers/QorvLogWriter.h"
#include "helpers/RarIviWriter.h"
#include "textlogs/FieldLog.h"
#include "textlogs/RegExLog.h"
#include "textlogs/XmlRegExProfile.h"
#include "vendorplugin/QORVLog.h"
#include "vendorplugin/RarIvi.h"

#include <cstdint>
#include <utility>

namespace indexbuild {
namespace {

std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// A text log of one line per entry: its first bytes (a title row or directives) and entry n
// with its message.
std::function<std::string(const std::vector<std::string>&)>
Lines(std::string head, std::function<std::string(int n, const std::string& message)> line)
{
    // Both arguments are moved into the closure, which is called long after Lines has returned.
    // Numbering restarts at 0 on each call, so the same index and message give the same line in
    // every log.
    return [head = std::move(head), line = std::move(line)](const std::vector<std::string>& messages) {
        std::string text = head;
        for (std::size_t i = 0; i < messages.size(); ++i)
            text += line(static_cast<int>(i), messages[i]);
        return text;
    };
}

std::string QorvLog(const std::vector<std::string>& messages)
{
    testqorv::LogFile log(3, 0, {{"UUID", "00112233-4455-6677-8899-aabbccddee01"}});
    for (const std::string& text : messages) {
        testqorv::Message m;
        m.typeByte = testqorv::kNote;
        m.message3.text = text;
        m.function3.text = "F";
        m.file3.text = "f.cpp";
        log.Add(m);
    }
    return log.Bytes();
}

std::string RarIviLog(const std::vector<std::string>& messages)
{
    testrarivi::File file(10);
    for (std::size_t i = 0; i < messages.size(); ++i) {
        testrarivi::Line line;
        line.message = messages[i];
        // The time comes from the index, not from a clock, so line i is the same in a log of any
        // length.
        line.time = 128790414000000000ull + static_cast<std::uint64_t>(i) * 10000000ull;
        file.Add(line);
    }
    return file.Bytes();
}

std::string Numbered(int n)
{
    return "message" + std::to_string(n);
}

// The next entry cut after its first bytes: a line not yet ended, a line header not yet whole.
std::function<std::pair<std::string, std::string>(const Case&, int)> Cut(std::size_t bytes)
{
    // The two pieces joined are exactly entry number count. An entry shorter than bytes would make
    // the second substr throw.
    return [bytes](const Case& c, int count) {
        const std::string next = Entries(c, count, 1);
        return std::make_pair(next.substr(0, bytes), next.substr(bytes));
    };
}

// Lines that belong to no entry yet, then the next entry.
std::function<std::pair<std::string, std::string>(const Case&, int)> Before(std::string lines)
{
    return [lines = std::move(lines)](const Case& c, int count) { return std::make_pair(lines, Entries(c, count, 1)); };
}

} // namespace

TextLogProfile FieldProfile()
{
    // The fields follow the order of the lines the field profile case writes, such as "2024-03-05
    // 10:00:07 [INFO] t3,message7"; change the two together.
    return textlogtest::MakeProfile({{"Time", "Date/Time", "%Y-%m-%d %H:%M:%S"},
                                     {"Level", "Enclosure"},
                                     {"Thread", "Delimited", ","},
                                     {"Message", "Delimited", "\n"}},
                                    2);
}

// The parameterized tests pick cases by position with Range(0, 8), so a case added here is left
// out of them until that range grows. They also build test names from the letters and digits of
// each name, which must stay distinct.
std::vector<Case> Cases(const TextLogProfile& profile)
{
    return {
        {"text", "app.log", [] { return std::make_unique<TxtLog>(); },
         Lines("", [](int, const std::string& m) { return m + " of the log\n"; }),
         [](int n) { return "line " + std::to_string(n); }, nullptr},
        {"tab-separated", "app.tsv", [] { return std::make_unique<TsvLog>(); },
         Lines("Time\tLevel\tMessage\n",
               [](int n, const std::string& m) { return "10:00:" + Two(n % 60) + "\tINFO\t" + m + "\n"; }),
         Numbered, nullptr},
        {"comma-separated", "app.csv", [] { return std::make_unique<CsvLog>(); },
         Lines("Time,Level,Message\n",
               [](int n, const std::string& m) { return "10:00:" + Two(n % 60) + ",INFO,\"" + m + ", a\"\n"; }),
         Numbered, nullptr},
        {"W3C", "ex240305.log", [] { return std::make_unique<W3CExtendedLog>(); },
         Lines("#Software: Example Web Server 10.0\r\n#Version: 1.0\r\n#Fields: date time cs-method cs-uri sc-status\r\n",
               [](int n, const std::string& m) {
                   return "2024-03-05 10:00:" + Two(n % 60) + " GET /page/" + m + " 200\r\n";
               }),
         Numbered, Before("#Remark: restarted\r\n")},
        {"field profile", "fields.log", [&] { return std::make_unique<FieldLog>(profile); },
         Lines("",
               [](int n, const std::string& m) {
                   // The text before the message is always 30 bytes, since n % 4 is one digit: 19
                   // of date and time, then " [INFO] " and "t0,". Cut(30) therefore stops right
                   // before the message.
                   return "2024-03-05 10:00:" + Two(n % 60) + " [INFO] t" + std::to_string(n % 4) + "," + m + "\n";
               }),
         Numbered, Cut(30)},
        {"regular-expression profile", "regex.log", [] { return std::make_unique<regexlog::RegExLog>(); },
         Lines("", [](int n, const std::string& m) { return "L" + std::to_string(n) + " " + m + "\n"; }),
         [](int) { return std::string("some text"); }, Cut(6)},
        {"vendor log", "day.qorvlog", [] { return std::make_unique<QORVLog>(); }, QorvLog, Numbered, Cut(3)},
        {"RarIvi", "day.RarIvi", [] { return std::make_unique<RarIvi>(); }, RarIviLog, Numbered, Cut(3)},
    };
}

std::vector<std::string> Messages(const Case& c, int first, int count)
{
    std::vector<std::string> messages;
    for (int i = first; i < first + count; ++i)
        messages.push_back(c.message(i));
    return messages;
}

std::string Log(const Case& c, int count)
{
    return c.log(Messages(c, 0, count));
}

std::string Entries(const Case& c, int first, int count)
{
    // With first 2 and count 1 the tab-separated log of three rows loses its title and rows 0 and
    // 1, leaving "10:00:02", "INFO" and "message2". From entry 0 nothing is cut, as the log of no
    // entries still holds the title row, which would be lost.
    return Log(c, first + count).substr(first == 0 ? 0 : Log(c, first).size());
}

std::unique_ptr<LogSource> OpenWritten(const Case& c, testhelpers::LogFileWriter& writer, int count)
{
    writer.Rewrite(Log(c, count));
    std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(writer.Path().c_str());
    EXPECT_TRUE(!error || !*error) << error;
    // A null or an empty error both mean success. The index is not built here; that is left to the
    // caller.
    return !error || !*error ? std::move(source) : nullptr;
}

int FreshCount(const Case& c, const std::string& path)
{
    const std::unique_ptr<LogSource> source = c.make();
    const char* error = source->Open(path.c_str());
    // The build runs only after a successful open. Unlike OpenWritten this records no test
    // failure, and -1 stays distinct from the 0 of a log without entries.
    if ((error && *error) || !source->BuildIndex(false, nullptr, nullptr))
        return -1;
    return static_cast<int>(source->GetEntryCount());
}

void FileSourceTest::SetUp()
{
    // The regular-expression log reads its profiles from the documents folder.
    VarnexDocumentsFolder();
    XmlRegExProfile line;
    line.label = "Line";
    // The match must end in a line break, so "L40 so", the first six bytes of an entry, is none
    // until the rest arrives.
    line.regEx = "L[0-9]+[^\\n]*\\n";
    std::string error;
    // A fatal failure here keeps the test body from running.
    ASSERT_TRUE(WriteRegExProfiles({line}, error)) << error;
}

} // namespace indexbuild
