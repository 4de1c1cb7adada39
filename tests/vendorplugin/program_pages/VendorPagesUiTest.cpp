// The vendor plug-in's pages in the running program: a vendor log opened through the plug-in
// library beside this test, its entry's File page shown at the logged line.

#include "controls/CtrlHtml.h"
#include "helpers/QorvLogWriter.h"
#include "program/ProgramTestSupport.h"
#include "view/DlgMsgProperties.h"
#include "view/EntryText.h"
#include "view/PanePreview.h"

#include <filesystem>

using programtest::ProgramFixture;

namespace {

class PagesTestApp : public AppVarnex {
public:
    bool OnInit() override { return true; }
};

class VendorPagesUi : public ProgramFixture {};

} // namespace

wxApp* CreateUiTestApp()
{
    return new PagesTestApp;
}

TEST_F(VendorPagesUi, FilePageShowsTheSourceFileAtTheLoggedLine)
{
    std::string source;
    for (int i = 1; i <= 400; ++i)
        source += i == 250 ? "int logged_here = 250;\n" : "// line " + std::to_string(i) + "\n";
    std::filesystem::create_directories(folder / "src/app");
    testhelpers::TempFolder::Write(folder / "src/app/main.cpp", source);

    testqorv::LogFile log(3, 0, {{"UUID", "00112233-4455-6677-8899-aabbccddeeff"}});
    testqorv::Message m;
    m.message3.text = "entry with a source file";
    m.file3.text = "D:\\build\\App\\Main.cpp";
    m.line = 250;
    log.Add(m);
    const std::string path = folder / "trace.qorvlog";
    testhelpers::TempFolder::Write(path, log.Bytes());

    Start({path});
    ASSERT_TRUE(WaitForIndex());
    LogSource* current = PluginMgr::Instance().GetCurrentSource();
    ASSERT_STREQ(current->GetTypeName(), "QORV.qorvlog");
    current->SetOptionValue(6, (folder / "src/app").c_str());

    ViewLogFile* view = frame->GetView();
    view->GoToEntry(0, true);
    uitest::PumpEvents();
    view->ShowEntryDetails();
    ASSERT_EQ(view->GetEntryDetailsCount(), 1u);
    DlgMsgProperties* details = view->GetEntryDetailsDialogs()[0];
    details->SetSize(700, 300);
    details->SelectColumn(4);
    CtrlHtml* html = details->GetHtmlView();
    uitest::PumpEvents();
    EXPECT_NE(html->GetHtml().find("<a name='gotoLineNbr'></a><span class='highlight'>0250:int logged_here"),
              std::string::npos);
    EXPECT_GT(html->GetScrollOffsetY(), 1000);

    // The same page in the Message pane.
    PanePreview* pane = frame->GetPreviewPane();
    ASSERT_NE(pane, nullptr);
    LogEntryPtr entry(current);
    ASSERT_TRUE(current->ReadEntry(0, entry.get(), -1));
    pane->SetHtml(entry->GetColumnHtml(4));
    CtrlHtml* paneHtml = pane->GetHtmlView();
    uitest::PumpEvents();
    EXPECT_NE(paneHtml->GetText(false).find("0250:int logged_here = 250;"), std::string::npos);
    EXPECT_GT(paneHtml->GetScrollOffsetY(), 1000);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(VendorPagesUi, ALongSourcePageKeepsTheLoggedLineInEntryDetails)
{
    // 1,500 lines of about 47 bytes: the coloured page is far over what a pane shows.
    std::string source;
    for (int i = 1; i <= 1500; ++i)
        source += i == 1200 ? "    int logged_here = compute(1200, \"text\"); // marked\n"
                            : "    int value_" + std::to_string(i) + " = compute(" + std::to_string(i) +
                                  ", \"text\"); // filler\n";
    std::filesystem::create_directories(folder / "src");
    testhelpers::TempFolder::Write(folder / "src/long.cpp", source);

    testqorv::LogFile log(3, 0, {{"UUID", "00112233-4455-6677-8899-aabbccddeeff"}});
    testqorv::Message m;
    m.message3.text = "entry with a long source file";
    m.file3.text = "D:\\build\\Src\\Long.cpp";
    m.line = 1200;
    log.Add(m);
    const std::string path = folder / "long.qorvlog";
    testhelpers::TempFolder::Write(path, log.Bytes());

    Start({path});
    ASSERT_TRUE(WaitForIndex());
    LogSource* current = PluginMgr::Instance().GetCurrentSource();
    current->SetOptionValue(6, (folder / "src").c_str());
    LogEntryPtr entry(current);
    ASSERT_TRUE(current->ReadEntry(0, entry.get(), -1));
    ASSERT_GT(std::string(entry->GetColumnHtml(4)).size(), MaxPaneBytes * 3 / 2);

    ViewLogFile* view = frame->GetView();
    view->GoToEntry(0, true);
    uitest::PumpEvents();
    view->ShowEntryDetails();
    ASSERT_EQ(view->GetEntryDetailsCount(), 1u);
    DlgMsgProperties* details = view->GetEntryDetailsDialogs()[0];
    details->SetSize(700, 300);
    details->SelectColumn(4);
    CtrlHtml* html = details->GetHtmlView();
    uitest::PumpEvents();
    const std::string page = html->GetHtml();
    EXPECT_LE(page.size(), MaxPaneBytes + 200);
    EXPECT_NE(page.find("<a name='gotoLineNbr'></a><span class='highlight'>1200:    int logged_here"),
              std::string::npos);
    EXPECT_NE(page.find("[... shown are "), std::string::npos);
    const std::string text = html->GetText(false);
    // The head's path line, then the note where lines are left out.
    EXPECT_LT(text.find("long.cpp(1200)"), text.find("[... shown are "));
    EXPECT_NE(text.find("1200:    int logged_here = compute(1200, \"text\"); // marked"), std::string::npos);
    // The page opens at the logged line, far from its top.
    EXPECT_GT(html->GetScrollOffsetY(), 1000);
    EXPECT_TRUE(boxes.empty()) << boxes.front();
}
