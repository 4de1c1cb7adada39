// The values of the result lists read whole: each value column is as wide as its widest value
// and never narrower than designed, and the dialog opens wide enough to show every column, also
// where it was stored narrower.

#include "ToolUiTestSupport.h"

#include "controls/CListCtrlExDetail.h"
#include "controls/WindowPlacement.h"
#include "platform/Profile.h"
#include "tools/ui/DlgEntryResults.h"
#include "tools/ui/DlgPairToolInput.h"
#include "tools/ui/DlgToolsProfilerResults.h"
#include "tools/ui/ToolCommands.h"
#include "tools/ui/ToolResultList.h"

#include <wx/bmpcbox.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace tooltest;

namespace {

std::function<void(wxDialog&)> PairInput(const char* first, const char* second)
{
    return [=](wxDialog& d) {
        auto* input = dynamic_cast<DlgPairToolInput*>(&d);
        ASSERT_NE(input, nullptr) << d.GetTitle().utf8_string();
        input->GetSearchCombo()->SetSelection(0);
        input->GetFirstField()->SetValue(first);
        input->GetSecondField()->SetValue(second);
        input->GetContextCombo()->SetSelection(0);
        uitest::ClickButton(&d, wxID_OK);
    };
}

// Every value cell shows its text whole as the list draws it (between the margins of its
// label), no column is narrower than designed (pixels of the 9-point font it was made for), and
// the list, once its dialog is on the screen, shows every column.
void ExpectValuesWhole(ToolResultList* list, const std::vector<int>& columns, const std::vector<int>& designed)
{
    ASSERT_GT(list->GetItemCount(), 0);
    const double scale = list->FontWidthScale(9);
    for (int column : columns) {
        const std::string header = list->GetColumnText(column).utf8_string();
        EXPECT_GE(list->GetColumnWidth(column), std::lround(designed[std::size_t(column)] * scale)) << header;
        for (long item = 0; item < list->GetItemCount(); ++item) {
            const wxString text = list->GetItemText(item, column);
            wxRect label;
            ASSERT_TRUE(list->GetSubItemRect(item, column, ListRectLabel, label));
            const int margin =
                column == 0 ? listctrlex_detail::FirstColumnTextMargin : listctrlex_detail::SubItemTextMargin;
            EXPECT_LE(list->GetTextExtent(text).x, label.width - 2 * margin) << header << ": " << text.utf8_string();
        }
    }
    EXPECT_TRUE(uitest::PumpUntil([&] { return list->GetClientSize().x >= list->ColumnsWidth(); }))
        << list->GetClientSize().x << " < " << list->ColumnsWidth();
}

} // namespace

TEST_F(ToolUiFixture, ResultValuesReadWholeInDialogsWideEnoughForThem)
{
    // Durations of hours and days; the source's time texts run to 13 digits.
    const double lengths[] = {6322.0123457, 145020.5049, 484.504, 25823.25};
    for (int i = 0; i < 4; ++i) {
        AddRow("[Enter] Api::Get", 1000.0 + 200000.0 * i, "192.0.2.1", 1);
        AddRow("[Exit] Api::Get", 1000.0 + 200000.0 * i + lengths[i], "192.0.2.1", 0);
    }
    AddRow("[Enter] Api::Put", 900000.0, "192.0.2.117", 3);
    AddRow("[Enter] Api::Put", 987654.25, "192.0.2.118", 12345);
    Open();
    // Stored narrower than the columns need, each dialog as it keeps its place.
    WriteProfileBinary(DlgToolsProfilerResults::Section, "Position", PackPlacementRect(RECT{40, 40, 440, 340}));
    WriteProfileString(DlgToolsProfilerResults::Section, "Max", "N");
    WriteProfileBinary(DlgEntryResults::Section, "Position", PackPlacementRect(RECT{40, 40, 440, 340}));
    WriteProfileString(DlgEntryResults::Section, "Max", "N");
    for (const char* section : {DlgToolsProfilerResults::Section, DlgEntryResults::Section}) {
        WriteProfileString(section, "Column Order", "");
        WriteProfileString(section, "Column Widths", "");
    }

    bool profiled = false;
    modal.handlers.push_back(PairInput("\\[Enter\\] (\\w+::\\w+)", "\\[Exit\\] (\\w+::\\w+)"));
    modal.handlers.push_back([&](wxDialog& d) {
        ToolResultList* list = dynamic_cast<DlgToolsProfilerResults&>(d).GetList();
        ExpectValuesWhole(list, {1, 2, 3, 4, 5, 6, 7}, {300, 70, 70, 70, 70, 70, 70, 70});
        EXPECT_EQ(list->GetItemText(0, 3), "145,020.504900");
        profiled = true;
        d.EndModal(wxID_CANCEL);
    });
    OnToolsProfiler(*frame->view);
    EXPECT_TRUE(profiled);

    bool unmatched = false;
    modal.handlers.push_back(PairInput("\\[Enter\\] (\\w+::\\w+)", "\\[Exit\\] (\\w+::\\w+)"));
    modal.handlers.push_back([&](wxDialog& d) {
        ToolResultList* list = dynamic_cast<DlgResultsUnmatchedPairs&>(d).GetList();
        ASSERT_EQ(list->GetItemCount(), 2);
        ExpectValuesWhole(list, {0, 1, 3, 4}, {79, 52, 217, 70, 90});
        unmatched = true;
        d.EndModal(wxID_CANCEL);
    });
    OnToolsUnmatchedPairs(*frame->view);
    EXPECT_TRUE(unmatched);

    // Open Scopes keeps its rectangle in values of its own.
    WriteProfileInt(DlgEntryResults::Section, "Left", 40);
    WriteProfileInt(DlgEntryResults::Section, "Top", 40);
    WriteProfileInt(DlgEntryResults::Section, "Right", 440);
    WriteProfileInt(DlgEntryResults::Section, "Bottom", 340);
    WriteProfileString(DlgEntryResults::Section, "Column Widths", "");
    bool scopes = false;
    modal.handlers.push_back([&](wxDialog& d) {
        ToolResultList* list = dynamic_cast<DlgDisplayEntries&>(d).GetList();
        ASSERT_EQ(list->GetItemCount(), 2);
        ExpectValuesWhole(list, {0, 1, 3, 4}, {79, 52, 217, 70, 90});
        EXPECT_EQ(list->GetItemText(1, 1), "12,345");
        scopes = true;
        d.EndModal(wxID_CANCEL);
    });
    OnToolsOpenScopes(*frame->view);
    EXPECT_TRUE(scopes);
    EXPECT_TRUE(modal.unexpected.empty());
}
