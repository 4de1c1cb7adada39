#include "app/FrameMain.h"

#include "app/CommandImages.h"
#include "app/DlgExternalTools.h"
#include "app/PaneFilters.h"
#include "app/StartupRules.h"
#include "app/ToolkitKeys.h"
#include "app/VersionInfo.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "filters/FilterMgr.h"
#include "platform/Broadcast.h"
#include "platform/Profile.h"
#include "platform/ProgramPath.h"
#include "tools/ui/ToolUi.h"
#include "view/PaneAttributes.h"
#include "view/PanePreview.h"
#include "view/ViewLogFile.h"

#include <wx/aui/auibar.h>
#include <wx/dnd.h>
#include <wx/filename.h>
#include <wx/html/helpctrl.h>
#include <wx/menu.h>
#include <wx/mimetype.h>
#include <wx/richmsgdlg.h>
#include <wx/utils.h>

#include <unistd.h>

#include <algorithm>
#include <initializer_list>
#include <map>
#include <tuple>

namespace {

struct ToolButton {
    int id;
    const char* label;
    // The drop-down menu of the button (0: none).
    int menu = 0;
    // A separator goes before the button.
    bool group = false;
};

const ToolButton StandardButtons[] = {
    {ID_FILE_OPEN, "Open", IDR_MENU_RECENT},        {ID_FILE_OPEN_SOURCE, "Open Source", IDR_MENU_NAMED_SOURCES},
    {ID_EDIT_COPY, "Copy", IDR_MENU_COPY_AS, true}, {ID_VIEW_REFRESH, "Refresh", 0, true},
    {ID_VIEW_AUTO_REFRESH, "Auto Refresh"},         {ID_VIEW_SYNCHRONIZE, "Synchronize", 0, true},
};
const ToolButton FilterButtons[] = {
    {ID_FILTER_SETTINGS, "Filter Settings"},
    {ID_FILTER_TOGGLE, "Filter", IDR_MENU_FILTER_SETS},
    {ID_COLOR_TOGGLE, "Toggle Coloring", 0, true},
    {ID_COLOR_REGEX, "Regular Expression Coloring"},
    {ID_RANGE_SETTINGS, "Range Settings", 0, true},
    {ID_RANGE_SET_BEGIN, "Set Begin"},
    {ID_RANGE_SET_END, "Set End"},
    {ID_RANGE_CLEAR_ALL, "Clear Range"},
};
const ToolButton FindTypeButtons[] = {
    {ID_TYPE_FIRST, "First Type"},
    {ID_TYPE_PREVIOUS, "Previous Type"},
    {ID_TYPE_DROPDOWN, "Entry Type", IDR_MENU_FIND_TYPES},
    {ID_TYPE_NEXT, "Next Type"},
    {ID_TYPE_LAST, "Last Type"},
};
const ToolButton NavigationButtons[] = {
    {ID_GOTO_BACKWARD, "Back", IDR_MENU_HISTORY_BACK},
    {ID_GOTO_FORWARD, "Forward", IDR_MENU_HISTORY_FORWARD},
    {ID_BOOKMARK_SETTINGS, "Bookmarks", IDR_MENU_BOOKMARKS, true},
    {ID_BOOKMARK_TOGGLE, "Toggle Bookmark"},
    {ID_BOOKMARK_PREVIOUS, "Previous Bookmark"},
    {ID_BOOKMARK_NEXT, "Next Bookmark"},
    {ID_BOOKMARK_CLEAR_ALL, "Clear Bookmarks"},
    {ID_CONTEXT_NEXT_SIBLING, "Next Sibling", 0, true},
    {ID_CONTEXT_CHILD, "Next Sibling or Child"},
    {ID_CONTEXT_NEXT_PARENT, "Next Parent"},
    {ID_CONTEXT_PREV_SIBLING, "Previous Sibling"},
    {ID_CONTEXT_PARENT, "Previous Sibling or Child"},
    {ID_CONTEXT_PREV_PARENT, "Previous Parent"},
};

struct ToolbarSpec {
    const char* name;
    const ToolButton* buttons;
    std::size_t count;
};
const ToolbarSpec Toolbars[FrameMain::ToolbarCount] = {
    {"Standard", StandardButtons, std::size(StandardButtons)},
    {"Filter", FilterButtons, std::size(FilterButtons)},
    {"Find Types", FindTypeButtons, std::size(FindTypeButtons)},
    {"Navigation", NavigationButtons, std::size(NavigationButtons)},
};

// The bars of the "Tool Bars && Panes" items, in item order.
const char* const BarNames[] = {"Standard", "Filter",     "Find Types",     "Navigation",
                                "Message",  "Attributes", "Filter Settings"};

// The help file beside the program: its name with ".chm" in place of the extension of the
// file name (a dot in a folder name is no extension).
std::string DefaultHelpPath()
{
    const std::string path = GetProgramPath();
    return path.empty() ? std::string() : HelpFilePath(path);
}

class FrameDropTarget : public wxFileDropTarget {
public:
    explicit FrameDropTarget(std::function<void(const wxArrayString&)> onDrop) : m_onDrop(std::move(onDrop)) {}
    bool OnDropFiles(wxCoord, wxCoord, const wxArrayString& files) override
    {
        if (files.empty())
            return false;
        m_onDrop(files);
        return true;
    }

private:
    std::function<void(const wxArrayString&)> m_onDrop;
};

} // namespace

std::string FrameMain::EffectiveSeriesMask(const std::string& stored)
{
    // The older default's first group is the whole name in front of the number, which the
    // series search would take for the number.
    if (stored.empty() || stored == OldDefaultSeriesMask)
        return DefaultSeriesMask;
    return stored;
}

FrameMain::FrameMain() : m_userImages(16, 16, true), m_autoRefreshTimer(this, AutoRefreshTimer)
{
    m_confirmExit = GetProfileFlag("Settings", "Confirm Exit", true);
    m_seriesMask = EffectiveSeriesMask(GetProfileString("Settings", "File Series Mask", DefaultSeriesMask));
    m_openNextFile = GetProfileFlag("Settings", "Open Next File", true);
    m_confirmOpenNextFile = GetProfileFlag("Settings", "Confirm Open Next File", true);
    m_selectFoundEntries = GetProfileFlag("Settings", "Select Found Entries", true);
    m_helpFilePath = DefaultHelpPath();
    PluginMgr::Instance();

    // A send reaches the UI thread through an event; the frame serves it there.
    m_sendQueue.SetWakeHandler([this] { CallAfter([this] { m_sendQueue.ServePending(); }); });
}

bool FrameMain::Create(wxWindow* parent)
{
    // F10 and Shift+F10 are the program's own keys, not the toolkit's menu keys.
    ClearToolkitMenuKeys();
    if (!wxFrame::Create(parent, wxID_ANY, ToWxString(MakeIdleTitle()), wxDefaultPosition, wxSize(1000, 700)))
        return false;
    SetIcon(ProgramIcon());
    m_aui.SetManagedWindow(this);

    m_view = new ViewLogFile;
    m_view->SetHost(this);
    if (!m_view->Create(this, wxID_ANY))
        return false;
    m_view->SetSource(PluginMgr::Instance().GetCurrentSource());
    if (!m_view->InitForSource())
        return false;
    m_aui.AddPane(m_view, wxAuiPaneInfo().Name("View").CenterPane().PaneBorder(false).MinSize(m_view->LeastSize()));

    SetMenuBar(BuildMenuBar());
    // Under a window manager the toolkit shows the window late and lays it out once before at a
    // width of one pixel, which a menu bar answers with a critical on the console: the bar
    // joins the window when it is shown.
    GetMenuBar()->Show(false);
    Bind(wxEVT_SHOW, [this, done = false](wxShowEvent& event) mutable {
        if (!done && event.IsShown() && GetMenuBar()) {
            done = true;
            GetMenuBar()->Show(true);
            SendSizeEvent();
        }
        event.Skip();
    });
    BuildAccelerators();
    if (!CreateToolbars())
        return false;

    m_statusBar = new StatusBar;
    if (!m_statusBar->Create(this) || !m_statusBar->SetupPanes())
        return false;
    SetStatusBar(m_statusBar);
    m_statusBar->SetMessage(IdlePrompt, 0);

    SetDropTarget(new FrameDropTarget([this](const wxArrayString& files) { OnDropFiles(files); }));
    if (!CreatePanes())
        return false;
    LoadLayout();
    // A stored layout brings the least sizes it was saved with; the panes' own come first.
    for (wxWindow* pane : std::initializer_list<wxWindow*>{m_view, m_panePreview, m_paneAttributes, m_paneFilters})
        m_aui.GetPane(pane).MinSize(PaneLeastSize(pane));
    m_aui.Update();
    // The window never gets smaller than its panes need (after each layout, which sizes the list).
    m_view->Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        event.Skip();
        if (!m_leastSizePending) {
            m_leastSizePending = true;
            CallAfter([this] {
                m_leastSizePending = false;
                UpdateLeastSize();
            });
        }
    });

    SeedTools();
    RebuildToolsMenu();

    // Only the newest time waiting counts: a window that follows another, where the user holds
    // a key down, goes there once instead of handling every time in turn.
    m_viewSync = std::make_unique<platform::Broadcast>(ViewSyncMessageName, [this](std::uint32_t w, std::uint32_t l) {
        if (m_receivedTime.Put(static_cast<EntryTime>(w) << 32 | l))
            CallAfter([this] { OnReceivedTime(); });
    });

    Bind(wxEVT_CLOSE_WINDOW, &FrameMain::OnCloseWindow, this);
    Bind(wxEVT_MENU, &FrameMain::OnExit, this, ID_APP_EXIT);
    Bind(wxEVT_MENU, &FrameMain::OnHelp, this, ID_HELP);
    Bind(wxEVT_MENU, &FrameMain::OnFullScreen, this, ID_VIEW_FULLSCREEN);
    Bind(wxEVT_MENU, &FrameMain::OnCustomize, this, ID_TOOLS_CUSTOMIZE);
    Bind(wxEVT_MENU, &FrameMain::OnToolCommand, this, ExternalTool::FirstCommand, ExternalTool::LastCommand);
    Bind(wxEVT_MENU, &FrameMain::OnToggleBar, this, ID_VIEW_BAR_FIRST, ID_VIEW_BAR_LAST);
    Bind(wxEVT_UPDATE_UI, &FrameMain::OnUpdateBar, this, ID_VIEW_BAR_FIRST, ID_VIEW_BAR_LAST);
    Bind(wxEVT_MENU, &FrameMain::OnStatusBarCommand, this, ID_VIEW_STATUS_BAR);
    Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(m_statusBar && m_statusBar->IsShown()); },
        ID_VIEW_STATUS_BAR);
    Bind(wxEVT_ACTIVATE, &FrameMain::OnActivate, this);
    Bind(wxEVT_CHAR_HOOK, &FrameMain::OnCharHook, this);
    Bind(wxEVT_MENU_OPEN, &FrameMain::OnMenuOpen, this);
    Bind(wxEVT_MENU_CLOSE, [this](wxMenuEvent& event) {
        if (event.IsPopup())
            m_popupMenuShown = false;
        event.Skip();
    });
    Bind(wxEVT_TIMER, &FrameMain::OnTimer, this, AutoRefreshTimer);
    // The frame's commands and their enable rules (FrameMainUpdate.cpp).
    Bind(wxEVT_UPDATE_UI, &FrameMain::ApplyCommandUi, this);
    Bind(wxEVT_MENU, &FrameMain::OnFind, this, ID_EDIT_FIND);
    for (int id : {ID_TOOL_PROFILER, ID_TOOL_UNMATCHED_PAIRS, ID_TOOL_OPEN_SCOPES, ID_TOOL_STATISTICS,
                   ID_TOOL_SUBTOTALS, ID_TOOL_HISTOGRAM})
        Bind(wxEVT_MENU, &FrameMain::OnToolsCommand, this, id);
    toolui::SetToolIconProvider([](int command) { return CommandIcon(CommandId(command)); });
    Bind(wxEVT_MENU, &FrameMain::OnFind, this, ID_EDIT_FIND_BACKWARD);
    Bind(wxEVT_MENU, &FrameMain::OnFindNext, this, ID_FIND_NEXT);
    Bind(wxEVT_MENU, &FrameMain::OnFindNext, this, ID_FIND_PREVIOUS);
    Bind(wxEVT_MENU, &FrameMain::OnFilterSettings, this, ID_FILTER_SETTINGS);
    Bind(wxEVT_MENU, &FrameMain::OnRangeSettings, this, ID_RANGE_SETTINGS);
    Bind(wxEVT_UPDATE_UI, &FrameMain::OnUpdateRangeSettings, this, ID_RANGE_SETTINGS);
    Bind(wxEVT_MENU, &FrameMain::OnToggleFilterCommand, this, ID_FILTER_TOGGLE);
    Bind(wxEVT_MENU, &FrameMain::OnToggleFilterCommand, this, ID_FILTER_TOGGLE_SHIFT);
    Bind(wxEVT_MENU, &FrameMain::OnIncludeBookmarks, this, ID_FILTER_INCLUDE_BOOKMARKS);
    Bind(wxEVT_MENU, &FrameMain::OnSynchronize, this, ID_VIEW_SYNCHRONIZE);
    Bind(wxEVT_MENU, &FrameMain::OnSourceProperties, this, ID_FILE_PROPERTIES);
    Bind(wxEVT_MENU, &FrameMain::OnClearFilter, this, ID_FILTER_NONE);
    Bind(wxEVT_MENU, &FrameMain::OnSelectFilter, this, ID_FILTER_FIRST, ID_FILTER_LAST);
    // Opening, closing and the list commands (FrameMainOpen.cpp).
    Bind(wxEVT_MENU, &FrameMain::OnCloseCommand, this, ID_FILE_CLOSE);
    Bind(wxEVT_MENU, &FrameMain::OnRefresh, this, ID_VIEW_REFRESH);
    Bind(wxEVT_MENU, &FrameMain::OnAutoRefresh, this, ID_VIEW_AUTO_REFRESH);
    Bind(wxEVT_MENU, &FrameMain::OnNewProfile, this, ID_FILE_NEW_PROFILE);
    Bind(wxEVT_MENU, &FrameMain::OnOpenNamedSource, this, ID_NAMED_SOURCE_FIRST, ID_NAMED_SOURCE_LAST);
    Bind(wxEVT_MENU, &FrameMain::OnOptions, this, ID_VIEW_OPTIONS);
    Bind(wxEVT_MENU, &FrameMain::OnSaveFilters, this, ID_FILTER_SAVE);
    Bind(wxEVT_MENU, &FrameMain::OnHistoryBack, this, ID_HISTORY_BACK_FIRST, ID_HISTORY_BACK_LAST);
    Bind(wxEVT_MENU, &FrameMain::OnHistoryForward, this, ID_HISTORY_FORWARD_FIRST, ID_HISTORY_FORWARD_LAST);
    Bind(wxEVT_MENU, &FrameMain::OnGoToBookmark, this, ID_GOTO_BOOKMARK_FIRST, ID_GOTO_BOOKMARK_LAST);
    Bind(wxEVT_MENU, &FrameMain::OnSelectFindType, this, ID_FIND_TYPE_FIRST, ID_FIND_TYPE_LAST);
    return true;
}

FrameMain::~FrameMain()
{
    // No more messages from other instances once the frame goes.
    m_viewSync.reset();
    m_autoRefreshTimer.Stop();
    // The workers hold the frame as their sink and read the source: stop them before either goes.
    if (m_view) {
        m_view->StopIndexThread();
        FilterMgr::Instance().StopPipeline();
        m_notices.TakeAll();
        // Stores the search options for the source's type and gives the cached entries back.
        m_view->SetSource(nullptr);
        m_view->SetHost(nullptr);
    }
    PluginMgr::DeleteInstance();
    m_aui.UnInit();
}

bool FrameMain::CreateToolbars()
{
    UpdateSourceImages();
    int row = 0;
    for (int which = 0; which < ToolbarCount; ++which) {
        const ToolbarSpec& layout = Toolbars[which];
        auto* bar = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                     wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
        bar->SetName(layout.name);
        bar->SetToolBitmapSize(wxSize(16, 16));
        for (std::size_t i = 0; i < layout.count; ++i) {
            const ToolButton& button = layout.buttons[i];
            if (button.group && i > 0)
                bar->AddSeparator();
            const wxBitmap image = button.id == ID_TYPE_DROPDOWN && m_userImages.GetImageCount() > 0
                                       ? m_userImages.GetBitmap(0)
                                       : CommandImage(button.id);
            bar->AddTool(button.id, button.label, image, button.label);
            if (button.menu != 0)
                bar->SetToolDropDown(button.id, true);
        }
        bar->Realize();
        bar->Bind(wxEVT_AUITOOLBAR_TOOL_DROPDOWN, &FrameMain::OnToolDropDown, this);
        m_toolbars[which] = bar;
        if (!m_aui.AddPane(bar, wxAuiPaneInfo()
                                    .Name(layout.name)
                                    .Caption(layout.name)
                                    .ToolbarPane()
                                    .Top()
                                    .Row(0)
                                    .Position(row++)
                                    .LeftDockable(true)
                                    .RightDockable(true)))
            return false;
    }
    BuildNamedSourceMap();
    return true;
}

bool FrameMain::CreatePanes()
{
    m_aui.SetFlags(m_aui.GetFlags() & ~wxAUI_MGR_VENETIAN_BLINDS_HINT);
    // A side dock may start at two fifths of the window (the manager's own limit is a third),
    // room for the filter pane's toolbar at this desktop's font.
    m_aui.SetDockSizeConstraint(0.4, 1.0 / 3);
    m_panePreview = new PanePreview;
    m_paneAttributes = new PaneAttributes;
    m_paneFilters = new PaneFilters;
    m_paneFilters->Attach(m_view, this, this);
    if (!m_panePreview->Create(this) || !m_paneAttributes->Create(this) || !m_paneFilters->Create(this))
        return false;
    const auto dockable = [this](wxWindow* pane, const char* name, const wxSize& size) {
        return wxAuiPaneInfo()
            .Name(name)
            .Caption(name)
            .BestSize(size)
            .MinSize(PaneLeastSize(pane))
            .CloseButton(true)
            .Floatable(true);
    };
    return m_aui.AddPane(m_panePreview,
                         dockable(m_panePreview, "Message", wxSize(100, 140)).Bottom().Layer(0).Row(0).Position(0)) &&
           m_aui.AddPane(
               m_paneAttributes,
               dockable(m_paneAttributes, "Attributes", wxSize(400, 140)).Bottom().Layer(0).Row(0).Position(1)) &&
           m_aui.AddPane(m_paneFilters, dockable(m_paneFilters, "Filter Settings", FilterPaneSize()).Left().Layer(0));
}

wxSize FrameMain::PaneLeastSize(wxWindow* pane) const
{
    // What the pane's controls need, and no less than a handle to size it by.
    wxSize least = pane == m_view ? m_view->LeastSize() : pane->GetMinSize();
    if (pane != m_view)
        least.IncTo(wxSize(60, 60));
    return least;
}

void FrameMain::UpdateLeastSize()
{
    // How far the window's client area can shrink before a pane gets less than it needs: the
    // list follows the window in both directions, a dock along its length (its panes share
    // that length); a dock's depth stays as it is.
    const wxSize client = GetClientSize();
    if (client.x <= 0 || client.y <= 0 || IsFullScreen())
        return;
    int spareX = client.x;
    int spareY = client.y;
    std::map<std::tuple<int, int, int>, std::pair<int, int>> docks; // length, least length
    wxAuiPaneInfoArray& panes = m_aui.GetAllPanes();
    for (std::size_t i = 0; i < panes.GetCount(); ++i) {
        const wxAuiPaneInfo& pane = panes.Item(i);
        if (!pane.window || !pane.IsShown() || !pane.IsDocked() || pane.IsToolbar())
            continue;
        const wxSize size = pane.window->GetSize();
        const wxSize least = PaneLeastSize(pane.window);
        if (pane.dock_direction == wxAUI_DOCK_CENTER) {
            spareX = std::min(spareX, size.x - least.x);
            spareY = std::min(spareY, size.y - least.y);
            continue;
        }
        const bool across = pane.dock_direction == wxAUI_DOCK_TOP || pane.dock_direction == wxAUI_DOCK_BOTTOM;
        auto& [length, leastLength] = docks[{across ? 0 : 1, pane.dock_layer, pane.dock_row}];
        length += across ? size.x : size.y;
        leastLength += across ? least.x : least.y;
    }
    for (const auto& [key, dock] : docks) {
        int& spare = std::get<0>(key) == 0 ? spareX : spareY;
        spare = std::min(spare, dock.first - dock.second);
    }
    const wxSize least(client.x - spareX, client.y - spareY);
    if (least != m_leastClientSize) {
        m_leastClientSize = least;
        SetMinClientSize(least);
    }
}

wxSize FrameMain::FilterPaneSize() const
{
    // Wide enough for the whole toolbar at this desktop's font, so Previous, Next and All are
    // not hidden behind its overflow arrow; a saved layout sets its own width.
    int width = 200;
    if (wxWindow* toolbar = m_paneFilters ? m_paneFilters->FindWindow(PaneFilters::ID_TOOLBAR) : nullptr)
        width = std::max(width, toolbar->GetBestSize().x + 4);
    return wxSize(width, 400);
}

void FrameMain::SeedTools()
{
    m_tools.Load();
    if (SeedExternalTools(m_tools))
        m_tools.Load();
}

void FrameMain::SaveLayout()
{
    WriteProfileString(LayoutSection, LayoutValue, ToUtf8(m_aui.SavePerspective()));
}

bool FrameMain::LoadLayout()
{
    const std::string layout = GetProfileString(LayoutSection, LayoutValue, "");
    if (layout.empty())
        return false;
    // A stored layout that does not parse can leave every pane hidden, the list included: the
    // layout of this start stays in force then.
    const wxString defaults = m_aui.SavePerspective();
    if (m_aui.LoadPerspective(ToWxString(layout), false) && m_aui.GetPane(m_view).IsShown())
        return true;
    m_aui.LoadPerspective(defaults, false);
    return false;
}

bool FrameMain::TryBefore(wxEvent& event)
{
    const wxEventType type = event.GetEventType();
    if (!m_routing && m_view && (type == wxEVT_MENU || type == wxEVT_UPDATE_UI)) {
        m_routing = true;
        bool handled = false;
        wxWindow* focus = wxWindow::FindFocus();
        if (focus && focus != this && focus != m_view && IsDescendant(focus))
            handled = focus->GetEventHandler()->ProcessEventLocally(event);
        if (!handled)
            handled = m_view->GetEventHandler()->ProcessEventLocally(event);
        m_routing = false;
        if (handled)
            return true;
    }
    return wxFrame::TryBefore(event);
}

void FrameMain::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    // The toolkit takes the frame's activation while a context menu shows and gives it back
    // when the menu closes, where the platform's menus leave the activation alone: the window
    // that showed the menu keeps the keyboard then.
    if (!event.GetActive()) {
        m_deactivatedByPopup = m_popupMenuShown;
        return;
    }
    const bool afterPopup = m_deactivatedByPopup;
    m_deactivatedByPopup = false;
    if (m_view && !afterPopup)
        m_view->SetFocus();
}

void FrameMain::OnCharHook(wxKeyEvent& event)
{
    // Ctrl+Tab brings the focus back to the list wherever it was.
    if (event.GetKeyCode() == WXK_TAB && event.ControlDown() && m_view)
        m_view->SetFocus();
    // Ctrl+Shift and Alt+Shift with a digit choose filters 10 to 19 and 30 to 39; the toolkit
    // reports the shifted character, which no accelerator names.
    const int modifiers = event.GetModifiers() & (wxMOD_CONTROL | wxMOD_ALT | wxMOD_SHIFT);
    const bool shiftedDigit = modifiers == (wxMOD_CONTROL | wxMOD_SHIFT) || modifiers == (wxMOD_ALT | wxMOD_SHIFT);
    if (shiftedDigit && (event.GetKeyCode() < '0' || event.GetKeyCode() > '9')) {
        const int digit = DigitOfHardwareKey(event.GetRawKeyFlags());
        if (digit >= 0 && PluginMgr::Instance().GetCurrentSource()->IsOpen()) {
            const int first = modifiers & wxMOD_CONTROL ? ID_FILTER_FIRST + 9 : ID_FILTER_FIRST + 29;
            wxCommandEvent command(wxEVT_MENU, first + digit);
            command.SetEventObject(this);
            ProcessWindowEvent(command);
            return;
        }
    }
    event.Skip();
}

void FrameMain::OnHelp(wxCommandEvent&)
{
    if (m_helpFilePath.empty() || ::access(m_helpFilePath.c_str(), F_OK) != 0) {
        ShowMessageBox("Failed to find help file: " + m_helpFilePath, MB_OK);
        return;
    }
    // wxWidgets' own help reads the books it knows; anything else goes to the desktop.
    if (!m_help)
        m_help = std::make_unique<wxHtmlHelpController>(wxHF_DEFAULT_STYLE, this);
    if (m_help->AddBook(wxFileName(ToWxString(m_helpFilePath)), false)) {
        m_help->DisplayContents();
        return;
    }
    wxLaunchDefaultApplication(ToWxString(m_helpFilePath));
}

void FrameMain::OnFullScreen(wxCommandEvent&)
{
    ShowFullScreen(!wxFrame::IsFullScreen());
}

void FrameMain::OnCustomize(wxCommandEvent&)
{
    DlgExternalTools dialog(this, m_tools.GetTools());
    if (dialog.ShowModal() != wxID_OK)
        return;
    m_tools.SetTools(dialog.GetTools());
    m_tools.Save();
    RebuildToolsMenu();
}

void FrameMain::OnToggleBar(wxCommandEvent& event)
{
    static const char* const names[] = {"Standard", "Filter",     "Find Types",     "Navigation",
                                        "Message",  "Attributes", "Filter Settings"};
    wxAuiPaneInfo& pane = m_aui.GetPane(names[event.GetId() - ID_VIEW_BAR_FIRST]);
    if (!pane.IsOk())
        return;
    pane.Show(!pane.IsShown());
    m_aui.Update();
}

void FrameMain::OnUpdateBar(wxUpdateUIEvent& event)
{
    static const char* const names[] = {"Standard", "Filter",     "Find Types",     "Navigation",
                                        "Message",  "Attributes", "Filter Settings"};
    const wxAuiPaneInfo& pane = m_aui.GetPane(names[event.GetId() - ID_VIEW_BAR_FIRST]);
    event.Check(pane.IsOk() && pane.IsShown());
}

void FrameMain::OnStatusBarCommand(wxCommandEvent&)
{
    if (!m_statusBar)
        return;
    m_statusBar->Show(!m_statusBar->IsShown());
    SendSizeEvent();
}

void FrameMain::OnExit(wxCommandEvent&)
{
    if (m_confirmExit) {
        bool dontAskAgain = false;
        const bool yes = m_exitQuestion ? m_exitQuestion(dontAskAgain) : [&] {
            wxRichMessageDialog question(this, "Are you sure you want to Exit?", "Confirm Exit",
                                         wxYES_NO | wxICON_INFORMATION);
            question.ShowCheckBox("Do not show this dialog again");
            const bool answer = question.ShowModal() == wxID_YES;
            dontAskAgain = question.IsCheckBoxChecked();
            return answer;
        }();
        if (!yes)
            return;
        if (dontAskAgain) {
            m_confirmExit = false;
            WriteProfileString("Settings", "Confirm Exit", "No");
        }
    }
    if (wxFrame::IsFullScreen())
        ShowFullScreen(false);
    // The close button's path: modified filter groups are saved and the source is closed
    // after its workers have stopped.
    Close();
}

void FrameMain::OnCloseWindow(wxCloseEvent& event)
{
    SetFocus();
    FilterMgr& filters = FilterMgr::Instance();
    const auto saveModified = [&filters] {
        for (FilterMgr::FilterGroupInfo& group : filters.GetGroups()) {
            // A group that could not be written stays modified (its box said why).
            if (group.modified && filters.SaveGroup(group))
                group.modified = false;
        }
    };
    if (filters.GetAutosave())
        saveModified();
    if (filters.HasModifiedGroups()) {
        const int answer = ShowMessageBox("Save changes to filter groups?", MB_YESNOCANCEL | MB_ICONQUESTION);
        if (answer == IDCANCEL && event.CanVeto()) {
            event.Veto();
            return;
        }
        if (answer == IDYES)
            saveModified();
    }
    {
        wxBusyCursor wait;
        CloseSource();
    }
    // Placement and layout are kept while the window still exists.
    WindowPlacement(this, "Frame Window").Save();
    SaveLayout();
    Destroy();
}
