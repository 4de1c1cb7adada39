// Opening and closing sources, the run-time menus and the commands on their items.
//
// The least that the frame needs until opening and closing are part of the program: a close
// stops the workers and returns to the idle title; OpenFile opens nothing; the menus keep
// their placeholders. They are replaced as a whole when opening and closing arrive.

#include "app/FrameMain.h"

#include "app/VersionInfo.h"
#include "controls/StatusBar.h"
#include "controls/UiText.h"
#include "core/PluginMgr.h"
#include "filters/FilterMgr.h"
#include "view/ViewLogFile.h"

#include <wx/aui/auibar.h>

bool FrameMain::OpenFile(const std::string&, int, const std::string&)
{
    return false;
}

void FrameMain::CloseSource()
{
    m_autoRefreshTimer.Stop();
    m_autoRefreshTimerId = 0;
    if (m_view)
        m_view->StopIndexThread();
    FilterMgr::Instance().StopPipeline();
    DispatchPendingNotifications();
    m_statusText.clear();
    m_statusIcon = 0;
    if (m_statusBar)
        m_statusBar->SetMessage(IdlePrompt, 0);
    SetTitle(ToWxString(MakeIdleTitle()));
}

void FrameMain::SaveSelectionAs(const std::string&, int)
{
}

void FrameMain::BuildNamedSourceMap()
{
    m_namedSources.clear();
    unsigned command = ID_NAMED_SOURCE_FIRST;
    for (const auto& [typeName, extension] : PluginMgr::Instance().GetNamedSources())
        m_namedSources[command++] = typeName + "." + extension;
}

void FrameMain::OnCloseCommand(wxCommandEvent&)
{
    CloseSource();
}

void FrameMain::OnRefresh(wxCommandEvent&)
{
}

void FrameMain::OnAutoRefresh(wxCommandEvent&)
{
}

void FrameMain::OnTimer(wxTimerEvent&)
{
}

void FrameMain::OnDropFiles(const wxArrayString& files)
{
    if (!files.empty())
        OpenFile(ToUtf8(files[0]), 0, {});
}

void FrameMain::OnNewProfile(wxCommandEvent&)
{
}

void FrameMain::OnOpenNamedSource(wxCommandEvent& event)
{
    const auto found = m_namedSources.find(static_cast<unsigned>(event.GetId()));
    OpenFile(found == m_namedSources.end() ? std::string() : found->second, -1, {});
}

void FrameMain::OnOptions(wxCommandEvent&)
{
}

void FrameMain::OnSaveFilters(wxCommandEvent&)
{
}

void FrameMain::OnHistoryBack(wxCommandEvent&)
{
}

void FrameMain::OnHistoryForward(wxCommandEvent&)
{
}

void FrameMain::OnGoToBookmark(wxCommandEvent&)
{
}

void FrameMain::OnSelectFindType(wxCommandEvent& event)
{
    const int type = event.GetId() - ID_FIND_TYPE_FIRST;
    if (m_view)
        m_view->SetNavigationType(type);
    m_findTypeImage = type;
    wxAuiToolBar* bar = m_toolbars[ToolbarFindTypes];
    if (bar && type < m_userImages.GetImageCount()) {
        bar->SetToolBitmap(ID_TYPE_DROPDOWN, m_userImages.GetBitmap(type));
        bar->Refresh();
    }
}

void FrameMain::FillRecentFilesMenu(wxMenu*)
{
}

void FrameMain::FillNamedSourcesMenu(wxMenu*)
{
}

void FrameMain::FillHistoryBackMenu(wxMenu*)
{
}

void FrameMain::FillHistoryForwardMenu(wxMenu*)
{
}

void FrameMain::FillBookmarksMenu(wxMenu*)
{
}

void FrameMain::FillColorColumnMenu(wxMenu*)
{
}

void FrameMain::FillFilterSetsMenu(wxMenu*)
{
}

void FrameMain::FillFilterByMenu(wxMenu*)
{
}

void FrameMain::FillFindTypesMenu(wxMenu*)
{
}
