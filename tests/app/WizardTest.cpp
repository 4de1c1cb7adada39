// The new-profile wizard, run modally under Xvfb and driven page by page.

#include "AppTestSupport.h"

#include "app/RowSpinEditor.h"
#include "app/WizardTextLog.h"
#include "controls/CListCtrlEx.h"
#include "controls/CtrlTokenText.h"
#include "controls/UiText.h"
#include "helpers/TempFolder.h"
#include "platform/AtomicFile.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>

#include <wx/combo.h>
#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include <filesystem>
#include <functional>

using testhelpers::TempFolder;

namespace {

// Runs the wizard; steps drive it while it is up. Answers whether it ended with Finish.
bool RunWizard(WizardTextLog& wizard, const std::function<void()>& steps)
{
    // Run() blocks until the dialog ends, so the steps are queued first and run inside its modal
    // loop. A failed ASSERT in the steps returns from the steps alone; the wizard is then still
    // modal and is cancelled here, so that Run() returns and the test does not hang.
    wizard.CallAfter([&wizard, steps] {
        uitest::PumpEvents();
        steps();
        if (wizard.IsModal())
            wizard.EndModal(wxID_CANCEL);
    });
    return wizard.Run();
}

void Next(WizardTextLog& wizard)
{
    // On the last page the same button is Finish, so a fourth call from the Welcome page ends the
    // wizard. Events are pumped afterwards so that the page change has taken effect before the
    // caller looks.
    uitest::ClickButton(&wizard, wxID_FORWARD);
    uitest::PumpEvents();
}

void Back(WizardTextLog& wizard)
{
    uitest::ClickButton(&wizard, wxID_BACKWARD);
    uitest::PumpEvents();
}

// Fills the boxes of the Welcome page only. The wizard checks the sample and takes it into the
// profile at the following Next.
void SetSample(WizardTextLog& wizard, const std::string& path, const std::string& name = {})
{
    wizard.welcome->SampleBox()->SetPath(ToWxString(path));
    wizard.welcome->NameBox()->SetValue(ToWxString(name));
}

void RemoveProfiles()
{
    // The error_code form does not throw when the folder isn't there. Tests that save profiles
    // call this before and after, since the folder outlives a single test and leftovers would show
    // up among the names on the Welcome page.
    std::error_code error;
    std::filesystem::remove_all(TextLogProfileFolder(), error);
}

std::vector<std::string> ListNames(FieldListBox* list)
{
    std::vector<std::string> names;
    // FieldRows() leaves out the empty last row, which the list keeps for entering a new field.
    for (long row = 0; row < list->FieldRows(); ++row)
        names.push_back(ToUtf8(list->GetListCtrl()->GetItemText(row)));
    return names;
}

// The profile's side of ListNames; tests compare both, because the list and the profile hold the
// names separately and have to stay in step.
std::vector<std::string> FieldNames(const TextLogProfile& profile)
{
    std::vector<std::string> names;
    for (const auto& field : profile.fields)
        names.push_back(field.name);
    return names;
}

std::string Lines(int count)
{
    std::string text;
    for (int i = 0; i < count; ++i)
        text += "line " + std::to_string(i) + "\n";
    return text;
}

} // namespace

// The Sample File box starts with the sample that a Next accepted last, also in a later run
// of the wizard and when that file has gone since.
TEST(Wizard, SampleFileBoxStartsWithTheLastAcceptedSample)
{
    TempFolder folder;
    TempFolder::Write(folder / "first.log", "a b c\n");
    {
        // The first wizard has its own scope, so it is gone before the next one is built and the
        // path can only come from what was stored.
        WizardTextLog wizard(nullptr, {});
        RunWizard(wizard, [&] {
            SetSample(wizard, folder / "first.log");
            Next(wizard);
            ASSERT_EQ(wizard.GetCurrentPage(), wizard.options);
        });
    }
    for (const std::string& sample : {std::string(folder / "first.log"), std::string(folder / "gone.log")}) {
        // gone.log never exists, and Next would refuse it, so the setting is written directly. The
        // round for first.log writes nothing and relies on what the first wizard stored; it
        // therefore has to come before this write replaces the value.
        if (sample.find("gone") != std::string::npos)
            WriteProfileString("Settings", "Text Log File", sample);
        WizardTextLog wizard(nullptr, {});
        RunWizard(wizard, [&] {
            EXPECT_EQ(ToUtf8(wizard.welcome->SampleBox()->GetPath()), sample);
            // The path the picker holds and the text in its box are checked separately, since the
            // user sees only the text.
            ASSERT_NE(wizard.welcome->SampleBox()->GetTextCtrl(), nullptr);
            EXPECT_EQ(ToUtf8(wizard.welcome->SampleBox()->GetTextCtrl()->GetValue()), sample);
        });
    }
}

TEST(Wizard, WelcomeRefusesBadSamplesWithTheirTextsAndStays)
{
    TempFolder folder;
    TempFolder::Write(folder / "short.log", "ab");
    TempFolder::Write(folder / "bom.log", "\xEF\xBB\xBFtext\n");
    // The length of 5 keeps the zero byte and what follows it.
    TempFolder::Write(folder / "binary.log", std::string("a\0bc\n", 5));
    const struct {
        std::string path;
        const char* text;
    } cases[] = {
        {folder / "missing.log", "Can't open file."},
        {folder / "short.log", "File contains unknown attributes."},
        {folder / "bom.log", "File contains a text encoding, UTF-8, that is not supported."},
        {folder / "binary.log", "File contains binary data which is not supported.  Please select a text file."},
    };
    apptest::MessageBoxes boxes;
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        for (const auto& c : cases) {
            // Emptied for each case, so that the count of one below belongs to this sample alone.
            boxes.boxes.clear();
            SetSample(wizard, c.path, "Refused");
            Next(wizard);
            ASSERT_EQ(boxes.boxes.size(), 1u) << c.path;
            EXPECT_EQ(boxes.boxes[0].text, c.text);
            EXPECT_EQ(boxes.boxes[0].style & MB_ICONERROR, unsigned(MB_ICONERROR));
            EXPECT_EQ(wizard.GetCurrentPage(), wizard.welcome);
            // The name "Refused" was typed in, but a refused Next must not carry it into the
            // profile.
            EXPECT_EQ(wizard.profile.logSourceName, "");
        }
    });
}

// Saves a profile first and then picks it by name with another sample. The stored settings and
// fields are taken over, while the sample path and the extension follow the newly chosen file.
TEST(Wizard, StoredProfileLoadsByNameWithTheNewSample)
{
    RemoveProfiles();
    TempFolder folder;
    TextLogProfile stored;
    stored.logSourceName = "Stored Web";
    stored.sampleFile = "/old/sample.txt";
    stored.extension = "txt";
    stored.linesToSample = 12;
    stored.fields.resize(2);
    stored.fields[0].name = "When";
    stored.fields[1].name = "What";
    std::string error;
    ASSERT_TRUE(stored.Save(error)) << error;
    TempFolder::Write(folder / "new.weblog", "a b c\n");

    apptest::MessageBoxes boxes;
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        // The names offered are those of the saved profiles, which is why the folder is emptied
        // before the save; the count of 1 further down relies on it too.
        EXPECT_NE(wizard.welcome->NameBox()->FindString("Stored Web"), wxNOT_FOUND);
        SetSample(wizard, folder / "new.weblog", "Stored Web");
        Next(wizard);
        EXPECT_TRUE(boxes.boxes.empty());
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.options);
        EXPECT_EQ(wizard.profile.linesToSample, 12);
        EXPECT_EQ(FieldNames(wizard.profile), (std::vector<std::string>{"When", "What"}));
        EXPECT_EQ(wizard.profile.sampleFile, folder / "new.weblog");
        // Taken from new.weblog, in place of the stored "txt".
        EXPECT_EQ(wizard.profile.extension, "weblog");
        Next(wizard);
        EXPECT_EQ(ListNames(wizard.fields->List()), (std::vector<std::string>{"When", "What"}));
        // Back on the Welcome page the names are listed once and the chosen one kept.
        Back(wizard);
        Back(wizard);
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.welcome);
        // Coming back activates the page a second time; filling the box without clearing it first
        // would list the name twice.
        EXPECT_EQ(wizard.welcome->NameBox()->GetCount(), 1u);
        EXPECT_EQ(ToUtf8(wizard.welcome->NameBox()->GetValue()), "Stored Web");
    });
    RemoveProfiles();
}

TEST(Wizard, OptionsShowTheSampleAndGuessTheDelimiterAndNextStoresThem)
{
    TempFolder folder;
    // Has four pipes and one comma, so the guess has to settle on the pipe although both
    // characters occur.
    TempFolder::Write(folder / "pipes.log", "a|b|c,d\n1|2|3\n");
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "pipes.log");
        Next(wizard);
        ProfileGrid* grid = wizard.options->Grid();
        EXPECT_EQ(wizard.options->Sample()->ShownBytes(), "a|b|c,d\n1|2|3\n");
        // 64 is the default of a new profile. The line ending and the delimiter shown below are
        // worked out from the sample instead.
        EXPECT_EQ(grid->Number("Lines to sample"), 64);
        EXPECT_EQ(ToUtf8(grid->Text("Line Endings")), "Unix(LF)");
        EXPECT_EQ(ToUtf8(grid->Text("Field delimiter")), "|(pipe)");
        EXPECT_FALSE(grid->Flag("Is first line header?"));

        // These values differ from the defaults and the guesses, so that finding them in the
        // profile after Next proves they came from the grid.
        grid->SetPropertyValue("Lines to sample", 10);
        grid->SetPropertyValue("Ignore first N lines", 2);
        grid->SetPropertyValue("Ignore lines starting with", "//");
        grid->SetPropertyValue("Is first line header?", true);
        grid->SetPropertyValue("Field delimiter", "\\t(tab)");
        Next(wizard);
        const TextLogProfile& profile = wizard.profile;
        EXPECT_EQ(profile.linesToSample, 10);
        EXPECT_EQ(profile.ignoreFirstNLines, 2);
        // Not set by this test: it is the guessed "Unix(LF)" turned into its number.
        EXPECT_EQ(profile.textLineEndings, 2);
        EXPECT_EQ(profile.lineCommentPrefix, "//");
        EXPECT_TRUE(profile.isFirstLineHeader);
        // The delimiter on this page is stored as the header delimiter, not as that of a field,
        // and the shown \t(tab) becomes one tab character.
        EXPECT_EQ(profile.headerDelimiter, "\t");

        // The same sample again keeps what the grid shows.
        Back(wizard);
        Back(wizard);
        Next(wizard);
        // With the sample unchanged, entering the page again must not bring back the default of 64
        // or guess anew.
        EXPECT_EQ(grid->Number("Lines to sample"), 10);
    });
}

// The number boxes' up and down buttons fit the grid's row (the toolkit's own ask for more
// height and complain when given the row) and step the number within its range.
TEST(Wizard, NumberBoxButtonsFitTheRowAndStepWithinTheRange)
{
    TempFolder folder;
    TempFolder::Write(folder / "plain.log", "a\nb\n");
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "plain.log");
        Next(wizard);
        wxPropertyGrid* grid = wizard.options->Grid()->GetGrid();
        ASSERT_TRUE(grid->SelectProperty("Ignore first N lines", true));
        // The buttons are the secondary control of the cell's editor and exist only while the
        // property is selected, hence the wait.
        ASSERT_TRUE(uitest::PumpUntil([grid] { return grid->GetEditorControlSecondary(); }));
        auto* buttons = dynamic_cast<RowSpinButtons*>(grid->GetEditorControlSecondary());
        ASSERT_NE(buttons, nullptr);
        EXPECT_LE(buttons->GetSize().y, grid->GetRowHeight());
        // From 0 the steps go to 1, 2 and back to 1. The two steps down that follow reach 0 and
        // then have no effect, so the value never turns negative.
        buttons->Step(+1);
        buttons->Step(+1);
        buttons->Step(-1);
        uitest::PumpEvents();
        EXPECT_EQ(grid->GetPropertyValue("Ignore first N lines").GetLong(), 1);
        buttons->Step(-1);
        buttons->Step(-1);
        uitest::PumpEvents();
        EXPECT_EQ(grid->GetPropertyValue("Ignore first N lines").GetLong(), 0) << "0 is the least";
        Next(wizard);
        EXPECT_EQ(wizard.profile.ignoreFirstNLines, 0);
    });
}

// Next on the Welcome page would refuse a missing file, so the test removes the sample and calls
// the Options page's own methods. With no sample the page shows no settings, and its Next must
// leave the profile alone instead of storing values from rows that aren't there.
TEST(Wizard, UnreadableSampleOnOptionsKeepsTheProfileValues)
{
    TempFolder folder;
    TempFolder::Write(folder / "gone.log", "a,b\n");
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "gone.log");
        // Differs from the default of 64, so an overwrite by either the default or an empty grid
        // would show.
        wizard.profile.linesToSample = 7;
        std::filesystem::remove(folder / "gone.log");
        // The Options page meets a sample that is gone by now.
        wizard.profile.sampleFile = folder / "gone.log";
        wizard.options->OnSetActive();
        EXPECT_FALSE(wizard.options->Grid()->Has("Lines to sample"));
        EXPECT_TRUE(wizard.options->OnWizardNext());
        EXPECT_EQ(wizard.profile.linesToSample, 7);
        // 0 is none of the three line ending numbers: nothing was guessed and nothing stored.
        EXPECT_EQ(wizard.profile.textLineEndings, 0);
    });
}

TEST(Wizard, HeaderNamesTheFieldsOnceAcrossBackAndNext)
{
    TempFolder folder;
    // The blank before Level is deliberate: the field name has to come out without it.
    TempFolder::Write(folder / "header.csv", "Time, Level,Message\n1,2,3\n");
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "header.csv");
        Next(wizard);
        wizard.options->Grid()->SetPropertyValue("Is first line header?", true);
        Next(wizard);
        const std::vector<std::string> names{"Time", "Level", "Message"};
        EXPECT_EQ(FieldNames(wizard.profile), names);
        EXPECT_EQ(ListNames(wizard.fields->List()), names);
        // The last field has no delimiter after it and so runs to the end of the line.
        EXPECT_EQ(wizard.profile.fields.back().parsingDelimiter, "\n");
        // The header line has become the field names and is no longer part of the sample shown for
        // parsing.
        EXPECT_EQ(wizard.fields->Sample()->ShownBytes(), "1,2,3\n");
        // Goes to Options, to Fields, on to Preview and back to Fields. Each arrival could add the
        // header's names once more, giving six or more fields instead of three.
        Back(wizard);
        Next(wizard);
        Next(wizard);
        Back(wizard);
        EXPECT_EQ(FieldNames(wizard.profile), names);
        EXPECT_EQ(ListNames(wizard.fields->List()), names);
    });
}

TEST(Wizard, FieldGridShowsThePropertiesOfTheMethodAndStoresTheConversions)
{
    TempFolder folder;
    TempFolder::Write(folder / "plain.log", "a|b\n");
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "plain.log");
        Next(wizard);
        Next(wizard);
        // Without a header line the wizard starts with a single field, which the rest of the test
        // edits.
        ASSERT_EQ(wizard.profile.fields.size(), 1u);
        wizard.profile.fields[0].parsingDelimiter = "|";
        // The profile was changed behind the page's back, so the field is shown again to bring the
        // new delimiter into the grid.
        wizard.fields->ShowField(0);
        FieldPropertyGridCtrl* grid = wizard.fields->Grid();
        auto visible = [grid](const char* name) {
            wxPGProperty* property = grid->GetPropertyByName(name);
            // A property the grid doesn't have counts as hidden, which also keeps a wrong name
            // from being followed as a null pointer.
            return property && property->IsVisible();
        };
        EXPECT_EQ(ToUtf8(grid->Text("Delimiter")), "|(pipe)");
        EXPECT_EQ(ToUtf8(grid->Text("Text Qualifier")), "\"(double quote)");
        EXPECT_TRUE(visible("Delimiter"));
        EXPECT_TRUE(visible("Text Qualifier"));
        EXPECT_FALSE(visible("Start Tag"));

        // ChangePropertyValue sends the events of a user's edit, and the page answers them by
        // showing the properties that fit the method. Method and Alignment stay in view whatever
        // is chosen here.
        grid->GetGrid()->ChangePropertyValue("Method", 2); // "Enclosure"
        EXPECT_FALSE(visible("Delimiter"));
        EXPECT_FALSE(visible("Text Qualifier"));
        EXPECT_TRUE(visible("Start Tag"));
        EXPECT_TRUE(visible("End Tag"));
        EXPECT_TRUE(visible("Method"));
        EXPECT_TRUE(visible("Alignment"));
        // Called directly with a method's name, without changing the Method cell.
        grid->ShowPropertiesForMethod("Date/Time");
        EXPECT_TRUE(visible("Format"));
        EXPECT_TRUE(visible("Reformat"));
        EXPECT_FALSE(visible("Width"));
        grid->ShowPropertiesForMethod("integer"); // case matters: nothing
        EXPECT_FALSE(visible("Base"));
        EXPECT_FALSE(visible("Format"));

        grid->GetGrid()->ChangePropertyValue("Method", 1); // "Delimited"
        grid->SetPropertyValue("Delimiter", "\\t(tab)");
        grid->SetPropertyValue("Text Qualifier", "(none)");
        grid->SetPropertyValue("Format", "%H\\t%M");
        grid->SetPropertyValue("Reformat", "a\\tb");
        // Copies the grid into the field and turns shown texts into stored ones: \t(tab) becomes a
        // tab and "(none)" an empty qualifier. Format has its \t replaced by a real tab, whereas
        // Reformat keeps backslash and t as typed.
        wizard.fields->StoreField(0);
        const TextLogProfile::FieldData& field = wizard.profile.fields[0];
        EXPECT_EQ(field.parsingMethod, "Delimited");
        EXPECT_EQ(field.parsingDelimiter, "\t");
        EXPECT_EQ(field.parsingTextQualifier, "");
        EXPECT_EQ(field.parsingFormat, "%H\t%M");
        EXPECT_EQ(field.outputFormat, "a\\tb");
    });
}

TEST(Wizard, EscapeWithTheDelimiterListOpenClosesOnlyTheList)
{
    TempFolder folder;
    TempFolder::Write(folder / "plain.log", "a|b\n");
    WizardTextLog wizard(nullptr, {});
    // Set as the last step, so the test also fails if the steps never ran, for instance because
    // the wizard closed too early.
    bool checked = false;
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "plain.log");
        Next(wizard);
        Next(wizard);
        ASSERT_EQ(wizard.GetCurrentPage(), wizard.fields);
        wizard.fields->List()->Select(0);
        uitest::PumpEvents();
        wxPropertyGrid* grid = wizard.fields->Grid()->GetGrid();
        ASSERT_TRUE(grid->SelectProperty("Delimiter", true));
        // The Delimiter cell is edited in a combo control, whose list is a popup with its own
        // claim on Escape.
        auto* list = dynamic_cast<wxComboCtrl*>(grid->GetEditorControl());
        ASSERT_NE(list, nullptr);
        list->SetFocus();
        list->Popup();
        ASSERT_TRUE(uitest::PumpUntil([&] { return list->IsPopupShown(); }));
        // Escape as the keyboard gives it, which reaches the sheet first.
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        // Also stops waiting when the wizard has closed, so that a wrongly routed Escape is
        // reported by the checks below and not by a timeout.
        EXPECT_TRUE(uitest::PumpUntil([&] { return !list->IsPopupShown() || !wizard.IsModal(); }));
        EXPECT_FALSE(list->IsPopupShown());
        EXPECT_TRUE(wizard.IsModal()) << "the wizard stays with what was entered";
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.fields);
        // Then Escape leaves the cell's editor, and a further one cancels.
        if (wizard.IsModal()) {
            keys.Char(WXK_ESCAPE);
            EXPECT_TRUE(uitest::PumpUntil([&] { return !list->HasFocus() || !wizard.IsModal(); }));
            EXPECT_TRUE(wizard.IsModal());
            keys.Char(WXK_ESCAPE);
            EXPECT_TRUE(uitest::PumpUntil([&] { return !wizard.IsModal(); }));
        }
        checked = true;
    });
    EXPECT_TRUE(checked);
}

// Escape in a cell's editor puts back that cell's value and leaves the editor; the wizard
// stays with what was entered in the other cells, and a second Escape cancels it.
TEST(Wizard, EscapeInACellsEditorUndoesThatCellOnly)
{
    TempFolder folder;
    TempFolder::Write(folder / "plain.log", "a b\n");
    WizardTextLog wizard(nullptr, {});
    bool checked = false;
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "plain.log");
        Next(wizard);
        ASSERT_EQ(wizard.GetCurrentPage(), wizard.options);
        ProfileGrid* grid = wizard.options->Grid();
        // An entry in a cell that is not being edited; it has to survive every Escape in the loop.
        grid->SetPropertyValue("Ignore first N lines", 3);
        for (const char* name : {"Lines to sample", "Ignore lines starting with"}) {
            SCOPED_TRACE(name);
            const wxString before = grid->Text(name);
            ASSERT_TRUE(grid->GetGrid()->SelectProperty(name, true));
            ASSERT_TRUE(uitest::PumpUntil([&] { return grid->GetGrid()->GetEditorControl(); }));
            wxWindow* editor = grid->GetGrid()->GetEditorControl();
            // wxTextEntry is not a wxWindow, so only a dynamic cast gets from the editor window to
            // its text. For a combo control the inner text control is used, as that is where the
            // typing goes.
            auto* text = dynamic_cast<wxTextEntry*>(editor);
            if (auto* combo = dynamic_cast<wxComboCtrl*>(editor))
                text = combo->GetTextCtrl();
            ASSERT_NE(text, nullptr);
            // Only the editor holds the 99 so far; the cell still has its old value, which Escape
            // has to put back.
            text->SetValue("99");
            editor->SetFocus();
            // The focus may land on a child of the editor, as in a combo control, so a focused
            // descendant counts too.
            ASSERT_TRUE(uitest::PumpUntil([&] { return editor->HasFocus() || editor->IsDescendant(wxWindow::FindFocus()); }));
            wxUIActionSimulator keys;
            keys.Char(WXK_ESCAPE);
            EXPECT_TRUE(uitest::PumpUntil([&] { return text->GetValue() == before || !wizard.IsModal(); }));
            EXPECT_TRUE(wizard.IsModal()) << "the first Escape stays in the wizard";
            EXPECT_EQ(grid->Text(name), before);
            EXPECT_EQ(grid->Number("Ignore first N lines"), 3) << "the other cells keep what was entered";
        }
        // The Escape in the loop left the editor, so no cell takes this one and it reaches the
        // wizard.
        wxUIActionSimulator keys;
        keys.Char(WXK_ESCAPE);
        EXPECT_TRUE(uitest::PumpUntil([&] { return !wizard.IsModal(); })) << "a further Escape cancels";
        checked = true;
    });
    EXPECT_TRUE(checked);
}

// Labels are set in the list control and then reported through LabelEdited, as a finished edit
// would do. The names live in the list and the values in the profile, so each change has to be
// made on both sides at the same index.
TEST(Wizard, NewDeleteUpDownKeepNamesAndValuesTogether)
{
    TempFolder folder;
    TempFolder::Write(folder / "plain.log", "a b c\n");
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "plain.log");
        Next(wizard);
        Next(wizard);
        FieldListBox* list = wizard.fields->List();
        // New: the list's empty last row edited.
        list->GetListCtrl()->SetItemText(1, "B");
        list->LabelEdited(1, "B");
        list->GetListCtrl()->InsertItem(2, "");
        list->GetListCtrl()->SetItemText(2, "C");
        list->LabelEdited(2, "C");
        list->LabelEdited(3, ""); // an empty label adds nothing
        uitest::PumpEvents();
        // The field the wizard starts with, plus B and C. Editing row 0 next renames that first
        // field and adds none.
        ASSERT_EQ(wizard.profile.fields.size(), 3u);
        list->GetListCtrl()->SetItemText(0, "A");
        list->LabelEdited(0, "A");
        EXPECT_EQ(FieldNames(wizard.profile), (std::vector<std::string>{"A", "B", "C"}));

        // Give each field its own width through the grid.
        for (int i = 0; i < 3; ++i) {
            list->Select(i);
            uitest::PumpEvents();
            EXPECT_EQ(wizard.fields->ShownField(), i);
            // The width goes into the grid only; selecting another row stores it in the field
            // being left. The last one, 12 for C, is stored by the Select(0) after the loop.
            wizard.fields->Grid()->SetPropertyValue("Width", 10 + i);
        }
        list->Select(0);
        list->MoveSelected(-1); // first up: nothing
        list->Select(2);
        list->MoveSelected(1); // last down: nothing
        // Moves C from row 2 to row 1. The widths go along, giving A 10, C 12 and B 11, and the
        // selection stays on C.
        list->MoveSelected(-1);
        EXPECT_EQ(ListNames(list), (std::vector<std::string>{"A", "C", "B"}));
        EXPECT_EQ(FieldNames(wizard.profile), (std::vector<std::string>{"A", "C", "B"}));
        EXPECT_EQ(wizard.profile.fields[1].parsingWidth, 12);
        EXPECT_EQ(wizard.profile.fields[2].parsingWidth, 11);
        EXPECT_EQ(list->Selected(), 1);

        // Deleting the shown field shows the one that took its place.
        wizard.fields->Grid()->SetPropertyValue("Width", 99);
        list->DeleteSelected();
        EXPECT_EQ(FieldNames(wizard.profile), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(ListNames(list), (std::vector<std::string>{"A", "B"}));
        EXPECT_EQ(wizard.fields->ShownField(), 1);
        EXPECT_EQ(wizard.fields->Grid()->Number("Width"), 11);
        // The first call deletes B, the second A. This works without a new Select only because a
        // deletion leaves a remaining row selected, even when the last row went.
        list->DeleteSelected();
        list->DeleteSelected();
        EXPECT_TRUE(wizard.profile.fields.empty());
        EXPECT_EQ(list->FieldRows(), 0);
    });
}

TEST(Wizard, PreviewShowsAtMostTheSampledLines)
{
    TempFolder folder;
    // Far more than the 64 lines a new profile samples, so the row count below shows that the
    // limit holds.
    TempFolder::Write(folder / "long.log", Lines(10000));
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "long.log");
        Next(wizard);
        Next(wizard);
        Next(wizard);
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.preview);
        EXPECT_EQ(wizard.preview->List()->GetItemCount(), 64);
        // The only field ends at the line feed, so the column shows the whole line, blank
        // included.
        EXPECT_EQ(ToUtf8(wizard.preview->List()->GetItemText(3, 0)), "line 3");
    });
}

TEST(Wizard, PreviewOfASampleThatDoesNotFitStopsAtOnceAndSaysWhere)
{
    TempFolder folder;
    // The third line is longer than any entry may be.
    TempFolder::Write(folder / "words.log", "12\n34\n" + std::string(3 << 20, 'x') + "\n" + Lines(50000));
    std::vector<std::string> posted;
    // The parsing error arrives through the posted message box handler, not the one that
    // MessageBoxes covers. The lambda refers to a local vector, so the old handler has to be put
    // back before the test ends.
    const PostedMessageBoxHandler old =
        SetPostedMessageBoxHandler([&posted](const std::string& text, unsigned) { posted.push_back(text); });
    apptest::MessageBoxes boxes;
    WizardTextLog wizard(nullptr, {});
    RunWizard(wizard, [&] {
        SetSample(wizard, folder / "words.log");
        Next(wizard);
        Next(wizard);
        Next(wizard);
        EXPECT_EQ(wizard.GetCurrentPage(), wizard.preview);
        // Rows "12" and "34", which were parsed before the long line, stay in the list.
        EXPECT_EQ(wizard.preview->List()->GetItemCount(), 2);
    });
    SetPostedMessageBoxHandler(old);
    // Exactly one message, however many lines follow the one that failed.
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].rfind("Parsing error: ", 0), 0u) << posted[0];
    // Entries count from 0, so entry 2 is the third line.
    EXPECT_NE(posted[0].find("entry=2"), std::string::npos) << posted[0];
}

TEST(Wizard, FinishWritesTheProfileAndAFailedSaveKeepsTheWizardOpen)
{
    RemoveProfiles();
    TempFolder folder;
    TempFolder::Write(folder / "app.log", "x,y\n1,2\n");
    // Counts the calls of the callback given to the wizard, which is due once after a successful
    // Finish and not after a cancel.
    int closed = 0;
    apptest::MessageBoxes boxes;
    {
        WizardTextLog wizard(nullptr, [&closed] { ++closed; });
        const bool finished = RunWizard(wizard, [&] {
            SetSample(wizard, folder / "app.log", "Blocked");
            Next(wizard);
            Next(wizard);
            Next(wizard);
            // A folder where the profile file should go makes the save fail.
            std::filesystem::create_directories(TextLogProfileFolder() + "Blocked.tlpx/inner");
            // Makes sure the box counted next comes from the save and not from an earlier page.
            ASSERT_TRUE(boxes.boxes.empty());
            Next(wizard); // Finish
            ASSERT_EQ(boxes.boxes.size(), 1u);
            EXPECT_EQ(boxes.boxes[0].text.rfind("Error saving file: ", 0), 0u) << boxes.boxes[0].text;
            // The wizard is still up after the failed save, so RunWizard cancels it, which
            // accounts for the false result and the callback not being called.
            EXPECT_TRUE(wizard.IsModal());
            EXPECT_EQ(wizard.GetCurrentPage(), wizard.preview);
        });
        EXPECT_FALSE(finished);
        EXPECT_EQ(closed, 0);
    }
    {
        WizardTextLog wizard(nullptr, [&closed] { ++closed; });
        const bool finished = RunWizard(wizard, [&] {
            SetSample(wizard, folder / "app.log", "App Log");
            Next(wizard);
            Next(wizard);
            Next(wizard);
            Next(wizard);
        });
        EXPECT_TRUE(finished);
        EXPECT_EQ(closed, 1);
        // Built from the defaults plus what the wizard should have worked out: the extension, line
        // feeds as 2, the comma as header delimiter and one field reaching to the end of the line.
        TextLogProfile expected;
        expected.logSourceName = "App Log";
        expected.sampleFile = folder / "app.log";
        expected.extension = "log";
        expected.textLineEndings = 2;
        expected.headerDelimiter = ",";
        expected.fields.emplace_back();
        expected.fields[0].parsingDelimiter = "\n";
        std::string bytes;
        ASSERT_TRUE(ReadWholeFile(TextLogProfileFolder() + "App Log.tlpx", bytes));
        // Comparing the whole text also catches a setting that the wizard changed without being
        // asked, which a check of single members would miss.
        EXPECT_EQ(bytes, ToTextMode(TextLogProfileText({expected})));
    }
    // Also clears away the Blocked.tlpx folder from the first run.
    RemoveProfiles();
}
