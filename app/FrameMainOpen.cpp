// Opening, refreshing and closing sources, and saving a selection to a file. The run-time
// menus and the commands on their items are in FrameMainLists.cpp.

#include "app/FrameMain.h"

#include "app/DlgCsvOptions.h"
#include "app/DlgRegExProfile.h"
#include "app/NextFileQuestion.h"
#include "app/PaneFilters.h"
#include "app/RecentFileList.h"
#include "app/RecentFolders.h"
#include "app/SmallDialogs.h"
#include "app/SourceOptions.h"
#include "app/SourceTypeChoice.h"
#include "app/VersionInfo.h"
#include "app/WizardTextLog.h"
#include "controls/ProgressPump.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "filters/FilterMgr.h"
#include "platform/AtomicFile.h"
#include "platform/Profile.h"
#include "platform/SystemError.h"
#include "view/PaneAttributes.h"
#include "view/PanePreview.h"
#include "view/ViewLogFile.h"

#include <wx/utils.h>

#include <unistd.h>

namespace {

// The folder of a path, with its last '/'.
std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Clears the refresh's busy flag however the refresh ends.
struct BusyFlag {
    bool& flag;
    explicit BusyFlag(bool& f) : flag(f) { flag = true; }
    ~BusyFlag() { flag = false; }
};

} // namespace

bool FrameMain::OpenFile(const std::string& path, int filterIndex, const std::string& typeName)
{
    // Only the Open dialog's choice is checked here; other callers fail in the type choice or
    // in the open, with their own message.
    if (filterIndex > 0 && ::access(path.c_str(), F_OK) != 0) {
        ShowMessageBox("File does not exist!\n" + path + "\n", MB_OK | MB_ICONERROR);
        return false;
    }
    CloseSource();
    const bool created = CreateSourceForFile(path, filterIndex, typeName, [this](const std::map<std::string, int>& c) {
        DlgAmbiguousSources dialog(this);
        dialog.candidates = c;
        return dialog.ShowModal() == wxID_OK ? dialog.chosen : -1;
    });
    if (!created)
        return false;

    PluginMgr& registry = PluginMgr::Instance();
    LogSource* source = registry.GetCurrentSource();
    const int kind = registry.GetCurrentTypeKind();
    // The regular-expression parsed log reads its entry types from the file this dialog edits.
    if (kind == TypeKindFileWithProfile) {
        DlgRegExProfile profiles(this);
        if (profiles.ShowModal() == wxID_CANCEL) {
            CloseSource();
            return false;
        }
    }
    LoadSourceOptions(source);
    // Read first: a file replaced during the open is found replaced by the next refresh.
    m_logFile = ReadLogFileIdentity(path);
    m_logFileReopenPending = false;
    const char* failure = source->Open(path.c_str());
    if (failure && *failure) {
        const std::string text = failure;
        SetStatusText(text, false, 0);
        ShowMessageBox(text, MB_OK | MB_ICONERROR);
        CloseSource();
        return false;
    }
    // Before the build reads anything.
    NoteOpenedLogFile();

    m_view->SetSource(nullptr);
    m_view->SetSource(source);
    m_view->InitForSource();
    UpdateSourceImages();
    // Indexing starts as soon as the view has the source: the first rows come with the first
    // count, 100 ms after the start, and the settings written below (the recent files, with
    // their disk syncs) must not hold them back. Their reports wait in the queue until this
    // returns.
    if (ThreadBuildIndex* thread = m_view->GetIndexThread()) {
        thread->SetEntryReports(true);
        thread->SetNotifySink(this);
        thread->SetIncremental(false);
        thread->SetEntryLimit(ThreadBuildIndex::NoEntryLimit);
        thread->Start();
    }
    if (IsFileKind(kind)) {
        RecentFileList::Instance().Add(path);
        RecentFileList::Instance().SetKnownMissing(path, false);
        SetRecentDirectory(FolderOf(path));
        m_view->LoadBookmarks();
    }
    UpdateTitle(false);
    ShowEntryInPanes(source, nullptr);
    m_view->SetFocus();
    return true;
}

void FrameMain::CloseSource()
{
    m_autoRefreshTimer.Stop();
    m_autoRefreshTimerId = 0;
    if (m_view) {
        m_view->CloseEntryDetails();
        // The thread may wait in a send for this thread: its stop serves the frame's queue.
        if (ThreadBuildIndex* thread = m_view->GetIndexThread())
            thread->Stop(&m_sendQueue);
    }
    FilterMgr::Instance().StopPipeline();
    // Only the notifications the workers queued before they stopped; no user command runs here.
    DispatchPendingNotifications();
    if (m_view)
        m_view->ResetFilterState();

    m_statusText.clear();
    m_statusIcon = 0;
    if (m_statusBar) {
        m_statusBar->SetMessage(IdlePrompt, 0);
        // No entry and no count of the closed log stay on the bar.
        m_statusBar->SetEntryNumber(-1);
        m_statusBar->SetPaneText(StatusBar::PaneProgress, "");
    }
    if (m_panePreview)
        m_panePreview->SetHtml("<html><head></head><body></body></html>");
    if (m_paneAttributes)
        m_paneAttributes->ShowEntry(nullptr, nullptr);
    if (m_paneFilters)
        m_paneFilters->UpdateColumnSymbols(nullptr, nullptr);

    PluginMgr& registry = PluginMgr::Instance();
    LogSource* source = registry.GetCurrentSource();
    if (m_view)
        m_view->SaveSettings();
    source->Close();
    if (m_view && IsFileKind(registry.GetCurrentTypeKind()))
        m_view->SaveBookmarks();
    if (m_view) {
        // Stores the search options and gives the cached entries back while the source lives.
        m_view->SetSource(nullptr);
        m_view->Reset();
    }
    // Choice 0 only destroys the current source; the null source stands in again.
    registry.SelectSourceForFile("", 0);
    if (m_view) {
        m_view->SetSource(registry.GetCurrentSource());
        m_view->InitForSource();
    }
    SetTitle(ToWxString(MakeIdleTitle()));
}

void FrameMain::SaveSelectionAs(const std::string& path, int format)
{
    bool normalConvention = true;
    if (format == 1) {
        DlgCsvOptions options(this);
        if (options.ShowModal() != wxID_OK)
            return;
        normalConvention = options.normalConvention;
    }
    wxBusyCursor busy;
    AtomicFileWriter file;
    const auto fail = [&path](DWORD error) {
        ShowMessageBox("Error saving file: " + path + "\n " + Win32ErrorText(error), MB_OK | MB_ICONERROR);
    };
    if (!file.Create(path, AtomicFileWriter::Mode::Text)) {
        fail(GetLastError());
        return;
    }
    std::ostream& out = file.Stream();
    switch (format) {
    case 1:
        m_view->WriteSelectionCsv(out, normalConvention, -1, "\n");
        break;
    case 2:
        m_view->WriteSelectionXml(out, -1, "\n");
        break;
    case 3:
        m_view->WriteSelectionHtml(out, -1, "\n");
        break;
    case 4:
        m_view->WriteSelectionRtf(out, -1, "\n");
        break;
    case 5:
        m_view->WriteSelectionText(out, -1, "\n");
        break;
    default:
        file.Discard();
        ShowMessageBox("File type not supported", MB_OK | MB_ICONERROR);
        return;
    }
    // A file that could not be written whole (a full disk) is not put in place, and says so.
    if (!file.Commit())
        fail(GetLastError());
}

void FrameMain::OnCloseCommand(wxCommandEvent&)
{
    CloseSource();
}

void FrameMain::OnRefresh(wxCommandEvent&)
{
    // A refresh that starts while another runs (through a nested event loop) does nothing.
    if (m_refreshBusy)
        return;
    BusyFlag busy(m_refreshBusy);
    if (m_view)
        m_view->EndBuildBeforeRefresh(false);
    PluginMgr& registry = PluginMgr::Instance();
    LogSource* source = registry.GetCurrentSource();
    LogFileChange file = CheckOpenLogFile();
    // A build that still runs ends where it got to, and the file is looked at again against the
    // bytes it read; a log gone from its path is read on to the end from the file it has open.
    if (file != LogFileChange::Missing && m_view && m_view->EndBuildBeforeRefresh(true))
        file = CheckOpenLogFile();
    const int change = source->CheckFileChange();
    if (change == -1 || file != LogFileChange::Same) {
        const std::string next = registry.FindNextFileInSeries(m_seriesMask);
        if (next.empty()) {
            if (!RefreshSameLogFile(file))
                FollowChangedLogFile(file);
            return;
        }
        const bool timerOff = m_autoRefreshTimerId == 0;
        if (m_confirmOpenNextFile && timerOff) {
            bool dontAskAgain = false;
            const bool yes = GetNextFileQuestion()(next, dontAskAgain);
            if (yes != m_openNextFile) {
                m_openNextFile = yes;
                WriteProfileString("Settings", "Open Next File", yes ? "Yes" : "No");
            }
            if (dontAskAgain == m_confirmOpenNextFile) {
                m_confirmOpenNextFile = !dontAskAgain;
                WriteProfileString("Settings", "Confirm Open Next File", m_confirmOpenNextFile ? "Yes" : "No");
            }
        }
        if (m_openNextFile && timerOff) {
            // The registry's type name of the current source: a W3C or ".log" source names its
            // own type otherwise, and the next file would be asked about or read as another.
            OpenFile(next, 0, CurrentPluginTypeName());
            return;
        }
        if (!RefreshSameLogFile(file))
            FollowChangedLogFile(file);
        return;
    }
    UpdateTitle(false);
    m_view->RefreshIndex(change == 1);
}

bool FrameMain::RefreshSameLogFile(LogFileChange file)
{
    // The vendor's sources answer -1 for a file of unchanged size too, so that a numbered series
    // moves on; the file is still the one indexed, and its entries may have been written again
    // in place: it is refreshed as any log that did not grow.
    if (file != LogFileChange::Same || !m_view)
        return false;
    UpdateTitle(false);
    m_view->RefreshIndex(false);
    return true;
}

void FrameMain::OnAutoRefresh(wxCommandEvent& event)
{
    OnRefresh(event);
    if (m_autoRefreshTimerId != 0) {
        m_autoRefreshTimer.Stop();
        m_autoRefreshTimerId = 0;
    } else {
        m_autoRefreshTimer.Start(1000);
        m_autoRefreshTimerId = AutoRefreshTimer;
    }
}

bool FrameMain::IsCommandWaiting() const
{
    // Every modal dialog passes the hook, the toolkit's own message boxes and file chooser
    // too, which leave the frame enabled; a progress window pumps without a modal loop.
    return ProgressPump::IsPumping() || m_modalDialogs.AnyOpen();
}

void FrameMain::OnTimer(wxTimerEvent& event)
{
    if (event.GetId() == AutoRefreshTimer) {
        const ThreadBuildIndex* thread = m_view ? m_view->GetIndexThread() : nullptr;
        const bool indexing = thread && thread->IsRunning();
        // Nor while a command waits for events in the middle of its work (a copy's or an
        // export's progress window, a question it asks): the refresh would switch the filter
        // off and on under the rows it walks and drop their selection. The next tick refreshes.
        if (!FilterMgr::Instance().IsPipelineRunning() && !indexing && !IsCommandWaiting()) {
            wxCommandEvent refresh(wxEVT_MENU, ID_VIEW_REFRESH);
            OnRefresh(refresh);
        }
    }
    event.Skip();
}

void FrameMain::OnDropFiles(const wxArrayString& files)
{
    if (!files.empty())
        OpenFile(ToUtf8(files[0]), 0, {});
}

void FrameMain::OnNewProfile(wxCommandEvent&)
{
    std::string sample;
    std::string type;
    std::string extension;
    bool finished = false;
    {
        WizardTextLog wizard(this, [this] { CloseSource(); });
        finished = wizard.Run();
        sample = wizard.profile.sampleFile;
        type = wizard.profile.logSourceName;
        extension = wizard.profile.extension;
    }
    if (!finished)
        return;
    // A one-time import's profile has no name, and the type choice passes over an empty name:
    // the sample opens with the type the Open dialog lists for the profile just saved.
    const int entry = type.empty() ? OpenFilterEntryOfType(type, extension) : 0;
    OpenFile(sample, entry > 0 ? entry : -1, type);
}

void FrameMain::OnOpenNamedSource(wxCommandEvent& event)
{
    const auto found = m_namedSources.find(static_cast<unsigned>(event.GetId()));
    OpenFile(found == m_namedSources.end() ? std::string() : found->second, -1, {});
}

void FrameMain::OnSaveFilters(wxCommandEvent&)
{
    FilterMgr& filters = FilterMgr::Instance();
    if (m_paneFilters)
        m_paneFilters->ReadGroupStates();
    for (FilterMgr::FilterGroupInfo& group : filters.GetGroups()) {
        // A group whose file could not be written stays modified.
        if (filters.SaveGroup(group))
            group.modified = false;
    }
    if (m_paneFilters)
        m_paneFilters->UpdateGroupHeaders();
}
