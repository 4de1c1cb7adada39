#pragma once
// PaneFilters: the "Filter Settings" pane of the main frame. A small toolbar (Quick Filter,
// Previous, Next, All), the expression editor and, below it, the tabs "Filters" (every filter
// of every group, one tree node per group, a check box per filter) and "Variables" (the user
// variables the filters use, with their values edited in place).
//
// The editor always shows one text: the selected filter's or, with no filter selected, the
// quick filter's (never saved). The filter a text was loaded from is remembered by its node,
// so the editor's text only ever goes back into that filter or into the quick filter. Rows are
// numbered in display order over all groups (the order of the "Filters" menu).
//
// UI thread only. The filters and groups belong to FilterMgr; the nodes only point at them.

#include "controls/CommandId.h"
#include "controls/CtrlBelEdit.h"
#include "controls/CtrlComboList.h"
#include "filters/FilterMgr.h"

#include <wx/dataview.h>
#include <wx/panel.h>

#include <map>
#include <memory>
#include <string>

class FilterFileDialogs;
class FilterListModel;
class FilterNotifySink;
class ViewHost;
class ViewLogFile;
class wxNotebook;
class wxToolBar;

// The list of the Variables tab: an edited value replaces the manager's values and is saved.
class CustomComboList : public CtrlComboList {
protected:
    void OnValueChanged(int item) override;
};

class PaneFilters : public wxPanel {
public:
    enum {
        ID_TOOLBAR = 508,
        ID_EDITOR = 509,
        ID_FILTER_LIST = 513,
        ID_TABS = 516,
        ID_VARIABLES = 517,
        ID_QUICK_FILTER = 518,
        ID_FIND_ALL = 519,
        ID_NEW_GROUP = 520,
        ID_RENAME_GROUP = 521,
        ID_DELETE_GROUP = 522,
        ID_IMPORT_GROUP = 523,
        ID_EXPORT_GROUP = 524,
        ID_NEW_FILTER = CommandId(32815),
        ID_RENAME_FILTER = 1055,
        ID_DELETE_FILTER = CommandId(32818),
    };
    static constexpr const char* InitialQuickText = "//Quick(ad hoc) filter\n";

    PaneFilters();
    ~PaneFilters() override;
    // The view whose items filters narrow, the frame's title and the sink of filter runs; set
    // before Create (tests may leave them out: nothing is then applied).
    void Attach(ViewLogFile* view, ViewHost* host, FilterNotifySink* sink);
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    bool IsReady() const { return m_editor != nullptr; }

    // ---- What the frame, the view and the tools call
    void ToggleFilter(bool forcePrompt);
    void ClearFilter();
    // Applies the filter under its key again, reusing its result when it may, without asking
    // for variable values: a refresh runs the filter it switched off for a build.
    void ReapplyFilter(const std::string& key, const std::string& text);
    // n: the filter's running number across all groups, from 1.
    void OnSelectFilter(int n);
    void ApplyQuickFilter(const std::wstring& text);
    void ReadGroupStates();
    void UpdateGroupHeaders();
    void UpdateColumnSymbols(LogSource* source, LogEntry* entry);
    void SaveModifiedGroups();
    // Shows the pane when hidden, selects all of the editor's text and focuses it.
    void FocusEditor() { EditExpression(); }
    void EditExpression();
    // Whether the keyboard focus is in the pane (F3 then searches for its expression).
    bool HasFocusWithin() const;
    void FindExpression(bool previous);

    // ---- The pane's own operations
    // row >= 0: that row's filter; -1 the selected one (quick filter without a selection); -2
    // the quick filter.
    void StoreEditorText(int row);
    void RefreshVariables(FilterMgr& filters);
    void LoadFilters();
    void FillFilterList();
    void OnFindAll();
    // The filter the editor shows (the quick filter when it shows none), its box ticked alone
    // unless tick is false.
    void GetSelectedFilter(std::string& key, std::string& text, bool tick = true);
    void GetCheckedFilters(std::string& key, std::string& text);
    void CheckOnlyFilter(const std::shared_ptr<FilterMgr::FilterExpressionInfo>& filter);
    void UncheckAllFilters();
    bool PromptForVariables(const std::string& text);
    void CollectVariableValues(std::map<std::string, std::string>& out, const std::string& text);
    void NewFilter();
    void QuickFilter();

    // ---- Filter and group commands (the group ones act on the context group)
    void DeleteSelectedFilter();
    void NewGroup();
    void RenameGroup();
    void DeleteGroup();
    void ImportGroup();
    void ExportGroup();
    // Moves the dragged row onto the drop target: step by step within a group; into another
    // group it is re-created at the end of that group.
    void MoveDraggedRow();
    void SwapRows(int row, int neighbour);
    // Every group is written, whatever "Filters Autosave" says (the frame's Save).
    void SaveAllGroups();
    // Drops every row, header and group from memory without writing anything.
    void ClearFilterList();
    // Turns the first version's filter files into groups (before the groups are loaded).
    void ImportFirstVersionFilters();
    void SetContextGroup(int groupId) { m_contextGroup = groupId; }
    int GetContextGroup() const { return m_contextGroup; }
    // The drag's rows, as the list's drag notifications set them.
    int GetDragSourceRow() const { return m_dragSource; }
    int GetDropTargetRow() const { return m_dropTarget; }

    // ---- State, for the frame and tests
    CtrlBelEdit* GetEditor() const { return m_editor; }
    wxDataViewCtrl* GetFilterList() const { return m_list; }
    CustomComboList* GetVariablesList() const { return m_variables; }
    wxNotebook* GetTabs() const { return m_tabs; }
    wxToolBar* GetToolBar() const { return m_toolbar; }
    int GetRowCount() const;
    std::string GetRowLabel(int row) const;
    bool IsRowChecked(int row) const;
    // As the user's click on the box does (with the check-box rules).
    void SetRowChecked(int row, bool checked);
    // As the user's click on the row does; -1 clears the selection.
    void SelectRow(int row);
    int GetSelectedRow() const;
    std::string GetGroupHeader(int groupId) const;
    const std::string& GetQuickFilterText() const { return m_quickText; }
    // Where the editor lies in the pane and the tabs below it (for the layout rule).
    static void SplitHeights(int clientHeight, int toolbarHeight, int& editorHeight, int& tabsHeight);

private:
    friend class FilterListModel;
    void AdjustLayout();
    void ShowInEditor(const std::string& text);
    void OnCheckChanged(int row, bool checked);
    void OnSelectionChanged(wxDataViewEvent& event);
    void ApplySelection(int row);
    void OnLabelEdited(int row, const std::string& label);
    void OnEditingDone(wxDataViewEvent& event);
    void OnStartEditing(wxDataViewEvent& event);
    void OnContextMenu(wxDataViewEvent& event);
    void OnEditorContextMenu(wxContextMenuEvent& event);
    void OnListFocusLost(wxFocusEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnUpdateCommand(wxUpdateUIEvent& event);
    void OnEditCommand(wxCommandEvent& event);
    void OnUpdateEditCommand(wxUpdateUIEvent& event);
    void OnKey(wxKeyEvent& event);
    void StartFilter(const std::string& key, const std::string& text, bool promptWhenComputing);
    // Whether the filter's text compiles (a cached result of the same text did); shows the
    // errors when it does not.
    bool Compiles(const std::string& key, const std::string& text);
    // The prompt as the settings (or a forced prompt) ask, then StartFilter.
    void ApplyWithPrompts(const std::string& key, const std::string& text, bool forcePrompt);
    void RenameSelectedFilter();
    // The editor shows the quick filter; its text was already stored where it belongs.
    void ShowQuickFilter();
    std::shared_ptr<FilterMgr::FilterExpressionInfo> SharedFilter(const FilterMgr::FilterExpressionInfo* filter) const;
    void OnBeginDrag(wxDataViewEvent& event);
    // Follows the row under the drag; false (vetoed) when no drag of a row is on.
    bool TrackDropTarget(wxDataViewEvent& event);
    void OnDropPossible(wxDataViewEvent& event);
    void OnDrop(wxDataViewEvent& event);
    void EndDrag();
    void SelectEditorText();
    FilterMgr::FilterExpressionInfo* RowFilter(int row) const;

    ViewLogFile* m_view = nullptr;
    ViewHost* m_host = nullptr;
    FilterNotifySink* m_sink = nullptr;

    wxToolBar* m_toolbar = nullptr;
    CtrlBelEdit* m_editor = nullptr;
    wxNotebook* m_tabs = nullptr;
    CustomComboList* m_variables = nullptr;
    wxDataViewCtrl* m_list = nullptr;
    wxSize m_editorLeast;
    wxSize m_tabsLeast;
    wxObjectDataPtr<FilterListModel> m_model;
    std::unique_ptr<wxImageList> m_completionImages;

    unsigned m_registeredCount = 0;
    std::vector<int> m_registeredColumns;
    LogSource* m_registeredSource = nullptr;
    std::string m_registeredPath;
    std::string m_quickText = InitialQuickText;
    // The filter whose text the editor shows; null for the quick filter.
    FilterMgr::FilterExpressionInfo* m_shown = nullptr;
    int m_contextGroup = -1;
    bool m_dragging = false;
    int m_dragSource = -1;
    int m_dropTarget = -1;
    std::unique_ptr<FilterFileDialogs> m_fileDialogs;
    bool m_settingSelection = false;
};
