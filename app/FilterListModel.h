#pragma once
// The model of the pane's filter list: filter groups as containers, filters as their children
// with a check box and an editable label. Rows are the filters in display order over all
// groups. The nodes point at FilterMgr's groups and filters by id and pointer.

#include "filters/FilterMgr.h"

#include <wx/dataview.h>

#include <memory>
#include <vector>

class PaneFilters;

class FilterListModel : public wxDataViewModel {
public:
    enum Column { ColumnLabel = 0, ColumnCheck = 1, ColumnCount = 2 };

    struct Node {
        bool isGroup = false;
        int groupId = -1;
        FilterMgr::FilterExpressionInfo* filter = nullptr;
        bool checked = false;
        std::string header; // groups: the label and "*" while modified
        Node* parent = nullptr;
        std::vector<std::unique_ptr<Node>> children;
    };

    explicit FilterListModel(PaneFilters* pane) : m_pane(pane) {}

    void Clear();
    Node* AddGroup(int groupId, const std::string& header);
    // index -1 appends.
    Node* InsertFilter(Node* group, int index, FilterMgr::FilterExpressionInfo* filter);
    Node* FindGroup(int groupId) const;
    // Removes the filter's row (not the filter).
    void RemoveFilter(Node* node);
    // Removes the group's header and every row in it.
    void RemoveGroup(Node* group);
    // Two rows of one group exchange their filters and check boxes.
    void SwapFilters(Node* a, Node* b);
    const std::vector<std::unique_ptr<Node>>& Groups() const { return m_groups; }

    int RowCount() const;
    Node* RowNode(int row) const;
    int RowOf(const Node* node) const;
    int RowOfFilter(const FilterMgr::FilterExpressionInfo* filter) const;
    static Node* NodeOf(const wxDataViewItem& item) { return static_cast<Node*>(item.GetID()); }
    static wxDataViewItem ItemOf(const Node* node) { return wxDataViewItem(const_cast<Node*>(node)); }
    void SetChecked(Node* node, bool checked);
    void SetHeader(Node* group, const std::string& header);

    unsigned GetColumnCount() const override { return ColumnCount; }
    wxString GetColumnType(unsigned col) const override { return col == ColumnCheck ? "bool" : "string"; }
    void GetValue(wxVariant& value, const wxDataViewItem& item, unsigned col) const override;
    bool SetValue(const wxVariant& value, const wxDataViewItem& item, unsigned col) override;
    wxDataViewItem GetParent(const wxDataViewItem& item) const override;
    bool IsContainer(const wxDataViewItem& item) const override;
    unsigned GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const override;

private:
    PaneFilters* m_pane;
    std::vector<std::unique_ptr<Node>> m_groups;
};
