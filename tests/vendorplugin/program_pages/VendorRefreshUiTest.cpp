// A vendor log followed through the plug-in library while it is rotated or truncated: the
// refresh opens the new file (its header included) and indexes it from its start.

#include "app/FrameIds.h"
#include "controls/StatusBar.h"
#include "app/PaneFilters.h"
#include "controls/CtrlHtml.h"
#include "controls/UiText.h"
#include "helpers/QorvLogWriter.h"
#include "helpers/RarIviWriter.h"
#include "program/ProgramTestSupport.h"
#include "view/PanePreview.h"

#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <ostream>
#include <sys/stat.h>
#include <unistd.h>

using testhelpers::LogFileWriter;

namespace {

class VendorRefreshUi : public programtest::ProgramFixture {
protected:
    // A log of its own identity, whose entries carry the marks prefix0, prefix1, ...
    static std::string Log(const std::string& uuid, const std::string& prefix, int count)
    {
        testqorv::LogFile log(3, 0, {{"UUID", uuid}});
        for (int i = 0; i < count; ++i) {
            testqorv::Message m;
            m.sequence = static_cast<std::uint32_t>(i);
            m.message3.text = prefix + std::to_string(i);
            log.Add(m);
        }
        return log.Bytes();
    }

    // The count the status bar shows; the status line says more of a log written anew.
    std::string ProgressPane() { return frame->GetStatusBarEx()->GetPaneText(StatusBar::PaneProgress); }

    bool WaitForCount(unsigned n)
    {
        return uitest::PumpUntil(
            [&] {
                ThreadBuildIndex* thread = frame->GetView()->GetIndexThread();
                return thread && !thread->IsRunning() &&
                       PluginMgr::Instance().GetCurrentSource()->GetEntryCount() == n &&
                       frame->GetView()->GetItemCount() == static_cast<int>(n) &&
                       ProgressPane() == std::to_string(n) + " entries indexed.";
            },
            60000);
    }

    // A RarIvi log whose notes carry the marks prefix0, prefix1, ...
    static std::string RarIviLog(const std::string& prefix, int count)
    {
        testrarivi::File file(10);
        for (int i = 0; i < count; ++i) {
            testrarivi::Line line;
            line.message = prefix + std::to_string(i);
            file.Add(line);
        }
        return file.Bytes();
    }

    // Waits until a build has ended with a count other than `before` and the rows and the
    // status show that count; answers it.
    unsigned WaitForIndexSettled(unsigned before)
    {
        unsigned count = 0;
        EXPECT_TRUE(uitest::PumpUntil(
            [&] {
                ThreadBuildIndex* thread = frame->GetView()->GetIndexThread();
                count = PluginMgr::Instance().GetCurrentSource()->GetEntryCount();
                return thread && !thread->IsRunning() && count != before &&
                       frame->GetView()->GetItemCount() == static_cast<int>(count) &&
                       ProgressPane() == std::to_string(count) + " entries indexed.";
            },
            60000));
        return count;
    }

    std::string RowText(int item)
    {
        std::string text;
        for (int column = 0; column < frame->GetView()->GetColumnCount(); ++column)
            text += ToUtf8(frame->GetView()->GetItemText(item, column)) + "\t";
        return text;
    }
};

} // namespace

TEST_F(VendorRefreshUi, ARotatedOrTruncatedVendorLogShowsItsNewEntries)
{
    Start({});
    for (const bool rotate : {false, true}) {
        SCOPED_TRACE(rotate ? "rotated" : "truncated");
        LogFileWriter log(folder / (rotate ? "rotated.qorvlog" : "truncated.qorvlog"));
        log.Append(Log("00112233-4455-6677-8899-aabbccddee01", "old-", 40));
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, {}));
        ASSERT_STREQ(PluginMgr::Instance().GetCurrentSource()->GetTypeName(), "QORV.qorvlog");
        ASSERT_TRUE(WaitForCount(40));
        Command(ID_VIEW_AUTO_REFRESH);
        ASSERT_TRUE(frame->IsAutoRefreshOn());

        const std::string next = Log("00112233-4455-6677-8899-aabbccddee02", "new-", 4);
        if (rotate) {
            std::filesystem::rename(log.Path(), log.Path() + ".1");
            log.Rewrite(next);
        } else {
            log.Truncate(0).Append(next);
        }
        ASSERT_TRUE(WaitForCount(4));
        // The new rows are not taken for a continuation of the old ones.
        EXPECT_EQ(frame->GetStatusText(), "File written anew, indexed from its start: " + log.Path());
        for (int item = 0; item < 4; ++item) {
            const std::string row = RowText(item);
            EXPECT_NE(row.find("new-" + std::to_string(item)), std::string::npos) << row;
            EXPECT_EQ(row.find("old-"), std::string::npos) << row;
        }
        Command(ID_VIEW_AUTO_REFRESH);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// Cut to nothing in place and written again past its old size before a refresh sees it
// shorter: the entries are those of the new contents.
TEST_F(VendorRefreshUi, AVendorLogWrittenAgainLongerInPlaceShowsItsNewEntries)
{
    struct Case {
        const char* type;
        const char* file;
        std::function<std::string(const std::string&, int)> log;
    };
    const Case cases[] = {
        {"QORV.qorvlog", "rewritten.qorvlog",
         [](const std::string& prefix, int count) {
             return Log("00112233-4455-6677-8899-aabbccddee03", prefix, count);
         }},
        {"QORV.Rarivi", "rewritten.RarIvi", RarIviLog},
    };
    Start({});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        LogFileWriter log(folder / c.file);
        log.Append(c.log("old-", 40));
        ASSERT_TRUE(frame->OpenFile(log.Path(), -1, {}));
        ASSERT_STREQ(PluginMgr::Instance().GetCurrentSource()->GetTypeName(), c.type);
        ASSERT_TRUE(WaitForCount(40));
        Command(ID_VIEW_AUTO_REFRESH);
        ASSERT_TRUE(frame->IsAutoRefreshOn());

        const std::string prefix = "new-and-longer-than-before-";
        log.Truncate(0).Append(c.log(prefix, 60));
        ASSERT_EQ(WaitForIndexSettled(40), 60u);
        for (int item = 0; item < 60; ++item) {
            const std::string row = RowText(item);
            EXPECT_NE(row.find(prefix + std::to_string(item)), std::string::npos) << row;
            EXPECT_EQ(row.find("old-"), std::string::npos) << row;
        }
        Command(ID_VIEW_AUTO_REFRESH);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The vendor's header names the newest metadata line; a writer that updates it in place as the
// log grows is followed as growth: the selected entry stays selected (a build from the start
// would drop it).
TEST_F(VendorRefreshUi, GrowthThatUpdatesTheHeaderInPlaceIsFollowedAsGrowth)
{
    testqorv::LogFile writer(3, 0, {{"UUID", "00112233-4455-6677-8899-aabbccddee04"}});
    const auto note = [](const std::string& text) {
        testqorv::Message m;
        m.message3.text = text;
        return m;
    };
    for (int i = 0; i < 40; ++i)
        writer.Add(note("first-" + std::to_string(i)));
    std::string bytes = writer.Bytes();
    LogFileWriter log(folder / "growing.qorvlog");
    log.Append(bytes);
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, {}));
    ASSERT_TRUE(WaitForCount(40));
    frame->GetView()->GoToEntry(2, true);
    uitest::PumpEvents();
    Command(ID_VIEW_AUTO_REFRESH);
    ASSERT_TRUE(frame->IsAutoRefreshOn());

    unsigned count = 40;
    for (int step = 0; step < 3; ++step) {
        SCOPED_TRACE(step);
        writer.Topic(static_cast<std::uint32_t>(10 + step), "Net", "Topic " + std::to_string(step));
        for (int i = 0; i < 5; ++i)
            writer.Add(note("grown-" + std::to_string(step) + "-" + std::to_string(i)));
        const std::string grown = writer.Bytes();
        ASSERT_EQ(grown.compare(0, 14, bytes, 0, 14), 0);
        log.Append(grown.substr(bytes.size()));
        // The header's metadata head, written in place after the lines.
        const int fd = ::open(log.Path().c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::pwrite(fd, grown.data() + 14, 4, 14), 4);
        ::close(fd);
        ASSERT_NE(grown.compare(14, 4, bytes, 14, 4), 0) << "the header changed";
        bytes = grown;
        count = WaitForIndexSettled(count);
        EXPECT_EQ(count, 40u + 6u * static_cast<unsigned>(step + 1));
        // Growth, not a log written anew.
        EXPECT_EQ(frame->GetStatusText(), std::to_string(count) + " entries indexed.");
        EXPECT_EQ(frame->GetView()->GetSelectedCount(), 1);
        EXPECT_EQ(frame->GetView()->GetNextItem(-1, ListNextSelected), 2);
        EXPECT_NE(RowText(static_cast<int>(count - 1)).find("grown-" + std::to_string(step) + "-4"), std::string::npos);
    }
    Command(ID_VIEW_AUTO_REFRESH);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

// The last entry's message written again in place in as many bytes: the vendor's sources answer
// -1 for a file of unchanged size, and the refresh still reads the file anew, whether the write
// time is new or was put back, by F5 and by the timer.
struct InPlaceCase {
    const char* name;
    bool rarIvi;
    bool byTimer;
    bool timePutBack;
    // A filter that every entry passes is on.
    bool filtered = false;
};

void PrintTo(const InPlaceCase& c, std::ostream* out)
{
    *out << c.name;
}

class VendorLastEntryWrittenAgain : public VendorRefreshUi, public ::testing::WithParamInterface<InPlaceCase> {
protected:
    // 40 entries "note-0" .. "note-38" and the last one's mark.
    static std::string Notes(bool rarIvi, const std::string& last)
    {
        std::vector<std::string> texts;
        for (int i = 0; i + 1 < 40; ++i)
            texts.push_back("note-" + std::to_string(i));
        texts.push_back(last);
        if (rarIvi) {
            testrarivi::File file(10);
            for (const std::string& text : texts) {
                testrarivi::Line line;
                line.message = text;
                file.Add(line);
            }
            return file.Bytes();
        }
        testqorv::LogFile log(3, 0, {{"UUID", "00112233-4455-6677-8899-aabbccddee05"}});
        for (const std::string& text : texts) {
            testqorv::Message m;
            m.message3.text = text;
            log.Add(m);
        }
        return log.Bytes();
    }
};

TEST_P(VendorLastEntryWrittenAgain, TheLastRowShowsTheNewText)
{
    const InPlaceCase& c = GetParam();
    LogFileWriter log(folder / (c.rarIvi ? "inplace.RarIvi" : "inplace.qorvlog"));
    const std::string before = Notes(c.rarIvi, "note-first-text");
    const std::string after = Notes(c.rarIvi, "note-AGAIN-TEXT");
    ASSERT_EQ(before.size(), after.size());
    log.Append(before);
    Start({});
    ASSERT_TRUE(frame->OpenFile(log.Path(), -1, {}));
    ASSERT_TRUE(WaitForCount(40));
    if (c.filtered) {
        frame->GetFiltersPane()->ApplyQuickFilter(L"$Message contains \"note\"");
        ASSERT_TRUE(WaitForFilteredRows(40));
    }
    ASSERT_NE(RowText(39).find("note-first-text"), std::string::npos) << RowText(39);
    frame->GetView()->GoToEntry(39, true);
    uitest::PumpEvents();

    struct stat seen {};
    ASSERT_EQ(::stat(log.Path().c_str(), &seen), 0);
    const int fd = ::open(log.Path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, after.data(), after.size(), 0), static_cast<ssize_t>(after.size()));
    ::close(fd);
    if (c.timePutBack) {
        const timespec times[2] = {seen.st_atim, seen.st_mtim};
        ASSERT_EQ(::utimensat(AT_FDCWD, log.Path().c_str(), times, 0), 0);
    }
    Command(c.byTimer ? ID_VIEW_AUTO_REFRESH : ID_VIEW_REFRESH);
    EXPECT_TRUE(uitest::PumpUntil([&] { return RowText(39).find("note-AGAIN-TEXT") != std::string::npos; }))
        << RowText(39);
    if (c.byTimer)
        Command(ID_VIEW_AUTO_REFRESH);
    // The Message pane shows the selected entry as it reads now.
    const std::string& page = frame->GetMessagePane()->GetHtmlView()->GetHtml();
    EXPECT_NE(page.find("AGAIN"), std::string::npos) << page;
    EXPECT_EQ(page.find("first"), std::string::npos) << page;
    // Nothing else moved: the same entries, the last one still selected.
    EXPECT_EQ(PluginMgr::Instance().GetCurrentSource()->GetEntryCount(), 40u);
    EXPECT_EQ(frame->GetView()->GetItemCount(), 40);
    EXPECT_EQ(frame->GetView()->GetNextItem(-1, ListNextSelected), 39);
    EXPECT_NE(RowText(38).find("note-38"), std::string::npos) << RowText(38);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

INSTANTIATE_TEST_SUITE_P(
    Refreshes, VendorLastEntryWrittenAgain,
    ::testing::Values(InPlaceCase{"VendorLogF5TimePutBack", false, false, true},
                      InPlaceCase{"VendorLogF5NewTime", false, false, false},
                      InPlaceCase{"VendorLogTickTimePutBack", false, true, true},
                      InPlaceCase{"RarIviF5TimePutBack", true, false, true},
                      InPlaceCase{"RarIviTickNewTime", true, true, false},
                      InPlaceCase{"VendorLogFilteredF5TimePutBack", false, false, true, true},
                      InPlaceCase{"RarIviFilteredTickNewTime", true, true, false, true}),
    [](const ::testing::TestParamInfo<InPlaceCase>& info) { return info.param.name; });
