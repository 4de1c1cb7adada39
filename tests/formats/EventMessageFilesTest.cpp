#include "formats/EventMessageFiles.h"

#include "helpers/EvtFileWriter.h"
#include "helpers/MachineRegistryWriter.h"
#include "helpers/PeMessageFileWriter.h"
#include "helpers/ScopedEnv.h"
#include "helpers/TempFolder.h"
#include "platform/Registry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

using testhelpers::TempFolder;
using testpe::Message;

namespace {

const std::string kEventlog = "SYSTEM\\CurrentControlSet\\Services\\Eventlog\\";
const std::string kPublishers = "SOFTWARE\\Microsoft\\Windows\\CurrentVersion\\WINEVT\\Publishers\\";

// A machine with a Windows folder of message files and a machine hive that registers them.
class EventMessageFilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::string system32 = folder / "Windows/System32";
        std::filesystem::create_directories(system32);
        WriteModule(system32 + "/AppMsg.dll", {{1000, Message::Unicode(u"Application %1 did %2.\r\n")},
                                               {1001, Message::Unicode(u"Only %1, then %3 and %64 and %65.\r\n")},
                                               {1002, Message::Unicode(u"%1!*s!|\r\n")},
                                               {0xC0000010, Message::Ansi("Severe: %1\r\n")}});
        WriteModule(system32 + "/cats.dll",
                    {{1, Message::Unicode(u"Disk\r\n")}, {2, Message::Unicode(u"Network\r\n")}});
        WriteModule(system32 + "/sysmsg.dll", {{7, Message::Unicode(u"System source says %1\r\n")}});
        WriteModule(system32 + "/pub.dll", {{500, Message::Unicode(u"Publisher message %1\r\n")}});
        WriteRegistry(DefaultKeys());
    }

    void TearDown() override { ResetRegistryStores(); }

    static void WriteModule(const std::string& path, std::map<std::uint32_t, Message> messages)
    {
        testpe::Image image;
        image.tables = {{0x409, testpe::MessageTable(messages)}};
        testpe::WriteFile(path, testpe::Build(image));
    }

    std::vector<testreg::Key> DefaultKeys() const
    {
        return {
            {kEventlog + "Application\\AppSource",
             {{"EventMessageFile", "%SystemRoot%\\system32\\appmsg.DLL;%SystemRoot%\\System32\\nothere.dll", true},
              {"CategoryMessageFile", folder.Path() + "/Windows/System32/cats.dll"}}},
            {kEventlog + "Application\\Broken", {{"EventMessageFile", "%SystemRoot%\\System32\\missing.dll", true}}},
            {kEventlog + "Application\\NoFile", {}},
            {kEventlog + "Application\\WithGuid", {{"ProviderGuid", "{11111111-2222-3333-4444-555555555555}"}}},
            {kEventlog + "System\\SysSource", {{"EventMessageFile", "sysmsg.dll"}}},
            {kPublishers + "{11111111-2222-3333-4444-555555555555}",
             {{"@", "Guid Publisher"}, {"MessageFileName", "%SystemRoot%\\System32\\pub.dll", true}}},
            {kPublishers + "{99999999-2222-3333-4444-555555555555}",
             {{"@", "Modern-Source"}, {"MessageFileName", "%SystemRoot%\\System32\\pub.dll", true}}},
        };
    }

    void WriteRegistry(const std::vector<testreg::Key>& keys)
    {
        testreg::Write(folder / "machine.reg", keys);
        ResetRegistryStores();
    }

    static testevt::Bytes Record(const std::u16string& source, std::vector<std::u16string> strings = {})
    {
        testevt::Record r;
        r.source = source;
        r.strings = std::move(strings);
        return testevt::BuildRecord(r);
    }

    std::string Text(EventMessageFiles& files, const testevt::Bytes& record, int kind, unsigned id,
                     unsigned size = 65536)
    {
        std::vector<char> out(size + 1, '\x7f');
        const bool ok = files.GetMessageText(EventRecordView(record), kind, id, out.data(), size);
        EXPECT_EQ('\x7f', out[size]) << "wrote past the buffer";
        return (ok ? "" : "<false>") + std::string(out.data());
    }

    TempFolder folder;
    ScopedEnv registry{"VARNEX_MACHINE_REGISTRY", folder / "machine.reg"};
    ScopedEnv systemRoot{"SystemRoot", folder / "Windows"};
};

} // namespace

TEST_F(EventMessageFilesTest, FormatsMessagesWithTheRecordsStrings)
{
    EventMessageFiles files;
    files.Load("");
    const auto record = Record(u"AppSource", {u"Setup", u"finish"});
    // The value names two files; only the first is loaded, found without regard to case.
    EXPECT_EQ("Application Setup did finish. ", Text(files, record, 0, 1000));
    EXPECT_EQ(kEventlog + "Application\\", files.GetLogKey());
    // Top bit set: the module only. ANSI entries are converted.
    EXPECT_EQ("Severe: Setup ", Text(files, record, 0, 0xC0000010));
    // Not in the module, top bit clear: the system's table.
    EXPECT_EQ("Permission denied", Text(files, record, 0, 13));
    EXPECT_EQ("[MESSAGE NOT FOUND: 0x2a, No message of desired type]", Text(files, record, 0, 0x40000123));
    EXPECT_EQ("[MESSAGE NOT FOUND: 0x2a, No message of desired type]", Text(files, record, 0, 9999));
    // More insertion marks than strings: the missing ones are empty.
    EXPECT_EQ("Only Setup, then  and  and . ", Text(files, record, 0, 1001));
}

TEST_F(EventMessageFilesTest, AtMostSixtyFourStringsAndTheyStopAtTheRecordsEnd)
{
    EventMessageFiles files;
    files.Load("");
    std::vector<std::u16string> strings;
    for (int i = 1; i <= 70; ++i)
        strings.push_back(u"s" + std::u16string(1, static_cast<char16_t>(u'0' + i % 10)));
    EXPECT_EQ("Only s1, then s3 and s4 and . ", Text(files, Record(u"AppSource", strings), 0, 1001));

    // The string offset points at the record's last bytes: the string is cut there.
    testevt::Record r;
    r.source = u"AppSource";
    r.strings = {u"abc"};
    testevt::Bytes bytes = testevt::BuildRecord(r);
    testevt::Put32(bytes, 36, static_cast<std::uint32_t>(bytes.size() - 4)); // at the trailing length 4 bytes
    const std::string text = Text(files, bytes, 0, 1000);
    EXPECT_EQ(0u, text.find("Application ")) << text;
    // Far beyond the record: no strings.
    testevt::Put32(bytes, 36, 0xFFFFFFF0u);
    EXPECT_EQ("Application  did . ", Text(files, bytes, 0, 1000));
}

TEST_F(EventMessageFilesTest, CategoriesAndSourcesWithoutFiles)
{
    EventMessageFiles files;
    files.Load("");
    EXPECT_EQ("Network ", Text(files, Record(u"AppSource"), 1, 2));
    EXPECT_EQ("None", Text(files, Record(u"NoFile"), 1, 0));
    EXPECT_EQ("7", Text(files, Record(u"NoFile"), 1, 7));
    EXPECT_EQ("[LOAD FAILURE: NoFile Message file not found in registry]\nfirst\nsecond",
              Text(files, Record(u"NoFile", {u"first", u"second"}), 0, 1));
    EXPECT_EQ("[LOAD FAILURE: Unknown Message file not found in registry]", Text(files, Record(u"Unknown"), 0, 1));
    EXPECT_EQ("[LOAD FAILURE: Broken does not exist]", Text(files, Record(u"Broken"), 0, 1));
}

TEST_F(EventMessageFilesTest, PublishersByProviderGuidAndByName)
{
    EventMessageFiles files;
    files.Load((kEventlog + "Application").c_str());
    EXPECT_EQ("Publisher message x ", Text(files, Record(u"WithGuid", {u"x"}), 0, 500));
    EXPECT_EQ("Publisher message y ", Text(files, Record(u"Modern-Source", {u"y"}), 0, 500));

    // Without a log key the provider GUID is read from the last key tried (under Security).
    files.Load("");
    EXPECT_EQ("[LOAD FAILURE: WithGuid Message file not found in registry]", Text(files, Record(u"WithGuid"), 0, 500));
    EXPECT_EQ("Publisher message z ", Text(files, Record(u"Modern-Source", {u"z"}), 0, 500));
}

TEST_F(EventMessageFilesTest, TheLogWhereASourceIsFoundKeysTheFollowingLookups)
{
    EventMessageFiles files;
    files.Load(nullptr);
    EXPECT_EQ("System source says a ", Text(files, Record(u"SysSource", {u"a"}), 0, 7));
    EXPECT_EQ(kEventlog + "System\\", files.GetLogKey());
    // Registered under Application, but only System is searched now.
    EXPECT_EQ("[LOAD FAILURE: AppSource Message file not found in registry]",
              Text(files, Record(u"AppSource"), 0, 1000));

    // A live log's key is used as given.
    files.Load((kEventlog + "Application").c_str());
    EXPECT_EQ(kEventlog + "Application\\", files.GetLogKey());
    EXPECT_EQ("Application a did . ", Text(files, Record(u"AppSource", {u"a"}), 0, 1000));
    EXPECT_EQ("[LOAD FAILURE: SysSource Message file not found in registry]", Text(files, Record(u"SysSource"), 0, 7));
}

TEST_F(EventMessageFilesTest, LoadEmptiesTheCachesAndFailuresAreCachedUntilThen)
{
    EventMessageFiles files;
    files.Load("");
    EXPECT_EQ("[LOAD FAILURE: Broken does not exist]", Text(files, Record(u"Broken"), 0, 1000));

    auto keys = DefaultKeys();
    keys.push_back(
        {kEventlog + "Application\\Broken", {{"EventMessageFile", "%SystemRoot%\\System32\\AppMsg.dll", true}}});
    keys.erase(keys.begin() + 1);
    WriteRegistry(keys);
    EXPECT_EQ("[LOAD FAILURE: Broken does not exist]", Text(files, Record(u"Broken"), 0, 1000));
    files.Load("");
    EXPECT_EQ("Application  did . ", Text(files, Record(u"Broken"), 0, 1000));
}

TEST_F(EventMessageFilesTest, SmallBuffersAnswerFalseAndNeverOverflow)
{
    EventMessageFiles files;
    files.Load("");
    const auto record = Record(u"AppSource", {u"Setup", u"finish"});
    // The formatter gets outSize / 2 - 1 characters with its NUL: 30 bytes leave 13.
    EXPECT_EQ("<false>[MESSAGE NOT FOUND: 0x22, Num", Text(files, record, 0, 1000, 30));
    EXPECT_EQ("Application Setup did finish. ", Text(files, record, 0, 1000, 66));
    EXPECT_EQ("<false>[LOAD FAILURE: NoFile Message file not fo", Text(files, Record(u"NoFile"), 0, 1, 42));
    EXPECT_EQ("Non", Text(files, Record(u"NoFile"), 1, 0, 4));
    char none = 'x';
    EXPECT_FALSE(files.GetMessageText(EventRecordView(Record(u"NoFile")), 1, 0, &none, 0));
    EXPECT_EQ('x', none);
    // Padding far beyond any buffer.
    const std::string padded = Text(files, Record(u"AppSource", {u"40000", u"x"}), 0, 1002);
    EXPECT_EQ(0u, padded.find("<false>[MESSAGE NOT FOUND: 0x22, ")) << padded;
    EXPECT_EQ(std::string(39998, ' ') + "x| ", Text(files, Record(u"AppSource", {u"39999", u"x"}), 0, 1002, 140000));
}

TEST(SystemErrorMarker, DropsOnlyALineEndThatIsThere)
{
    // The system texts here end without a line end: nothing of them is lost.
    EXPECT_EQ("[NOT FOUND: 0x5, Input/output error]", SystemErrorMarker("[NOT FOUND: ", 5));
    EXPECT_EQ("[MESSAGE NOT FOUND: 0x2a, No message of desired type]", SystemErrorMarker("[MESSAGE NOT FOUND: ", 42));
}

TEST(EventRecordView, PartsOutsideTheRecordAreNotRead)
{
    testevt::Record r;
    r.source = u"Src";
    r.computer = u"PC";
    r.sid = {1, 1, 0, 0, 0, 0, 0, 5, 18, 0, 0, 0};
    r.data = {1, 2, 3};
    testevt::Bytes bytes = testevt::BuildRecord(r);
    EventRecordView view(bytes);
    ASSERT_TRUE(view.IsValid());
    EXPECT_EQ(u"Src", view.SourceName());
    EXPECT_EQ(u"PC", view.ComputerName());
    ASSERT_TRUE(view.UserSid());
    EXPECT_EQ(12u, view.UserSid()->size());
    ASSERT_TRUE(view.Data());
    EXPECT_EQ(3u, view.Data()->size());

    struct Case {
        const char* what;
        std::size_t at;
        std::uint32_t value;
        bool sid, data;
    };
    const Case cases[] = {
        {"SID offset beyond the record", 44, 0xFFFFFFF0u, false, true},
        {"SID length beyond the record", 40, 0x7FFFFFFFu, false, true},
        {"data offset plus length wraps 32 bits", 52, 0xFFFFFFFFu, true, false},
        {"data length beyond", 48, 1000, true, false},
        {"record length field shorter than the data", 0, 60, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testevt::Bytes spoilt = bytes;
        testevt::Put32(spoilt, c.at, c.value);
        EventRecordView v(spoilt);
        EXPECT_EQ(c.sid, v.UserSid().has_value());
        EXPECT_EQ(c.data, v.Data().has_value());
    }

    // Names without their NUL end at the record's end; a short buffer is no record.
    testevt::Bytes cut(bytes.begin(), bytes.begin() + 60);
    testevt::Put32(cut, 0, 60);
    EXPECT_EQ(u"Sr", EventRecordView(cut).SourceName());
    EXPECT_EQ(u"", EventRecordView(cut).ComputerName());
    EXPECT_FALSE(EventRecordView(testevt::Bytes(55, 0)).IsValid());
    EXPECT_EQ(u"", EventRecordView(testevt::Bytes(55, 0)).SourceName());
}
