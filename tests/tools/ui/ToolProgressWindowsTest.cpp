// Every tool over more rows than its progress window's threshold, through to its result: the
// progress and wait windows go with the run that showed them, before the result dialog's own
// event loop runs (which deletes what wx was given to delete), so none is deleted twice.

#include "ToolUiTestSupport.h"

#include "controls/DlgStatus.h"
#include "controls/DlgWait.h"
#include "filters/FilterMgr.h"
#include "helpers/TempFolder.h"
#include "platform/Profile.h"
#include "tools/ui/DlgCaptureToolInput.h"
#include "tools/ui/DlgDataTable.h"
#include "tools/ui/DlgEntryResults.h"
#include "tools/ui/DlgPairToolInput.h"
#include "tools/ui/DlgToolsProfilerResults.h"
#include "tools/ui/ToolCommands.h"
#include "tools/ui/ToolResultList.h"

#include <wx/app.h>
#include <wx/bmpcbox.h>
#include <wx/timer.h>

#include <gtest/gtest.h>

#include <set>

using namespace tooltest;

namespace {

// The progress and wait windows that a tool showed, and those still about while a result shows.
class ProgressWatch {
public:
    ProgressWatch()
    {
        timer_.Bind(wxEVT_TIMER, [this](wxTimerEvent&) { Look(); });
        timer_.Start(5);
    }
    ~ProgressWatch() { timer_.Stop(); }

    void Look()
    {
        for (wxWindow* w : wxTopLevelWindows) {
            if (dynamic_cast<DlgStatus*>(w) && w->IsShown())
                status = true;
            if (dynamic_cast<DlgWait*>(w) && w->IsShown())
                wait = true;
        }
    }
    // The progress and wait windows that still exist, shown or not.
    static std::vector<std::string> Left()
    {
        std::vector<std::string> left;
        for (wxWindow* w : wxTopLevelWindows)
            if (dynamic_cast<DlgStatus*>(w) || dynamic_cast<DlgWait*>(w))
                left.push_back(w->GetLabel().utf8_string());
        return left;
    }

    bool status = false;
    bool wait = false;

private:
    wxTimer timer_;
};

std::function<void(wxDialog&)> PairInput(const char* first, const char* second, int contextSelection)
{
    return [=](wxDialog& d) {
        auto* input = dynamic_cast<DlgPairToolInput*>(&d);
        ASSERT_NE(input, nullptr) << d.GetTitle().utf8_string();
        input->GetSearchCombo()->SetSelection(0);
        input->GetFirstField()->SetValue(first);
        input->GetSecondField()->SetValue(second);
        input->GetContextCombo()->SetSelection(contextSelection);
        uitest::ClickButton(&d, wxID_OK);
    };
}

std::function<void(wxDialog&)> CaptureInput(const char* expression, int type)
{
    return [=](wxDialog& d) {
        auto* input = dynamic_cast<DlgCaptureToolInput*>(&d);
        ASSERT_NE(input, nullptr) << d.GetTitle().utf8_string();
        input->GetColumnCombo()->SetSelection(0);
        if (input->GetTypeCombo()->IsShown())
            input->GetTypeCombo()->SetSelection(type);
        input->GetRegexField()->SetValue(expression);
        uitest::ClickButton(&d, wxID_OK);
    };
}

} // namespace

TEST_F(ToolUiFixture, EveryToolPastItsProgressThresholdEndsItsWindowsBeforeItsResult)
{
    // 1,250 closed requests over 2,500 rows, then 1,200 left open, in five threads; the open
    // ones stand inside a scope. 3,700 rows: above every tool's threshold (subtotals: 2,000).
    for (int i = 0; i < 1250; ++i) {
        const std::string thread = "T" + std::to_string(i % 5);
        AddRow("[Enter] api::call" + std::to_string(i % 9) + " v " + std::to_string(i), 2.0 * i, thread, 1);
        AddRow("[Exit] api::call" + std::to_string(i % 9) + " v " + std::to_string(i), 2.0 * i + 1.5, thread, 0);
    }
    for (int i = 0; i < 1200; ++i)
        AddRow("[Enter] api::open" + std::to_string(i) + " v " + std::to_string(i), 3000.0 + i,
               "T" + std::to_string(i % 5), 2);
    // Slow enough that each progress window shows a while.
    source.readDelayUs = 40;
    Open();
    for (const char* section : {"Tools Profiler Results Dialog", DlgEntryResults::Section, DlgDataTable::Section})
        WriteProfileString(section, "Column Widths", "");

    // Each result dialog, while its event loop runs: no progress or wait window is left.
    std::vector<std::string> seen;
    const auto result = [&](const char* name, const std::function<void(wxDialog&)>& more = {}) {
        return [&seen, name, more](wxDialog& d) {
            seen.push_back(name);
            // The dialog's loop has had its idle time: what wx was to delete is gone.
            wxTheApp->ProcessIdle();
            EXPECT_EQ(ProgressWatch::Left(), std::vector<std::string>{}) << name;
            if (more)
                more(d);
            d.EndModal(wxID_CANCEL);
        };
    };
    // The wait for a filter that runs a while, before the first tool.
    int busyAsks = 0;
    toolui::SetFilterBusyProbe([&] { return ++busyAsks < 4; });

    struct Run {
        const char* name;
        std::function<void()> command;
        std::vector<std::function<void(wxDialog&)>> dialogs;
    };
    testhelpers::TempFolder folder;
    const std::string exportPath = folder / "open.csv";
    const Run runs[] = {
        {"Profiler",
         [&] { OnToolsProfiler(*frame->view); },
         {PairInput("\\[Enter\\] (\\w+::\\w+)", "\\[Exit\\] (\\w+::\\w+)", 0), result("Profile")}},
        {"Unmatched Pairs",
         [&] { OnToolsUnmatchedPairs(*frame->view); },
         {PairInput("\\[Enter\\] (\\w+::\\w+)", "\\[Exit\\] (\\w+::\\w+)", 2),
          result("Unmatched Pairs Result",
                 [&](wxDialog& d) {
                     // The export of more than 999 rows shows its own progress window.
                     toolui::SetToolSavePathHandler([&](wxWindow*, const std::string&) { return exportPath; });
                     uitest::ClickButton(&d, DlgEntryResults::IDC_EXPORT);
                     wxTheApp->ProcessIdle();
                     EXPECT_EQ(ProgressWatch::Left(), std::vector<std::string>{}) << "after the export";
                 })}},
        {"Open Scopes", [&] { OnToolsOpenScopes(*frame->view); }, {result("Entry Results")}},
        {"Statistics", [&] { OnToolsStatistics(*frame->view); }, {CaptureInput("v (\\d+)", 0)}},
        {"Subtotals", [&] { OnToolsSubtotals(*frame->view); }, {CaptureInput("(\\w+)::", 0), result("Subtotals")}},
    };
    for (const Run& run : runs) {
        SCOPED_TRACE(run.name);
        for (const auto& dialog : run.dialogs)
            modal.handlers.push_back(dialog);
        ProgressWatch watch;
        run.command();
        uitest::PumpEvents();
        EXPECT_TRUE(watch.status) << "the progress window showed";
        EXPECT_EQ(ProgressWatch::Left(), std::vector<std::string>{});
        EXPECT_TRUE(modal.handlers.empty());
        modal.handlers.clear();
    }
    EXPECT_GE(busyAsks, 4) << "the first tool waited for the filter";
    EXPECT_EQ(seen, (std::vector<std::string>{"Profile", "Unmatched Pairs Result", "Entry Results", "Subtotals"}));
    EXPECT_TRUE(modal.unexpected.empty()) << modal.unexpected.front();
    // The statistics' box, the export's message.
    ASSERT_FALSE(boxes.empty());
    EXPECT_NE(
        std::find_if(boxes.begin(), boxes.end(), [](const Box& b) { return b.text == "Export saved successfully."; }),
        boxes.end());
}
