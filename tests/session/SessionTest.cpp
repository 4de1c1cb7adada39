// The program as a new user meets it on a desktop, in one run under a window manager: it opens
// a CSV, a TSV, a W3C and an event log file, visits every command of the menu bar and every
// dialog those commands open (the new-profile wizard page by page, on the CSV file as its
// sample), opens each icon combo box of a dialog, checks that each dialog's controls lie inside
// their parents and overlap no sibling, that a resizable one gives the window manager its least
// size, that no header title is cut, and that the toolkit wrote nothing alarming to the console.

#include "app/AppCommands.h"
#include "app/AppVarnex.h"
#include "app/ExternalTool.h"
#include "app/FrameIds.h"
#include "app/FrameMain.h"
#include "app/PaneFilters.h"
#include "app/SmallDialogs.h"
#include "app/WizardOptions.h"
#include "app/WizardOptionsPages.h"
#include "app/WizardTextLog.h"
#include "controls/CListCtrlExDetail.h"
#include "controls/CtrlBanner.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "platform/Profile.h"
#include "view/PaneAttributes.h"
#include "view/PanePreview.h"
#include "view/ViewLogFile.h"

#include "helpers/EvtFileWriter.h"
#include "helpers/FramedWindow.h"
#include "helpers/PatientPlacement.h"
#include "helpers/TempFolder.h"
#include "ui/ConsoleCapture.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/bmpcbox.h>
#include <wx/bookctrl.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/dialog.h>
#include <wx/display.h>
#include <wx/filedlg.h>
#include <wx/filepicker.h>
#include <wx/headerctrl.h>
#include <wx/image.h>
#include <wx/listbox.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/panel.h>
#include <wx/propgrid/manager.h>
#include <wx/renderer.h>
#include <wx/scrolwin.h>
#include <wx/splitter.h>
#include <wx/statbox.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Standard error goes to a file from before the toolkit starts, so that everything it writes
// is read back at the end (and then shown).
uitest::ConsoleCapture stderrCapture;

// A new user's folders: a fresh home with its data, configuration, cache and run-time folders.
// The system's folders (themes, icons, the toolkit's settings schemas) stay as the desktop has
// them, as the window manager and the file chooser need them.
struct FreshHome {
    testhelpers::TempFolder root;
    FreshHome()
    {
        for (const char* name : {"home", "data", "config", "cache", "run"})
            std::filesystem::create_directories(root / name);
        std::filesystem::permissions(root / "run", std::filesystem::perms::owner_all);
        ::setenv("HOME", (root / "home").c_str(), 1);
        ::setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (root / "config").c_str(), 1);
        ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
        ::setenv("XDG_RUNTIME_DIR", (root / "run").c_str(), 1);
        // The program's diagnostics reach the console read here: wxWidgets' debug messages go
        // there, and each is a call the toolkit could not serve.
        ::setenv("VARNEX_DEBUG", "1", 1);
    }
};

FreshHome freshHome;

// Lines of the environment, not of the program: the file chooser's settings store without a
// session bus, and the accessibility bus, which a bare test display has not.
const char* const EnvironmentLines[] = {"dconf", "accessibility bus", "AT-SPI"};

std::vector<std::string> AlarmingLines(const std::string& text)
{
    std::vector<std::string> found;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        if (line.find("CRITICAL") == std::string::npos && line.find("WARNING") == std::string::npos &&
            line.find("*** BUG ***") == std::string::npos && line.find("Debug:") == std::string::npos)
            continue;
        bool environment = false;
        for (const char* known : EnvironmentLines)
            environment = environment || line.find(known) != std::string::npos;
        if (!environment)
            found.push_back(line);
    }
    return found;
}

class SessionApp : public AppVarnex {
public:
    bool OnInit() override { return true; }
};

// The windows whose children are laid out by the program's own sizers; other controls draw
// their insides themselves and are looked at as a whole.
bool IsContainer(wxWindow* window)
{
    return dynamic_cast<wxPanel*>(window) || dynamic_cast<wxStaticBox*>(window) ||
           dynamic_cast<wxBookCtrlBase*>(window) || dynamic_cast<wxSplitterWindow*>(window) ||
           dynamic_cast<wxDialog*>(window);
}

std::string Describe(wxWindow* window)
{
    std::string text =
        window->GetClassInfo() ? wxString(window->GetClassInfo()->GetClassName()).utf8_string() : "window";
    const wxString label = window->GetLabel();
    if (!label.empty())
        text += " \"" + label.utf8_string() + "\"";
    const wxRect r = window->GetRect();
    return text + " at " + std::to_string(r.x) + "," + std::to_string(r.y) + " " + std::to_string(r.width) + "x" +
           std::to_string(r.height);
}

// Every shown child lies inside its parent's client area and overlaps none of its shown
// siblings (a group box and what it frames excepted).
void CheckLayout(wxWindow* parent, std::vector<std::string>& faults)
{
    const wxSize client = parent->GetClientSize();
    const bool scrolled = dynamic_cast<wxScrollHelperBase*>(parent) != nullptr;
    std::vector<wxWindow*> shown;
    for (wxWindow* child : parent->GetChildren()) {
        if (child->IsTopLevel() || !child->IsShown())
            continue;
        const wxRect r = child->GetRect();
        if (r.width <= 0 || r.height <= 0)
            continue;
        shown.push_back(child);
        if (!scrolled && (r.x < 0 || r.y < 0 || r.GetRight() >= client.x || r.GetBottom() >= client.y))
            faults.push_back(Describe(child) + " leaves " + Describe(parent));
    }
    for (std::size_t i = 0; i < shown.size(); ++i) {
        for (std::size_t j = i + 1; j < shown.size(); ++j) {
            const wxRect a = shown[i]->GetRect();
            const wxRect b = shown[j]->GetRect();
            if (!a.Intersects(b))
                continue;
            const bool framed = (dynamic_cast<wxStaticBox*>(shown[i]) && a.Contains(b)) ||
                                (dynamic_cast<wxStaticBox*>(shown[j]) && b.Contains(a));
            if (!framed)
                faults.push_back(Describe(shown[i]) + " overlaps " + Describe(shown[j]));
        }
    }
    for (wxWindow* child : shown) {
        if (IsContainer(child))
            CheckLayout(child, faults);
    }
}

class SessionTest : public ::testing::Test {
protected:
    testhelpers::PatientPlacement patient;
    testhelpers::TempFolder folder;
    FrameMain* frame = nullptr;
    std::vector<std::string> boxes;
    std::set<std::string> dialogsSeen;
    // The dialogs whose icon combo boxes were opened.
    std::set<std::string> combosOpened;
    std::vector<std::string> layoutFaults;
    // The sample file the new-profile wizard is walked with.
    std::string wizardSample;

    // What is wrong with the dialog's layout as it is on the screen now.
    static std::vector<std::string> Faults(wxDialog* dialog)
    {
        std::vector<std::string> faults;
        CheckLayout(dialog, faults);
        CheckBanners(dialog, faults);
        return faults;
    }

    // The window manager shows a dialog and gives it its size in its own time, later still on
    // a busy machine: a dialog is looked at once it is on the screen with its layout right, or,
    // when that does not come, at the hang guard (its faults are then reported).
    static bool Settled(wxDialog* dialog) { return dialog->IsShownOnScreen() && Faults(dialog).empty(); }

    void Inspect(wxDialog* dialog)
    {
        // The dialog's idle time first, where it keeps its least size in step with its controls.
        uitest::PumpEvents();
        const std::string title = dialog->GetTitle().utf8_string();
        const bool first =
            dialogsSeen.insert(title.empty() ? wxString(dialog->GetClassInfo()->GetClassName()).utf8_string() : title)
                .second;
        if (first)
            CheckCentred(dialog);
        std::vector<std::string> faults = Faults(dialog);
        CheckLeastSize(dialog, faults);
        if (OpenIconCombos(dialog, faults) > 0)
            combosOpened.insert(title);
        for (const std::string& fault : faults)
            layoutFaults.push_back("\"" + title + "\": " + fault);
        if (const char* shots = std::getenv("VARNEX_SESSION_SHOTS"))
            SavePicture(dialog, std::string(shots) + "/" + std::to_string(++pictures) + ".png");
    }

    // A resizable dialog laid out by a sizer gives the window manager at least its sizer's least
    // size (within the screen), so a drag stops where its controls still fit.
    static void CheckLeastSize(wxDialog* dialog, std::vector<std::string>& faults)
    {
        wxSizer* sizer = dialog->GetSizer();
        if (!sizer || !dialog->HasFlag(wxRESIZE_BORDER))
            return;
        wxSize least = sizer->GetMinSize();
        least.DecTo(wxDisplay(dialog).GetClientArea().GetSize());
        const wxSize given = dialog->GetMinClientSize();
        if (given.x < least.x || given.y < least.y)
            faults.push_back("its least size " + std::to_string(given.x) + "x" + std::to_string(given.y) +
                             " is below its controls' " + std::to_string(least.x) + "x" + std::to_string(least.y));
    }

    // Opens each icon combo box of the dialog with a click on its arrow through the window
    // system, as a user does (the toolkit lays the list out then), and closes it again.
    static int OpenIconCombos(wxWindow* window, std::vector<std::string>& faults)
    {
        int opened = 0;
        for (wxWindow* child : window->GetChildren()) {
            auto* combo = dynamic_cast<wxBitmapComboBox*>(child);
            // The lists of columns, which take no typing.
            if (combo && combo->HasFlag(wxCB_READONLY) && combo->IsShownOnScreen() && combo->IsEnabled() &&
                combo->GetCount() > 0) {
                bool shown = false;
                bool closed = false;
                auto open = [&shown](wxCommandEvent& event) {
                    shown = true;
                    event.Skip();
                };
                auto close = [&closed](wxCommandEvent& event) {
                    closed = true;
                    event.Skip();
                };
                combo->Bind(wxEVT_COMBOBOX_DROPDOWN, open);
                combo->Bind(wxEVT_COMBOBOX_CLOSEUP, close);
                const wxRect box = combo->GetScreenRect();
                wxUIActionSimulator pointer;
                pointer.MouseMove(box.GetRight() - box.height / 2, box.y + box.height / 2);
                pointer.MouseClick();
                if (uitest::PumpUntil([&shown] { return shown; }))
                    ++opened;
                else
                    faults.push_back(Describe(combo) + " did not open its list");
                combo->Dismiss();
                if (shown && !uitest::PumpUntil([&closed] { return closed; }))
                    faults.push_back(Describe(combo) + " did not close its list");
                combo->Unbind(wxEVT_COMBOBOX_DROPDOWN, open);
                combo->Unbind(wxEVT_COMBOBOX_CLOSEUP, close);
            }
            if (!child->IsTopLevel())
                opened += OpenIconCombos(child, faults);
        }
        return opened;
    }

    // A dialog opened for the first time (with no placement saved) stands centred over the
    // window that owns it, frames included, unless the screen's edge holds it back.
    void CheckCentred(wxDialog* dialog)
    {
        wxWindow* owner = dialog->GetParent() ? wxGetTopLevelParent(dialog->GetParent()) : nullptr;
        auto* ownerWindow = dynamic_cast<wxTopLevelWindow*>(owner);
        if (!ownerWindow || dialog->GetChildren().empty())
            return;
        // Twice the distance between the centres (half pixels), once both are framed; the window
        // manager moves a window in its own time.
        const wxRect screen = wxDisplay(dialog).GetClientArea();
        wxPoint offset;
        bool held = false;
        // A window without a title bar gets no frame: it is where it is shown.
        const bool framedDialog = dialog->HasFlag(wxCAPTION);
        // The window manager moves a window in its own time: the first dialog out of place is
        // given the hang guard, later ones are looked at as they stand once framed.
        const int wait = centringFailed ? 0 : uitest::HangGuardMilliseconds;
        uitest::PumpUntil([&] {
            return !testhelpers::FramedRect(ownerWindow).IsEmpty() &&
                   (!framedDialog || !testhelpers::FramedRect(dialog).IsEmpty());
        });
        const bool centred = uitest::PumpUntil([&] {
            const wxRect framed = framedDialog ? testhelpers::FramedRect(dialog)
                                               : (dialog->IsShownOnScreen() ? dialog->GetScreenRect() : wxRect());
            const wxRect ownerFramed = testhelpers::FramedRect(ownerWindow);
            if (framed.IsEmpty() || ownerFramed.IsEmpty())
                return false;
            held = !screen.Contains(framed) || framed.x == screen.x || framed.y == screen.y ||
                   framed.GetRight() == screen.GetRight() || framed.GetBottom() == screen.GetBottom();
            offset = (framed.GetTopLeft() + framed.GetBottomRight()) -
                     (ownerFramed.GetTopLeft() + ownerFramed.GetBottomRight());
            return held || (std::abs(offset.x) <= CentreTolerance && std::abs(offset.y) <= CentreTolerance);
        }, wait);
        centringFailed = centringFailed || !centred;
        if (!centred)
            layoutFaults.push_back("\"" + dialog->GetTitle().utf8_string() + "\" stands " +
                                   std::to_string(offset.x / 2) + "," + std::to_string(offset.y / 2) +
                                   " px off the centre of the window that owns it");
    }
    // Half pixels: frames of odd sizes, and a dialog's title bar a pixel or two other than the
    // main window's.
    static constexpr int CentreTolerance = 6;
    bool centringFailed = false;

    // A banner shows its title on one line and its whole description.
    static void CheckBanners(wxWindow* window, std::vector<std::string>& faults)
    {
        for (wxWindow* child : window->GetChildren()) {
            if (auto* banner = dynamic_cast<CtrlBanner*>(child); banner && banner->IsShown()) {
                const wxSize size = banner->GetClientSize();
                if (banner->TitleWidth() > size.x || banner->HeightForWidth(size.x) > size.y)
                    faults.push_back("the banner \"" + banner->GetTitle().utf8_string() + "\" is cut at " +
                                     std::to_string(size.x) + "x" + std::to_string(size.y));
            }
            if (!child->IsTopLevel())
                CheckBanners(child, faults);
        }
    }

    // Goes through the wizard's pages with Next as a user would, looking at each page; the
    // caller cancels it on the last.
    void WalkWizard(WizardTextLog& wizard)
    {
        Inspect(&wizard);
        wizard.welcome->SampleBox()->SetPath(wxString::FromUTF8(wizardSample));
        for (wxWizardPage* page : std::initializer_list<wxWizardPage*>{wizard.options, wizard.fields, wizard.preview}) {
            uitest::ClickButton(&wizard, wxID_FORWARD);
            if (!uitest::PumpUntil([&] { return wizard.GetCurrentPage() == page && page->IsShownOnScreen(); })) {
                layoutFaults.push_back("the wizard did not go on to its page \"" +
                                       wxString(page->GetClassInfo()->GetClassName()).utf8_string() + "\"");
                return;
            }
            // The options' number boxes open their editors; the field list's first field shows its
            // properties in the grid.
            if (page == wizard.options) {
                for (const char* name : {"Lines to sample", "Ignore first N lines"})
                    OpenEditor(wizard.options->Grid()->GetGrid(), name);
            }
            if (page == wizard.fields && wizard.fields->List()->FieldRows() > 0)
                wizard.fields->List()->Select(0);
            uitest::PumpEvents();
            Inspect(&wizard);
        }
    }

    // Opens a grid row's editor as a click on the row does.
    void OpenEditor(wxPropertyGrid* grid, const char* name)
    {
        if (!grid->SelectProperty(name, true) || !uitest::PumpUntil([grid] { return grid->GetEditorControl(); }))
            layoutFaults.push_back(std::string("the editor of \"") + name + "\" did not open");
        uitest::PumpEvents();
    }

    // For looking at by hand: what the dialog shows on the screen.
    static void SavePicture(wxWindow* window, const std::string& path)
    {
        wxImage::AddHandler(new wxPNGHandler);
        const wxSize size = window->GetClientSize();
        wxBitmap picture(size);
        wxMemoryDC memory(picture);
        wxClientDC screen(window);
        memory.Blit(0, 0, size.x, size.y, &screen, 0, 0);
        memory.SelectObject(wxNullBitmap);
        picture.SaveFile(path, wxBITMAP_TYPE_PNG);
    }
    int pictures = 0;

    // Ends each modal dialog with Cancel once it has settled on the screen, after looking at its
    // layout. The choice between source types is answered with the type whose name holds
    // `preferredType`.
    class ModalInspector : public wxTimer, public wxModalDialogHook {
    public:
        explicit ModalInspector(SessionTest& test) : test_(test)
        {
            Register();
            Start(40);
        }
        ~ModalInspector() override { Unregister(); }
        std::string preferredType;

    protected:
        // Every modal dialog passes here, the toolkit's file chooser too, which is no
        // top-level window of the library's list.
        int Enter(wxDialog* dialog) override
        {
            open_.push_back(dialog);
            return wxID_NONE;
        }
        void Exit(wxDialog* dialog) override
        {
            open_.erase(std::remove(open_.begin(), open_.end(), dialog), open_.end());
        }

        void Notify() override
        {
            // Not while a walk through the wizard's pages lets events through.
            if (open_.empty() || walking_)
                return;
            wxDialog* dialog = open_.back();
            if (!dialog->IsModal())
                return;
            // The toolkit's own dialogs (the file chooser) have no layout of ours and do not tell
            // that they are on the screen: a second is enough for them.
            const int ticks = ++ticks_[dialog];
            const bool toolkits = dialog->GetChildren().empty();
            if (toolkits ? ticks < 25 && !dialog->IsShownOnScreen() : ticks < HangGuardTicks && !Settled(dialog))
                return;
            ticks_.erase(dialog);
            // The file chooser goes by its title ("Open", "Save As").
            if (auto* chooser = dynamic_cast<wxFileDialog*>(dialog))
                test_.dialogsSeen.insert(chooser->GetMessage().utf8_string());
            // The View page's number box opens its editor.
            if (auto* options = dynamic_cast<WizardOptions*>(dialog); options && options->SelectItem("View")) {
                walking_ = true;
                uitest::PumpEvents();
                if (OptionsPage* page = options->GetShownPage())
                    test_.OpenEditor(page->GetGrid()->GetGrid(), "Color Alternating Rows");
                walking_ = false;
            }
            if (auto* wizard = dynamic_cast<WizardTextLog*>(dialog); wizard && !test_.wizardSample.empty()) {
                walking_ = true;
                test_.WalkWizard(*wizard);
                walking_ = false;
                if (wizard->IsModal())
                    wizard->EndModal(wxID_CANCEL);
                return;
            }
            // Its icon combo boxes open and close under the inspection, not under this.
            walking_ = true;
            test_.Inspect(dialog);
            walking_ = false;
            if (auto* ambiguous = dynamic_cast<DlgAmbiguousSources*>(dialog); ambiguous && !preferredType.empty()) {
                wxListBox* list = ambiguous->GetList();
                for (unsigned i = 0; i < list->GetCount(); ++i) {
                    if (list->GetString(i).utf8_string().find(preferredType) != std::string::npos)
                        list->SetSelection(static_cast<int>(i));
                }
                wxCommandEvent ok(wxEVT_BUTTON, wxID_OK);
                ok.SetEventObject(dialog);
                dialog->ProcessWindowEvent(ok);
            } else {
                dialog->EndModal(wxID_CANCEL);
            }
        }

    private:
        static constexpr int HangGuardTicks = uitest::HangGuardMilliseconds / 40;
        SessionTest& test_;
        std::vector<wxDialog*> open_;
        std::map<wxDialog*, int> ticks_;
        bool walking_ = false;
    };

    void SetUp() override
    {
        WriteProfileString("Settings", "Splash Screen", "N");
        WriteProfileString("Settings", "Confirm Exit", "N");
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string path = folder / name;
        std::ofstream(path) << text;
        return path;
    }

    bool WaitForIndex()
    {
        return uitest::PumpUntil([this] {
            ThreadBuildIndex* thread = frame->GetView()->GetIndexThread();
            return thread && !thread->IsRunning() && frame->GetView()->GetItemCount() > 0 &&
                   frame->GetView()->GetItemCount() ==
                       static_cast<int>(PluginMgr::Instance().GetCurrentSource()->GetEntryCount());
        });
    }

    bool Enabled(int id)
    {
        wxUpdateUIEvent update(id);
        update.SetEventObject(frame);
        frame->ProcessWindowEvent(update);
        return !update.GetSetEnabled() || update.GetEnabled();
    }

    // Runs a command as its menu item would, then looks at any modeless dialog it opened.
    void Command(int id)
    {
        std::set<wxWindow*> before(wxTopLevelWindows.begin(), wxTopLevelWindows.end());
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame);
        frame->ProcessWindowEvent(event);
        uitest::PumpEvents();
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<wxDialog*>(window);
            if (!dialog || before.count(window) || dialog->IsModal())
                continue;
            uitest::PumpUntil([dialog] { return !dialog->IsShown() || Settled(dialog); });
            Inspect(dialog);
            dialog->Destroy();
        }
        uitest::PumpEvents();
    }

    void Open(const std::string& path, const std::string& preferredType, ModalInspector& inspector)
    {
        inspector.preferredType = preferredType;
        AppVarnex::Get()->GetCommands()->OpenChosenFile(path, 1);
        inspector.preferredType.clear();
        ASSERT_EQ(std::string(PluginMgr::Instance().GetCurrentSource()->GetPath()), path);
        ASSERT_TRUE(WaitForIndex()) << path;
        CheckHeaders(path);
    }

    // Columns that their source gives no width are as wide as their header draws its title,
    // image and margins: measured by the toolkit's own header drawing.
    void CheckHeaders(const std::string& path)
    {
        ViewLogFile* view = frame->GetView();
        LogSource* source = PluginMgr::Instance().GetCurrentSource();
        auto* header = static_cast<listctrlex_detail::ListHeader*>(view->GetHeaderCtrl());
        wxBitmap canvas(600, 40);
        wxMemoryDC dc(canvas);
        for (int column = 0; column < view->GetColumnCount(); ++column) {
            if (source->GetColumnWidth(column) > 9 || !view->IsColumnVisible(column))
                continue;
            const wxHeaderColumn& item = header->columns[static_cast<std::size_t>(column)];
            wxHeaderButtonParams params;
            params.m_labelText = item.GetTitle();
            params.m_labelBitmap = item.GetBitmapBundle().GetBitmapFor(header);
            params.m_labelFont = header->GetFont();
            const int needed = wxRendererNative::Get().DrawHeaderButtonContents(header, dc, wxRect(0, 0, 600, 40), 0,
                                                                                wxHDR_SORT_ICON_NONE, &params);
            EXPECT_GE(view->GetColumnWidth(column), needed)
                << path << ": header \"" << item.GetTitle().utf8_string() << "\" is cut";
        }
    }
};

// The commands the walk leaves out: leaving the program, closing the file (done at the end),
// starting other programs (a web page, external tools) and opening other files (recent files,
// named sources).
bool LeftOut(int id)
{
    return id == ID_APP_EXIT || id == ID_FILE_CLOSE || id == ID_PRODUCT_PAGE || id == ID_VIEW_FULLSCREEN ||
           (id >= ExternalTool::FirstCommand && id <= ExternalTool::LastCommand) ||
           (id >= ID_FILE_MRU_FIRST && id <= ID_FILE_MRU_LAST) ||
           (id >= ID_NAMED_SOURCE_FIRST && id <= ID_NAMED_SOURCE_LAST);
}

void CollectItems(wxMenu* menu, std::vector<wxMenuItem*>& items)
{
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSubMenu())
            CollectItems(item->GetSubMenu(), items);
        else if (!item->IsSeparator() && !LeftOut(item->GetId()))
            items.push_back(item);
    }
}

} // namespace

wxApp* CreateUiTestApp()
{
    return new SessionApp;
}

bool UiTestNeedsWindowManager()
{
    return true;
}

TEST_F(SessionTest, EveryLogKindCommandAndDialogWithFittingLayoutsAndAQuietConsole)
{
    std::string csv = "Date,Time,Severity,Component,Request Id,Server Name,Message\n";
    std::string tsv = "ts\tuid\tid.orig_h\tid.orig_p\tproto\tservice\tduration\n";
    std::string w3c = "#Software: Microsoft Internet Information Services 10.0\n#Version: 1.0\n"
                      "#Fields: date time s-ip cs-method cs-uri-stem cs-uri-query s-port c-ip cs(User-Agent) "
                      "sc-status time-taken\n";
    testevt::File evt;
    for (int i = 0; i < 30; ++i) {
        const std::string n = std::to_string(i);
        csv += "2024-01-02,12:00:" + std::string(i < 10 ? "0" : "") + n + ",Info,core,req-" + n + ",srv-" + n +
               ",\"message " + n + ", with a comma\"\n";
        tsv += "1600000000." + n + "\tC" + n + "abcdef\t10.0.0." + n + "\t4000" + n + "\ttcp\tssl\t0." + n + "\n";
        w3c += "2024-01-01 00:00:" + std::string(i < 10 ? "0" : "") + n + " 10.0.0.1 GET /index" + n +
               ".html - 80 10.0.0." + n + " Mozilla/5.0 200 " + n + "\n";
        testevt::Record record;
        record.recordNumber = static_cast<std::uint32_t>(i + 1);
        record.timeGenerated = record.timeWritten = 1600000000u + static_cast<std::uint32_t>(i) * 60u;
        record.eventId = 1000u + static_cast<std::uint32_t>(i);
        record.eventType = i % 3 == 0 ? 1 : 4;
        record.strings = {u"first insert", u"second insert"};
        evt.records.push_back(testevt::BuildRecord(record));
    }
    const std::string csvPath = Write("requests.csv", csv);
    const std::string tsvPath = Write("conn.tsv", tsv);
    const std::string w3cPath = Write("u_ex240101.log", w3c);
    const std::string evtPath = folder / "Application.evt";
    wizardSample = csvPath;
    testevt::WriteFile(evtPath, testevt::Build(evt).bytes);

    ModalInspector inspector(*this);
    AppVarnex* app = AppVarnex::Get();
    ASSERT_TRUE(app->Start({}));
    frame = app->GetMainFrame();
    ASSERT_NE(frame, nullptr);
    SetMessageBoxHandler([this](const std::string& text, unsigned) {
        boxes.push_back(text);
        return static_cast<int>(IDOK);
    });
    uitest::PumpUntil([this] { return frame->IsShownOnScreen(); });
    // A new user's filter pane shows its whole toolbar, no button behind the overflow arrow, once
    // the window system has given the frame its size (on a busy machine well after it is shown).
    wxWindow* filterTools = frame->GetFiltersPane()->FindWindow(PaneFilters::ID_TOOLBAR);
    ASSERT_NE(filterTools, nullptr);
    EXPECT_TRUE(uitest::PumpUntil([&] { return filterTools->GetSize().x >= filterTools->GetBestSize().x; }))
        << filterTools->GetSize().x << " < " << filterTools->GetBestSize().x;

    Open(tsvPath, "Tab", inspector);
    Open(w3cPath, "Extended", inspector);
    Open(evtPath, "Event", inspector);
    Open(csvPath, "Comma", inspector);

    // Every command of the menu bar with a row selected; a check item twice, so the frame ends
    // as it started.
    frame->GetView()->SetItemState(3, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    uitest::PumpEvents();
    std::vector<wxMenuItem*> items;
    for (std::size_t i = 0; i < frame->GetMenuBar()->GetMenuCount(); ++i)
        CollectItems(frame->GetMenuBar()->GetMenu(i), items);
    std::vector<int> ids;
    for (wxMenuItem* item : items)
        ids.push_back(item->IsCheckable() && item->GetKind() == wxITEM_CHECK ? -item->GetId() : item->GetId());
    for (int signedId : ids) {
        const int id = signedId < 0 ? -signedId : signedId;
        if (!Enabled(id))
            continue;
        Command(id);
        if (signedId < 0 && Enabled(id))
            Command(id);
        if (!PluginMgr::Instance().GetCurrentSource()->GetPath() ||
            std::string(PluginMgr::Instance().GetCurrentSource()->GetPath()) != csvPath)
            Open(csvPath, "Comma", inspector);
    }
    // The dialogs of commands that no menu holds, the header's column picker, full screen
    // and back.
    Command(ID_CHANGE_LOG);
    Command(ID_FILE_ASSOCIATIONS);
    frame->GetView()->OnColumnCommand(ID_COLUMN_PICKER);
    Command(ID_VIEW_FULLSCREEN);
    Command(ID_VIEW_FULLSCREEN);

    // The tools and the time commands where the log has what they need (a time column, a
    // context column), on the other kinds of logs; a file no type claims by its name asks for
    // its type.
    for (const auto& [path, type] : {std::pair{w3cPath, "Extended"}, std::pair{evtPath, "Event"}}) {
        Open(path, type, inspector);
        frame->GetView()->SetItemState(1, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
        for (int id : {ID_TOOL_HISTOGRAM, ID_TOOL_PROFILER, ID_TOOL_UNMATCHED_PAIRS, ID_TOOL_OPEN_SCOPES,
                       ID_TOOL_STATISTICS, ID_GOTO_TIME, ID_ENTRY_DETAILS}) {
            if (Enabled(id))
                Command(id);
        }
    }
    Open(Write("notes.dat", "first line\nsecond line\n"), "Text Log", inspector);

    // A small window: it stops at the size its panes need, and they keep the room their
    // controls need.
    for (const wxSize small : {wxSize(600, 450), wxSize(520, 420)}) {
        frame->SetSize(small);
        EXPECT_TRUE(uitest::PumpUntil([&] {
            const wxSize size = frame->GetSize();
            return size.x <= std::max(small.x, frame->GetMinSize().x) &&
                   size.y <= std::max(small.y, frame->GetMinSize().y);
        })) << frame->GetSize().x << "x" << frame->GetSize().y;
        for (wxWindow* pane : std::initializer_list<wxWindow*>{frame->GetFiltersPane(), frame->GetPreviewPane(),
                                                               frame->GetAttributesPane()}) {
            EXPECT_TRUE(uitest::PumpUntil([pane] {
                return pane->GetSize().x >= pane->GetMinSize().x && pane->GetSize().y >= pane->GetMinSize().y;
            })) << Describe(pane) << " is smaller than " << pane->GetMinSize().x << "x" << pane->GetMinSize().y;
        }
    }
    Command(ID_FILE_CLOSE);

    for (const char* title : {"About Varnex", "Change Log", "Find", "Options", "Ambiguous Source Type", "Histogram",
                              "Numerical Statistics", "New Text Log Profile", "Open", "Range", "Column Subtotals"})
        EXPECT_TRUE(dialogsSeen.count(title)) << "the walk never met \"" << title << "\"";
    for (const char* title : {"Find", "Column Subtotals"})
        EXPECT_TRUE(combosOpened.count(title)) << "the walk never opened an icon combo box of \"" << title << "\"";
    for (const std::string& fault : layoutFaults)
        ADD_FAILURE() << fault;

    frame->Close();
    uitest::PumpUntil([] { return wxTopLevelWindows.empty(); });
    std::ostringstream seen;
    for (const std::string& title : dialogsSeen)
        seen << "\n  " << title;
    std::printf("dialogs seen:%s\n", seen.str().c_str());
    for (const std::string& line : AlarmingLines(stderrCapture.Text()))
        ADD_FAILURE() << "console: " << line;
}
