/*
 * Shows counted values as a list or a chart and hands back the first log entry of the value the
 * user picks. The caller puts the counts into Table() before ShowModal, which applies the view
 * selector and fills both views in one pass; a change of the selector runs the same refill.
 * Activating a row or double-clicking a bar stores an entry number in chosen_ and ends with
 * wxID_OK. The OK button ends with the same code but leaves chosen_ at NoEntry, so the caller has
 * to look at GetChosenEntry as well.
 */
#include "tools/ui/DlgDataTable.h"

#include "controls/CtrlChart.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/Formatting.h"
#include "platform/Profile.h"
#include "tools/ui/ToolResultList.h"
#include "tools/ui/ToolUi.h"

#include <wx/button.h>
#include <wx/choice.h>
#include <wx/sizer.h>
#include <wx/statline.h>

DlgDataTable::DlgDataTable(wxWindow* parent)
    : wxDialog(parent, wxID_ANY, "Subtotals", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      chartStyle_(ChartBars)
{
    const wxIcon icon = toolui::ToolIcon(33032);
    if (icon.IsOk())
        SetIcon(icon);
    list_ = new ToolResultList(this, IDC_LIST, wxDefaultPosition, wxSize(600, 420), wxBORDER_THEME);
    list_->SetExtendedStyle(ListExFullRowSelect | ListExGridLines);
    list_->SetDataTipMode(2);
    list_->InsertColumn(0, "Data Value", ListFormatLeft, 400);
    list_->InsertColumn(1, "Count", ListFormatRight, 80);
    list_->InsertColumn(2, "% of Total", ListFormatRight, 50);
    list_->SetColumnSortType(0, 1);
    list_->SetColumnSortType(1, 2);
    list_->SetColumnSortType(2, 3);
    // The widths are pixels of the dialog font where it was designed ("MS Sans Serif" 8).
    list_->ScaleColumnWidths(8);
    chart_ = new CtrlChart;
    chart_->Create(0, wxRect(wxPoint(), wxSize(600, 420)), this, IDC_CHART);

    // A sorted list of views, as the selector has always shown them.
    view_ = new wxChoice(this, IDC_VIEW);
    // ShowView compares the selection with these strings, so a renamed view must be renamed there
    // and in the default selection below.
    for (const char* name : {"Bar Chart", "Pie Chart", "Table"})
        view_->Append(name);
    view_->SetStringSelection("Table");

    // List and chart are in the same sizer, which skips hidden windows, so whichever is shown gets
    // the whole area.
    auto* area = new wxBoxSizer(wxVERTICAL);
    area->Add(list_, 1, wxEXPAND);
    area->Add(chart_, 1, wxEXPAND);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(area, 1, wxEXPAND | wxALL, 11);
    top->Add(new wxStaticLine(this, IDC_LINE), 0, wxEXPAND | wxLEFT | wxRIGHT, 11);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(view_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 11);
    buttons->AddStretchSpacer();
    buttons->Add(new wxButton(this, IDC_EXPORT, "&Export..."), 0, wxRIGHT, 11);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    buttons->Add(ok, 0, wxRIGHT, 11);
    top->Add(buttons, 0, wxEXPAND | wxTOP | wxBOTTOM, 11);
    // One of the table and the chart shows at a time (the table first): the dialog fits one.
    chart_->Hide();
    SetSizerAndFit(top);
    WidenToShowColumns(this, list_);

    WindowPlacement(this, Section).Restore();
    // Applied after ScaleColumnWidths, so stored widths replace the scaled defaults; an empty
    // string, as on the first run, keeps the defaults.
    const std::string widths = GetProfileString(Section, "Column Widths", "");
    if (!widths.empty())
        list_->SetColumnWidths(widths.c_str());

    view_->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { ShowView(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { toolui::RunListExport(*list_, this, "FunctionExport.csv"); },
        IDC_EXPORT);
    list_->Bind(wxEVT_LISTEX_ITEM_ACTIVATE, &DlgDataTable::OnItemActivate, this);
    Bind(wxEVT_CTRLCHART_DBLCLICK, &DlgDataTable::OnChartDoubleClick, this);
}

DlgDataTable::~DlgDataTable() = default;

int DlgDataTable::ShowModal()
{
    ShowView();
    return wxDialog::ShowModal();
}

// Closing by a row, a bar or a button comes through here; closed_ lets the first call save the
// placement and the column widths and later ones skip that.
void DlgDataTable::EndModal(int code)
{
    if (!closed_) {
        closed_ = true;
        WindowPlacement(this, Section).Save();
        WriteProfileString(Section, "Column Widths", list_->GetColumnWidths());
    }
    // Tests drive a dialog that is not running modally too.
    if (IsModal())
        wxDialog::EndModal(code);
    else
        SetReturnCode(code);
}

void DlgDataTable::ShowView()
{
    const wxString view = view_->GetStringSelection();
    const bool chart = view == "Bar Chart" || view == "Pie Chart";
    // "Table" leaves chartStyle_ as it was: going from the pie to the table still fills the hidden
    // chart as a pie. Before a chart has been chosen, the style is the plain ChartBars of the
    // constructor.
    if (view == "Bar Chart")
        chartStyle_ = ChartBars | ChartValueGrid | ChartValueLabels | ChartDataTips;
    else if (view == "Pie Chart")
        chartStyle_ = ChartPie;
    chart_->Show(chart);
    list_->Show(!chart);
    // Show does not rearrange the sizer by itself; without this the window just shown would keep
    // its old size and position.
    Layout();
    FillViews();
}

// Takes the next color from the generator the first time a row is asked for and repeats it from
// colors_ afterwards. The color therefore depends on the order of first requests, which in Fill is
// the row order.
COLORREF DlgDataTable::GetItemColor(int row)
{
    const auto known = colors_.find(row);
    if (known != colors_.end())
        return known->second;
    const COLORREF color = generator_.Next();
    colors_.emplace(row, color);
    return color;
}

void DlgDataTable::FillList()
{
    Fill(false);
}

void DlgDataTable::FillViews()
{
    Fill(true);
}

// Rebuilds the list from table_ and, when asked, the chart in the same loop, so that both number
// the values alike. Without the chart, its items, style and colors stay as they are.
void DlgDataTable::Fill(bool withChart)
{
    if (withChart) {
        chart_->SetLabel("Subtotals");
        chart_->valueCaption = "Count";
        chart_->categoryCaption = "Data Value";
        chart_->ClearItems();
        chart_->SetStyle(chartStyle_);
        // Generator and map are cleared together: colors left in the map would be returned in
        // place of newly generated ones.
        generator_.Reset();
        colors_.clear();
    }
    list_->DeleteAllItems();
    const std::uint64_t total = SubtotalTotal(table_);
    int row = 0;
    for (const auto& [value, record] : table_) {
        // A value with a count of zero gets neither a row nor a bar and uses up no row number:
        // counts 3, 0 and 5 become rows 0 and 1.
        if (record.count == 0)
            continue;
        const long item = list_->InsertItem(row, ToWxString(value));
        list_->SetItemText(item, 1, ToWxString(Thousands(record.count)));
        list_->SetItemText(item, 2, ToWxString(SubtotalPercent(record.count, total, 3)));
        // The entry number travels with the item, here and in the chart, so a click finds it
        // without looking the row up in table_, whose order the rows need not keep.
        list_->SetItemData(item, record.firstEntry);
        if (withChart)
            chart_->AddItem(std::to_string(row), record.count, GetItemColor(row),
                            SubtotalTip(value, record.count, total), record.firstEntry);
        ++row;
    }
    list_->SetSortIndicator(0, true);
    if (withChart)
        chart_->Refresh(false);
}

bool DlgDataTable::ExportCsv(const char* path)
{
    return toolui::ExportListCsv(*list_, this, path);
}

void DlgDataTable::OnItemActivate(ListCtrlExEvent& event)
{
    if (event.item < 0)
        return;
    chosen_ = unsigned(list_->GetItemData(event.item));
    EndModal(wxID_OK);
}

// Does nothing in the pie style, where chartStyle_ lacks ChartBars, or when the point hits no
// item. Otherwise userData is the firstEntry that Fill gave to the bar, so the result equals that
// of activating the value's row.
void DlgDataTable::OnChartDoubleClick(ChartClickEvent& event)
{
    if (!(chartStyle_ & ChartBars))
        return;
    const int index = chart_->HitTest(wxPoint(event.info.pt.x, event.info.pt.y), nullptr);
    ChartItem item;
    if (index < 0 || !chart_->GetItem(index, item))
        return;
    chosen_ = unsigned(item.userData);
    EndModal(wxID_OK);
}
