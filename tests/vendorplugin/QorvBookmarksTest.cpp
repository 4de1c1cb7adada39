// The vendor tool's bookmark file beside a log: the UUID rule, broken files, times moved by
// the time-zone bias.

#include "QorvTestSupport.h"
#include "platform/Time.h"

#include <cctype>
#include <filesystem>

using namespace testqorv;
using qorvtest::OpenLog;

namespace {

constexpr char kUuid[] = "0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f0";

std::string Bookmark(const std::string& message, const std::string& time, const std::string& sequence)
{
    return "<Bookmark><Message>" + message + "</Message><Timestamp>x</Timestamp><Time>" + time + "</Time><Sequence>" +
           sequence + "</Sequence></Bookmark>\n";
}

struct Imported {
    std::string message;
    int entryIndex;
    EntryTime time;
    int sequence;
};

// Opens a log with the given UUID property (none when empty) beside the bookmark file.
std::vector<Imported> Import(const std::string& logUuid, const std::string& file, std::int16_t bias = 0)
{
    std::vector<std::pair<std::string, std::string>> properties;
    if (!logUuid.empty())
        properties.emplace_back("UUID", logUuid);
    OpenLog open(LogFile(3, bias, properties).Bytes());
    if (!file.empty())
        testhelpers::TempFolder::Write(open.path + ".qorvlog_bkmk", file);
    std::vector<Imported> result;
    const int count = open.source->GetBookmarkCount();
    for (int i = 0; i < count; ++i) {
        Imported b{"", 0, 0, 0};
        b.message = open.source->GetBookmark(static_cast<unsigned>(i), b.entryIndex, b.time, b.sequence);
        result.push_back(b);
    }
    // Past the end: "" and the outputs untouched.
    int entryIndex = 5;
    EntryTime time = 6;
    int sequence = 7;
    EXPECT_STREQ(open.source->GetBookmark(static_cast<unsigned>(count), entryIndex, time, sequence), "");
    EXPECT_EQ(entryIndex + time + sequence, 18u);
    return result;
}

std::string Doc(const std::string& uuidAttribute, const std::string& body)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<BookmarkData " + uuidAttribute + ">\n" + body +
           "</BookmarkData>\n";
}

} // namespace

TEST(QorvBookmarks, ReadsBookmarksOfTheLogsFile)
{
    const auto bookmarks = Import(
        kUuid, Doc(std::string("uuid=\"") + kUuid + "\" other='1'",
                   Bookmark("first", "1234567890123456789", "12") + Bookmark("second &amp; last", "0", "4294967295")));
    ASSERT_EQ(bookmarks.size(), 2u);
    EXPECT_EQ(bookmarks[0].message, "first");
    EXPECT_EQ(bookmarks[0].entryIndex, -1);
    EXPECT_EQ(bookmarks[0].time, 128790414901234567u);
    EXPECT_EQ(bookmarks[0].sequence, 12);
    EXPECT_EQ(bookmarks[1].message, "second & last");
    EXPECT_EQ(bookmarks[1].time, kUnixEpochTicks);
}

TEST(QorvBookmarks, TimesMoveByTheBias)
{
    const std::string file = Doc(std::string("UUID='") + kUuid + "'", Bookmark("b", "1234567890123456789", "1"));
    EXPECT_EQ(Import(kUuid, file, -60).at(0).time, 128790414901234567u + 36000000000u);
    EXPECT_EQ(Import(kUuid, file, 300).at(0).time, 128790414901234567u - 180000000000u);
}

TEST(QorvBookmarks, UuidRule)
{
    const std::string body = Bookmark("b", "1", "1");
    std::string upper = kUuid;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    struct Case {
        std::string logUuid;
        std::string attribute;
        std::size_t kept;
    };
    const Case cases[] = {
        {kUuid, "uuid='" + upper + "'", 1},
        {kUuid, "uuid='0f1e2d3c-4b5a-6978-8796-a5b4c3d2e1f1'", 0},
        // Braces or any other text that does not parse: matches no log, not even one without UUID.
        {kUuid, std::string("uuid='{") + kUuid + "}'", 0},
        {"", "uuid='not a uuid'", 0},
        // Neither has a UUID: both all zero.
        {"", "", 1},
        {kUuid, "", 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Import(c.logUuid, Doc(c.attribute, body)).size(), c.kept) << c.attribute;
}

TEST(QorvBookmarks, BrokenFilesKeepWhatWasRead)
{
    const std::string uuid = std::string("uuid='") + kUuid + "'";
    // An unknown sibling after two bookmarks ends the read; both stay.
    EXPECT_EQ(Import(kUuid, Doc(uuid, Bookmark("a", "1", "1") + Bookmark("b", "2", "2") + "<Other/>")).size(), 2u);
    // Text directly inside the document, or a cut file.
    EXPECT_EQ(Import(kUuid, Doc(uuid, Bookmark("a", "1", "1") + "stray text" + Bookmark("b", "2", "2"))).size(), 1u);
    EXPECT_EQ(Import(kUuid, "<BookmarkData " + uuid + ">" + Bookmark("a", "1", "1") + "<Bookmark><Mess").size(), 1u);
    // A bookmark without a time cannot be placed.
    EXPECT_EQ(Import(kUuid, Doc(uuid, "<Bookmark><Message>m</Message></Bookmark>" + Bookmark("b", "2", "x"))).size(),
              1u);
    // Not a number: what the conversion gives.
    EXPECT_EQ(Import(kUuid, Doc(uuid, Bookmark("b", "x", "x"))).at(0).sequence, 0);
    // Nested documents and unknown children of a bookmark are taken.
    EXPECT_EQ(Import(kUuid, Doc(uuid, "<bookmarkdata>" + Bookmark("a", "1", "1") +
                                          "</bookmarkdata><Bookmark><Note><Deep>t</Deep></Note><Time>5</Time>"
                                          "</Bookmark>"))
                  .size(),
              2u);
    EXPECT_TRUE(Import(kUuid, "").empty());
    EXPECT_TRUE(Import(kUuid, std::string("\0<BookmarkData/>", 16)).empty());
}

TEST(QorvBookmarks, FileIsReadOncePerSource)
{
    // Before a log is open nothing is read, not even a file of that name in the current folder.
    {
        testhelpers::TempFolder current;
        const auto cwd = std::filesystem::current_path();
        std::filesystem::current_path(current.Path());
        testhelpers::TempFolder::Write(".qorvlog_bkmk", Doc("", Bookmark("a", "1", "1")));
        QORVLog closed;
        EXPECT_EQ(closed.GetBookmarkCount(), 0);
        std::filesystem::current_path(cwd);
    }

    OpenLog open(LogFile(3).Bytes());
    EXPECT_EQ(open.source->GetBookmarkCount(), 0);
    testhelpers::TempFolder::Write(open.path + ".qorvlog_bkmk", Doc("", Bookmark("a", "1", "1")));
    EXPECT_EQ(open.source->GetBookmarkCount(), 0);
}
