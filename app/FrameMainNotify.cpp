// Worker notifications, the status line, the title, the toolbars' images, the entry panes and
// the time synchronisation between instances.

#include "app/FrameMain.h"

#include "app/CommandImages.h"
#include "app/PaneFilters.h"
#include "app/VersionInfo.h"
#include "controls/ControlImages.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/TextConversion.h"
#include "filters/FilterMgr.h"
#include "platform/Broadcast.h"
#include "view/PaneAttributes.h"
#include "view/ViewLogFile.h"

#include <wx/aui/auibar.h>

#include <memory>
#include <optional>

namespace {

// Adds the icon's image (a transparent one when the source has none) and destroys the icon.
void AddIcon(wxImageList& images, Icon* icon)
{
    images.Add(IconToBitmap(icon));
    DestroyIcon(icon);
}

} // namespace

void FrameMain::QueueNotice(WorkerNotice notice)
{
    // Only the first of a burst wakes the UI thread; its event handles them all.
    if (m_notices.Push(std::move(notice)))
        CallAfter([this] { DispatchPendingNotifications(); });
}

void FrameMain::PostNotify(WorkerNotifyCode code, long value)
{
    WorkerNotice notice;
    notice.code = code;
    notice.value = value;
    QueueNotice(std::move(notice));
}

void FrameMain::SendNotify(WorkerNotifyCode code, long value)
{
    m_sendQueue.Send([this, code, value] { OnWorkerNotify(code, value); });
}

void FrameMain::PostFilterNotify(unsigned runId, WorkerNotifyCode code, long value)
{
    WorkerNotice notice;
    notice.code = code;
    notice.value = value;
    notice.fromFilterRun = true;
    notice.runId = runId;
    QueueNotice(std::move(notice));
}

void FrameMain::PostFilterError(unsigned runId, const std::string& text)
{
    WorkerNotice notice;
    notice.fromFilterRun = true;
    notice.runId = runId;
    notice.isFilterError = true;
    notice.errorText = text;
    QueueNotice(std::move(notice));
}

void FrameMain::DispatchPendingNotifications()
{
    for (const WorkerNotice& notice : m_notices.TakeAll())
        HandleNotice(notice);
}

void FrameMain::HandleNotice(const WorkerNotice& notice)
{
    // A stopped run's reports that arrive late belong to no run the user sees; nor do those of a
    // run whose filter was switched off (its end still hides the bar).
    if (notice.fromFilterRun && !FilterMgr::Instance().IsCurrentRun(notice.runId))
        return;
    if (notice.fromFilterRun && (notice.code == FilterStarted || notice.code == FilterProgress) &&
        !FilterMgr::Instance().GetCurrentResultSet())
        return;
    if (notice.isFilterError) {
        SetStatusText(notice.errorText, false, MB_ICONERROR);
        return;
    }
    OnWorkerNotify(notice.code, notice.value);
}

void FrameMain::OnWorkerNotify(int code, long value)
{
    switch (code) {
    case IndexStarted:
    case FilterStarted: {
        const std::string text = code == IndexStarted ? "Indexing" : "Filtering";
        if (code == FilterStarted && m_view)
            m_view->SetFilterBusy(true);
        // A refresh's build leaves the status line to what it said (a refresh that reads
        // nothing changes nothing the user sees); the progress pane shows it.
        const bool onStatusLine = code == FilterStarted || !m_view || m_view->IndexingShownOnStatusLine();
        // A run applied during a build goes on from where the build's bar stands.
        m_progressOfRun = code == FilterStarted;
        if (m_statusBar) {
            m_statusBar->StartProgress();
            if (onStatusLine) {
                m_statusText = text;
                m_statusIcon = 0;
                m_statusBar->SetMessage(text, 0);
            }
            m_statusBar->SetPaneText(StatusBar::PaneProgress, text);
        }
        break;
    }
    case IndexProgress:
        // -1 (stopped at a corrupt entry) and 0 leave the bar where it is. A filter's run that
        // follows the build shows its own share of the whole log.
        if (value > 0 && m_statusBar && !m_progressOfRun && !FilterMgr::Instance().IsPipelineRunning())
            m_statusBar->SetProgress(static_cast<int>(value));
        break;
    case IndexCount:
        if (m_view)
            m_view->OnIndexProgress(static_cast<unsigned>(value));
        break;
    case FilterProgress:
        if (m_statusBar)
            m_statusBar->SetProgress(static_cast<int>(value));
        if (m_view)
            m_view->RestorePendingSelection();
        break;
    case IndexDone:
        // A filter's run that followed the build reads its last entries still.
        if (m_statusBar && !FilterMgr::Instance().IsPipelineRunning())
            m_statusBar->EndProgress();
        if (m_view)
            m_view->OnIndexFinished();
        NoteIndexedLogFile();
        break;
    case FilterDone: {
        // An index build still going on (the filter was switched off during it) goes on from
        // where the bar stands.
        const ThreadBuildIndex* indexing = m_view ? m_view->GetIndexThread() : nullptr;
        m_progressOfRun = false;
        if (m_statusBar && indexing && indexing->IsRunning())
            m_statusBar->StartProgress();
        else if (m_statusBar)
            m_statusBar->EndProgress();
        if (m_view)
            m_view->OnFilterFinished();
        FilterMgr::Instance().FormatSpeedReport();
        break;
    }
    case IndexCorrupt:
        ShowMessageBox("Corrupt entry found in log file.  Indexing stopped.", MB_OK | MB_ICONERROR);
        break;
    default:
        break;
    }
}

void FrameMain::SetStatusText(const std::string& text, bool toProgress, unsigned iconFlags)
{
    if (!m_statusBar)
        return;
    if (toProgress) {
        m_statusBar->SetPaneText(StatusBar::PaneProgress, text);
        return;
    }
    m_statusText = text;
    m_statusIcon = iconFlags;
    m_statusBar->SetMessage(text, iconFlags);
}

void FrameMain::SetEntryNumber(int entry, bool paintNow)
{
    if (m_statusBar)
        m_statusBar->SetEntryNumber(entry, paintNow);
}

void FrameMain::DoGiveHelp(const wxString& text, bool show)
{
    if (!m_statusBar)
        return;
    if (show && !text.empty()) {
        m_statusBar->SetMessage(ToUtf8(text), 0);
        return;
    }
    // The idle prompt, unless the frame has a status of its own to show again.
    if (m_statusText.empty())
        m_statusBar->SetMessage(IdlePrompt, 0);
    else
        m_statusBar->SetMessage(m_statusText, m_statusIcon);
}

void FrameMain::UpdateTitle(bool showFilter)
{
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const char* path = source->GetPath();
    std::string key;
    if (path && *path) {
        const char* description = source->GetDescription();
        std::string title = std::string(AppTitle) + " - " + (description ? description : "");
        key = FilterMgr::Instance().GetCurrentKey();
        if (showFilter && !key.empty())
            title += " - Filter [" + key + "]";
        SetTitle(ToWxString(title));
    }
    if (m_statusBar) {
        if (showFilter)
            m_statusBar->SetFilterState(0, key);
        else
            m_statusBar->SetFilterState(-1, "");
    }
}

void FrameMain::UpdateSourceImages()
{
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    m_userImages.RemoveAll();
    const int types = std::max(0, source->GetEntryTypeCount());
    const int columns = std::max(0, source->GetColumnCount());
    for (int t = 0; t < types; ++t)
        AddIcon(m_userImages, source->GetEntryTypeIcon(t));
    for (int i = 0; i < columns; ++i)
        AddIcon(m_userImages, source->GetColumnIcon(i));
    if (types == 0 && columns == 0)
        m_userImages.Add(NoSourceImage());

    wxAuiToolBar* findTypes = m_toolbars[ToolbarFindTypes];
    if (!findTypes)
        return;
    if (m_view && m_view->GetNavigationType() >= 0)
        m_findTypeImage = m_view->GetNavigationType();
    if (m_findTypeImage >= 0 && m_findTypeImage < m_userImages.GetImageCount()) {
        findTypes->SetToolBitmap(ID_TYPE_DROPDOWN, m_userImages.GetBitmap(m_findTypeImage));
        findTypes->Refresh();
    }
}

void FrameMain::ShowEntryInPanes(LogSource* source, LogEntry* entry)
{
    if (!m_paneAttributes || !m_paneFilters)
        return;
    m_paneAttributes->ShowEntry(source, entry);
    m_paneFilters->UpdateColumnSymbols(source, entry);
}

void FrameMain::OnViewSync(std::uint32_t high, std::uint32_t low)
{
    const EntryTime time = (static_cast<EntryTime>(high) << 32) | low;
    if (m_view)
        m_view->SyncToTime(time);
}

void FrameMain::OnReceivedTime()
{
    if (const std::optional<EntryTime> time = m_receivedTime.Take())
        OnViewSync(static_cast<std::uint32_t>(*time >> 32), static_cast<std::uint32_t>(*time & 0xFFFFFFFFu));
}

void FrameMain::TellIfSyncUnavailable()
{
    if (m_syncUnavailableTold || !m_viewSync || m_viewSync->IsListening())
        return;
    // Once: the command stays ticked, as the user asked, but the box would say the same again.
    m_syncUnavailableTold = true;
    const std::string folder = "\"" + m_viewSync->GetFolder() + "\"";
    ShowMessageBox(m_viewSync->IsFolderRefused()
                       ? "Synchronize cannot reach the other Varnex windows: the folder " + folder +
                             " belongs to another user or others may open it, so it is not used."
                       : "Synchronize cannot reach the other Varnex windows: no socket could be made in the folder " +
                             folder + ".",
                   MB_OK | MB_ICONWARNING);
}

void FrameMain::BroadcastTime(EntryTime time)
{
    const auto high = static_cast<std::uint32_t>(time >> 32);
    const auto low = static_cast<std::uint32_t>(time & 0xFFFFFFFFu);
    // The other instances only: the sender's own view already shows the time.
    if (m_viewSync)
        m_viewSync->Send(high, low);
}

void FrameMain::ToggleFilter(bool shifted)
{
    if (m_paneFilters)
        m_paneFilters->ToggleFilter(shifted);
}

void FrameMain::ReapplyFilter(const std::string& key, const std::string& text)
{
    if (m_paneFilters)
        m_paneFilters->ReapplyFilter(key, text);
}

void FrameMain::ApplyQuickFilter(const std::string& text)
{
    if (m_paneFilters)
        m_paneFilters->ApplyQuickFilter(Utf8ToWide(text));
}
