// A vendor log followed through the plug-in library while it is rotated or truncated: the
// refresh opens the new file (its header included) and indexes it from its start.

#include "app/FrameIds.h"
#include "controls/UiText.h"
#include "helpers/QorvLogWriter.h"
#include "program/ProgramTestSupport.h"

#include <filesystem>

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

    bool WaitForCount(unsigned n)
    {
        return uitest::PumpUntil(
            [&] {
                ThreadBuildIndex* thread = frame->GetView()->GetIndexThread();
                return thread && !thread->IsRunning() &&
                       PluginMgr::Instance().GetCurrentSource()->GetEntryCount() == n &&
                       frame->GetView()->GetItemCount() == static_cast<int>(n) &&
                       frame->GetStatusText() == std::to_string(n) + " entries indexed.";
            },
            60000);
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
        for (int item = 0; item < 4; ++item) {
            const std::string row = RowText(item);
            EXPECT_NE(row.find("new-" + std::to_string(item)), std::string::npos) << row;
            EXPECT_EQ(row.find("old-"), std::string::npos) << row;
        }
        Command(ID_VIEW_AUTO_REFRESH);
    }
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}
