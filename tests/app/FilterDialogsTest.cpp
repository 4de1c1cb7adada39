// The user variables and group name dialogs, shown modally and driven while they run.

#include "AppTestSupport.h"

#include "app/FilterDialogs.h"
#include "controls/UiText.h"
#include "ui/UiTest.h"
#include "view/data/RecentFindList.h"

#include <gtest/gtest.h>

#include <wx/combobox.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <functional>

namespace {

// ShowModal blocks, so act is queued first and runs inside the dialog's own event loop. If act
// leaves the dialog open, it is cancelled here; otherwise a failed expectation would hang the test
// run.
int RunModal(wxDialog& dialog, const std::function<void()>& act)
{
    dialog.CallAfter([&dialog, act] {
        uitest::PumpEvents();
        act();
        if (dialog.IsModal())
            dialog.EndModal(wxID_CANCEL);
    });
    return dialog.ShowModal();
}

} // namespace

TEST(FilterDialogs, GroupNameRefusesAnEmptyOrBlankName)
{
    uitest::FramePtr owner = uitest::MakeFrame();
    apptest::MessageBoxes boxes;
    DlgFilterGroupName dialog(owner.get());
    const int result = RunModal(dialog, [&] {
        dialog.GetNameField()->SetValue("   ");
        uitest::ClickButton(&dialog, wxID_OK);
        EXPECT_TRUE(dialog.IsModal()) << "a blank name would name the hidden file \".fltx\"";
        // A failed ASSERT leaves just this lambda. RunModal then cancels the dialog, and the
        // result check below fails too.
        ASSERT_EQ(boxes.boxes.size(), 1u);
        dialog.GetNameField()->SetValue("Network");
        uitest::ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.name, "Network");
}

TEST(FilterDialogs, UserVariablesShowsSixAtMostAndRemembersTheFirstValue)
{
    // The history is kept in the profile, so values from an earlier run would upset the counts
    // below.
    apptest::ClearSection(DlgUserVariables::HistorySection("a"));
    uitest::FramePtr owner = uitest::MakeFrame();
    DlgUserVariables::Values values{{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"},
                                    {"e", "5"}, {"f", "6"}, {"g", "7"}, {"h", "8"}};
    {
        DlgUserVariables dialog(owner.get(), &values);
        EXPECT_EQ(dialog.GetShownRows(), 6);
        const int result = RunModal(dialog, [&] {
            EXPECT_EQ(ToUtf8(dialog.GetLabel(5)->GetLabel()), "f:");
            uitest::ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        // Fewer names than the caller's: always a change.
        EXPECT_EQ(values.size(), 6u);
    }
    {
        DlgUserVariables::Values one{{"a", "1"}};
        DlgUserVariables dialog(owner.get(), &one);
        EXPECT_EQ(dialog.GetShownRows(), 1);
        EXPECT_FALSE(dialog.GetLabel(1)->IsShown());
        RunModal(dialog, [&] { uitest::ClickButton(&dialog, wxID_OK); });
        // OK on untouched values empties the caller's map. An empty map after OK therefore means
        // "nothing to apply", not "no variables".
        EXPECT_TRUE(one.empty()) << "nothing changed";
    }
    // The history is written by the dialogs above, so this list is read after both have closed.
    RecentFindList history(DlgUserVariables::HistorySection("a"));
    history.ReadList();
    EXPECT_EQ(history.GetDisplayName(0), "1");
    {
        DlgUserVariables::Values one{{"a", "1"}};
        DlgUserVariables dialog(owner.get(), &one);
        RunModal(dialog, [&] {
            // Two dialogs have accepted "1" for this name by now, yet it is offered once: a
            // repeated value adds no second entry.
            EXPECT_EQ(dialog.GetFirstInput()->GetCount(), 1u) << "the history is offered";
            dialog.GetFirstInput()->SetValue("9");
            uitest::ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(one.at("a"), "9");
    }
}
