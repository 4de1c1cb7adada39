#pragma once
// FrameMain: the program's one top-level window. It holds the log view as its client, the
// menu bar, the toolbars "Standard", "Filter", "Find Types" and "Navigation", the status bar
// and the docking panes "Message", "Attributes" and "Filter Settings" (wxAuiManager; the
// layout is kept in the settings under "Framework").
//
// It is the view's host, the index thread's notification sink and the filter runs' sink:
// posted notifications join the frame's own queue and wake the UI thread with one event;
// sends go through the frame's SendQueue, which whoever stops the index thread passes to
// Thread::Stop. Commands go to the focused child window first, then to the view, then to
// the frame.
//
// The frame's work is split by concern over several files: FrameMain.cpp (creation, panes,
// toolbars, exit and close), FrameMenus.cpp (menus, accelerators, drop-down menus, tools menu),
// FrameMainNotify.cpp (worker notifications, status text, title, images, time sync),
// FrameMainUpdate.cpp (enable rules and the commands that only forward),
// FrameMainOpen.cpp (opening, refreshing and closing sources, saving a selection),
// FrameMainRefresh.cpp (a refresh that finds another file, or a shorter one, at the path),
// FrameMainLists.cpp (the run-time menus and the commands on their items, over the plain
// contents of RunTimeMenus.h) and FrameMainOptions.cpp (the Options command).

#include "app/ExternalToolList.h"
#include "app/FrameIds.h"
#include "app/LogFileCheck.h"
#include "app/ModalDialogWatch.h"
#include "app/WorkerNotifyQueue.h"
#include "filters/FilterNotifySink.h"
#include "platform/LatestValue.h"
#include "platform/SendQueue.h"
#include "view/ViewHost.h"

#include <wx/accel.h>
#include <wx/aui/aui.h>
#include <wx/frame.h>
#include <wx/imaglist.h>
#include <wx/timer.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class PaneAttributes;
class PaneFilters;
class PanePreview;
class StatusBar;
class ViewLogFile;
class wxAuiToolBar;
class wxAuiToolBarEvent;
class wxHtmlHelpController;
class wxMenu;
class wxMenuBar;

namespace platform {
class Broadcast;
}

// The name of the message that synchronises the views of running instances on a time.
inline constexpr const char* ViewSyncMessageName = "Varnex_WM_ViewSync";

class FrameMain : public wxFrame, public ViewHost, public WorkerNotifySink, public FilterNotifySink {
public:
    // The four toolbars, in the order they stand in their row.
    enum Toolbar { ToolbarStandard, ToolbarFilter, ToolbarFindTypes, ToolbarNavigation, ToolbarCount };
    // The auto-refresh timer's id.
    static constexpr int AutoRefreshTimer = 1;
    // The series mask's default, and the older default that is replaced by it.
    static constexpr const char* DefaultSeriesMask = "[_ \\-](\\d+)";
    static constexpr const char* OldDefaultSeriesMask = "(.+)[_ \\-](\\d+)";
    // Where the toolbar and pane layout is kept ("Framework").
    static constexpr const char* LayoutSection = "Framework";
    static constexpr const char* LayoutValue = "Pane Layout";
    // The idle prompt of the status line.
    static constexpr const char* IdlePrompt = "For Help, press F1.";

    // Reads the settings and makes sure the plug-in registry exists.
    FrameMain();
    // Destroys the view's source (through the registry) after the workers have stopped.
    ~FrameMain() override;

    // Creates the window with its children; false when the view, a toolbar, the status bar or
    // a pane cannot be made. Seeds the external tools on the first start.
    bool Create(wxWindow* parent = nullptr);

    // ---- Settings

    // The mask in force for a stored "File Series Mask": the older default form is replaced by
    // the current default, any other stored mask is honoured.
    static std::string EffectiveSeriesMask(const std::string& stored);
    const std::string& GetSeriesMask() const { return m_seriesMask; }
    void SetSeriesMask(const std::string& mask) { m_seriesMask = mask; }
    bool GetConfirmExit() const { return m_confirmExit; }
    void SetConfirmExit(bool on) { m_confirmExit = on; }
    bool GetOpenNextFile() const { return m_openNextFile; }
    void SetOpenNextFile(bool on) { m_openNextFile = on; }
    bool GetConfirmOpenNextFile() const { return m_confirmOpenNextFile; }
    void SetConfirmOpenNextFile(bool on) { m_confirmOpenNextFile = on; }
    bool GetSelectFoundEntries() const { return m_selectFoundEntries; }
    void SetSelectFoundEntries(bool on) { m_selectFoundEntries = on; }

    // ---- Children

    ViewLogFile* GetView() const { return m_view; }
    StatusBar* GetStatusBarEx() const { return m_statusBar; }
    PanePreview* GetPreviewPane() const { return m_panePreview; }
    PaneFilters* GetFiltersPane() const { return m_paneFilters; }
    wxAuiToolBar* GetToolbar(Toolbar which) const { return m_toolbars[which]; }
    wxAuiManager& GetAuiManager() { return m_aui; }
    // The images of the current source's entry types, then of its columns.
    wxImageList& GetUserImages() { return m_userImages; }
    // The user image the Find Types drop-down button shows.
    int GetFindTypeImage() const { return m_findTypeImage; }
    const std::string& GetStatusText() const { return m_statusText; }
    ExternalToolList& GetExternalTools() { return m_tools; }
    platform::Broadcast* GetViewSyncBroadcast() const { return m_viewSync.get(); }

    // ---- Title, status, images, panes, time sync (worker notifications)

    void SetStatusText(const std::string& text, bool toProgress, unsigned iconFlags) override;
    void SetEntryNumber(int entry, bool paintNow) override;
    void UpdateTitle(bool showFilter) override;
    void UpdateSourceImages() override;
    void ShowEntryInPanes(LogSource* source, LogEntry* entry) override;
    bool IsFullScreen() const override { return wxFrame::IsFullScreen(); }
    bool IsMainWindowMinimized() const override { return IsIconized(); }
    bool IsCommandWaiting() const override;
    PanePreview* GetMessagePane() override { return m_panePreview; }
    PaneAttributes* GetAttributesPane() override { return m_paneAttributes; }
    WorkerNotifySink* GetWorkerSink() override { return this; }
    SendQueue* GetSendQueue() override { return &m_sendQueue; }
    FilterNotifySink* GetFilterSink() override { return this; }
    void ToggleFilter(bool shifted) override;
    void ReapplyFilter(const std::string& key, const std::string& text) override;
    // Sends the time to the other instances; the broadcast never hands it back to this one.
    void BroadcastTime(EntryTime time) override;
    // Tells the user once when the instances have no folder to meet in.
    void TellIfSyncUnavailable();
    bool SelectFoundEntries() const override { return m_selectFoundEntries; }
    wxImageList* GetCommandImages() override { return &m_userImages; }
    void ApplyQuickFilter(const std::string& text) override;

    // WorkerNotifySink (any thread).
    void PostNotify(WorkerNotifyCode code, long value) override;
    void SendNotify(WorkerNotifyCode code, long value) override;
    // FilterNotifySink (any thread). Reports of a run that is no longer current are dropped.
    void PostFilterNotify(unsigned runId, WorkerNotifyCode code, long value) override;
    void PostFilterError(unsigned runId, const std::string& text) override;

    // Handles a worker notification (UI thread); codes above 8 are ignored.
    void OnWorkerNotify(int code, long value);
    // Handles the notifications posted so far (a close handles them before the source goes).
    void DispatchPendingNotifications() override;
    // The time of a synchronisation message: high and low 32 bits of a FILETIME.
    void OnViewSync(std::uint32_t high, std::uint32_t low);
    // Goes to the newest time the other instances sent, when one waits.
    void OnReceivedTime();

    // ---- Opening and closing (FrameMainOpen.cpp)

    // Opens path as a source: filterIndex of the Open dialog (0: none), or the type name.
    bool OpenFile(const std::string& path, int filterIndex, const std::string& typeName);
    // Stops the workers, lets the source go and returns to the null source.
    void CloseSource();
    // Writes the selection to path in a format (1 CSV, 2 XML, 3 HTML, 4 RTF, 5 text).
    void SaveSelectionAs(const std::string& path, int format);
    // Named sources: command id to "type name.extension".
    const std::map<unsigned, std::string>& GetNamedSourceMap() const { return m_namedSources; }
    void BuildNamedSourceMap();

    // ---- Commands

    // Runs the menu fillers over a menu that opens (the menus of the File, Edit, Color and
    // Filter menus and of the toolbars' drop-down buttons).
    void FillPopupMenu(wxMenu* menu);
    // Makes a self-filling submenu of the menu bar afresh (the menu holding it is opening).
    void RefillPlaceholderMenu(wxMenu* menu);
    // A drop-down menu of a toolbar button, with its placeholder item.
    wxMenu* MakeDropDownMenu(int menuResource) const;
    // Puts the external tools into the Tools menu again (after they changed).
    void RebuildToolsMenu();
    // Runs the external tool of a menu command with the current source and selection.
    bool InvokeExternalTool(int command);

    // Where help is looked for (set by the application; default: the program's path with
    // ".chm" in place of its extension).
    void SetHelpFilePath(const std::string& path) { m_helpFilePath = path; }
    const std::string& GetHelpFilePath() const { return m_helpFilePath; }
    // The question before Exit; answers true for Yes and sets dontAskAgain when the box is
    // ticked. Tests replace it.
    using ExitQuestion = std::function<bool(bool& dontAskAgain)>;
    void SetExitQuestion(ExitQuestion question) { m_exitQuestion = std::move(question); }

    // The toolbars' and panes' layout to and from the settings.
    void SaveLayout();
    bool LoadLayout();

    // The keys of the frame's accelerator table, as it was built (the Hot Keys dialog lists them).
    const std::vector<wxAcceleratorEntry>& GetAccelerators() const { return m_accelerators; }

    // Whether the auto-refresh timer runs.
    bool IsAutoRefreshOn() const { return m_autoRefreshTimerId != 0; }

protected:
    // Command routing: the focused child window first, then the view, then the frame.
    bool TryBefore(wxEvent& event) override;
    // The idle prompt and menu help; the frame's status text stays once a menu closes.
    void DoGiveHelp(const wxString& text, bool show) override;

private:
    bool CreateToolbars();
    bool CreatePanes();
    wxSize FilterPaneSize() const;
    // The least size of a pane (the list included) in the layout.
    wxSize PaneLeastSize(wxWindow* pane) const;
    // Keeps the window no smaller than its panes need.
    void UpdateLeastSize();
    wxMenuBar* BuildMenuBar();
    void BuildAccelerators();
    void SeedTools();
    void ApplyCommandUi(wxUpdateUIEvent& event);
    void QueueNotice(WorkerNotice notice);
    void HandleNotice(const WorkerNotice& notice);

    // Handlers.
    void OnCloseWindow(wxCloseEvent& event);
    void OnExit(wxCommandEvent& event);
    void OnHelp(wxCommandEvent& event);
    void OnFullScreen(wxCommandEvent& event);
    void OnCustomize(wxCommandEvent& event);
    void OnToolCommand(wxCommandEvent& event);
    void OnToggleBar(wxCommandEvent& event);
    void OnStatusBarCommand(wxCommandEvent& event);
    void OnUpdateBar(wxUpdateUIEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnMenuOpen(wxMenuEvent& event);
    void OnToolDropDown(wxAuiToolBarEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnFindNext(wxCommandEvent& event);
    // Profiler, Unmatched Pairs and Open Scopes over the view.
    void OnToolsCommand(wxCommandEvent& event);
    void OnFilterSettings(wxCommandEvent& event);
    void OnRangeSettings(wxCommandEvent& event);
    void OnUpdateRangeSettings(wxUpdateUIEvent& event);
    void OnToggleFilterCommand(wxCommandEvent& event);
    void OnIncludeBookmarks(wxCommandEvent& event);
    void OnSynchronize(wxCommandEvent& event);
    void OnSourceProperties(wxCommandEvent& event);
    void OnClearFilter(wxCommandEvent& event);
    void OnSelectFilter(wxCommandEvent& event);

    // Handlers of FrameMainOpen.cpp.
    void OnCloseCommand(wxCommandEvent& event);
    void OnRefresh(wxCommandEvent& event);
    void OnAutoRefresh(wxCommandEvent& event);
    void OnTimer(wxTimerEvent& event);
    // The refresh's check of the open log's file, and what follows a replaced, truncated or
    // vanished one when no other file is opened (FrameMainRefresh.cpp).
    LogFileChange CheckOpenLogFile();
    void FollowChangedLogFile(LogFileChange change);
    // A source's -1 while the file is still the one indexed: refreshed as an unchanged log;
    // false when the file changed.
    bool RefreshSameLogFile(LogFileChange file);
    // The source was just opened: the first bytes its index will rest on, so that a rewrite
    // while the first build runs is found.
    void NoteOpenedLogFile();
    // An index build ended: the contents it was built on, for the next check.
    void NoteIndexedLogFile();
    void OnDropFiles(const wxArrayString& files);
    void OnNewProfile(wxCommandEvent& event);
    void OnOpenNamedSource(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnSaveFilters(wxCommandEvent& event);
    void OnHistoryBack(wxCommandEvent& event);
    void OnHistoryForward(wxCommandEvent& event);
    void OnGoToBookmark(wxCommandEvent& event);
    void OnSelectFindType(wxCommandEvent& event);
    void FillRecentFilesMenu(wxMenu* menu);
    void FillNamedSourcesMenu(wxMenu* menu);
    void FillHistoryBackMenu(wxMenu* menu);
    void FillHistoryForwardMenu(wxMenu* menu);
    void FillBookmarksMenu(wxMenu* menu);
    void FillColorColumnMenu(wxMenu* menu);
    void FillFilterSetsMenu(wxMenu* menu);
    void FillFilterByMenu(wxMenu* menu);
    void FillFindTypesMenu(wxMenu* menu);

    // Members, in the order they are made.
    ViewLogFile* m_view = nullptr;
    wxImageList m_userImages;
    int m_findTypeImage = 0;
    wxAuiManager m_aui;
    wxAuiToolBar* m_toolbars[ToolbarCount] = {};
    wxMenu* m_toolsMenu = nullptr;
    StatusBar* m_statusBar = nullptr;
    PanePreview* m_panePreview = nullptr;
    PaneAttributes* m_paneAttributes = nullptr;
    PaneFilters* m_paneFilters = nullptr;
    wxTimer m_autoRefreshTimer;
    unsigned m_autoRefreshTimerId = 0;
    std::map<unsigned, std::string> m_namedSources;
    // What the frame last put into the status line, and its icon flags.
    std::string m_statusText;
    unsigned m_statusIcon = 0;
    // The progress bar is a filter's run's: the build it follows reports a progress of its own.
    bool m_progressOfRun = false;
    std::string m_seriesMask;
    bool m_confirmExit = true;
    bool m_openNextFile = true;
    bool m_confirmOpenNextFile = true;
    bool m_selectFoundEntries = true;
    // Submenus whose items are made when the menu holding them opens: the menu and its
    // placeholder item.
    std::map<wxMenu*, std::pair<int, wxString>> m_placeholderMenus;
    ExternalToolList m_tools;
    std::vector<wxAcceleratorEntry> m_accelerators;
    std::string m_helpFilePath;
    std::unique_ptr<wxHtmlHelpController> m_help;
    ExitQuestion m_exitQuestion;
    bool m_routing = false;
    wxSize m_leastClientSize;
    bool m_leastSizePending = false;
    bool m_refreshBusy = false;
    // The timer's refresh waits while a command waits for an answer in a dialog of its own.
    ModalDialogWatch m_modalDialogs;
    // The open log's file as the refresh last saw it, and whether it was replaced and still
    // waits for an open that succeeds.
    LogFileIdentity m_logFile;
    bool m_logFileReopenPending = false;
    // A context menu shows, and the frame lost its activation to it.
    bool m_popupMenuShown = false;
    bool m_deactivatedByPopup = false;

    WorkerNotifyQueue m_notices;
    SendQueue m_sendQueue;
    // Filled by the broadcast's receiving thread, so it outlives the broadcast.
    platform::LatestValue<EntryTime> m_receivedTime;
    // The user was told that Synchronize reaches no other window.
    bool m_syncUnavailableTold = false;
    std::unique_ptr<platform::Broadcast> m_viewSync;
};
