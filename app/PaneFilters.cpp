// The Filter Settings pane: windows, layout, the filter list and its rules, the editor's text,
// the Variables tab, the column names and the menus. Applying filters: PaneFiltersApply.cpp.

#include "app/PaneFilters.h"

#include "app/CommandImages.h"
#include "app/FilterApplyRules.h"
#include "app/FilterFileDialogsWx.h"
#include "app/FilterListModel.h"
#include "app/FrameIds.h"
#include "controls/ControlImages.h"
#include "controls/ToolkitMinimum.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "core/TextConversion.h"
#include "filterlang/CompileAst.h"
#include "view/ViewLogFile.h"

#include <wx/aui/framemanager.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/toolbar.h>

#include <algorithm>

// Reads the whole list back, not just the edited row: the map is built from all rows, column 0 the
// name and column 1 the value, and then replaces the manager's values. A stored value whose name
// has no row at that moment is therefore not in the map that is handed over and saved.
void CustomComboList::OnValueChanged(int)
{
    FilterMgr::UserVariables values;
    for (long row = 0; row < GetItemCount(); ++row)
        values[ToUtf8(GetItemText(row, 0))] = ToUtf8(GetItemText(row, 1));
    FilterMgr& filters = FilterMgr::Instance();
    filters.ReplaceVariableValues(values);
    filters.SaveVariableValues();
}

PaneFilters::PaneFilters() = default;

// The manager keeps the plain pointer that Create gave it, so it is taken back here, before the
// unique_ptr member destroys the dialogs once this body ends. When Create failed before making
// them there is nothing to take back.
PaneFilters::~PaneFilters()
{
    if (m_fileDialogs)
        FilterMgr::Instance().SetFileDialogs(nullptr);
}

void PaneFilters::Attach(ViewLogFile* view, ViewHost* host, FilterNotifySink* sink)
{
    m_view = view;
    m_host = host;
    m_sink = sink;
}

// The order matters: the editor comes first, since the quick text, the selection and the variables
// all work on it; the filters are loaded before the variables, whose names come from the filters'
// texts; and the events are bound last, so that no handler meets a half-built pane. False means a
// window could not be created and the pane must not be used.
bool PaneFilters::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxPanel::Create(parent, id))
        return false;
    m_toolbar = new wxToolBar(this, ID_TOOLBAR, wxDefaultPosition, wxDefaultSize,
                              wxTB_HORIZONTAL | wxTB_FLAT | wxTB_TEXT | wxTB_HORZ_LAYOUT | wxTB_NODIVIDER);
    m_toolbar->AddCheckTool(ID_QUICK_FILTER, wxEmptyString, CommandImage(ID_FILTER_TOGGLE), wxNullBitmap,
                            "Quick Filter", "Select the ad hoc filter to edit which will not be saved.");
    m_toolbar->AddSeparator();
    m_toolbar->AddTool(ID_FIND_PREVIOUS, "&Previous", CommandImage(ID_FIND_PREVIOUS), "Find Previous");
    m_toolbar->AddTool(ID_FIND_NEXT, "&Next", CommandImage(ID_FIND_NEXT), "Find Next");
    m_toolbar->AddTool(ID_FIND_ALL, "&All", CommandImage(ID_EDIT_FIND), "Find All");
    m_toolbar->Realize();

    m_editor = new CtrlBelEdit;
    if (!m_editor->Create(this, ID_EDITOR)) {
        // A null editor is what IsReady, AdjustLayout and StoreEditorText test for.
        m_editor = nullptr;
        return false;
    }
    m_tabs = new wxNotebook(this, ID_TABS, wxDefaultPosition, wxDefaultSize, wxNB_BOTTOM);
    m_completionImages = std::make_unique<wxImageList>(16, 16, true, 1);
    m_editor->SetCompletionImages(m_completionImages.get());
    m_editor->SetText(ToWxString(m_quickText));
    // An edit is kept when the focus leaves the editor, not at each key. While the pane is being
    // destroyed nothing is stored, as storing also touches the model and the variables list.
    m_editor->SetFocusLostHandler([this] {
        if (!IsBeingDeleted())
            StoreEditorText(m_shown ? -1 : -2);
    });

    m_list = new wxDataViewCtrl(m_tabs, ID_FILTER_LIST, wxDefaultPosition, wxDefaultSize, wxDV_SINGLE | wxDV_NO_HEADER);
    // The model is reference counted: m_model takes over the reference that new made, and
    // AssociateModel below adds the control's own.
    m_model = new FilterListModel(this);
    m_list->AssociateModel(m_model.get());
    // The check box is the control's column 0 and the name its column 1; GetColumn(1) elsewhere in
    // this file means the name, so another column put before it would break editing and layout.
    m_list->AppendToggleColumn(wxEmptyString, FilterListModel::ColumnCheck, wxDATAVIEW_CELL_ACTIVATABLE, 28);
    wxDataViewColumn* name =
        m_list->AppendTextColumn("Name", FilterListModel::ColumnLabel, wxDATAVIEW_CELL_EDITABLE, 100);
    m_list->SetExpanderColumn(name);
    m_list->EnableDragSource(wxDF_UNICODETEXT);
    m_list->EnableDropTarget(wxDF_UNICODETEXT);
    m_fileDialogs = std::make_unique<FilterFileDialogsWx>(wxGetTopLevelParent(parent));
    // Set before LoadFilters, so the dialogs are in place while filters are imported and loaded.
    FilterMgr::Instance().SetFileDialogs(m_fileDialogs.get());
    LoadFilters();

    m_variables = new CustomComboList;
    if (!m_variables->Create(m_tabs, ID_VARIABLES, wxDefaultPosition, wxDefaultSize,
                             wxLC_REPORT | wxLC_SINGLE_SEL | wxLC_EDIT_LABELS)) {
        return false;
    }
    m_variables->InsertColumn(0, "Name", ListFormatLeft, 100);
    m_variables->InsertColumn(1, "Value", ListFormatLeft, 125);
    m_variables->SetExtendedStyle(m_variables->GetExtendedStyle() | ListExFullRowSelect | ListExGridLines);
    m_variables->SetDataTipMode(2);
    m_variables->SetEditColumn(1);
    m_variables->SetEditable(true);
    // The stored values must be in memory before RefreshVariables, which looks up each row's value
    // there.
    FilterMgr::Instance().LoadVariableValues();
    RefreshVariables(FilterMgr::Instance());
    m_variables->SetHeaderButtons(false);

    m_tabs->AddPage(m_list, "Filters");
    m_tabs->AddPage(m_variables, "Variables");
    // The least room of the editor and of the tabs with their pages (the filter list, the
    // variables' header and scroll bars); the pane is never smaller than their sum.
    m_editorLeast = ToolkitMinimumSize(m_editor);
    wxSize pageLeast = ToolkitMinimumSize(m_list);
    pageLeast.IncTo(m_variables->LeastSize());
    m_tabsLeast = ToolkitMinimumSize(m_tabs);
    m_tabsLeast.IncTo(m_tabs->CalcSizeFromPage(pageLeast));
    SetMinSize(wxSize(std::max(m_editorLeast.x, m_tabsLeast.x),
                      m_toolbar->GetBestSize().y + m_editorLeast.y + m_tabsLeast.y));

    // Only a list without any group gets a first filter; a group that is there but empty is left
    // as it is. This needs the editor, the list and the model, which all exist by now.
    if (FilterMgr::Instance().GetGroups().empty())
        NewFilter();

    Bind(wxEVT_SIZE, [this](wxSizeEvent& event) {
        AdjustLayout();
        event.Skip();
    });
    m_list->Bind(wxEVT_DATAVIEW_SELECTION_CHANGED, &PaneFilters::OnSelectionChanged, this);
    // Both events lead to the same veto, so a group row is turned down whichever of them the
    // control sends.
    m_list->Bind(wxEVT_DATAVIEW_ITEM_EDITING_STARTED, &PaneFilters::OnStartEditing, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_START_EDITING, &PaneFilters::OnStartEditing, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_EDITING_DONE, &PaneFilters::OnEditingDone, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_CONTEXT_MENU, &PaneFilters::OnContextMenu, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_BEGIN_DRAG, &PaneFilters::OnBeginDrag, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_DROP_POSSIBLE, &PaneFilters::OnDropPossible, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_DROP, &PaneFilters::OnDrop, this);
    m_list->Bind(wxEVT_DATAVIEW_ITEM_ACTIVATED, [this](wxDataViewEvent& event) {
        FilterListModel::Node* node = FilterListModel::NodeOf(event.GetItem());
        if (node && !node->isGroup)
            m_list->EditItem(event.GetItem(), m_list->GetColumn(1));
    });
    // Bound to the inner window, which is the one that takes the keyboard focus; focus events do
    // not travel up to the parent control.
    m_list->GetMainWindow()->Bind(wxEVT_KILL_FOCUS, &PaneFilters::OnListFocusLost, this);
    m_editor->Bind(wxEVT_CONTEXT_MENU, &PaneFilters::OnEditorContextMenu, this);
    Bind(wxEVT_MENU, &PaneFilters::OnCommand, this);
    Bind(wxEVT_UPDATE_UI, &PaneFilters::OnUpdateCommand, this);
    Bind(wxEVT_CHAR_HOOK, &PaneFilters::OnKey, this);
    // Destroy events travel up from child windows too, so the window is compared to save only when
    // the pane itself goes.
    Bind(wxEVT_DESTROY, [this](wxWindowDestroyEvent& event) {
        if (event.GetWindow() == this)
            SaveModifiedGroups();
        event.Skip();
    });
    AdjustLayout();
    return true;
}

// The editor gets a third of the height under the toolbar and the tabs the rest, including what
// the division drops: 131 high with a toolbar of 30 gives 101 / 3 = 33 for the editor and 68 for
// the tabs, so the parts always add up to the client height.
void PaneFilters::SplitHeights(int clientHeight, int toolbarHeight, int& editorHeight, int& tabsHeight)
{
    editorHeight = (clientHeight - toolbarHeight) / 3;
    tabsHeight = clientHeight - toolbarHeight - editorHeight;
}

void PaneFilters::AdjustLayout()
{
    // The size event is bound at the end of Create, so once this runs with an editor the list and
    // the variables exist as well.
    if (!m_editor)
        return;
    const wxSize client = GetClientSize();
    const int toolbar = m_toolbar->GetBestSize().y;
    int editor = 0;
    int tabs = 0;
    SplitHeights(client.y, toolbar, editor, tabs);
    // Each keeps at least its least room, the editor giving way to the tabs first; a pane
    // smaller than both shows what fits.
    editor = std::max(m_editorLeast.y, std::min(editor, client.y - toolbar - m_tabsLeast.y));
    // For example, with a height of 330, a toolbar of 30 and least heights of 40 and 250, the
    // split gives 100 and 200; the editor is then cut to 330 - 30 - 250 = 50, still above its 40,
    // and the tabs get their 250.
    tabs = std::max(m_tabsLeast.y, client.y - toolbar - editor);
    const int width = std::max({client.x, m_editorLeast.x, m_tabsLeast.x});
    m_toolbar->SetSize(0, 0, client.x, toolbar);
    m_editor->SetSize(0, toolbar, width, editor);
    m_tabs->SetSize(0, toolbar + editor, width, tabs);
    // The name column takes the width left beside the 28 wide check column, with a little to
    // spare, and never less than 60.
    if (wxDataViewColumn* name = m_list->GetColumn(1))
        name->SetWidth(std::max(60, m_list->GetClientSize().x - 32));
    m_variables->SetColumnWidth(1, std::max(60, m_variables->GetClientSize().x - m_variables->GetColumnWidth(0)));
}

// ---------------------------------------------------------------------------------------------
// Filter list

void PaneFilters::LoadFilters()
{
    ImportFirstVersionFilters();
    FilterMgr::Instance().LoadGroups();
    FillFilterList();
}

// Rebuilds all rows from the manager's groups. The nodes hold plain pointers to the manager's
// filters, so this has to run whenever the groups were replaced.
void PaneFilters::FillFilterList()
{
    m_model->Clear();
    if (m_shown) {
        // The filter it showed may be gone: its text is not stored anywhere.
        ShowQuickFilter();
    }
    for (FilterMgr::FilterGroupInfo& group : FilterMgr::Instance().GetGroups()) {
        FilterListModel::Node* node = m_model->AddGroup(group.id, group.label);
        for (const auto& filter : group.filters)
            if (filter)
                m_model->InsertFilter(node, -1, filter.get());
        // The manager's flag drives the tree here; ReadGroupStates carries it the other way.
        if (group.collapsed)
            m_list->Collapse(FilterListModel::ItemOf(node));
        else
            m_list->Expand(FilterListModel::ItemOf(node));
    }
    UpdateGroupHeaders();
}

int PaneFilters::GetRowCount() const
{
    return m_model ? m_model->RowCount() : 0;
}

// Callers pass -1 for "no filter" and count on getting null for it, as ApplySelection does.
FilterMgr::FilterExpressionInfo* PaneFilters::RowFilter(int row) const
{
    FilterListModel::Node* node = m_model->RowNode(row);
    return node ? node->filter : nullptr;
}

std::string PaneFilters::GetRowLabel(int row) const
{
    FilterMgr::FilterExpressionInfo* filter = RowFilter(row);
    return filter ? filter->label : std::string();
}

bool PaneFilters::IsRowChecked(int row) const
{
    FilterListModel::Node* node = m_model->RowNode(row);
    return node && node->checked;
}

// Goes through the model's ChangeValue, so the value is set and the view told, as for a click. A
// box already in the wanted state is left alone and causes no notification.
void PaneFilters::SetRowChecked(int row, bool checked)
{
    FilterListModel::Node* node = m_model->RowNode(row);
    if (!node || node->checked == checked)
        return;
    m_model->ChangeValue(wxVariant(checked), FilterListModel::ItemOf(node), FilterListModel::ColumnCheck);
}

// Follows the filter shown in the editor, not the control's own selection: with a group row
// selected the answer is -1.
int PaneFilters::GetSelectedRow() const
{
    return m_shown ? m_model->RowOfFilter(m_shown) : -1;
}

std::string PaneFilters::GetGroupHeader(int groupId) const
{
    FilterListModel::Node* group = m_model->FindGroup(groupId);
    return group ? group->header : std::string();
}

// The star is read off the header's last character, so repeated calls do not pile stars up: a
// modified "Errors" becomes "Errors*" once and turns back into "Errors" when its flag is cleared.
// Call it after each change of a group's modified flag.
void PaneFilters::UpdateGroupHeaders()
{
    for (FilterMgr::FilterGroupInfo& group : FilterMgr::Instance().GetGroups()) {
        FilterListModel::Node* node = m_model->FindGroup(group.id);
        if (!node)
            continue;
        std::string header = node->header;
        const bool marked = !header.empty() && header.back() == '*';
        if (group.modified && !marked)
            header += '*';
        else if (!group.modified && marked)
            header.pop_back();
        if (header != node->header)
            m_model->SetHeader(node, header);
    }
}

// Copies the expanded state of the tree into the groups without marking them modified, so folding
// a group does not by itself make SaveModifiedGroups write it. A group without a node keeps the
// state it had.
void PaneFilters::ReadGroupStates()
{
    if (!m_list)
        return;
    for (FilterMgr::FilterGroupInfo& group : FilterMgr::Instance().GetGroups()) {
        if (FilterListModel::Node* node = m_model->FindGroup(group.id))
            group.collapsed = !m_list->IsExpanded(FilterListModel::ItemOf(node));
    }
}

void PaneFilters::SaveModifiedGroups()
{
    // Read first, so that the groups written below carry the present state of the tree.
    ReadGroupStates();
    FilterMgr& filters = FilterMgr::Instance();
    if (filters.GetAutosave()) {
        for (FilterMgr::FilterGroupInfo& group : filters.GetGroups()) {
            // A group whose save fails keeps its flag, and with it the star, so the next call
            // tries it again.
            if (group.modified && filters.SaveGroup(group))
                group.modified = false;
        }
    }
    if (m_model)
        UpdateGroupHeaders();
}

void PaneFilters::OnListFocusLost(wxFocusEvent& event)
{
    // Skipped so that the control still does its own focus handling.
    event.Skip();
    ReadGroupStates();
}

// ---------------------------------------------------------------------------------------------
// The editor and the selection

void PaneFilters::ShowInEditor(const std::string& text)
{
    // This overwrites the editor without storing what it held; callers must have put that text
    // where it belongs first.
    m_editor->ShowText(ToWxString(text));
    m_editor->Restyle();
}

// Any tick or untick first clears the applied filter. Ticking a row also selects it when the quick
// filter is shown, but a filter already in the editor stays there.
void PaneFilters::OnCheckChanged(int row, bool checked)
{
    ClearFilter();
    if (checked && !m_shown)
        SelectRow(row);
}

void PaneFilters::SelectRow(int row)
{
    FilterListModel::Node* node = m_model->RowNode(row);
    // Selecting from code may raise the same event as a click. The flag makes OnSelectionChanged
    // ignore it, and ApplySelection is called once below.
    m_settingSelection = true;
    if (node) {
        m_list->Select(FilterListModel::ItemOf(node));
        m_list->SetCurrentItem(FilterListModel::ItemOf(node));
    } else {
        m_list->UnselectAll();
    }
    m_settingSelection = false;
    ApplySelection(node ? row : -1);
}

void PaneFilters::OnSelectionChanged(wxDataViewEvent&)
{
    if (m_settingSelection)
        return;
    FilterListModel::Node* node = FilterListModel::NodeOf(m_list->GetSelection());
    // A group row counts as no filter, so clicking a group header brings the quick filter into the
    // editor.
    ApplySelection(node && !node->isGroup ? m_model->RowOf(node) : -1);
}

// Moves the editor from one text to another: store the old text where it came from, then load the
// new one. Selecting what is already shown returns at once, which keeps unsaved typing in the
// editor.
void PaneFilters::ApplySelection(int row)
{
    FilterMgr::FilterExpressionInfo* filter = RowFilter(row);
    if (filter == m_shown)
        return;
    if (m_shown) {
        // The text goes back into the filter it came from.
        StoreEditorText(m_model->RowOfFilter(m_shown));
        // Cleared only after the store: should the row lookup give -1, StoreEditorText takes that
        // to mean the shown filter and still finds the right one.
        m_shown = nullptr;
        if (!filter) {
            ShowQuickFilter();
            return;
        }
    } else if (filter) {
        // Leaving the quick filter: its text lives only in m_quickText, and without this store the
        // typing since the last one would be lost.
        StoreEditorText(-2);
    }
    if (!filter)
        return;
    m_shown = filter;
    // The comment line and the final line feed change the text in memory only.
    filter->text = filterapply::WithCommentLine(filter->label, filter->text);
    // The filter holds the same text the editor is given, so StoreEditorText can later tell an
    // edit from a mere look.
    ShowInEditor(filter->text);
}

void PaneFilters::ShowQuickFilter()
{
    m_shown = nullptr;
    // Any text that starts with "//" is left as it is, also when the user wrote that comment. A
    // text such as "x" becomes the comment line followed by "x"; an empty one gets the comment
    // line alone.
    if (m_quickText.compare(0, 2, "//") != 0)
        m_quickText = "// Quick(ad hoc) filter\n" + m_quickText;
    m_quickText = filterapply::WithLineFeed(m_quickText);
    ShowInEditor(m_quickText);
}

// Settles where the text goes, writes it there and refreshes the variables. A row that has no
// filter stores the text nowhere.
void PaneFilters::StoreEditorText(int row)
{
    if (!m_editor)
        return;
    FilterMgr& filters = FilterMgr::Instance();
    FilterMgr::FilterExpressionInfo* filter = nullptr;
    bool quick = false;
    if (row == -1) {
        filter = m_shown;
        quick = !m_shown;
    } else if (row == -2) {
        quick = true;
    } else {
        filter = RowFilter(row);
    }
    const std::string text = ToUtf8(m_editor->GetText());
    if (filter) {
        // Only a real difference marks the group modified; otherwise each loss of focus would star
        // the group and have it saved. The quick filter belongs to no group and marks nothing.
        if (filter->text != text) {
            filter->text = text;
            filters.MarkGroupModified(filter->groupId);
            UpdateGroupHeaders();
        }
    } else if (quick) {
        m_quickText = text;
    }
    // An edit can bring in or drop variable names, so the Variables tab is brought up to date
    // after each store.
    RefreshVariables(filters);
}

// SelectRow(-1) stores the shown filter's text and loads the quick one. When the quick filter is
// already shown it changes nothing, so text being typed there survives.
void PaneFilters::QuickFilter()
{
    UncheckAllFilters();
    SelectRow(-1);
    m_editor->SetFocus();
}

void PaneFilters::SelectEditorText()
{
    m_editor->SelectAll();
    m_editor->SetFocus();
}

void PaneFilters::EditExpression()
{
    if (!IsShownOnScreen()) {
        // A pane outside an AUI manager has none to ask and is only focused. Update is what
        // carries out the Show.
        if (wxAuiManager* aui = wxAuiManager::GetManager(this)) {
            aui->GetPane(this).Show();
            aui->Update();
        }
    }
    SelectEditorText();
}

bool PaneFilters::HasFocusWithin() const
{
    for (wxWindow* w = wxWindow::FindFocus(); w; w = w->GetParent()) {
        if (w == this)
            return true;
    }
    return false;
}

void PaneFilters::FindExpression(bool previous)
{
    // Searches for what stands in the editor now, whether it has been stored or not.
    const std::wstring text = m_editor->GetWideText();
    if (!m_view || text.empty())
        return;
    if (previous)
        m_view->FindExpressionPrevious(text);
    else
        m_view->FindExpressionNext(text);
}

// ---------------------------------------------------------------------------------------------
// Variables

void PaneFilters::RefreshVariables(FilterMgr& filters)
{
    // There is no list until Create has made it; a call before that does nothing.
    if (!m_variables)
        return;
    // The set is sorted and free of duplicates, so a name used by several filters gets one row.
    // The quick filter counts with its stored text, which is why StoreEditorText writes
    // m_quickText before it calls this.
    std::set<std::string> names = filters.CollectAllVariableNames();
    bel::CollectVariableNames(m_quickText, names);
    const FilterMgr::UserVariables& stored = filters.GetUserVariables();
    // Nothing changes when the rows show exactly the names in use, in order, with the stored
    // values.
    bool same = m_variables->GetItemCount() == long(names.size());
    long row = 0;
    // Rows and names advance together; the count compared first keeps the row index within the
    // list. A name without a stored value matches a row whose value is empty.
    for (auto it = names.begin(); same && it != names.end(); ++it, ++row) {
        const auto value = stored.find(*it);
        same = ToUtf8(m_variables->GetItemText(row, 0)) == *it &&
               ToUtf8(m_variables->GetItemText(row, 1)) == (value == stored.end() ? std::string() : value->second);
    }
    if (same)
        return;
    // The editor's variable symbols are rebuilt along with the rows, so both hold the same names.
    m_editor->ResetVariableSymbols();
    m_variables->DeleteAllItems();
    for (const std::string& name : names) {
        m_editor->AddVariableSymbol(Utf8ToWide(name), std::wstring());
        const auto value = stored.find(name);
        const long item = m_variables->InsertItem(m_variables->GetItemCount(), ToWxString(name));
        m_variables->SetItemText(item, 1, ToWxString(value == stored.end() ? std::string() : value->second));
    }
    m_editor->Restyle();
    m_variables->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Column names

void PaneFilters::UpdateColumnSymbols(LogSource* source, LogEntry* entry)
{
    if (!m_editor)
        return;
    // The path is compared besides the pointer, because a new source may be created at the address
    // of one that is gone.
    const std::string path = source && source->GetPath() ? source->GetPath() : "";
    // Names of one source are never taken for another's.
    if (!source || source != m_registeredSource || path != m_registeredPath) {
        m_registeredCount = 0;
        m_registeredColumns.clear();
        m_editor->ClearColumnSymbols();
        m_completionImages->RemoveAll();
        m_registeredSource = source;
        m_registeredPath = path;
    }
    if (source) {
        const int count = source->GetColumnCount();
        // Columns can be added while a source is being read, so only the new ones are registered:
        // going from 5 to 8 adds columns 5, 6 and 7 and leaves the earlier symbols alone.
        if (count > int(m_registeredCount)) {
            for (int c = int(m_registeredCount); c < count; ++c) {
                m_registeredColumns.push_back(c);
                Icon* icon = source->GetColumnIcon(c);
                m_completionImages->Add(IconToBitmap(icon));
                // The icon handed out by the source is destroyed here once its bitmap has been
                // made; without that each registered column would leak one.
                DestroyIcon(icon);
            }
            for (int i = int(m_registeredCount); i < count; ++i) {
                const char* name = source->GetColumnName(m_registeredColumns[std::size_t(i)]);
                m_editor->AddColumnSymbol(Utf8ToWide(name ? name : ""), i, std::wstring());
            }
            m_registeredCount = unsigned(count);
        }
        // The tips show the values of the given entry and are renewed for all columns on each
        // call. Without an entry the earlier tips stay.
        if (entry) {
            for (int c : m_registeredColumns) {
                const char* name = source->GetColumnName(c);
                const char* text = entry->GetColumnText(c);
                m_editor->SetColumnTip(Utf8ToWide(name ? name : ""), Utf8ToWide(text ? text : ""));
            }
        }
    }
    m_editor->Restyle();
    m_editor->Refresh();
}

// ---------------------------------------------------------------------------------------------
// Commands, menus and keys

void PaneFilters::NewFilter()
{
    // The new filter goes in at the place of the shown one: if that is the third in its group,
    // index is 2. With none shown it goes first in the last group, and without any group one is
    // created for it.
    FilterMgr& filters = FilterMgr::Instance();
    FilterListModel::Node* group = nullptr;
    int index = 0;
    if (m_shown) {
        const int row = m_model->RowOfFilter(m_shown);
        FilterListModel::Node* node = m_model->RowNode(row);
        group = node->parent;
        for (std::size_t i = 0; i < group->children.size(); ++i)
            if (group->children[i].get() == node)
                index = int(i);
    } else if (filters.GetGroups().empty()) {
        const int id = filters.AddGroup("[Unnamed Group]");
        group = m_model->AddGroup(id, "[Unnamed Group]");
    } else {
        group = m_model->FindGroup(filters.GetGroups().back().id);
    }
    if (!group)
        return;
    m_list->SetFocus();
    if (m_shown) {
        // The shown filter keeps its text; only the quick filter's text is emptied by New.
        StoreEditorText(-1);
        m_shown = nullptr;
        // SelectRow below finds no shown filter and so stores the editor's text as the quick
        // filter's. Putting the quick text back first makes that store harmless; otherwise the old
        // filter's text would end up there.
        m_editor->SetText(ToWxString(m_quickText));
    } else {
        // The quick filter was shown: the empty editor is what SelectRow then stores as the quick
        // text, and so New empties it.
        m_editor->SetText(wxEmptyString);
    }
    const auto filter = filters.AddFilter(group->groupId, "[Unnamed Filter]", std::string());
    if (!filter)
        return;
    FilterListModel::Node* node = m_model->InsertFilter(group, index, filter.get());
    // Opened before the selection, so that the new row is visible for the name editing that
    // follows.
    m_list->Expand(FilterListModel::ItemOf(group));
    SelectRow(m_model->RowOf(node));
    RenameSelectedFilter();
}

void PaneFilters::RenameSelectedFilter()
{
    if (!m_shown) {
        ShowMessageBox("Please select an item first.", MB_OK | MB_ICONWARNING);
        return;
    }
    // Taking the focus from the editor also has its text stored by the focus handler before the
    // name changes.
    m_list->SetFocus();
    FilterListModel::Node* node = m_model->RowNode(m_model->RowOfFilter(m_shown));
    m_list->EditItem(FilterListModel::ItemOf(node), m_list->GetColumn(1));
}

void PaneFilters::OnStartEditing(wxDataViewEvent& event)
{
    FilterListModel::Node* node = FilterListModel::NodeOf(event.GetItem());
    // Group names are not edited in place; they have their own command in the context menu.
    if (!node || node->isGroup)
        event.Veto();
}

// Renaming "Errors" to "Warnings" turns a text that starts with "// Errors" into one that starts
// with "// Warnings" and keeps all that follows. A text whose start no longer matches the old name
// is left alone. The work is done on the filter's text, not the editor's, so typing must have been
// stored by then.
void PaneFilters::OnLabelEdited(int row, const std::string& label)
{
    FilterMgr::FilterExpressionInfo* filter = RowFilter(row);
    if (!filter)
        return;
    // Built before the label is overwritten, as the old name is needed to find the old comment.
    const std::string oldComment = "// " + filter->label;
    filter->label = label;
    FilterMgr::Instance().MarkGroupModified(filter->groupId);
    UpdateGroupHeaders();
    if (filter->text.size() >= oldComment.size() && filter->text.compare(0, oldComment.size(), oldComment) == 0) {
        filter->text = filterapply::WithLineFeed("// " + label + filter->text.substr(oldComment.size()));
        if (filter == m_shown)
            ShowInEditor(filter->text);
    }
}

void PaneFilters::OnEditingDone(wxDataViewEvent& event)
{
    event.Skip();
    // Renamed or not, the editor takes the focus with all of its text selected.
    CallAfter([this] { SelectEditorText(); });
}

void PaneFilters::OnContextMenu(wxDataViewEvent& event)
{
    FilterListModel::Node* node = FilterListModel::NodeOf(event.GetItem());
    wxMenu menu;
    if (node && node->isGroup) {
        // The group commands arrive later as menu events that do not say which row was clicked, so
        // the group is remembered here.
        m_contextGroup = node->groupId;
        menu.Append(ID_NEW_GROUP, "&New Group");
        menu.AppendSeparator();
        menu.Append(ID_RENAME_GROUP, "&Rename Group");
        menu.Append(ID_DELETE_GROUP, "&Delete Group");
        menu.AppendSeparator();
        menu.Append(ID_IMPORT_GROUP, "&Import Group");
        menu.Append(ID_EXPORT_GROUP, "&Export Group");
    } else {
        if (node) {
            // Rename and Delete act on the shown filter, so the clicked row has to become that one
            // first. A click on empty space leaves the selection as it was.
            SelectRow(m_model->RowOf(node));
            m_list->SetFocus();
        }
        menu.Append(ID_NEW_FILTER, "&New");
        menu.AppendSeparator();
        menu.Append(ID_RENAME_FILTER, "&Rename");
        menu.Append(ID_DELETE_FILTER, "&Delete");
    }
    // Returns only after the menu has closed, so the menu can live on the stack.
    PopupMenu(&menu);
}

void PaneFilters::OnEditorContextMenu(wxContextMenuEvent&)
{
    m_editor->SetFocus();
    wxMenu menu;
    menu.Append(ID_EDIT_UNDO, "&Undo");
    menu.Append(ID_EDIT_REDO, "&Redo");
    menu.AppendSeparator();
    menu.Append(ID_EDIT_CUT, "Cu&t");
    menu.Append(ID_EDIT_COPY, "&Copy");
    menu.Append(ID_EDIT_PASTE, "&Paste");
    menu.AppendSeparator();
    menu.Append(ID_EDIT_SELECT_ALL, "Select &all");
    PopupMenu(&menu);
}

void PaneFilters::OnEditCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_EDIT_UNDO)
        m_editor->Undo();
    else if (id == ID_EDIT_REDO)
        m_editor->Redo();
    else if (id == ID_EDIT_CUT)
        m_editor->Cut();
    else if (id == ID_EDIT_COPY)
        m_editor->Copy();
    else if (id == ID_EDIT_PASTE)
        m_editor->Paste();
    else if (id == ID_EDIT_SELECT_ALL)
        m_editor->SelectAll();
    else
        event.Skip();
}

void PaneFilters::OnCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case ID_QUICK_FILTER:
        QuickFilter();
        break;
    case ID_FIND_ALL:
        OnFindAll();
        break;
    case ID_FIND_NEXT:
        FindExpression(false);
        break;
    case ID_FIND_PREVIOUS:
        FindExpression(true);
        break;
    case ID_NEW_FILTER:
        NewFilter();
        break;
    case ID_RENAME_FILTER:
        RenameSelectedFilter();
        break;
    case ID_DELETE_FILTER:
        DeleteSelectedFilter();
        break;
    case ID_NEW_GROUP:
        NewGroup();
        break;
    case ID_RENAME_GROUP:
        RenameGroup();
        break;
    case ID_DELETE_GROUP:
        DeleteGroup();
        break;
    case ID_IMPORT_GROUP:
        ImportGroup();
        break;
    case ID_EXPORT_GROUP:
        ExportGroup();
        break;
    default:
        // The six ids that OnEditCommand handles; a new editing command has to be added in both
        // places.
        if (event.GetId() == ID_EDIT_UNDO || event.GetId() == ID_EDIT_REDO || event.GetId() == ID_EDIT_CUT ||
            event.GetId() == ID_EDIT_COPY || event.GetId() == ID_EDIT_PASTE || event.GetId() == ID_EDIT_SELECT_ALL) {
            OnEditCommand(event);
            return;
        }
        // Ids that are not the pane's own go on to the parent windows.
        event.Skip();
    }
}

void PaneFilters::OnUpdateCommand(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    const bool hasText = m_editor && !m_editor->IsEmpty();
    if (id == ID_QUICK_FILTER) {
        event.Enable(true);
        // The button stays pressed as long as no filter is selected, that is, while the editor
        // shows the quick filter.
        event.Check(m_shown == nullptr);
    } else if (id == ID_FIND_NEXT || id == ID_FIND_PREVIOUS) {
        event.Enable(hasText);
    } else if (id == ID_FIND_ALL) {
        const ThreadBuildIndex* index = m_view ? m_view->GetIndexThread() : nullptr;
        // Find All is off while the view's index thread runs; Next and Previous need only some
        // text.
        event.Enable(hasText && !(index && index->IsRunning()));
    } else if (id == ID_RENAME_FILTER || id == ID_DELETE_FILTER) {
        event.Enable(m_shown != nullptr);
    } else if (id == ID_EDIT_UNDO) {
        event.Enable(m_editor->CanUndo());
    } else if (id == ID_EDIT_REDO) {
        event.Enable(m_editor->CanRedo());
    } else if (id == ID_EDIT_CUT) {
        event.Enable(m_editor->CanCut());
    } else if (id == ID_EDIT_COPY) {
        event.Enable(m_editor->CanCopy());
    } else if (id == ID_EDIT_PASTE) {
        event.Enable(m_editor->CanPaste());
    } else {
        event.Skip();
    }
}

void PaneFilters::OnUpdateEditCommand(wxUpdateUIEvent& event)
{
    OnUpdateCommand(event);
}

void PaneFilters::OnKey(wxKeyEvent& event)
{
    // F3 in the pane searches for its expression.
    if (event.GetKeyCode() == WXK_F3 && (event.GetModifiers() & ~wxMOD_SHIFT) == 0) {
        // F3 searches forward and Shift+F3 backward; with Ctrl or Alt held the key is passed on.
        // Not skipping the event keeps a search bound to F3 elsewhere from running as well.
        FindExpression(event.ShiftDown());
        return;
    }
    event.Skip();
}
