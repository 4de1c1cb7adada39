// The Filter Settings pane's filter and group commands: delete a filter; new, rename, delete,
// import and export a group; moving filters by dragging their rows; saving the groups.

#include "app/FilterDialogs.h"
#include "app/FilterListModel.h"
#include "app/PaneFilters.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "filters/FirstVersionImport.h"

#include <wx/dataobj.h>

std::shared_ptr<FilterMgr::FilterExpressionInfo>
PaneFilters::SharedFilter(const FilterMgr::FilterExpressionInfo* filter) const
{
    for (const FilterMgr::FilterGroupInfo& group : FilterMgr::Instance().GetGroups())
        for (const auto& f : group.filters)
            if (f.get() == filter)
                return f;
    return {};
}

void PaneFilters::DeleteSelectedFilter()
{
    if (!m_shown) {
        ShowMessageBox("First select an item.", MB_OK | MB_ICONERROR);
        return;
    }
    // Kept alive until its row is gone.
    const std::shared_ptr<FilterMgr::FilterExpressionInfo> filter = SharedFilter(m_shown);
    FilterListModel::Node* node = m_model->RowNode(m_model->RowOfFilter(m_shown));
    if (!filter || !node || !FilterMgr::Instance().DeleteFilter(filter.get()))
        return;
    // Its text has nowhere to go any more: the editor shows the quick filter.
    m_settingSelection = true;
    m_list->UnselectAll();
    m_settingSelection = false;
    ShowQuickFilter();
    m_model->RemoveFilter(node);
    UpdateGroupHeaders();
    RefreshVariables(FilterMgr::Instance());
}

void PaneFilters::NewGroup()
{
    DlgFilterGroupName dialog(this);
    if (dialog.ShowModal() != wxID_OK || dialog.name.empty())
        return;
    FilterMgr& filters = FilterMgr::Instance();
    const int id = filters.AddGroup(dialog.name);
    FilterListModel::Node* group = m_model->AddGroup(id, dialog.name);
    const auto filter = filters.AddFilter(id, "[Unnamed Filter]", std::string());
    if (filter) {
        FilterListModel::Node* node = m_model->InsertFilter(group, 0, filter.get());
        m_list->Expand(FilterListModel::ItemOf(group));
        SelectRow(m_model->RowOf(node));
        m_list->Refresh();
        RenameSelectedFilter();
    }
    SaveModifiedGroups();
}

void PaneFilters::RenameGroup()
{
    FilterListModel::Node* node = m_model->FindGroup(m_contextGroup);
    if (!node)
        return;
    DlgFilterGroupName dialog(this);
    if (dialog.ShowModal() != wxID_OK || dialog.name.empty())
        return;
    if (!FilterMgr::Instance().RenameGroup(m_contextGroup, dialog.name))
        return;
    m_model->SetHeader(node, dialog.name);
    UpdateGroupHeaders();
    m_list->Refresh();
}

void PaneFilters::DeleteGroup()
{
    FilterListModel::Node* node = m_model->FindGroup(m_contextGroup);
    if (!node)
        return;
    if (ShowMessageBox("Are you sure you want to delete this filter group?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    SelectRow(-1);
    // The file goes first: a group whose file stays keeps its filters and rows.
    if (!FilterMgr::Instance().DeleteGroup(m_contextGroup))
        return;
    m_model->RemoveGroup(node);
    m_contextGroup = -1;
    UpdateGroupHeaders();
    RefreshVariables(FilterMgr::Instance());
}

void PaneFilters::ImportGroup()
{
    FilterMgr& filters = FilterMgr::Instance();
    // Every group is dropped from memory and read again: nothing unsaved may be lost.
    StoreEditorText(-1);
    ReadGroupStates();
    if (!filters.SaveModifiedGroups()) {
        UpdateGroupHeaders();
        return;
    }
    UpdateGroupHeaders();
    if (!filters.ImportGroup())
        return;
    SelectRow(-1);
    ClearFilterList();
    ImportFirstVersionFilters();
    filters.LoadGroups();
    FillFilterList();
    SaveModifiedGroups();
    RefreshVariables(filters);
}

void PaneFilters::ExportGroup()
{
    StoreEditorText(-1);
    ReadGroupStates();
    FilterMgr::Instance().ExportGroup(m_contextGroup, PluginMgr::Instance().GetCurrentSource());
    UpdateGroupHeaders();
}

void PaneFilters::ClearFilterList()
{
    m_settingSelection = true;
    m_list->UnselectAll();
    m_settingSelection = false;
    m_shown = nullptr;
    m_model->Clear();
    FilterMgr::Instance().ClearGroups();
}

void PaneFilters::ImportFirstVersionFilters()
{
    firstversion::ImportFirstVersionFilters(FilterMgr::Instance(), PluginMgr::Instance().GetCurrentSource());
}

void PaneFilters::SaveAllGroups()
{
    ReadGroupStates();
    FilterMgr& filters = FilterMgr::Instance();
    for (FilterMgr::FilterGroupInfo& group : filters.GetGroups()) {
        // A group that could not be written keeps its "*".
        if (filters.SaveGroup(group))
            group.modified = false;
    }
    UpdateGroupHeaders();
}

// ---------------------------------------------------------------------------------------------
// Dragging

void PaneFilters::OnBeginDrag(wxDataViewEvent& event)
{
    FilterListModel::Node* node = FilterListModel::NodeOf(event.GetItem());
    if (!node || node->isGroup) {
        event.Veto();
        return;
    }
    m_dragSource = m_model->RowOf(node);
    m_dropTarget = -1;
    m_dragging = true;
    event.SetDataObject(new wxTextDataObject(ToWxString(node->filter ? node->filter->label : std::string())));
    event.SetDragFlags(wxDrag_DefaultMove);
}

bool PaneFilters::TrackDropTarget(wxDataViewEvent& event)
{
    if (!m_dragging) {
        event.Veto();
        return false;
    }
    // A point on no row (or on a header) leaves the target as it was.
    FilterListModel::Node* node = FilterListModel::NodeOf(event.GetItem());
    if (node && !node->isGroup)
        m_dropTarget = m_model->RowOf(node);
    return true;
}

void PaneFilters::OnDropPossible(wxDataViewEvent& event)
{
    if (TrackDropTarget(event))
        event.SetDropEffect(wxDragMove);
}

void PaneFilters::OnDrop(wxDataViewEvent& event)
{
    // The move changes the list; the toolkit finishes its drop first.
    if (TrackDropTarget(event))
        CallAfter([this] { EndDrag(); });
}

void PaneFilters::EndDrag()
{
    m_dragging = false;
    MoveDraggedRow();
    m_dragSource = m_dropTarget = -1;
}

void PaneFilters::MoveDraggedRow()
{
    const int source = m_dragSource;
    const int target = m_dropTarget;
    if (source < 0 || target < 0 || source == target || source >= GetRowCount() || target >= GetRowCount())
        return;
    // The editor's text belongs to its filter before rows move.
    StoreEditorText(-1);
    FilterMgr::FilterExpressionInfo* moved = RowFilter(source);
    FilterListModel::Node* targetGroup = m_model->RowNode(target)->parent;
    const bool sameGroup = m_model->RowNode(source)->parent == targetGroup;
    if (!sameGroup) {
        // Into another group: re-created at the end of that group.
        SwapRows(source, target);
    } else if (source < target) {
        for (int i = source; i < target; ++i)
            SwapRows(i, i + 1);
    } else {
        for (int i = source; i > target; --i)
            SwapRows(i, i - 1);
    }
    // The moved filter's row (the target row within a group) becomes the selected one; a
    // filter re-created in another group is that group's last.
    FilterMgr::FilterExpressionInfo* selected = moved;
    if (m_model->RowOfFilter(moved) < 0 && !targetGroup->children.empty())
        selected = targetGroup->children.back()->filter;
    SelectRow(m_model->RowOfFilter(selected));
    SaveModifiedGroups();
}

void PaneFilters::SwapRows(int row, int neighbour)
{
    FilterListModel::Node* a = m_model->RowNode(row);
    FilterListModel::Node* b = m_model->RowNode(neighbour);
    if (!a || !b || a == b)
        return;
    FilterMgr& filters = FilterMgr::Instance();
    // The rows lose their selection; the editor keeps its filter (by object, not by row).
    m_settingSelection = true;
    m_list->UnselectAll();
    m_settingSelection = false;
    if (a->parent == b->parent) {
        if (filters.SwapFilters(a->filter, b->filter))
            m_model->SwapFilters(a, b);
        return;
    }
    const std::shared_ptr<FilterMgr::FilterExpressionInfo> old = SharedFilter(a->filter);
    if (!old)
        return;
    const auto made = filters.AddFilter(b->groupId, old->label, old->text);
    if (!made)
        return;
    const bool checked = a->checked;
    FilterListModel::Node* group = b->parent;
    m_model->RemoveFilter(a);
    FilterListModel::Node* node = m_model->InsertFilter(group, -1, made.get());
    node->checked = checked;
    // The editor's reference follows the filter to its new object.
    if (m_shown == old.get())
        m_shown = made.get();
    filters.DeleteFilter(old.get());
    m_list->EnsureVisible(FilterListModel::ItemOf(node));
}
