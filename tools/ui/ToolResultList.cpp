/*
 * Collects item data for the tools' dialogs and passes list events on to their hooks, which may be
 * left unset.
 */
#include "tools/ui/ToolResultList.h"

std::vector<unsigned> ToolResultList::SelectedData() const
{
    std::vector<unsigned> data;
    // Starting from -1 includes the first row.
    for (long item = GetNextItem(-1, ListNextSelected); item >= 0; item = GetNextItem(item, ListNextSelected))
        data.push_back(static_cast<unsigned>(GetItemData(item)));
    return data;
}

std::vector<unsigned> ToolResultList::AllData() const
{
    std::vector<unsigned> data;
    for (long item = 0; item < GetItemCount(); ++item)
        data.push_back(static_cast<unsigned>(GetItemData(item)));
    return data;
}

void ToolResultList::OnItemChanged(const ListItemChange& change)
{
    // The base class handles the change first, so the hook runs after it.
    CListCtrlEx::OnItemChanged(change);
    if (onItemChanged)
        onItemChanged(change);
}

void ToolResultList::OnContextMenu(const wxPoint& screenPoint)
{
    if (onContextMenu)
        onContextMenu(screenPoint);
    CListCtrlEx::OnContextMenu(screenPoint);
}
