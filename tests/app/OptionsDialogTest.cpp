// The Options dialog under Xvfb: its tree and pages, every kind of row with its value codes,
// OK moving the values of the shown pages only, the per-type pages writing their options and
// changing the open source, Cancel writing nothing, and the sources made for the dialog given
// back to their plug-ins.

#include "AppTestSupport.h"

#include "app/OptionsPropertyRows.h"
#include "app/RowSpinEditor.h"
#include "app/SourceOptions.h"
#include "app/WizardOptions.h"
#include "controls/UiText.h"
#include "core/PluginMgr.h"
#include "core/ReturnedText.h"
#include "formats/BuiltinPlugins.h"
#include "formats/TxtLog.h"
#include "helpers/StubLogSource.h"
#include "helpers/TempFolder.h"
#include "platform/Profile.h"
#include "platform/Registry.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/button.h>
#include <wx/combo.h>
#include <wx/headerctrl.h>
#include <wx/listbox.h>
#include <wx/propgrid/manager.h>
#include <wx/spinctrl.h>
#include <wx/textctrl.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>
#include <wx/uiaction.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

using testhelpers::TempFolder;

namespace {

// Exercises the dialog without the main frame, against two small plug-ins whose sources record
// what is done to them. The fixture puts these plug-ins into the plug-in manager and empties the
// "Sources" section around each test. A test typically fills option records, hands them to the
// pages and calls RunModal, which queues the check because ShowModal blocks until the dialog ends.
// Afterwards the records, the stored sections and the global ledger show which pages took part and
// which sources were made, changed and given back. The last test swaps in the real built-in
// plug-ins.
struct Option {
    std::string name;
    std::string value;
    // Empty means the page shows a free text field; otherwise it shows a list without typing.
    std::vector<std::string> choices;
};

// The plural name labels the page in the tree, and two types that share it get one page. The type
// name identifies the type in the ledger and in the stored section. A type with no options gets no
// page.
struct SourceType {
    std::string plural;
    std::string typeName;
    std::vector<Option> options;
};

// Sources made and given back, by type name; and the values each source was given.
struct Ledger {
    std::map<std::string, int> made;
    std::map<std::string, int> destroyed;
    std::map<std::string, std::vector<std::string>> setValues;
};
// Global because the dialog and the plug-in manager make plug-ins and sources out of the test's
// reach. It counts by type name, not by object, so two sources of one type add to the same
// entries. SetUp empties it.
Ledger ledger;

// Holds its own copy of the type, so a value set here changes neither the plug-in's description
// nor another source. A newly made source therefore starts with the default values again, and
// stored values have to be loaded into it.
class OptionSource : public StubLogSource {
public:
    explicit OptionSource(SourceType type) : type_(std::move(type)) {}
    const char* GetTypeName() override { return ReturnText(type_.typeName); }
    int GetOptionCount() override { return static_cast<int>(type_.options.size()); }
    const char* GetOptionName(int i) override { return ReturnText(type_.options[i].name); }
    const char* GetOptionValue(int i) override { return ReturnText(type_.options[i].value); }
    // Notes the call even when the value is the same as before, in the order the calls come.
    // Setting option 1 of "Alpha" to 8 adds "Tab Size=8" to the entry "Alpha".
    void SetOptionValue(int i, const char* value) override
    {
        type_.options[i].value = value;
        ledger.setValues[type_.typeName].push_back(type_.options[i].name + "=" + value);
    }
    int GetOptionChoiceCount(int i) override { return static_cast<int>(type_.options[i].choices.size()); }
    const char* GetOptionChoice(int i, int k) override { return ReturnText(type_.options[i].choices[k]); }

private:
    SourceType type_;
};

class OptionPlugin : public VarnexPlugin {
public:
    explicit OptionPlugin(std::vector<SourceType> types) : types_(std::move(types)) {}
    int GetTypeCount() override { return static_cast<int>(types_.size()); }
    int GetTypeKind(int) override { return TypeKindFile; }
    int Probe(int, const char*) override { return 0; }
    const char* GetTypePluralName(int t) override { return ReturnText(types_[t].plural); }
    const char* GetTypeName(int t) override { return ReturnText(types_[t].typeName); }
    const char* GetTypeExtension(int) override { return "opt"; }
    // The caller gets a source it has to return through DestroySource of the same plug-in. A
    // source deleted elsewhere would be missing from the destroyed count, and the comparison of
    // the two maps would fail.
    LogSource* CreateSource(int t) override
    {
        ++ledger.made[types_[t].typeName];
        return new OptionSource(types_[t]);
    }
    void DestroySource(LogSource* source) override
    {
        // The name has to be read before the delete below, since it comes from the source itself.
        ++ledger.destroyed[source->GetTypeName()];
        delete source;
    }

private:
    std::vector<SourceType> types_;
};

// One option of each kind: the first has choices and becomes a list, the second has none and
// becomes free text. "Tab Size" is used by two types, "Alpha" and "lower", whose values must stay
// apart.
const Option LineEndings{"Line Endings", "Auto", {"Auto", "Windows(CR LF)", "Unix(LF)"}};
const Option TabSize{"Tab Size", "4", {}};

// Plug-in 0: "Alpha Logs" (two options), "Beta Logs" (none), "Shared Logs" (type "Shared A").
// Plug-in 1: "Shared Logs" (type "Shared B"), "Zeta Logs", "alpha logs" (byte order puts it last).
std::vector<PluginMgr::BuiltinPluginFactory> TestPlugins()
{
    // Factories rather than finished plug-ins, so the manager can build a fresh set after its
    // instance was deleted. The position in this list is the plug-in index that the tests pass to
    // the dialog and to Plugin.
    return {
        [] {
            return std::make_unique<OptionPlugin>(std::vector<SourceType>{
                {"Alpha Logs", "Alpha", {LineEndings, TabSize}},
                {"Beta Logs", "Beta", {}},
                {"Shared Logs", "Shared A", {{"A Only", "1", {}}}},
            });
        },
        [] {
            return std::make_unique<OptionPlugin>(std::vector<SourceType>{
                {"Shared Logs", "Shared B", {{"B Only", "2", {}}}},
                {"Zeta Logs", "Zeta", {{"Mode", "Fast", {"Fast", "Slow"}}}},
                {"alpha logs", "lower", {TabSize}},
            });
        },
    };
}

// Shows the dialog modally, runs check while it is up, then ends it with the given button
// (unless check ended it); answers what ShowModal returned.
int RunModal(WizardOptions& sheet, const std::function<void()>& check, int button = wxID_CANCEL)
{
    // The call waits in the event queue until ShowModal starts its loop. The check and the button
    // are copied into it, while the dialog is captured by reference and has to outlive the loop,
    // which it does as the caller's local.
    sheet.CallAfter([&sheet, check, button] {
        uitest::PumpEvents();
        check();
        // A failed ASSERT in the check returns from the check alone, so the closing steps still
        // run. If the click does not end the dialog, the next step ends it as cancelled; the test
        // then fails on its result or its values instead of hanging.
        if (sheet.IsModal())
            uitest::ClickButton(&sheet, button);
        if (sheet.IsModal())
            sheet.EndModal(wxID_CANCEL);
    });
    return sheet.ShowModal();
}

// Walks the book's pages in order. Categories such as "Settings" are pages of the book too, so
// they appear in the list, and the nesting is not visible in it.
std::vector<std::string> TreeTexts(wxTreebook* book)
{
    std::vector<std::string> texts;
    for (size_t i = 0; i < book->GetPageCount(); ++i)
        texts.push_back(ToUtf8(book->GetPageText(i)));
    return texts;
}

std::string Text(wxPGProperty* row)
{
    return row ? ToUtf8(row->GetValueAsString()) : "<no row>";
}

// Answers whether the section's key can be opened, which tells a section that was never written
// from one whose values merely equal the defaults.
bool SectionExists(const std::string& section)
{
    return static_cast<bool>(RegistryKey::Open(RegistryHive::CurrentUser, GetProfileKeyPath(section), false));
}

// Types into the row's in-place editor as a user would; the value is taken at OK.
void TypeInto(OptionsPage& page, const wxString& label, const wxString& text)
{
    // The outer GetGrid gives the manager, the inner one the grid that owns the editor. Selecting
    // the row with focus creates the editor control; before that there is nothing to type into.
    // SetValue changes the control's text and leaves the row pending, which is the state a user
    // leaves behind when pressing OK straight after typing.
    wxPropertyGrid* grid = page.GetGrid()->GetGrid();
    ASSERT_TRUE(grid->SelectProperty(page.Row(label), true)) << label;
    auto* edit = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
    ASSERT_NE(edit, nullptr) << label;
    edit->SetValue(text);
}

// The owner frame is a member, so it outlives the dialogs, which are locals of the tests. Each
// test starts with the plug-ins of TestPlugins and no stored source options; a test that needs
// other plug-ins replaces them itself.
class OptionsDialog : public ::testing::Test {
protected:
    uitest::FramePtr owner = uitest::MakeFrame();

    // The old manager has to go before the new list is set, so that the next call of Instance
    // builds its plug-ins from that list. TearDown does the same with an empty list, so the test
    // plug-ins do not reach later tests.
    void SetUp() override
    {
        apptest::ClearSection("Sources");
        ledger = {};
        PluginMgr::DeleteInstance();
        PluginMgr::SetBuiltinPlugins(TestPlugins());
    }
    void TearDown() override
    {
        PluginMgr::DeleteInstance();
        PluginMgr::SetBuiltinPlugins({});
        apptest::ClearSection("Sources");
    }
    static VarnexPlugin* Plugin(int index) { return PluginMgr::Instance().GetPlugins()[static_cast<size_t>(index)]; }
};

} // namespace

TEST_F(OptionsDialog, TreeHoldsTheSettingsAndOnePagePerPluralNameWithOptions)
{
    {
        // A null source with both indexes at -1 stands for no open source. The inner scope
        // destroys the dialog before the ledger is compared at the end of the test.
        WizardOptions sheet(owner.get(), nullptr, -1, -1);
        EXPECT_EQ(ToUtf8(sheet.GetTitle()), "Options");
        // The source pages follow byte order: "Zeta Logs" comes before "alpha logs" because "Z" is
        // 90 and "a" is 97. "Alpha Logs" and "alpha logs" differ in case alone and still get
        // separate pages.
        EXPECT_EQ(TreeTexts(sheet.GetBook()),
                  (std::vector<std::string>{"Settings", "General", "File", "Edit", "View", "Filter", "Log Sources",
                                            "Alpha Logs", "Shared Logs", "Zeta Logs", "alpha logs"}));
        // Six types give four pages: "Beta" has no options, and the two "Shared Logs" types share
        // one page.
        ASSERT_EQ(sheet.GetSourcePages().size(), 4u);
        // Of the two "Shared Logs" types the one met last wins.
        const WizardOptions_PageLogSource* shared = sheet.GetSourcePages()[1];
        EXPECT_EQ(shared->GetPluginIndex(), 1);
        EXPECT_EQ(shared->GetTypeIndex(), 0);
        // count is needed here: the index operator would add "Shared A" with 0 to the made map,
        // and the comparison with the destroyed map at the end would fail although no such source
        // exists.
        EXPECT_EQ(ledger.made.count("Shared A"), 0u);
        // A type without options was given back at once.
        EXPECT_EQ(ledger.made["Beta"], 1);
        EXPECT_EQ(ledger.destroyed["Beta"], 1);
        EXPECT_EQ(ledger.destroyed.count("Alpha"), 0u);
        EXPECT_GE(sheet.GetBook()->GetTreeCtrl()->GetSize().x, WizardOptions::NavigationWidth);

        RunModal(sheet, [&] {
            EXPECT_EQ(sheet.GetShownPage(), &sheet.General());
            EXPECT_TRUE(sheet.General().WasShown());
            // A category keeps the page that is shown.
            EXPECT_TRUE(sheet.SelectItem("Log Sources"));
            uitest::PumpEvents();
            EXPECT_EQ(sheet.GetShownPage(), &sheet.General());
            EXPECT_TRUE(sheet.SelectItem("Zeta Logs"));
            uitest::PumpEvents();
            // Index 2 is "Zeta Logs", after "Alpha Logs" and "Shared Logs". Choosing the category
            // "Settings" afterwards must leave this page shown rather than jump back to General.
            EXPECT_EQ(sheet.GetShownPage(), sheet.GetSourcePages()[2]);
            EXPECT_TRUE(sheet.SelectItem("Settings"));
            uitest::PumpEvents();
            EXPECT_EQ(sheet.GetShownPage(), sheet.GetSourcePages()[2]);
            EXPECT_FALSE(sheet.File().WasShown());
        });
    }
    // Every source made for the dialog went back to its plug-in with it.
    EXPECT_EQ(ledger.made, ledger.destroyed);
}

// The "Log Sources" category stays in the tree even with nothing below it. The manager is rebuilt
// here because SetUp has already installed plug-ins whose types do have options.
TEST_F(OptionsDialog, NoTypeWithOptionsLeavesLogSourcesEmpty)
{
    PluginMgr::DeleteInstance();
    PluginMgr::SetBuiltinPlugins({[] {
        return std::make_unique<OptionPlugin>(std::vector<SourceType>{{"B", "B", {}}});
    }});
    WizardOptions sheet(owner.get(), nullptr, -1, -1);
    EXPECT_EQ(TreeTexts(sheet.GetBook()),
              (std::vector<std::string>{"Settings", "General", "File", "Edit", "View", "Filter", "Log Sources"}));
    EXPECT_TRUE(sheet.GetSourcePages().empty());
}

TEST_F(OptionsDialog, FixedPagesShowTheirRowsGroupsDescriptionsAndValueCodes)
{
    WizardOptions sheet(owner.get(), nullptr, -1, -1);
    // The test and the page share the record, so the test can read after the dialog what the page
    // did or did not write. The records are handed over before the dialog is shown, because a page
    // fills its rows from them.
    auto general = std::make_shared<WizardOptions_PageGeneral::OptionData>();
    general->playSplashSound = false;
    auto view = std::make_shared<WizardOptions_PageView::OptionData>();
    view->timeColorUnit = 7; // fits no choice: an empty row
    view->alternatingRows = 12;
    view->multiLineToolTips = false;
    auto filter = std::make_shared<WizardOptions_PageFilter::OptionData>();
    filter->promptForVariables = 9; // shows "First Use"
    auto edit = std::make_shared<WizardOptions_PageEdit::OptionData>();
    sheet.General().SetData(general);
    sheet.View().SetData(view);
    sheet.Filter().SetData(filter);
    sheet.Edit().SetData(edit);
    sheet.General().SetAssociationsAction([] { return wxString("log;txt"); });

    RunModal(sheet, [&] {
        OptionsPage& g = sheet.General();
        ASSERT_NE(g.GetGrid(), nullptr);
        EXPECT_EQ(g.GetGrid()->GetId(), OptionsPage::GridId);
        EXPECT_TRUE(g.GetGrid()->HasFlag(wxPG_DESCRIPTION));
        wxHeaderCtrl* header = nullptr;
        // The column header is found by type among the manager's child windows; the test checks
        // below that it is visible and has two columns.
        for (wxWindow* child : g.GetGrid()->GetChildren()) {
            if (auto* found = dynamic_cast<wxHeaderCtrl*>(child))
                header = found;
        }
        ASSERT_NE(header, nullptr);
        EXPECT_TRUE(header->IsShown());
        EXPECT_EQ(header->GetColumnCount(), 2u);
        EXPECT_EQ(Text(g.Row("Show Splash Screen")), "True");
        EXPECT_EQ(Text(g.Row("Play Splash Sound")), "False");
        EXPECT_EQ(ToUtf8(g.Row("Show Splash Screen")->GetParent()->GetLabel()), "Startup");
        EXPECT_TRUE(g.Row("Startup")->IsExpanded());
        EXPECT_EQ(ToUtf8(g.Row("Confirm Exit")->GetParent()->GetLabel()), "Shutdown");
        EXPECT_EQ(ToUtf8(g.Row("Confirm Exit")->GetHelpString()),
                  "When Alt+F4 is pressed, display a dialog to confirm.");
        EXPECT_EQ(g.Row("Confirm Exit")->GetEditorClass(), wxPGEditor_Choice) << "Boolean drop-down";

        // The associations row: read-only text; its button runs the action and takes its text.
        wxPGProperty* associations = g.Row("File Type Associations");
        ASSERT_NE(associations, nullptr);
        EXPECT_TRUE(associations->HasFlag(wxPG_PROP_READONLY));
        EXPECT_EQ(ToUtf8(associations->GetHelpString()), MfcPropertyGridActionButton::Description);
        wxPropertyGrid* grid = g.GetGrid()->GetGrid();
        ASSERT_TRUE(grid->SelectProperty(associations, true));
        auto* button = dynamic_cast<wxButton*>(grid->GetEditorControlSecondary());
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->IsEnabled());
        // The click is sent as an event to the button itself, with the id and the object a real
        // click would carry. Pumping events afterwards lets queued work finish before the row's
        // text is read.
        wxCommandEvent click(wxEVT_BUTTON, button->GetId());
        click.SetEventObject(button);
        button->GetEventHandler()->ProcessEvent(click);
        uitest::PumpEvents();
        EXPECT_EQ(Text(g.Row("File Type Associations")), "log;txt");

        EXPECT_TRUE(sheet.SelectItem("Edit"));
        uitest::PumpEvents();
        OptionsPage& e = sheet.Edit();
        EXPECT_EQ(e.Row("Wrap Bookmark Search")->GetParent(), e.GetGrid()->GetGrid()->GetRoot()) << "no group";
        EXPECT_EQ(ToUtf8(e.Row("Select Found Entries")->GetParent()->GetLabel()), "Find");

        EXPECT_TRUE(sheet.SelectItem("View"));
        uitest::PumpEvents();
        OptionsPage& v = sheet.View();
        // The record holds 7, while the units have codes 1 to 4, so the row stays empty. The
        // prompt mode 9 is treated differently further down: it shows as "First Use".
        EXPECT_EQ(Text(v.Row("Color by Time")), "");
        EXPECT_EQ(v.Row("Color by Time")->GetEditorClass(), wxPGEditor_Choice) << "a list without typing";
        EXPECT_EQ(Text(v.Row("Color Alternating Rows")), "12");
        EXPECT_EQ(v.Row("Color Alternating Rows")->GetEditorClass(), RowSpinEditor::Get()) << "a number box";
        // The limit of 20 belongs to the number box. A larger number typed by hand is still taken,
        // as the test with typed rows shows for 25.
        EXPECT_EQ(v.Row("Color Alternating Rows")->GetAttribute(wxPG_ATTR_MAX).GetLong(), 20);
        EXPECT_EQ(Text(v.Row("Tool Tips")), "Single line");
        EXPECT_NE(dynamic_cast<wxFontProperty*>(v.Row("Fixed Font")), nullptr);

        EXPECT_TRUE(sheet.SelectItem("Filter"));
        uitest::PumpEvents();
        EXPECT_EQ(Text(sheet.Filter().Row("Prompt for Variables")), "First Use");
        EXPECT_EQ(Text(sheet.Filter().Row("Show Stats")), "False");
    });
    // Cancel: the records are as they were.
    EXPECT_EQ(view->timeColorUnit, 7);
    EXPECT_EQ(filter->promptForVariables, 9);
}

// General is shown at the start and View is selected, while File and Filter are not visited. The
// codes 7 and 9 match no choice, so a page that wrote its record back without need would change
// them and be noticed.
TEST_F(OptionsDialog, OkTakesTheShownPagesOnlyWithTheirValueCodes)
{
    WizardOptions sheet(owner.get(), nullptr, -1, -1);
    auto general = std::make_shared<WizardOptions_PageGeneral::OptionData>();
    auto file = std::make_shared<WizardOptions_PageFile::OptionData>();
    file->fileNameMask = "old";
    auto view = std::make_shared<WizardOptions_PageView::OptionData>();
    view->timeColorUnit = 7;
    auto filter = std::make_shared<WizardOptions_PageFilter::OptionData>();
    filter->promptForVariables = 9;
    sheet.General().SetData(general);
    sheet.File().SetData(file);
    sheet.View().SetData(view);
    sheet.Filter().SetData(filter);

    const int result = RunModal(
        sheet,
        [&] {
            sheet.General().GetGrid()->SetPropertyValue("Confirm Exit", false);
            EXPECT_TRUE(sheet.SelectItem("View"));
            uitest::PumpEvents();
            sheet.View().GetGrid()->SetPropertyValueString("Tool Tips", "Single line");
            // The unit row is left empty: the record keeps its value.
        },
        wxID_OK);
    EXPECT_EQ(result, wxID_OK);
    EXPECT_FALSE(general->confirmExit);
    EXPECT_TRUE(general->showSplashScreen);
    EXPECT_FALSE(view->multiLineToolTips);
    // An empty row has no unit code, and the record must keep 7 instead of receiving the 0 that
    // stands for an unknown text.
    EXPECT_EQ(view->timeColorUnit, 7);
    // Never shown: untouched, although its prompt mode would have read back as "First Use".
    EXPECT_EQ(filter->promptForVariables, 9);
    EXPECT_EQ(file->fileNameMask, "old");
}

TEST_F(OptionsDialog, DropDownRowsGiveTheirCodes)
{
    struct Case {
        const char* unit;
        int unitCode;
        const char* prompt;
        int promptCode;
    };
    const Case cases[] = {
        {"Hours", 1, "First Use", 1},
        {"Minutes", 2, "Always", 2},
        {"Seconds", 3, "Never", 3},
        {"Milliseconds", 4, "Always", 2},
    };
    // Each case gets a new dialog and new records, so a code left over from the case before cannot
    // make the next one pass. There are four units but three prompt modes, which is why "Always"
    // appears twice.
    for (const Case& c : cases) {
        WizardOptions sheet(owner.get(), nullptr, -1, -1);
        auto view = std::make_shared<WizardOptions_PageView::OptionData>();
        auto filter = std::make_shared<WizardOptions_PageFilter::OptionData>();
        sheet.View().SetData(view);
        sheet.Filter().SetData(filter);
        RunModal(
            sheet,
            [&] {
                sheet.SelectItem("View");
                uitest::PumpEvents();
                sheet.View().GetGrid()->SetPropertyValueString("Color by Time", c.unit);
                sheet.SelectItem("Filter");
                uitest::PumpEvents();
                sheet.Filter().GetGrid()->SetPropertyValueString("Prompt for Variables", c.prompt);
            },
            wxID_OK);
        EXPECT_EQ(view->timeColorUnit, c.unitCode) << c.unit;
        EXPECT_EQ(filter->promptForVariables, c.promptCode) << c.prompt;
    }
    EXPECT_EQ(TimeUnitFromText("hours"), 0) << "texts compare exactly";
    EXPECT_EQ(PromptModeFromText(""), 0);
}

TEST_F(OptionsDialog, TypedAlternatingRowsAreClampedInTheRecordNotRefused)
{
    // The record accepts 2 to 1000000: "0", "1" and "-3" rise to 2, "5000000" falls to 1000000,
    // and "7" and "25" pass unchanged. "99999999999" does not fit a 32-bit int, whose largest
    // value is 2147483647, and must still end at the upper limit instead of wrapping round.
    const std::pair<const char*, int> cases[] = {
        {"0", 2}, {"1", 2}, {"-3", 2}, {"7", 7}, {"25", 25}, {"5000000", 1000000}, {"99999999999", 1000000},
    };
    for (const auto& [typed, expected] : cases) {
        WizardOptions sheet(owner.get(), nullptr, -1, -1);
        auto view = std::make_shared<WizardOptions_PageView::OptionData>();
        sheet.View().SetData(view);
        RunModal(
            sheet,
            [&] {
                sheet.SelectItem("View");
                uitest::PumpEvents();
                TypeInto(sheet.View(), "Color Alternating Rows", typed);
            },
            wxID_OK);
        EXPECT_EQ(view->alternatingRows, expected) << typed;
    }
}

// Escape as the keyboard gives it (the dialog sees it first): in a cell's editor it puts that
// cell back and leaves the editor, over an open list it closes the list; the dialog stays with
// what was entered, and only a further Escape cancels it.
TEST_F(OptionsDialog, EscapeInACellsEditorPutsTheCellBackAndASecondOneCancels)
{
    WizardOptions sheet(owner.get(), nullptr, -1, -1);
    auto general = std::make_shared<WizardOptions_PageGeneral::OptionData>();
    auto file = std::make_shared<WizardOptions_PageFile::OptionData>();
    file->fileNameMask = "old";
    auto view = std::make_shared<WizardOptions_PageView::OptionData>();
    view->alternatingRows = 3;
    sheet.General().SetData(general);
    sheet.File().SetData(file);
    sheet.View().SetData(view);
    // An ASSERT that fails inside the lambda just leaves the lambda, and RunModal then cancels the
    // dialog, which is also the expected result. This flag shows that the steps ran to their end.
    bool checked = false;
    const int result = RunModal(sheet, [&] {
        sheet.General().GetGrid()->SetPropertyValue("Confirm Exit", false);
        // Simulated keys go to whatever window has the focus, not to a chosen control. Each step
        // therefore waits for the right focus or state before it sends the next key.
        wxUIActionSimulator keys;
        const struct {
            const char* page;
            const char* row;
            const char* typed;
            const char* before;
        } cells[] = {{"File", "File Name Mask", "XYZ", "old"}, {"View", "Color Alternating Rows", "7", "3"}};
        // Covers both editors that take typed text: the plain text field and the number box.
        for (const auto& cell : cells) {
            SCOPED_TRACE(cell.row);
            ASSERT_TRUE(sheet.SelectItem(cell.page));
            uitest::PumpEvents();
            OptionsPage& page = *sheet.GetShownPage();
            wxPropertyGrid* grid = page.GetGrid()->GetGrid();
            ASSERT_TRUE(grid->SelectProperty(page.Row(cell.row), true));
            auto* edit = dynamic_cast<wxTextCtrl*>(grid->GetEditorControl());
            ASSERT_NE(edit, nullptr);
            edit->SetFocus();
            ASSERT_TRUE(uitest::PumpUntil([&] { return wxWindow::FindFocus() == edit; }));
            // The typed text has to replace the old one; without the selection it would be added
            // to it, and the wait below would not see "XYZ" alone.
            edit->SelectAll();
            keys.Text(cell.typed);
            ASSERT_TRUE(uitest::PumpUntil([&] { return ToUtf8(edit->GetValue()) == cell.typed; }));
            keys.Char(WXK_ESCAPE);
            // The wait also ends when the dialog closes, so a first Escape that cancels by mistake
            // is reported by the ASSERT below and not after a full timeout.
            EXPECT_TRUE(uitest::PumpUntil([&] { return ToUtf8(edit->GetValue()) == cell.before || !sheet.IsModal(); }));
            ASSERT_TRUE(sheet.IsModal()) << "the first Escape stays in the dialog";
            EXPECT_EQ(ToUtf8(edit->GetValue()), cell.before);
            EXPECT_EQ(Text(page.Row(cell.row)), cell.before);
            // While the editor kept the focus, the next Escape would again be spent on the cell
            // and could not cancel the dialog.
            EXPECT_NE(wxWindow::FindFocus(), edit) << "Escape leaves the editor";
        }
        // Over an open list Escape closes the list only; then it leaves the list's cell.
        {
            OptionsPage& page = sheet.View();
            wxPropertyGrid* grid = page.GetGrid()->GetGrid();
            ASSERT_TRUE(grid->SelectProperty(page.Row("Tool Tips"), true));
            auto* list = dynamic_cast<wxComboCtrl*>(grid->GetEditorControl());
            ASSERT_NE(list, nullptr);
            list->SetFocus();
            list->Popup();
            ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsPopupShown(); }));
            keys.Char(WXK_ESCAPE);
            EXPECT_TRUE(uitest::PumpUntil([&] { return !list->IsPopupShown() || !sheet.IsModal(); }));
            ASSERT_TRUE(sheet.IsModal()) << "Escape over an open list stays in the dialog";
            EXPECT_FALSE(list->IsPopupShown());
            keys.Char(WXK_ESCAPE);
            // The focus may sit on the combo control or on a window inside it, so both count as
            // still being in the cell.
            EXPECT_TRUE(uitest::PumpUntil([&] {
                wxWindow* focus = wxWindow::FindFocus();
                return !(focus == list || list->IsDescendant(focus)) || !sheet.IsModal();
            }));
            ASSERT_TRUE(sheet.IsModal());
        }
        // This value was entered before the first Escape. It has to survive the Escapes in the
        // other cells and be dropped by the final one, which leaves the record's confirmExit true.
        EXPECT_FALSE(sheet.General().GetGrid()->GetPropertyValue("Confirm Exit").GetBool())
            << "the other cells keep what was entered";
        keys.Char(WXK_ESCAPE);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !sheet.IsModal(); })) << "a further Escape cancels";
        checked = true;
    });
    EXPECT_TRUE(checked);
    EXPECT_EQ(result, wxID_CANCEL);
    EXPECT_EQ(file->fileNameMask, "old");
    EXPECT_EQ(view->alternatingRows, 3);
    EXPECT_TRUE(general->confirmExit);
}

TEST_F(OptionsDialog, FontsComeBackInTenthsOfAPointAndTheFixedOneOffersFixedFacesOnly)
{
    WizardOptions sheet(owner.get(), nullptr, -1, -1);
    auto view = std::make_shared<WizardOptions_PageView::OptionData>();
    // The sizes are tenths of a point, 9 and 9.5 points. A half point has to survive the way
    // through the grid's font row and back.
    view->proportionalFont = {"Tahoma", 90};
    view->fixedFont = {"Courier", 95};
    sheet.View().SetData(view);
    const wxArrayString fixedFaces = FixedPitchFaces();
    RunModal(
        sheet,
        [&] {
            sheet.SelectItem("View");
            uitest::PumpEvents();
            wxPGProperty* faceRow = sheet.View().Row("Fixed Font")->GetPropertyByName("Face Name");
            ASSERT_NE(faceRow, nullptr);
            const wxPGChoices& choices = faceRow->GetChoices();
            for (unsigned i = 0; i < choices.GetCount(); ++i) {
                // "Courier" is left out of the check because it comes from the record: the list
                // may hold it even where the machine has no such face.
                if (choices.GetLabel(i) != "Courier") {
                    EXPECT_NE(fixedFaces.Index(choices.GetLabel(i)), wxNOT_FOUND) << choices.GetLabel(i);
                }
            }
            // A stored face the machine lacks is shown as it is.
            EXPECT_EQ(Text(faceRow), "Courier");
        },
        wxID_OK);
    EXPECT_EQ(view->proportionalFont.face, "Tahoma");
    EXPECT_EQ(view->proportionalFont.tenths, 90);
    EXPECT_EQ(view->fixedFont.face, "Courier");
    EXPECT_EQ(view->fixedFont.tenths, 95);

    // The fixed font's dialog lists the fixed-pitch faces and gives the chosen face and size.
    ASSERT_FALSE(fixedFaces.empty());
    // The dialog is used without being shown: its face list and size box are set directly, and
    // GetChosenFont builds the font from them. 11.5 points come back as 115 tenths.
    DlgFixedFont dialog(owner.get(), FontFromOption({"Courier", 100}));
    EXPECT_EQ(dialog.GetFaces()->GetStrings(), fixedFaces);
    dialog.GetFaces()->SetSelection(0);
    dialog.GetSize()->SetValue(11.5);
    const OptionFont chosen = OptionFromFont(dialog.GetChosenFont());
    EXPECT_EQ(chosen.face, ToUtf8(fixedFaces[0]));
    EXPECT_EQ(chosen.tenths, 115);
}

TEST_F(OptionsDialog, PerTypePagesWriteEveryOptionOfAShownPageAndChangeTheOpenSource)
{
    // A stored value reaches the page (and the open source) when the dialog is made.
    WriteProfileString(SourceOptionsSection("Alpha"), "Tab Size", "8");
    // The test makes this source and stays its owner, so it gives the source back itself at the
    // end. The dialog gets the pointer along with plug-in index 0 and type index 0, by which it
    // finds the page that belongs to it.
    LogSource* open = Plugin(0)->CreateSource(0);
    {
        WizardOptions sheet(owner.get(), open, 0, 0);
        // The stored "8" replaces the default "4" in the open source already at construction,
        // before a page is shown or OK is pressed.
        EXPECT_EQ(std::string(open->GetOptionValue(1)), "8");
        EXPECT_TRUE(sheet.GetSourcePages()[0]->IsOpenSource());
        EXPECT_FALSE(sheet.GetSourcePages()[2]->IsOpenSource());
        RunModal(
            sheet,
            [&] {
                ASSERT_TRUE(sheet.SelectItem("Alpha Logs"));
                uitest::PumpEvents();
                OptionsPage& alpha = *sheet.GetSourcePages()[0];
                EXPECT_FALSE(alpha.GetGrid()->HasFlag(wxPG_DESCRIPTION)) << "no description box";
                EXPECT_EQ(Text(alpha.Row("Tab Size")), "8");
                EXPECT_EQ(alpha.Row("Tab Size")->GetEditorClass(), wxPGEditor_TextCtrl) << "free text";
                EXPECT_EQ(alpha.Row("Line Endings")->GetEditorClass(), wxPGEditor_Choice) << "choices, no typing";
                alpha.GetGrid()->SetPropertyValueString(alpha.Row("Line Endings"), "Unix(LF)");

                ASSERT_TRUE(sheet.SelectItem("Zeta Logs"));
                uitest::PumpEvents();
                // Rows can also be reached by name: "option" and the option's index, so "option0"
                // is the row labelled "Mode".
                sheet.GetSourcePages()[2]->GetGrid()->SetPropertyValueString("option0", "Slow");
            },
            wxID_OK);
    }
    // Every option of each shown page, changed or not; nothing for the pages never shown.
    const std::string alpha = SourceOptionsSection("Alpha");
    EXPECT_EQ(GetProfileString(alpha, "Line Endings", "<none>"), "Unix(LF)");
    EXPECT_EQ(GetProfileString(alpha, "Tab Size", "<none>"), "8");
    EXPECT_FALSE(SectionExists(SourceOptionsSection("Shared B")));
    EXPECT_FALSE(SectionExists(SourceOptionsSection("lower")));
    // The open source took its values at once; the other type's source only reached the store.
    EXPECT_EQ(std::string(open->GetOptionValue(0)), "Unix(LF)");
    // OK hands over both options in index order, the unchanged one too: first "Line
    // Endings=Unix(LF)", then "Tab Size=8". If it passed on the changed one alone, the line ending
    // would be the last entry.
    EXPECT_EQ(ledger.setValues["Alpha"].back(), "Tab Size=8");
    EXPECT_EQ(ledger.destroyed.count("Alpha"), 0u) << "the open source stays";
    EXPECT_EQ(ledger.destroyed["Zeta"], 1);
    Plugin(0)->DestroySource(open);
}

// The first pass presses OK without visiting the page; the second visits it, changes the value and
// cancels. Neither may write, and the check stands inside the loop so that each button is judged
// separately.
TEST_F(OptionsDialog, ClosingWithoutVisitingAPerTypePageOrWithCancelWritesNothing)
{
    LogSource* open = Plugin(1)->CreateSource(1);
    const std::size_t valuesGiven = ledger.setValues["Zeta"].size();
    for (const int button : {wxID_OK, wxID_CANCEL}) {
        WizardOptions sheet(owner.get(), open, 1, 1);
        RunModal(
            sheet,
            [&] {
                if (button == wxID_CANCEL) {
                    ASSERT_TRUE(sheet.SelectItem("Zeta Logs"));
                    uitest::PumpEvents();
                    sheet.GetSourcePages()[2]->GetGrid()->SetPropertyValueString("option0", "Slow");
                }
            },
            button);
        EXPECT_FALSE(SectionExists("Sources")) << button;
    }
    // Only the loads at construction gave the open source values, none at OK.
    EXPECT_EQ(ledger.setValues["Zeta"].size(), valuesGiven + 2);
    EXPECT_EQ(std::string(open->GetOptionValue(0)), "Fast");
    Plugin(1)->DestroySource(open);
}

// "Medium" is neither "Fast" nor "Slow". The page is shown, so OK writes the option back; a row
// that could hold nothing but its choices would overwrite the stored text with an empty or
// different one.
TEST_F(OptionsDialog, AListOptionWhoseTextIsNoneOfItsChoicesKeepsItsText)
{
    WriteProfileString(SourceOptionsSection("Zeta"), "Mode", "Medium");
    WizardOptions sheet(owner.get(), nullptr, -1, -1);
    RunModal(
        sheet,
        [&] {
            ASSERT_TRUE(sheet.SelectItem("Zeta Logs"));
            uitest::PumpEvents();
        },
        wxID_OK);
    EXPECT_EQ(GetProfileString(SourceOptionsSection("Zeta"), "Mode", "<none>"), "Medium");
}

TEST_F(OptionsDialog, TheOpenSourceKeepsItsClassPointerWhileAndAfterTheDialogMakesAnotherOfItsClass)
{
    // "Text Files" and "Text Log Files" are one source class: the dialog makes a second one for
    // the page of the type that is not open.
    PluginMgr::DeleteInstance();
    // The real plug-ins take the place of the fixture's, because the test needs TxtLog sources.
    // The open source is made and kept by the manager here, so the test does not give it back as
    // the others do.
    RegisterBuiltinPlugins();
    TempFolder folder;
    const std::string path = folder / "open.txt";
    TempFolder::Write(path, "one\ntwo\n");
    PluginMgr& registry = PluginMgr::Instance();
    ASSERT_EQ(registry.SelectSourceForFile(path, -1), 1);
    LogSource* open = registry.GetCurrentSource();
    ASSERT_EQ(std::string(open->GetTypeName()), "Text File");
    ASSERT_EQ(TxtLog::Current(), open);
    {
        // TxtLog::Current is one pointer for the whole class, so making or destroying a second
        // TxtLog could move it away from the open source. It is checked after the dialog is made
        // and, thanks to this scope, again after the dialog and its sources are gone.
        WizardOptions sheet(owner.get(), open, registry.GetCurrentPluginIndex(), registry.GetCurrentTypeIndex());
        EXPECT_EQ(TxtLog::Current(), open);
        RunModal(
            sheet, [&] { ASSERT_TRUE(sheet.SelectItem("Text Log Files")); }, wxID_OK);
    }
    EXPECT_EQ(TxtLog::Current(), open);
}
