// The Options command of the main frame under Xvfb: every setting goes from the settings store,
// the frame, the view and the filter manager into the dialog, and after OK back to where it
// came from; Cancel changes nothing.

#include "AppTestSupport.h"

#include "app/FrameIds.h"
#include "app/FrameMain.h"
#include "app/WizardOptions.h"
#include "controls/CListCtrlEx.h"
#include "controls/UiText.h"
#include "filters/FilterMgr.h"
#include "helpers/ScopedEnv.h"
#include "helpers/TempFolder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/UiTest.h"
#include "view/ViewLogFile.h"

#include <gtest/gtest.h>

#include <wx/propgrid/manager.h>
#include <wx/weakref.h>

#include <functional>
#include <map>
#include <string>

using testhelpers::TempFolder;

namespace {

// Runs the main frame's Options command from the menu event to the closed dialog. The fixture
// writes the store before it makes the frame, then gives the view and the filter manager values of
// their own, so that a test can tell where a shown value came from. The command blocks in the
// dialog's modal loop, so RunOptions queues its check first, and the check finds the dialog among
// the top-level windows. Once the command returns, the tests read the store, the frame, the view
// and the filter manager to see what the closing button did.
WizardOptions* FindOptionsDialog()
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (auto* sheet = dynamic_cast<WizardOptions*>(window))
            return sheet;
    }
    return nullptr;
}

// A label the page lacks gives "<no row>", so a missing row fails the comparison with a readable
// text instead of a null pointer.
std::string Text(OptionsPage& page, const char* label)
{
    wxPGProperty* row = page.Row(label);
    return row ? ToUtf8(row->GetValueAsString()) : "<no row>";
}

// Every value under "Settings", as text.
std::map<std::string, std::string> SettingsValues()
{
    std::map<std::string, std::string> values;
    if (RegistryKey key = RegistryKey::Open(RegistryHive::CurrentUser, GetProfileKeyPath("Settings"), false)) {
        // Each name is read both as text and as a number, so the snapshot does not depend on how
        // the value was stored: the joined pair changes when either reading does. -7 is the
        // fallback for the number.
        for (const std::string& name : key.EnumValues())
            values[name] =
                GetProfileString("Settings", name, "") + "/" + std::to_string(GetProfileInt("Settings", name, -7));
    }
    return values;
}

// Members are set up in the order they are declared: the folder exists before the variable points
// to it, and the filter manager's values are saved before SetUp changes them. The frame is held
// weakly because wxWidgets deletes a top-level window itself; the reference turns null when that
// happens.
class OptionsCommand : public ::testing::Test {
protected:
    TempFolder runtime;
    ScopedEnv runtimeEnv{"XDG_RUNTIME_DIR", runtime.Path()};
    wxWeakRef<FrameMain> frame;
    FilterMgr& filters = FilterMgr::Instance();
    bool savedStats = filters.GetShowStats();
    int savedPrompt = filters.GetPromptForVariables();
    bool savedAutosave = filters.GetAutosave();

    // The store has to be filled before the frame is made, since the tests expect the frame to
    // start with these values. The spellings "no", "N" and "Y" let the tests see that OK writes
    // "No" and "Yes" back. The view's setters have to wait until the frame exists, as the view
    // comes from it.
    void SetUp() override
    {
        apptest::ClearSection("Framework");
        apptest::ClearSection("Settings");
        WriteProfileString("Settings", "Splash Screen", "no");
        WriteProfileString("Settings", "Splash Sound", "Yes");
        WriteProfileString("Settings", "Confirm Exit", "N");
        WriteProfileString("Settings", "File Series Mask", "-(\\d+)$");
        WriteProfileString("Settings", "Tool Tips", "Y");
        auto* made = new FrameMain;
        ASSERT_TRUE(made->Create());
        made->SetPosition(wxPoint(0, 0));
        made->Show();
        frame = made;
        uitest::PumpEvents();

        ViewLogFile* view = frame->GetView();
        view->SetWrapBookmarkSearch(false);
        view->SetTimeColorUnit(3);
        view->SetAlternatingPeriod(5);
        view->SetIndenting(false);
        // Font sizes are tenths of a point: 95 is 9.5 points and 110 is 11.
        view->SetFonts("Mono Face", 95, "Prop Face", 110);
        view->SetIncludeBookmarks(false);
        filters.SetShowStats(true);
        filters.SetPromptForVariables(3);
        filters.SetAutosave(false);
    }
    // The filter manager outlives the test, so its three values have to go back. Destroy merely
    // schedules a top-level window for deletion; pumping events lets that happen, and clearing the
    // section last also drops whatever was written until then.
    void TearDown() override
    {
        filters.SetShowStats(savedStats);
        filters.SetPromptForVariables(savedPrompt);
        filters.SetAutosave(savedAutosave);
        if (frame)
            frame->Destroy();
        uitest::PumpEvents();
        apptest::ClearSection("Settings");
    }

    // Runs the Options command; while its dialog is up, check runs with it and then the button
    // ends it.
    void RunOptions(const std::function<void(WizardOptions&)>& check, int button)
    {
        bool ran = false;
        // Queued before the command is sent, because ProcessWindowEvent does not return while the
        // dialog is up; the modal loop runs this call. The locals captured by reference are alive
        // then, as this method is still waiting below.
        frame->CallAfter([&] {
            uitest::PumpEvents();
            WizardOptions* sheet = FindOptionsDialog();
            // A failed ASSERT leaves just this lambda; ran then stays false, and the EXPECT at the
            // end of the method reports it too.
            ASSERT_NE(sheet, nullptr);
            ran = true;
            check(*sheet);
            uitest::ClickButton(sheet, button);
            // Keeps the test from hanging in the modal loop when the button did not end the
            // dialog.
            if (sheet->IsModal())
                sheet->EndModal(wxID_CANCEL);
        });
        wxCommandEvent event(wxEVT_MENU, ID_VIEW_OPTIONS);
        event.SetEventObject(frame.get());
        frame->ProcessWindowEvent(event);
        EXPECT_TRUE(ran);
    }

    // Uses EXPECT because a fatal ASSERT does not compile in a function that returns a value. The
    // label must name a page: selecting a category leaves the earlier page shown, and that one
    // would come back.
    static OptionsPage& Show(WizardOptions& sheet, const char* page)
    {
        EXPECT_TRUE(sheet.SelectItem(page)) << page;
        uitest::PumpEvents();
        return *sheet.GetShownPage();
    }
};

} // namespace

// Each page is read first, which proves the way in, and then given different values, which proves
// the way back after OK. Lists travel as codes: time unit 3 shows as "Seconds" and "Milliseconds"
// returns as 4; prompt mode 3 shows as "Never" and "Always" returns as 2.
TEST_F(OptionsCommand, EverySettingGoesIntoTheDialogAndBackToWhereItLives)
{
    RunOptions(
        [&](WizardOptions& sheet) {
            OptionsPage& general = Show(sheet, "General");
            EXPECT_EQ(Text(general, "Show Splash Screen"), "False");
            EXPECT_EQ(Text(general, "Play Splash Sound"), "True");
            EXPECT_EQ(Text(general, "Confirm Exit"), "False");
            general.GetGrid()->SetPropertyValue("Show Splash Screen", true);
            general.GetGrid()->SetPropertyValue("Play Splash Sound", false);
            general.GetGrid()->SetPropertyValue("Confirm Exit", true);

            OptionsPage& file = Show(sheet, "File");
            EXPECT_EQ(Text(file, "File Name Mask"), "-(\\d+)$");
            // SetUp stores nothing for this setting, so True is its default; the same holds for
            // "Select Found Entries" below.
            EXPECT_EQ(Text(file, "Confirm Open Next File"), "True");
            file.GetGrid()->SetPropertyValue("File Name Mask", "_(\\d+)");
            file.GetGrid()->SetPropertyValue("Confirm Open Next File", false);

            OptionsPage& edit = Show(sheet, "Edit");
            EXPECT_EQ(Text(edit, "Wrap Bookmark Search"), "False");
            EXPECT_EQ(Text(edit, "Select Found Entries"), "True");
            edit.GetGrid()->SetPropertyValue("Wrap Bookmark Search", true);
            edit.GetGrid()->SetPropertyValue("Select Found Entries", false);

            OptionsPage& view = Show(sheet, "View");
            EXPECT_EQ(Text(view, "Color by Time"), "Seconds");
            EXPECT_EQ(Text(view, "Color Alternating Rows"), "5");
            EXPECT_EQ(Text(view, "Show Indention"), "False");
            EXPECT_EQ(Text(view, "Tool Tips"), "Multi-line");
            view.GetGrid()->SetPropertyValueString("Color by Time", "Milliseconds");
            view.GetGrid()->SetPropertyValue("Color Alternating Rows", 9);
            view.GetGrid()->SetPropertyValue("Show Indention", true);
            view.GetGrid()->SetPropertyValueString("Tool Tips", "Single line");
            // A font chosen at 9 points comes back as 90 tenths.
            view.GetGrid()->SetPropertyValue("Font", WXVARIANT(wxFont(wxFontInfo(9.0f).FaceName("Prop Two"))));

            OptionsPage& filter = Show(sheet, "Filter");
            EXPECT_EQ(Text(filter, "Include Bookmarks"), "False");
            EXPECT_EQ(Text(filter, "Show Stats"), "True");
            EXPECT_EQ(Text(filter, "Prompt for Variables"), "Never");
            EXPECT_EQ(Text(filter, "Autosave Filters"), "False");
            filter.GetGrid()->SetPropertyValue("Include Bookmarks", true);
            filter.GetGrid()->SetPropertyValue("Show Stats", false);
            filter.GetGrid()->SetPropertyValueString("Prompt for Variables", "Always");
            filter.GetGrid()->SetPropertyValue("Autosave Filters", true);
        },
        wxID_OK);

    EXPECT_EQ(GetProfileString("Settings", "Splash Screen"), "Yes");
    EXPECT_EQ(GetProfileString("Settings", "Splash Sound"), "No");
    EXPECT_TRUE(frame->GetConfirmExit());
    EXPECT_EQ(GetProfileString("Settings", "Confirm Exit"), "Yes");
    // The mask is in force at once.
    EXPECT_EQ(frame->GetSeriesMask(), "_(\\d+)");
    EXPECT_EQ(GetProfileString("Settings", "File Series Mask"), "_(\\d+)");
    EXPECT_FALSE(frame->GetConfirmOpenNextFile());
    EXPECT_EQ(GetProfileString("Settings", "Confirm Open Next File"), "No");
    EXPECT_FALSE(frame->GetSelectFoundEntries());
    EXPECT_EQ(GetProfileString("Settings", "Select Found Entries"), "No");

    ViewLogFile* view = frame->GetView();
    EXPECT_TRUE(view->GetWrapBookmarkSearch());
    EXPECT_EQ(view->GetTimeColorUnit(), 4);
    EXPECT_EQ(view->GetAlternatingPeriod(), 9);
    EXPECT_TRUE(view->GetIndenting());
    EXPECT_EQ(view->GetPropFontName(), "Prop Two");
    EXPECT_EQ(view->GetPropFontSize(), 90);
    // The "Font" row alone was changed, so the fixed font must come through OK with its own face
    // and size.
    EXPECT_EQ(view->GetMonoFontName(), "Mono Face");
    EXPECT_EQ(view->GetMonoFontSize(), 95);
    EXPECT_EQ(GetProfileString("Settings", "Proportion Font Name"), "Prop Two");
    EXPECT_EQ(GetProfileInt("Settings", "Proportion Font Size", 0), 90);
    // Tool tips off: single-line tips, not none.
    EXPECT_EQ(GetProfileString("Settings", "Tool Tips"), "No");
    EXPECT_EQ(view->GetDataTipMode(), DataTipSingleLine);

    EXPECT_TRUE(view->GetIncludeBookmarks());
    EXPECT_FALSE(filters.GetShowStats());
    EXPECT_EQ(filters.GetPromptForVariables(), 2);
    EXPECT_TRUE(filters.GetAutosave());
}

// The snapshot covers settings the test does not name and would also show a value newly added to
// the section. The changed rows belong to the frame, the view and the filter manager, so a write
// that slipped through to one of them shows up below.
TEST_F(OptionsCommand, CancelChangesNothing)
{
    const auto before = SettingsValues();
    ViewLogFile* view = frame->GetView();
    const int tipMode = view->GetDataTipMode();
    RunOptions(
        [&](WizardOptions& sheet) {
            Show(sheet, "General").GetGrid()->SetPropertyValue("Confirm Exit", true);
            Show(sheet, "File").GetGrid()->SetPropertyValue("File Name Mask", "x");
            Show(sheet, "View").GetGrid()->SetPropertyValueString("Tool Tips", "Single line");
            Show(sheet, "Filter").GetGrid()->SetPropertyValue("Show Stats", false);
        },
        wxID_CANCEL);
    EXPECT_EQ(SettingsValues(), before);
    EXPECT_FALSE(frame->GetConfirmExit());
    EXPECT_EQ(frame->GetSeriesMask(), "-(\\d+)$");
    EXPECT_EQ(view->GetDataTipMode(), tipMode);
    EXPECT_EQ(view->GetTimeColorUnit(), 3);
    EXPECT_EQ(view->GetPropFontSize(), 110);
    EXPECT_TRUE(filters.GetShowStats());
}

// OK writes values nobody changed as well: the stored "no" becomes "No" and "Y" becomes "Yes",
// while their meaning stays the same.
TEST_F(OptionsCommand, OkWithoutChangesKeepsEveryValue)
{
    RunOptions([](WizardOptions&) {}, wxID_OK);
    // Only the General page was shown; the others kept their records as they were filled.
    EXPECT_EQ(GetProfileString("Settings", "Splash Screen"), "No");
    EXPECT_EQ(GetProfileString("Settings", "Tool Tips"), "Yes");
    EXPECT_EQ(frame->GetSeriesMask(), "-(\\d+)$");
    ViewLogFile* view = frame->GetView();
    EXPECT_EQ(view->GetAlternatingPeriod(), 5);
    EXPECT_EQ(view->GetPropFontName(), "Prop Face");
    EXPECT_EQ(view->GetPropFontSize(), 110);
    EXPECT_EQ(view->GetDataTipMode(), DataTipMultiLine);
    EXPECT_EQ(filters.GetPromptForVariables(), 3);
}
