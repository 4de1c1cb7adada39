// The histogram dialog over the real view: its bars, settings, interval changes, tip, the jump
// to an interval's start, a result set that grows while it is open, and its CSV export.

#include "ToolUiTestSupport.h"

#include "controls/CtrlChart.h"
#include "controls/CtrlDataTip.h"
#include "controls/UiText.h"
#include "filters/FilterMgr.h"
#include "filters/ResultSet.h"
#include "helpers/TempFolder.h"
#include "platform/Profile.h"
#include "tools/ui/DlgHistogram.h"
#include "tools/ui/ToolCommands.h"

#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <future>

using namespace tooltest;

namespace {

// 2012-06-12 14:03:09.042 UTC.
constexpr std::uint64_t T0 = 129839833890420000ull;
constexpr std::uint64_t Second = 10'000'000ull;

class HistogramTest : public ToolUiFixture {
protected:
    // Entries at these seconds after T0.
    void OpenAt(std::initializer_list<double> seconds)
    {
        for (double s : seconds)
            source.rows.push_back({"m", "T", T0 + std::uint64_t(s * double(Second)), 0});
        Open();
    }

    static std::uint64_t Total(CtrlChart& chart)
    {
        std::uint64_t total = 0;
        ChartItem item;
        for (int i = 0; chart.GetItem(i, item); ++i)
            total += std::uint64_t(item.value);
        return total;
    }

    static std::vector<double> Values(CtrlChart& chart)
    {
        std::vector<double> values;
        ChartItem item;
        for (int i = 0; chart.GetItem(i, item); ++i)
            values.push_back(item.value);
        return values;
    }

    static wxPoint BarCentre(CtrlChart& chart, int index)
    {
        const RECT bar =
            ComputeBarRect(chart.ComputeLayout().plot, std::size_t(chart.GetItemCount()), std::size_t(index),
                           Values(chart)[std::size_t(index)], chart.ComputeAxisMaximum());
        return wxPoint((bar.left + bar.right) / 2, (bar.top + bar.bottom) / 2);
    }
};

} // namespace

TEST_F(HistogramTest, CommandShowsTheViewsEntriesFollowsIntervalChangesAndADoubleClickGoesToTheStart)
{
    OpenAt({0, 1, 2, 2, 3, 5, 8, 9, 9, 9});
    bool ran = false;
    modal.handlers.push_back([&](wxDialog& d) {
        auto* dialog = dynamic_cast<DlgHistogram*>(&d);
        ASSERT_NE(dialog, nullptr);
        ran = true;
        CtrlChart& chart = *dialog->GetChart();
        EXPECT_EQ(d.GetTitle(), "Histogram");
        EXPECT_EQ(chart.GetLabel(), "All Entries");
        EXPECT_EQ(chart.valueCaption, "Frequency");
        EXPECT_EQ(chart.categoryCaption, "Begin:  2012-06-12 14:03:09          End:  2012-06-12 14:03:18");
        EXPECT_EQ(chart.GetStyle(), ChartBars | ChartValueGrid | ChartValueLabels | ChartDataTips);
        EXPECT_EQ(dialog->GetIntervalsField()->GetValue(), "40");
        EXPECT_EQ(chart.GetItemCount(), 40);
        EXPECT_EQ(Total(chart), 10u);
        EXPECT_EQ(dialog->GetSpanLabel()->GetLabel(), "Duration: 225ms        Total Duration: 9s ");

        // What typing into the field does: the count used, the bars, and the line under them.
        struct Change {
            const char* typed;
            int intervals;
            std::vector<double> values; // empty: not looked at
            std::uint64_t total;
            const char* spanText;
        };
        const Change changes[] = {
            {"5000", 999, {}, 10, "Duration: 9ms        Total Duration: 9s "},
            {"0", 0, {}, 0, "Duration: 9ms        Total Duration: 9s "}, // the line stays
            {"4", 4, {4, 1, 1, 4}, 10, "Duration: 2s 250ms        Total Duration: 9s "},
        };
        for (const Change& c : changes) {
            dialog->GetIntervalsField()->SetValue(c.typed);
            EXPECT_EQ(dialog->GetIntervalCount(), c.intervals) << c.typed;
            EXPECT_EQ(chart.GetItemCount(), c.intervals) << c.typed;
            if (!c.values.empty()) {
                EXPECT_EQ(Values(chart), c.values) << c.typed;
            }
            EXPECT_EQ(Total(chart), c.total) << c.typed;
            EXPECT_EQ(dialog->GetSpanLabel()->GetLabel(), c.spanText) << c.typed;
        }

        // Resting on the last bar shows its interval with milliseconds.
        chart.OnMouseHover(BarCentre(chart, 3));
        ASSERT_NE(chart.GetTipWindow(), nullptr);
        EXPECT_TRUE(chart.GetTipWindow()->IsShown());
        EXPECT_EQ(chart.GetTipWindow()->GetTipText(), "Interval:  4\nFrequency:  4\nBegin:  2012-06-12 14:03:15.792\n"
                                                      "End:  2012-06-12 14:03:18.042\nDuration:  2s 250ms");

        // Beside the bars nothing happens; on the third bar the dialog ends with its start.
        uitest::DoubleClick(&chart, wxPoint(2, 2));
        EXPECT_TRUE(d.IsModal());
        uitest::DoubleClick(&chart, BarCentre(chart, 2));
        EXPECT_FALSE(d.IsModal());
        EXPECT_EQ(dialog->selectedTime, T0 + 45 * Second / 10);
    });
    OnToolsHistogram(*frame->view);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(modal.unexpected.empty());
    // The view went to the first entry at or after 4.5 s: the one at 5 s.
    EXPECT_EQ(SelectedItems(), std::vector<long>{5});
    std::vector<std::uint8_t> placement;
    EXPECT_TRUE(GetProfileBinary(DlgHistogram::Section, "Position", placement));

    // Closing with OK (it carries the cancel id) leaves the view where it was.
    frame->view->GoToEntry(1, true);
    modal.handlers.push_back([](wxDialog& d) { uitest::ClickButton(&d, wxID_CANCEL); });
    OnToolsHistogram(*frame->view);
    EXPECT_EQ(SelectedItems(), std::vector<long>{1});
    EXPECT_TRUE(modal.unexpected.empty());
}

TEST_F(HistogramTest, UnderAFilterTheBarsCountItsResultAndCarryItsName)
{
    for (int i = 0; i < 10; ++i)
        source.rows.push_back({"m", i % 3 == 0 ? "B" : "A", T0 + std::uint64_t(i) * Second, 0});
    Open();
    FilterMgr& filters = FilterMgr::Instance();
    filters.ApplyFilter("Only B", "$Thread == \"B\"", &source, frame, frame->view, 0, 9);
    ASSERT_TRUE(uitest::PumpUntil([&] { return !frame->filterDoneRuns.empty(); }));
    ASSERT_NE(filters.GetCurrentResultSet(), nullptr);
    bool ran = false;
    modal.handlers.push_back([&](wxDialog& d) {
        auto& dialog = dynamic_cast<DlgHistogram&>(d);
        ran = true;
        EXPECT_EQ(dialog.GetChart()->GetLabel(), "Only B");
        dialog.GetIntervalsField()->SetValue("3");
        // Entries 0, 3, 6 and 9 over three intervals of 3 s, each closed at its end.
        EXPECT_EQ(Values(*dialog.GetChart()), (std::vector<double>{2, 1, 1}));
        uitest::DoubleClick(dialog.GetChart(), BarCentre(*dialog.GetChart(), 1));
    });
    OnToolsHistogram(*frame->view);
    EXPECT_TRUE(ran);
    EXPECT_TRUE(modal.unexpected.empty());
    // The second interval starts at 3 s: entry 3, the filter's second row.
    EXPECT_EQ(SelectedItems(), std::vector<long>{1});
}

TEST_F(HistogramTest, BarsFollowAGrowingResultSetAndTheCaptionTheFilterRun)
{
    OpenAt({0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
    bool busy = true;
    toolui::SetFilterBusyProbe([&] { return busy; });
    auto set = std::make_shared<ResultSet>("odd", nullptr);
    DlgHistogram dialog(frame->view, "odd", set, &source, 0, 9);
    dialog.Show();
    CtrlChart& chart = *dialog.GetChart();
    EXPECT_EQ(dialog.GetTitle(), "Histogram [in progress]");
    // A set that covers nothing yet still gets its intervals, all empty.
    EXPECT_EQ(chart.emptyText, DlgHistogram::NotActivated);
    EXPECT_EQ(chart.GetItemCount(), 40);
    EXPECT_EQ(Total(chart), 0u);

    // Each batch the filter stage adds shows on a later tick.
    set->SetFirst(0);
    set->AddBatch(0, 4, {1, 3});
    ASSERT_TRUE(uitest::PumpUntil([&] { return Total(chart) == 2; }));
    EXPECT_EQ(chart.GetLabel(), "odd");
    EXPECT_EQ(chart.GetItemCount(), 40);
    set->AddBatch(5, 9, {5, 7, 9});
    ASSERT_TRUE(uitest::PumpUntil([&] { return Total(chart) == 5; }));
    EXPECT_EQ(Values(chart).back(), 1);
    // Only the searches read: far fewer entries than one a bar per step.
    EXPECT_LT(dialog.GetLastReads(), 2u + 40u * 4u);
    EXPECT_EQ(dialog.GetTitle(), "Histogram [in progress]");
    busy = false;
    ASSERT_TRUE(uitest::PumpUntil([&] { return dialog.GetTitle() == "Histogram"; }));
    EXPECT_TRUE(boxes.empty());
    dialog.EndModal(wxID_CANCEL);
}

TEST_F(HistogramTest, ARangeOutOfTimeOrderWarnsOnceAndNeverUnderTheSetsLock)
{
    OpenAt({5, 1, 2, 3, 0});
    auto set = std::make_shared<ResultSet>("all", nullptr);
    set->SetFirst(0);
    std::vector<std::future<void>> probes;
    bool lockFree = false;
    answers.clear();
    toolui::SetToolMessageBoxHandler([&](wxWindow*, const std::string& text, const std::string&, unsigned style) {
        boxes.push_back({text, "", style});
        // Another thread can take the set's lock while the box is up.
        probes.push_back(std::async(std::launch::async, [&set] { set->Size(); }));
        lockFree = probes.back().wait_for(std::chrono::milliseconds(uitest::HangGuardMilliseconds)) ==
                   std::future_status::ready;
        return int(toolui::AnswerOk);
    });
    DlgHistogram dialog(frame->view, "all", set, &source, 0, 4);
    dialog.Show();
    // Each batch is taken in by a refresh of its own, as the refresh timer would.
    for (std::uint32_t entry = 0; entry < 4; ++entry) {
        set->AddBatch(entry, entry, {entry});
        dialog.OnRefreshTimer();
        ASSERT_NE(dialog.GetLastReads(), 0u);
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, DlgHistogram::NotChronological);
    EXPECT_EQ(boxes[0].style, toolui::BoxOk | toolui::BoxWarning);
    EXPECT_TRUE(lockFree);
    EXPECT_EQ(dialog.GetChart()->GetItemCount(), 0);
    EXPECT_EQ(dialog.GetChart()->categoryCaption, "Begin:  2012-06-12 14:03:14          End:  2012-06-12 14:03:09");
    dialog.EndModal(wxID_CANCEL);
}

TEST_F(HistogramTest, ExportWritesTheBarsWithCrLfAtomicallyAndSaysWhenItCannot)
{
    OpenAt({0, 1, 2, 2, 3, 5, 8, 9, 9, 9});
    DlgHistogram dialog(frame->view, "All Entries", nullptr, &source, 0, 9);
    dialog.Show();
    testhelpers::TempFolder folder;
    std::filesystem::create_directory(folder / "taken.csv");
    const std::string fourBars = "Interval,Start Time,Frequency,\r\n"
                                 "1,2012-06-12 14:03:09.042,4\r\n"
                                 "2,2012-06-12 14:03:11.292,1\r\n"
                                 "3,2012-06-12 14:03:13.542,1\r\n"
                                 "4,2012-06-12 14:03:15.792,4\r\n";
    struct Case {
        const char* what;
        const char* intervals;
        std::string path;
        std::vector<int> answers;
        std::vector<std::string> boxes;
        const char* bytes; // nullptr: no file
    };
    const Case cases[] = {
        {"four bars", "4", folder / "bars.csv", {}, {"Export saved successfully."}, fourBars.c_str()},
        {"empty chart, No",
         "0",
         folder / "no.csv",
         {toolui::AnswerNo},
         {"The list is empty.  Save an empty file?"},
         nullptr},
        {"empty chart, Yes",
         "0",
         folder / "yes.csv",
         {toolui::AnswerYes},
         {"The list is empty.  Save an empty file?", "Export saved successfully."},
         "Interval,Start Time,Frequency,\r\n"},
        {"folder missing",
         "4",
         folder / "missing/out.csv",
         {},
         {"Error saving file: " + (folder / "missing/out.csv") + " 0x2, No such file or directory",
          "File access error."},
         nullptr},
        // The file opens but cannot be put in place: a folder holds the name.
        {"put in place fails", "4", folder / "taken.csv", {}, {"File access error."}, nullptr},
    };
    for (const Case& c : cases) {
        dialog.GetIntervalsField()->SetValue(c.intervals);
        boxes.clear();
        answers.assign(c.answers.begin(), c.answers.end());
        toolui::SetToolSavePathHandler([&](wxWindow*, const std::string& name) {
            EXPECT_EQ(name, "unnamed.csv");
            return c.path;
        });
        uitest::ClickButton(&dialog, DlgHistogram::IDC_EXPORT);
        std::vector<std::string> texts;
        for (const Box& box : boxes)
            texts.push_back(box.text);
        EXPECT_EQ(texts, c.boxes) << c.what;
        if (c.bytes) {
            EXPECT_EQ(testhelpers::TempFolder::Read(c.path), c.bytes) << c.what;
        } else if (c.path != folder / "taken.csv") {
            EXPECT_FALSE(std::filesystem::exists(c.path)) << c.what;
        }
    }
    // Nothing but the folder is left behind in its place.
    EXPECT_TRUE(std::filesystem::is_directory(folder / "taken.csv"));
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        files += entry.is_regular_file() ? 1 : 0;
    EXPECT_EQ(files, 2u); // bars.csv and yes.csv
    dialog.EndModal(wxID_CANCEL);
}
