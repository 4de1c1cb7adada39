#pragma once
// The result of Column Subtotals: the counted values as a table, a bar chart or a pie chart.
// Activating a row or double-clicking a bar chooses the value's first entry.

#include "tools/stats/ColumnSubtotals.h"
#include "view/data/ColorGenerator.h"

#include <wx/dialog.h>

#include <map>
#include <string>

class ChartClickEvent;
class CtrlChart;
class ListCtrlExEvent;
class ToolResultList;
class wxChoice;

class DlgDataTable : public wxDialog {
public:
    static constexpr const char* Section = "Data Table Dialog";
    enum {
        IDC_LIST = 1064,
        IDC_CHART = 1066,
        IDC_VIEW = 1073,
        IDC_EXPORT = 1091,
        IDC_LINE = 1052,
    };
    static constexpr unsigned NoEntry = ~0u;

    explicit DlgDataTable(wxWindow* parent);
    ~DlgDataTable() override;
    void EndModal(int code) override;

    SubtotalTable& Table() { return table_; }
    // Fills list and chart from the table moved in, then runs modally.
    int ShowModal() override;

    unsigned GetChosenEntry() const { return chosen_; }
    ToolResultList* GetList() const { return list_; }
    CtrlChart* GetChart() const { return chart_; }
    wxChoice* GetViewChoice() const { return view_; }

    // Applies the view selector's choice and refills list and chart.
    void ShowView();
    void FillList();
    void FillViews();
    COLORREF GetItemColor(int row);
    bool ExportCsv(const char* path);
    // The chart's double-click at a point of its client area.
    void OnChartDoubleClick(ChartClickEvent& event);

private:
    void OnItemActivate(ListCtrlExEvent& event);
    void Fill(bool withChart);

    ToolResultList* list_ = nullptr;
    CtrlChart* chart_ = nullptr;
    SubtotalTable table_;
    wxChoice* view_ = nullptr;
    int chartStyle_;
    std::map<int, COLORREF> colors_;
    ColorGenerator generator_;
    unsigned chosen_ = NoEntry;
    bool closed_ = false;
};
