#pragma once
// The histogram: how the entries of the view (all of the source's, or the active filter's
// result) spread over the time from the range's first to its last entry, as a bar chart of
// equal intervals. It follows a growing result set every 500 ms, exports its bars as CSV, and
// a double-click on a bar ends it with that interval's start time.

#include "tools/stats/HistogramIntervals.h"

#include <wx/dialog.h>
#include <wx/timer.h>

#include <cstdint>
#include <memory>
#include <string>

class ChartClickEvent;
class CtrlChart;
class LogSource;
class ResultSet;
class wxStaticText;
class wxTextCtrl;

class DlgHistogram : public wxDialog {
public:
    static constexpr const char* Section = "Histogram Dialog";
    static constexpr const char* NotChronological =
        "Time span is not chronological.  Start time is greater than the end time.";
    static constexpr const char* NotActivated = "Current filter set not activated.  No data to display.";
    enum {
        IDC_CHART = 1066,
        IDC_LINE = 1052,
        IDC_INTERVALS = 1069,
        IDC_INTERVALS_LABEL = 1071,
        IDC_SPAN = 1072,
        IDC_EXPORT = 1091,
    };
    static constexpr int RefreshMilliseconds = 500;
    static constexpr std::uint32_t NoKey = 0xFFFFFFFFu;

    // resultSet is empty when no filter is active; the entries are the visible range's first
    // and last.
    DlgHistogram(wxWindow* parent, const std::string& title, std::shared_ptr<ResultSet> resultSet, LogSource* source,
                 unsigned firstEntry, unsigned lastEntry);
    ~DlgHistogram() override;
    void EndModal(int code) override;

    // The start of the interval double-clicked; set when the dialog ends with wxID_OK.
    std::uint64_t selectedTime = 0;

    CtrlChart* GetChart() const { return chart_; }
    wxTextCtrl* GetIntervalsField() const { return intervals_; }
    wxStaticText* GetSpanLabel() const { return span_; }
    int GetIntervalCount() const { return intervalCount_; }
    // Entries read by the last build that made bars.
    std::uint64_t GetLastReads() const { return lastReads_; }

    // What the refresh timer does: the caption follows the pipeline, then a rebuild.
    void OnRefreshTimer();
    // Builds the chart again when what it shows has changed; warns (once) about a range
    // whose last entry is earlier than its first.
    void Rebuild();
    void ShowSpan(const wxString& text);
    void OnExport();
    bool ExportCsv(const std::string& path);
    void OnChartDoubleClick(ChartClickEvent& event);

private:
    void OnInitDialog(wxInitDialogEvent& event);
    void OnIntervalsChange();
    // The build itself; answers false when the range was not in time order.
    bool Build(std::uint32_t key, const std::vector<std::uint32_t>* entries);

    CtrlChart* chart_ = nullptr;
    wxTextCtrl* intervals_ = nullptr;
    wxStaticText* span_ = nullptr;
    wxTimer timer_;
    std::shared_ptr<ResultSet> resultSet_;
    std::string title_;
    wxString caption_;
    LogSource* source_;
    int intervalCount_ = 40;
    std::uint32_t builtKey_ = NoKey;
    unsigned firstEntry_;
    unsigned lastEntry_;
    std::uint64_t lastReads_ = 0;
    bool warned_ = false;
    bool closed_ = false;
};
