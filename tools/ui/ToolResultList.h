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

protected:
    void OnItemChanged(const ListItemChange& change) override;
    void OnContextMenu(const wxPoint& screenPoint) override;
};
