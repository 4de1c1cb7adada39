/*
 * Draws the chart and keeps it current while a filter may still be adding entries. A change in the
 * intervals field and each timer tick both end in Rebuild, which chooses a key for the data on
 * hand and passes it to Build. Build compares that key with builtKey_ and returns early when
 * nothing has changed, so the frequent ticks stay cheap. Each bar carries its interval's start
 * time as item data, which both the CSV export and the double-click read back from the chart.
 */
#include "tools/ui/DlgHistogram.h"

#include "controls/CtrlChart.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/LogSource.h"
#include "filters/ResultSet.h"
#include "platform/AtomicFile.h"
#include "tools/ui/ToolUi.h"

#include <wx/button.h>
#include <wx/sizer.h>
#include <wx/statline.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/valtext.h>

namespace {

constexpr int HistogramCommand = 32978;
// COLORREF keeps red in the lowest byte, so this is red 0x84, green 0xA4, blue 0xFF: a light blue.
constexpr COLORREF BarColor = 0xFFA484;

} // namespace

DlgHistogram::DlgHistogram(wxWindow* parent, const std::string& title, std::shared_ptr<ResultSet> resultSet,
                           LogSource* source, unsigned firstEntry, unsigned lastEntry)
    : wxDialog(parent, wxID_ANY, "Histogram", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      timer_(this), resultSet_(std::move(resultSet)), title_(title), source_(source), firstEntry_(firstEntry),
      lastEntry_(lastEntry)
{
    const wxIcon icon = toolui::ToolIcon(HistogramCommand);
    if (icon.IsOk())
        SetIcon(icon);
    chart_ = new CtrlChart;
    chart_->Create(0, wxRect(wxPoint(), ConvertDialogToPixels(wxSize(354, 248))), this, IDC_CHART);

    intervals_ =
        new wxTextCtrl(this, IDC_INTERVALS, wxEmptyString, wxDefaultPosition,
                       wxSize(ConvertDialogToPixels(wxSize(22, 0)).x + 16, -1), 0, wxTextValidator(wxFILTER_DIGITS));
    span_ = new wxStaticText(this, IDC_SPAN, "Each interval spans:  ", wxDefaultPosition, wxDefaultSize,
                             wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_END);
    // The button shown as OK carries wxID_CANCEL, so closing the dialog with it is distinct from
    // wxID_OK, which OnChartDoubleClick uses to report a chosen bar.
    auto* ok = new wxButton(this, wxID_CANCEL, "OK");
    ok->SetDefault();

    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(chart_, 1, wxEXPAND | wxALL, 11);
    top->Add(new wxStaticLine(this, IDC_LINE), 0, wxEXPAND);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(new wxStaticText(this, IDC_INTERVALS_LABEL, "Intervals:"), 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 11);
    row->Add(intervals_, 0, wxLEFT | wxALIGN_CENTER_VERTICAL, 6);
    row->Add(span_, 1, wxLEFT | wxRIGHT | wxALIGN_CENTER_VERTICAL, 11);
    row->Add(new wxButton(this, IDC_EXPORT, "&Export..."), 0, wxRIGHT, 4);
    row->Add(ok, 0, wxRIGHT, 11);
    top->Add(row, 0, wxEXPAND | wxTOP | wxBOTTOM, 11);
    SetSizerAndFit(top);

    Bind(wxEVT_INIT_DIALOG, &DlgHistogram::OnInitDialog, this);
    intervals_->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { OnIntervalsChange(); });
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnRefreshTimer(); });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExport(); }, IDC_EXPORT);
    Bind(wxEVT_CTRLCHART_DBLCLICK, &DlgHistogram::OnChartDoubleClick, this);
}

DlgHistogram::~DlgHistogram()
{
    // Covers a dialog destroyed without passing through EndModal; its timer must not fire into a
    // dead window.
    timer_.Stop();
}

void DlgHistogram::EndModal(int code)
{
    // Guarded by closed_, so a second call neither saves the placement again nor touches the
    // timer.
    if (!closed_) {
        closed_ = true;
        timer_.Stop();
        WindowPlacement(this, Section).Save();
    }
    // Tests drive a dialog that is not running modally too.
    if (IsModal())
        wxDialog::EndModal(code);
    else
        SetReturnCode(code);
}

void DlgHistogram::OnInitDialog(wxInitDialogEvent& event)
{
    event.Skip();
    // Taken before the progress suffix is added: OnRefreshTimer compares the title with this text
    // and restores it once the filter is idle.
    caption_ = GetTitle();
    WindowPlacement(this, Section).Restore();
    // The field's change event makes the first build.
    intervals_->SetValue("40");
    chart_->SetStyle(ChartBars | ChartValueGrid | ChartValueLabels | ChartDataTips);
    if (toolui::FilterBusy())
        SetTitle(caption_ + " [in progress]");
    timer_.Start(RefreshMilliseconds);
}

void DlgHistogram::OnIntervalsChange()
{
    // The field keeps what was typed; the count is read from it.
    intervalCount_ = ParseIntervalCount(ToUtf8(intervals_->GetValue()));
    // The key describes only the entries, not the interval count. Without this reset, going from
    // 40 to 80 intervals over the same entries would look unchanged to Build and leave the old
    // bars.
    builtKey_ = NoKey;
    Rebuild();
}

void DlgHistogram::OnRefreshTimer()
{
    if (closed_)
        return;
    // The title comparison keeps the caption from being set again on every tick.
    if (!toolui::FilterBusy() && GetTitle() != caption_)
        SetTitle(caption_);
    Rebuild();
}

void DlgHistogram::Rebuild()
{
    bool chronological = true;
    if (!resultSet_) {
        // Without a result set the key is the fixed width of the range, so timer ticks find it
        // unchanged and only a new interval count builds again.
        chronological = Build(lastEntry_ - firstEntry_, nullptr);
    } else {
        // The filter stage waits while the bars are counted, so the set cannot change under
        // the searches.
        ResultSet::Reader reader(*resultSet_);
        if (reader.First() == ResultSet::None && reader.Last() == ResultSet::None)
            chart_->emptyText = NotActivated;
        // The size of the set serves as the key: growth from 1200 to 1350 entries rebuilds the
        // chart, while a tick that still finds 1350 does nothing.
        chronological = Build(std::uint32_t(reader.Entries().size()), &reader.Entries());
    }
    // Told once, and never while the set's lock is held: a box runs its own event loop.
    if (!chronological && !warned_) {
        // Set before the box opens, because timer ticks go on in the box's event loop and could
        // otherwise reach this point again and stack a second box.
        warned_ = true;
        toolui::ToolMessageBox(this, NotChronological, "", toolui::BoxOk | toolui::BoxWarning);
    }
}

bool DlgHistogram::Build(std::uint32_t key, const std::vector<std::uint32_t>* entries)
{
    // An unchanged key answers true, meaning nothing to warn about, even if the earlier build of
    // the same data was out of order.
    if (!source_ || source_->GetEntryCount() == 0 || key == builtKey_)
        return true;
    builtKey_ = key;
    chart_->ClearItems();
    chart_->SetLabel(ToWxString(title_));
    chart_->valueCaption = "Frequency";
    const HistogramBuild build = BuildSourceHistogram(*source_, firstEntry_, lastEntry_, intervalCount_, entries);
    lastReads_ = build.reads;
    chart_->categoryCaption = HistogramAxisCaption(build.firstTime, build.lastTime);
    // The plan's count replaces the requested one, so GetIntervalCount and the next rebuild for a
    // grown set use what was planned, while the field keeps its text.
    intervalCount_ = build.plan.intervals;
    // The items are already cleared here, so a range out of time order leaves a chart without
    // bars.
    if (!build.plan.chronological) {
        chart_->Refresh(false);
        return false;
    }
    int number = 1;
    // Bars are labelled from 1, and the last argument, the interval's start, comes back later as
    // the item's userData.
    for (const HistogramInterval& interval : build.intervals) {
        chart_->AddItem(std::to_string(number), double(interval.count), BarColor, HistogramTip(number, interval),
                        interval.start);
        ++number;
    }
    if (build.plan.intervals > 0)
        ShowSpan(ToWxString(HistogramSpanText(build.plan)));
    chart_->Refresh(false);
    return true;
}

// The durations are read whole: the dialog widens when they outgrow the label, never narrows.
void DlgHistogram::ShowSpan(const wxString& text)
{
    if (span_->GetLabel() == text)
        return;
    span_->SetLabel(text);
    // The label does not resize itself (wxST_NO_AUTORESIZE), so its width is handled here. If the
    // text needs 260 pixels and the label has 200, its minimum becomes 260; the dialog grows only
    // when the sizer's fitting width exceeds the present one, and its height stays.
    const int want = span_->GetTextExtent(text).x;
    if (span_->GetSize().x >= want)
        return;
    span_->SetMinSize(wxSize(want, -1));
    const wxSize fitting = GetSizer()->ComputeFittingWindowSize(this);
    if (fitting.x > GetSize().x)
        SetSize(wxSize(fitting.x, GetSize().y));
    Layout();
}

void DlgHistogram::OnExport()
{
    toolui::RunCsvExport(this, chart_->GetItemCount() == 0, "unnamed.csv",
                         [this](const std::string& path, bool*) { return ExportCsv(path); });
}

bool DlgHistogram::ExportCsv(const std::string& path)
{
    AtomicFileWriter file;
    if (!toolui::CreateExportFile(file, this, path))
        return false;
    std::vector<HistogramCsvRow> rows;
    ChartItem item;
    // The rows come from the chart's items rather than a new count, so the file matches the bars
    // on screen; GetItem answering false past the last bar ends the loop.
    for (int i = 0; chart_->GetItem(i, item); ++i)
        rows.push_back(HistogramCsvRow{item.label, item.userData, item.value});
    WriteHistogramCsv(file.Stream(), rows);
    // Write and close errors surface here; an old file then stays as it was.
    return file.Commit();
}

void DlgHistogram::OnChartDoubleClick(ChartClickEvent& event)
{
    if (!(chart_->GetStyle() & ChartBars))
        return;
    const int index = chart_->HitTest(wxPoint(event.info.pt.x, event.info.pt.y), nullptr);
    ChartItem item;
    // A double-click beside the bars is ignored and the dialog stays open.
    if (index < 0 || !chart_->GetItem(index, item))
        return;
    // Stored before EndModal, as the caller reads it once the modal run returns wxID_OK.
    selectedTime = item.userData;
    EndModal(wxID_OK);
}
