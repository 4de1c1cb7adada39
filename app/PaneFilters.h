#pragma once
// The "Filter Settings" pane. Until the pane itself is part of the program this is its empty
// window with the operations the frame calls, each doing nothing; IsReady tells the frame
// that the pane cannot apply filters yet, so their commands stay disabled.

#include "core/LogSource.h"

#include <wx/panel.h>

class PaneFilters : public wxPanel {
public:
    PaneFilters() = default;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    bool IsReady() const { return false; }
    void ToggleFilter(bool shifted) {}
    void ClearFilter() {}
    // n: the filter's running number across all groups, from 1.
    void OnSelectFilter(int n) {}
    void ReadGroupStates() {}
    void UpdateGroupHeaders() {}
    void UpdateColumnSymbols(LogSource* source, LogEntry* entry) {}
    // Gives the expression editor the focus with all of its text selected.
    void FocusEditor() {}
};
