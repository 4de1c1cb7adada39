// The program as a user meets it: started with a log, it indexes it, opens more files through
// the Open dialog's path, a drop and the recent-file list, rolls over to the next file of a
// numbered series when the file shrinks, saves the selection and ends through the close path.

#include "ProgramTestSupport.h"

#include "app/AppCommands.h"
#include "app/AppVarnex.h"
#include "app/FrameIds.h"
#include "app/FrameMain.h"
#include "app/NextFileQuestion.h"
#include "app/RecentFileList.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "view/ViewLogFile.h"

#include "helpers/LogFileWriter.h"
#include "helpers/TempFolder.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/dnd.h>
#include <wx/menu.h>
#include <wx/weakref.h>

#include <filesystem>

using testhelpers::LogFileWriter;
using testhelpers::TempFolder;

namespace {

using programtest::CurrentPath;

// The program's application object without its own start: each test starts it.
class ProgramTestApp : public AppVarnex {
public:
    bool OnInit() override { return true; }
};

class ProgramTest : public programtest::ProgramFixture {};

} // namespace

wxApp* CreateUiTestApp()
{
    return new ProgramTestApp;
}

TEST_F(ProgramTest, OpensIndexesRollsOverSavesAndCloses)
{
    const std::string first = Log("first.txt", 5000);
    Start({first});
    EXPECT_EQ(CurrentPath(), first);
    EXPECT_TRUE(frame->IsShown());
    EXPECT_EQ(frame->GetTitle().utf8_string().rfind("Varnex - " + first, 0), 0u) << frame->GetTitle();
    ASSERT_TRUE(WaitForIndex());
    EXPECT_EQ(PluginMgr::Instance().GetCurrentSource()->GetEntryCount(), 5000u);
    EXPECT_EQ(frame->GetView()->GetItemCount(), 5000);

    // The Open dialog's path: a missing file is refused before anything closes.
    const std::string second = Log("second.txt", 300);
    AppCommands* commands = AppVarnex::Get()->GetCommands();
    commands->OpenChosenFile(folder / "missing.txt", 1);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "File does not exist!\n" + folder / "missing.txt" + "\n");
    EXPECT_EQ(CurrentPath(), first);
    commands->OpenChosenFile(second, 1);
    EXPECT_EQ(CurrentPath(), second);
    ASSERT_TRUE(WaitForIndex());
    EXPECT_EQ(PluginMgr::Instance().GetCurrentSource()->GetEntryCount(), 300u);
    EXPECT_EQ(GetProfileString("Settings", "Recent Directory"), folder.Path() + "/");

    // A drop opens the first file dropped.
    const std::string dropped = Log("dropped.txt", 10);
    auto* target = dynamic_cast<wxFileDropTarget*>(frame->GetDropTarget());
    ASSERT_NE(target, nullptr);
    wxArrayString files;
    files.Add(wxString::FromUTF8(dropped));
    files.Add(wxString::FromUTF8(first));
    target->OnDropFiles(0, 0, files);
    EXPECT_EQ(CurrentPath(), dropped);

    // The recent-file menu lists the files opened, newest first; its second entry opens.
    wxMenu recent;
    recent.Append(ID_PLACEHOLDER_RECENT_FILES, "Recent File");
    frame->FillPopupMenu(&recent);
    ASSERT_GE(recent.GetMenuItemCount(), 3u);
    EXPECT_EQ(recent.FindItemByPosition(0)->GetItemLabel().utf8_string(), "&1  " + dropped);
    EXPECT_EQ(recent.FindItemByPosition(1)->GetItemLabel().utf8_string(), "&2  " + second);
    Command(ID_FILE_MRU_FIRST + 1);
    EXPECT_EQ(CurrentPath(), second);
    EXPECT_EQ(RecentFileList::Instance().Get(0), second);

    // A numbered series: the file shrinks, a refresh offers the next one, Yes opens it.
    const std::string part1 = Log("app_1.txt", 200);
    const std::string part2 = Log("app_2.txt", 50);
    Command(ID_FILE_MRU_FIRST + 0);
    commands->OpenChosenFile(part1, 1);
    ASSERT_EQ(CurrentPath(), part1);
    ASSERT_TRUE(WaitForIndex());
    std::string asked;
    SetNextFileQuestion([&](const std::string& next, bool& dontAskAgain) {
        asked = next;
        dontAskAgain = false;
        return true;
    });
    std::filesystem::resize_file(part1, 100);
    Command(ID_VIEW_REFRESH);
    SetNextFileQuestion({});
    EXPECT_EQ(asked, part2);
    EXPECT_EQ(CurrentPath(), part2);
    EXPECT_EQ(std::string(PluginMgr::Instance().GetCurrentSource()->GetTypeName()), "Text File");
    ASSERT_TRUE(WaitForIndex());
    EXPECT_EQ(frame->GetView()->GetItemCount(), 50);

    // The selection saved in each format that has a writer, whole files in place.
    frame->GetView()->SetFocus();
    Command(ID_EDIT_SELECT_ALL);
    EXPECT_EQ(frame->GetView()->GetSelectedCount(), 50);
    // CSV asks for its escape style first (the test's dialog answer is Cancel: nothing saved).
    for (int format : SelectionFormatsWithWriters()) {
        const std::string saved = folder / ("saved" + std::to_string(format));
        frame->SaveSelectionAs(saved, format);
        EXPECT_EQ(std::filesystem::exists(saved), format != 1) << format;
    }
    EXPECT_EQ(dialogs.titles, std::vector<std::string>{"CSV Options"});
    dialogs.titles.clear();
    frame->SaveSelectionAs(folder / "nowhere/saved.txt", 5);
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.back().rfind("Error saving file: " + folder / "nowhere/saved.txt" + "\n 0x2, ", 0), 0u)
        << boxes.back();

    EXPECT_TRUE(dialogs.titles.empty()) << "no question was asked";

    // Closing the window goes through the close path: the source is closed first.
    wxWeakRef<FrameMain> alive(frame);
    frame->Close();
    EXPECT_EQ(PluginMgr::Instance().GetCurrentTypeKind(), -1);
    EXPECT_TRUE(uitest::PumpUntil([&] { return !alive; }));
}
