#pragma once
// The "Attributes" pane: one row per column of the source except the message column, with the
// column's icon, its name and the focused entry's text. Rows are added as the source gains
// columns and removed only when the source closes (ShowEntry with no source).

#include "core/LogSource.h"

#include <wx/imaglist.h>
#include <wx/panel.h>

#include <memory>
#include <string>
#include <vector>

class CListCtrlEx;

constexpr int ID_ATTRIBUTES_LIST = 510;

class PaneAttributes : public wxPanel {
public:
    PaneAttributes();
    ~PaneAttributes() override;
    bool Create(wxWindow* parent, wxWindowID id = wxID_ANY);

    void ShowEntry(LogSource* source, LogEntry* entry);
    // No entry is shown: every row keeps its name and loses its value.
    void ClearValues();

    // The "Value" texts of the selected rows, top to bottom, joined by CR LF.
    std::string GetSelectedValues() const;
    // Puts GetSelectedValues on the clipboard when it is not empty.
    void Copy();
    void SelectAll();
    CListCtrlEx* GetList() const { return list_; }
    // The source column of each row.
    const std::vector<int>& GetRowColumns() const { return rowColumns_; }

private:
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCharHook(wxKeyEvent& event);

    CListCtrlEx* list_ = nullptr;
    std::unique_ptr<wxImageList> images_;
    unsigned columnsCovered_ = 0;
    std::vector<int> rowColumns_;
};
