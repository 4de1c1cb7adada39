// The enable rules of the frame's commands and the commands that only hand over to the view,
// the Filter Settings pane or a dialog.

#include "app/DlgSourceProperties.h"
#include "app/FrameEnableRules.h"
#include "app/FrameMain.h"
#include "app/PaneFilters.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "filters/FilterMgr.h"
#include "tools/ui/ToolCommands.h"
#include "view/ViewLogFile.h"

// Gathers the state of the source, the view, the panes and the filters into plain facts, and
// leaves the decision for the event's command to FrameCommandUi. The toolkit sends these events
// again and again, so the gathering must stay cheap and change nothing. Facts that need a view
// keep their initial values when there is none.
void FrameMain::ApplyCommandUi(wxUpdateUIEvent& event)
{
    FrameCommandFacts facts;
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    FilterMgr& filters = FilterMgr::Instance();
    facts.sourceOpen = source->IsOpen();
    facts.autoRefreshOn = IsAutoRefreshOn();
    facts.loadStageRunning = filters.IsPipelineRunning();
    if (m_view) {
        const ThreadBuildIndex* index = m_view->GetIndexThread();
        facts.indexRunning = index && index->IsRunning();
        // The view can be without a source for a while, as in CloseSource; it then counts as
        // having no entries and no time or context column.
        LogSource* viewSource = m_view->GetSource();
        // Column 0 is a valid time column; only a negative number means there is none.
        facts.hasTimeColumn = viewSource && viewSource->GetTimeColumn() >= 0;
        facts.entryCount = viewSource ? viewSource->GetEntryCount() : 0;
        facts.contextColumn = viewSource ? viewSource->GetContextColumn() : -1;
        facts.synchronize = m_view->GetSynchronize();
        facts.includeBookmarks = m_view->GetIncludeBookmarks();
        facts.listHasItems = m_view->GetItemCount() > 0;
    }
    // For an unknown name the manager returns an invalid pane, not an error, so IsOk is asked
    // before IsShown.
    const wxAuiPaneInfo& pane = m_aui.GetPane("Filter Settings");
    facts.filterPaneVisible = pane.IsOk() && pane.IsShown();
    facts.filterPaneReady = m_paneFilters && m_paneFilters->IsReady();
    facts.filterGroupsExist = !filters.GetGroups().empty();
    facts.filterActive = filters.GetCurrentResultSet() != nullptr;
    facts.namedSourcesExist = !m_namedSources.empty();

    // No state means that the rules do not cover this command; the skipped event goes on to other
    // handlers.
    const std::optional<CommandUiState> state = FrameCommandUi(event.GetId(), facts);
    if (!state) {
        event.Skip();
        return;
    }
    event.Enable(state->enabled);
    // Commands without a check mark leave this empty, and Check is not called for them.
    if (state->checked)
        event.Check(*state->checked);
}

void FrameMain::OnFind(wxCommandEvent& event)
{
    // One handler serves both directions. The backward command has no menu item and comes from
    // Ctrl+Shift+F in BuildAccelerators.
    if (m_view)
        m_view->ShowFindDialog(event.GetId() == ID_EDIT_FIND_BACKWARD);
}

void FrameMain::OnFindNext(wxCommandEvent& event)
{
    const bool previous = event.GetId() == ID_FIND_PREVIOUS;
    // F3 in the Filter Settings pane searches for the pane's expression.
    if (m_paneFilters && m_paneFilters->HasFocusWithin()) {
        m_paneFilters->FindExpression(previous);
        return;
    }
    if (!m_view)
        return;
    if (previous)
        m_view->FindPrevious();
    else
        m_view->FindNext();
}

void FrameMain::OnToolsCommand(wxCommandEvent& event)
{
    // The tools take the view by reference, so there must be one.
    if (!m_view)
        return;
    if (event.GetId() == ID_TOOL_PROFILER)
        OnToolsProfiler(*m_view);
    else if (event.GetId() == ID_TOOL_UNMATCHED_PAIRS)
        OnToolsUnmatchedPairs(*m_view);
    else if (event.GetId() == ID_TOOL_OPEN_SCOPES)
        OnToolsOpenScopes(*m_view);
    else if (event.GetId() == ID_TOOL_STATISTICS)
        OnToolsStatistics(*m_view);
    else if (event.GetId() == ID_TOOL_SUBTOTALS)
        OnToolsSubtotals(*m_view);
    else if (event.GetId() == ID_TOOL_HISTOGRAM)
        OnToolsHistogram(*m_view);
}

void FrameMain::OnFilterSettings(wxCommandEvent&)
{
    // Must be a reference: Show and Hide have to change the manager's own record, which Update
    // then lays out.
    wxAuiPaneInfo& pane = m_aui.GetPane("Filter Settings");
    if (!pane.IsOk())
        return;
    if (pane.IsShown()) {
        pane.Hide();
        m_aui.Update();
        return;
    }
    pane.Show();
    m_aui.Update();
    // Comes after Update, because a window that is still hidden cannot take the focus.
    m_paneFilters->FocusEditor();
}

void FrameMain::OnRangeSettings(wxCommandEvent&)
{
    if (m_view)
        m_view->ShowRangeDialog();
}

void FrameMain::OnUpdateRangeSettings(wxUpdateUIEvent& event)
{
    if (m_view)
        m_view->OnUpdateRangeSettings(event);
}

void FrameMain::OnToggleFilterCommand(wxCommandEvent& event)
{
    if (m_paneFilters)
        m_paneFilters->ToggleFilter(event.GetId() == ID_FILTER_TOGGLE_SHIFT);
}

void FrameMain::OnIncludeBookmarks(wxCommandEvent&)
{
    if (m_view)
        m_view->SetIncludeBookmarks(!m_view->GetIncludeBookmarks());
}

void FrameMain::OnSynchronize(wxCommandEvent&)
{
    if (!m_view)
        return;
    m_view->SetSynchronize(!m_view->GetSynchronize());
    // Asks the view for the new state, so the notice can come only when synchronizing was switched
    // on.
    if (m_view->GetSynchronize())
        TellIfSyncUnavailable();
}

void FrameMain::OnSourceProperties(wxCommandEvent&)
{
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    if (!source->IsOpen()) {
        ShowMessageBox("No log source is open.", MB_OK | MB_ICONERROR);
        return;
    }
    const ThreadBuildIndex* index = m_view ? m_view->GetIndexThread() : nullptr;
    // The third argument is true only for an index thread that has both an id and a handle.
    DlgSourceProperties dialog(this, source, index && index->GetThreadId() != 0 && index->HasThreadHandle(),
                               ViewLogFile::GetFilterResultCount());
    dialog.ShowModal();
}

void FrameMain::OnClearFilter(wxCommandEvent&)
{
    if (m_paneFilters)
        m_paneFilters->ClearFilter();
}

void FrameMain::OnSelectFilter(wxCommandEvent& event)
{
    // Turns the command into a number relative to ID_FILTER_NONE, which itself gives 0.
    if (m_paneFilters)
        m_paneFilters->OnSelectFilter(event.GetId() - ID_FILTER_NONE);
}
