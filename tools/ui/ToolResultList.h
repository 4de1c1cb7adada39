#pragma once
// The result list of the tools' dialogs: a CListCtrlEx that tells its dialog when an item's
// state changes and, for the profiler, pops up the dialog's own context menu first.

#include "controls/CListCtrlEx.h"

#include <functional>

class ToolResultList : public CListCtrlEx {
public:
    using CListCtrlEx::CListCtrlEx;

    std::function<void(const ListItemChange&)> onItemChanged;
    // Answers true when it showed a menu of its own for the point (screen coordinates).
    std::function<bool(const wxPoint&)> onContextMenu;

    // The item data of the selected items, in list order.
    std::vector<unsigned> SelectedData() const;
    std::vector<unsigned> AllData() const;
    // Widens every column that is narrower than its header needs at this desktop's font (with
    // the sort mark of a column that sorts); called once the columns are set up.
    void FitColumnsToHeaders();

protected:
    void OnItemChanged(const ListItemChange& change) override;
    void OnContextMenu(const wxPoint& screenPoint) override;
};
