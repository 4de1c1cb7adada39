/*
 * Holds the filter tree that a wxDataViewCtrl displays, two levels deep: groups, then their
 * filters. Nodes are owned through unique_ptr, so their addresses stay fixed while the vectors
 * grow, and those addresses serve as the view's item ids. Changes made by the program alter the
 * tree first and then notify the view; edits made by the user arrive through SetValue and are
 * passed on to the pane by row number.
 */
#include "app/FilterListModel.h"

#include "app/PaneFilters.h"
#include "controls/UiText.h"

#include <algorithm>

void FilterListModel::Clear()
{
    m_groups.clear();
    Cleared();
}

FilterListModel::Node* FilterListModel::AddGroup(int groupId, const std::string& header)
{
    auto node = std::make_unique<Node>();
    node->isGroup = true;
    node->groupId = groupId;
    node->header = header;
    Node* raw = node.get();
    m_groups.push_back(std::move(node));
    // Notified after the push, because the view may query the model during the call. The invalid
    // item stands for the invisible root.
    ItemAdded(wxDataViewItem(), ItemOf(raw));
    return raw;
}

FilterListModel::Node* FilterListModel::InsertFilter(Node* group, int index, FilterMgr::FilterExpressionInfo* filter)
{
    auto node = std::make_unique<Node>();
    node->groupId = group->groupId;
    node->filter = filter;
    node->parent = group;
    Node* raw = node.get();
    auto& children = group->children;
    // Any index outside 0 to size, such as -1, appends.
    if (index < 0 || index > int(children.size()))
        index = int(children.size());
    children.insert(children.begin() + index, std::move(node));
    ItemAdded(ItemOf(group), ItemOf(raw));
    return raw;
}

FilterListModel::Node* FilterListModel::FindGroup(int groupId) const
{
    for (const auto& group : m_groups)
        if (group->groupId == groupId)
            return group.get();
    return nullptr;
}

void FilterListModel::RemoveFilter(Node* node)
{
    Node* group = node->parent;
    if (!group)
        return;
    auto& children = group->children;
    const auto it = std::find_if(children.begin(), children.end(), [node](const auto& c) { return c.get() == node; });
    if (it == children.end())
        return;
    // Keeps the node alive until the function returns, because ItemDeleted still passes its
    // address as the item id after the node has left the tree.
    std::unique_ptr<Node> removed = std::move(*it);
    children.erase(it);
    ItemDeleted(ItemOf(group), ItemOf(node));
}

void FilterListModel::RemoveGroup(Node* group)
{
    const auto it =
        std::find_if(m_groups.begin(), m_groups.end(), [group](const auto& g) { return g.get() == group; });
    if (it == m_groups.end())
        return;
    // The rows go first, so the view hears of each child before its group. This changes only the
    // group's children, so the iterator into m_groups stays valid.
    while (!group->children.empty())
        RemoveFilter(group->children.back().get());
    std::unique_ptr<Node> removed = std::move(*it);
    m_groups.erase(it);
    ItemDeleted(wxDataViewItem(), ItemOf(group));
}

// The nodes keep their places and only their contents change hands, so a Node pointer held by a
// caller shows the other filter afterwards.
void FilterListModel::SwapFilters(Node* a, Node* b)
{
    std::swap(a->filter, b->filter);
    std::swap(a->checked, b->checked);
    ItemChanged(ItemOf(a));
    ItemChanged(ItemOf(b));
}

int FilterListModel::RowCount() const
{
    int count = 0;
    for (const auto& group : m_groups)
        count += int(group->children.size());
    return count;
}

FilterListModel::Node* FilterListModel::RowNode(int row) const
{
    if (row < 0)
        return nullptr;
    for (const auto& group : m_groups) {
        if (row < int(group->children.size()))
            return group->children[std::size_t(row)].get();
        // Makes the row relative to the next group: with groups of 3 and 2 filters, row 4 becomes
        // 1, the second filter of the second group.
        row -= int(group->children.size());
    }
    return nullptr;
}

// The inverse of RowNode; a group's node is not a row and gives -1.
int FilterListModel::RowOf(const Node* node) const
{
    int row = 0;
    for (const auto& group : m_groups) {
        for (const auto& child : group->children) {
            if (child.get() == node)
                return row;
            ++row;
        }
    }
    return -1;
}

int FilterListModel::RowOfFilter(const FilterMgr::FilterExpressionInfo* filter) const
{
    int row = 0;
    for (const auto& group : m_groups) {
        for (const auto& child : group->children) {
            if (child->filter == filter)
                return row;
            ++row;
        }
    }
    return -1;
}

// Tells the view but not the pane, so ticking from code does not trigger OnCheckChanged as a
// user's click does.
void FilterListModel::SetChecked(Node* node, bool checked)
{
    node->checked = checked;
    ItemChanged(ItemOf(node));
}

void FilterListModel::SetHeader(Node* group, const std::string& header)
{
    group->header = header;
    ItemChanged(ItemOf(group));
}

// The variant's type has to match GetColumnType: a bool for the check column, a string for the
// label.
void FilterListModel::GetValue(wxVariant& value, const wxDataViewItem& item, unsigned col) const
{
    const Node* node = NodeOf(item);
    if (!node) {
        value = wxVariant();
        return;
    }
    if (col == ColumnCheck)
        value = node->checked;
    else if (node->isGroup)
        value = ToWxString(node->header);
    else
        value = ToWxString(node->filter ? node->filter->label : std::string());
}

bool FilterListModel::SetValue(const wxVariant& value, const wxDataViewItem& item, unsigned col)
{
    Node* node = NodeOf(item);
    if (!node || node->isGroup)
        return false;
    const int row = RowOf(node);
    if (col == ColumnCheck) {
        // An unchanged tick counts as success without calling the pane.
        if (node->checked == value.GetBool())
            return true;
        // Stored before the call, so the pane already finds the new state when it reads the model.
        node->checked = value.GetBool();
        m_pane->OnCheckChanged(row, node->checked);
        return true;
    }
    // The label is not stored here; GetValue shows whatever the filter's own label holds after the
    // pane has handled the edit.
    m_pane->OnLabelEdited(row, ToUtf8(value.GetString()));
    return true;
}

wxDataViewItem FilterListModel::GetParent(const wxDataViewItem& item) const
{
    const Node* node = NodeOf(item);
    return node && node->parent ? ItemOf(node->parent) : wxDataViewItem();
}

bool FilterListModel::IsContainer(const wxDataViewItem& item) const
{
    const Node* node = NodeOf(item);
    // The invisible root must count as a container, or the view would not ask for the groups.
    return !node || node->isGroup;
}

unsigned FilterListModel::GetChildren(const wxDataViewItem& item, wxDataViewItemArray& children) const
{
    const Node* node = NodeOf(item);
    if (!node) {
        for (const auto& group : m_groups)
            children.Add(ItemOf(group.get()));
        return unsigned(m_groups.size());
    }
    for (const auto& child : node->children)
        children.Add(ItemOf(child.get()));
    return unsigned(node->children.size());
}
