/*
 * Runs a wizard of four chained pages that builds up one text log profile. The profile lives in
 * the sheet, and the pages read and change it through m_sheet. Before a page is left, OnChanging
 * asks it to check and store its input, and a refusal keeps it open; once the next page is up,
 * OnChanged lets it fill itself from the profile. The welcome page has to come first, because it
 * loads a stored profile and sets the sample file that the options page reads.
 */
#include "app/WizardTextLog.h"

#include "app/GridEscape.h"
#include "app/RowSpinEditor.h"
#include "app/WizardTextLogRules.h"
#include "controls/CtrlTokenText.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/TextFile.h"
#include "platform/Profile.h"

#include <wx/combobox.h>
#include <wx/filepicker.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The welcome page reads this setting when it is built and writes it once its input is accepted,
// so the next wizard starts with the last accepted sample.
constexpr const char* SettingsSection = "Settings";
constexpr const char* SampleSetting = "Text Log File";

// The token view and the grid of a page: 500 and 310 pixels wide, 430 high.
const wxSize TextSize(500, 430);
const wxSize GridSize(310, 430);

// The name serves as both label and lookup key, so FillGrid and OnWizardNext must use the same
// text. The value must not be negative: the cast would turn -1 into the largest unsigned long.
wxPGProperty* SpinNumber(const char* name, long value, long low, long high, const char* description)
{
    auto* property = new wxUIntProperty(name, name, static_cast<unsigned long>(value));
    property->SetAttribute(wxPG_ATTR_MIN, low);
    property->SetAttribute(wxPG_ATTR_MAX, high);
    return ProfileGrid::Described(property, description);
}

} // namespace

// ---- Pages

WizardTextLogPage::WizardTextLogPage(WizardTextLog* sheet, const char* header)
    : wxWizardPageSimple(sheet), m_sizer(new wxBoxSizer(wxVERTICAL)), m_sheet(sheet)
{
    auto* title = new wxStaticText(this, wxID_ANY, ToWxString(header));
    title->SetFont(title->GetFont().Bold());
    m_sizer->Add(title, 0, wxBOTTOM, 8);
    // The window now owns the sizer. Derived constructors add their controls to m_sizer
    // afterwards, which puts them below the title.
    SetSizer(m_sizer);
}

// The placeholder also matters to WizardTextLog_Options::OnSetActive: it differs from a real
// sample path, so the first visit fills the grid. The label keeps its width when the text changes,
// and a long path loses its middle, leaving the drive and the file name readable.
wxStaticText* WizardTextLogPage::AddSampleLabel()
{
    auto* label = new wxStaticText(this, IDC_SAMPLE_LABEL, "Input:  z:\\logs\\sample_file.txt", wxDefaultPosition,
                                   wxDefaultSize, wxST_NO_AUTORESIZE | wxST_ELLIPSIZE_MIDDLE);
    m_sizer->Add(label, 0, wxEXPAND | wxBOTTOM, 4);
    return label;
}

// ---- Welcome

WizardTextLog_Welcome::WizardTextLog_Welcome(WizardTextLog* sheet)
    : WizardTextLogPage(sheet, "Welcome to Creating a New Text Log Profile.")
{
    auto* intro = new wxStaticText(
        this, wxID_ANY,
        "This wizard allows you to specify the format of text log files.  Define a profile describing individual "
        "fields of an entry.  Varnex can parse and display the log data in columns and provide advance features.  "
        "Start by specifying a sample log file.");
    // The sheet grows to its largest page, so an unwrapped introduction would widen the whole
    // wizard.
    intro->Wrap(800);
    m_sizer->Add(intro, 0, wxBOTTOM, 24);
    m_sizer->Add(new wxStaticText(this, wxID_ANY, "Sample File:"));
    const wxString saved = ToWxString(GetProfileString(SettingsSection, SampleSetting));
    m_sample = new wxFilePickerCtrl(this, IDC_SAMPLE_FILE, saved, wxFileSelectorPromptStr,
                                    wxFileSelectorDefaultWildcardStr, wxDefaultPosition, wxSize(420, -1),
                                    wxFLP_OPEN | wxFLP_USE_TEXTCTRL);
    // The toolkit can leave the box empty though it was made with the path (seen in a later
    // wizard of the same run, for a file that still exists): the box takes it again.
    m_sample->SetPath(saved);
    m_sizer->Add(m_sample, 0, wxBOTTOM, 24);
    m_sizer->Add(new wxStaticText(this, wxID_ANY, "Profile Name:  (leave empty for a one time import)"));
    // The box can be typed into, so a new profile name is possible as well as a stored one. Its
    // list is filled in OnSetActive.
    m_name = new wxComboBox(this, IDC_PROFILE_NAME, wxEmptyString, wxDefaultPosition, wxSize(220, -1), 0, nullptr,
                            wxCB_DROPDOWN | wxCB_SORT);
    m_sizer->Add(m_name);
}

// Runs at each visit, so the list is cleared first; coming back with Back would otherwise add the
// names twice. Profiles without a name are left out, as an empty name stands for a one time
// import.
void WizardTextLog_Welcome::OnSetActive()
{
    m_name->Clear();
    std::vector<TextLogProfile> stored;
    LoadTextLogProfiles(stored);
    for (const TextLogProfile& profile : stored)
        if (!profile.logSourceName.empty())
            m_name->Append(ToWxString(profile.logSourceName));
    // Clear also empties the typed text, so the name chosen earlier is put back.
    if (!m_sheet->profile.logSourceName.empty())
        m_name->SetValue(ToWxString(m_sheet->profile.logSourceName));
}

// The order matters: the sample is checked before anything changes, then Load fills the profile,
// and the sample path and extension are set last so that loaded values do not replace them.
// Returning false makes OnChanging veto the page change.
bool WizardTextLog_Welcome::OnWizardNext()
{
    const std::string path = ToUtf8(m_sample->GetPath());
    const SampleCheck check = CheckSampleFile(path);
    if (!check.error.empty()) {
        ShowMessageBox(check.error, MB_OK | MB_ICONERROR);
        if (check.focusEdit && m_sample->GetTextCtrl())
            m_sample->GetTextCtrl()->SetFocus();
        return false;
    }
    TextLogProfile& profile = m_sheet->profile;
    profile.logSourceName = ToUtf8(m_name->GetValue());
    if (!profile.logSourceName.empty()) {
        std::string error;
        // A failed load stops the page when it comes with an error text. A false result with an
        // empty text goes on to the next page.
        if (!TextLogProfile::Load(profile.logSourceName, profile, error) && !error.empty()) {
            ShowMessageBox(error, MB_OK | MB_ICONERROR);
            return false;
        }
    }
    profile.sampleFile = path;
    // Takes the extension as it stands after Load, so this cannot move above the loading step.
    profile.extension = SampleExtension(path, profile.extension);
    WriteProfileString(SettingsSection, SampleSetting, path);
    return true;
}

// ---- Grids

ProfileGrid::ProfileGrid(wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxPropertyGridManager(parent, id, wxDefaultPosition, size,
                            wxPG_DESCRIPTION | wxPG_SPLITTER_AUTO_CENTER | wxBORDER_THEME | wxTAB_TRAVERSAL)
{
    // The toolkit's additional editors, such as its spin control, are not available to property
    // grids until this call.
    wxPropertyGrid::RegisterAdditionalEditors();
    // Reset and the Append calls work on this page, so it has to exist before the grid is filled.
    AddPage();
    // The manager makes its description box at its first size event and lays the box's texts
    // out for the width it has before that event, a placeholder far below zero, which the
    // toolkit refuses with a critical warning each time a page shows its grid for the first
    // time. Made here, for the width given; the height stays unknown (0), so the first size
    // event places the box as it would have.
    m_width = GetClientSize().x;
    RecreateControls();
}

// Clearing destroys the properties, so pointers to earlier rows are no longer valid. It also frees
// their names, which lets FillGrid append the same rows again.
void ProfileGrid::Reset()
{
    GetPage(0)->Clear();
}

wxArrayString ProfileGrid::Choices(std::initializer_list<const char*> texts)
{
    wxArrayString out;
    for (const char* text : texts)
        out.Add(ToWxString(text));
    return out;
}

// Hands back the same property, so a row can be made, described and appended in one expression.
wxPGProperty* ProfileGrid::Described(wxPGProperty* property, const char* description)
{
    property->SetHelpString(ToWxString(description));
    return property;
}

// Tells a filled grid from an empty one; OnWizardNext relies on this before it reads any row.
bool ProfileGrid::Has(const char* name) const
{
    return GetPropertyByName(name) != nullptr;
}

wxString ProfileGrid::Text(const char* name) const
{
    const wxPGProperty* property = GetPropertyByName(name);
    return property ? property->GetValueAsString() : wxString();
}

// A missing row also answers 0, which is a valid number in these grids, so test with Has where the
// difference matters.
long ProfileGrid::Number(const char* name) const
{
    const wxPGProperty* property = GetPropertyByName(name);
    return property ? property->GetValue().GetLong() : 0;
}

bool ProfileGrid::Flag(const char* name) const
{
    const wxPGProperty* property = GetPropertyByName(name);
    return property && property->GetValue().GetBool();
}

// ---- Options

WizardTextLog_Options::WizardTextLog_Options(WizardTextLog* sheet)
    : WizardTextLogPage(sheet, "Edit global file options.  Here you can choose to ignore lines or parse a line header.")
{
    m_label = AddSampleLabel();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_text = new CtrlTokenText(this, IDC_TOKEN_TEXT, wxDefaultPosition, TextSize);
    m_text->UpdateScrollBars(TextSize.x, TextSize.y);
    m_grid = new ProfileGrid(this, IDC_GRID, GridSize);
    // The proportion of 1 gives the token view all extra width when the sheet is resized, while
    // the grid with 0 keeps its own.
    row->Add(m_text, 1, wxEXPAND | wxRIGHT, 25);
    row->Add(m_grid, 0, wxEXPAND);
    m_sizer->Add(row, 1, wxEXPAND);
}

// The label doubles as the memory of the path last used. Coming back with the same sample leaves
// the rows, and what was entered in them, untouched; a new path rebuilds them.
void WizardTextLog_Options::OnSetActive()
{
    const wxString sample = ToWxString(m_sheet->profile.sampleFile);
    if (m_label->GetLabel() != sample) {
        m_label->SetLabel(sample);
        FillGrid();
    }
}

void WizardTextLog_Options::FillGrid()
{
    TextLogProfile& profile = m_sheet->profile;
    TextFile file(profile.sampleFile);
    // Probe comes before the line ending and the sample text are asked for. When it fails, the
    // grid and the profile stay as they are.
    if (!file.Probe())
        return;
    // 0 stands for "not set yet": the detected line ending is taken in that case, and a stored
    // choice is kept.
    if (profile.textLineEndings == 0)
        profile.textLineEndings = static_cast<int>(file.GetLineEnding());
    m_text->SetWordWrap(false);
    m_text->SetText(file.SampleText(profile.linesToSample, 0, {}).c_str());

    m_grid->Reset();
    // Rows appended after a category fall under it until the next category, so the order of the
    // Append calls decides the grouping.
    m_grid->Append(new wxPropertyCategory("Input"));
    m_grid->Append(SpinNumber("Lines to sample", profile.linesToSample, 0, 500,
                              "Specifies the number of lines to display in the wizard's preview"));
    const wxArrayString endings = ProfileGrid::Choices({"Windows(CR LF)", "Unix(LF)", "Macintosh(CR)"});
    auto* ending = new wxEnumProperty("Line Endings", "Line Endings", endings);
    // The name must equal one of the choices to be found. Otherwise Index answers wxNOT_FOUND and
    // the first choice, "Windows(CR LF)", is selected.
    const int shown = endings.Index(LineEndingName(static_cast<LineEnding>(profile.textLineEndings)));
    ending->SetChoiceSelection(shown == wxNOT_FOUND ? 0 : shown);
    m_grid->Append(
        ProfileGrid::Described(ending, "Specifies how end of lines are encoded.  Default value is auto-detected."));
    m_grid->Append(SpinNumber("Ignore first N lines", profile.ignoreFirstNLines, 0, 100,
                              "Specifies the number of lines to ignore at the beginning of the file."));
    // The choices are suggestions: wxEditEnumProperty also accepts typed text, so a prefix such as
    // "%%" is possible.
    m_grid->Append(
        ProfileGrid::Described(new wxEditEnumProperty("Ignore lines starting with", "Ignore lines starting with",
                                                      ProfileGrid::Choices({"#", "'", "//", "REM", "--", "!"}),
                                                      wxArrayInt(), ToWxString(profile.lineCommentPrefix)),
                               "Ignore all lines starting with the specified string.  Use this to identify comment "
                               "lines."));
    m_grid->Append(new wxPropertyCategory("Header"));
    m_grid->Append(ProfileGrid::Described(
        new wxBoolProperty("Is first line header?", "Is first line header?", profile.isFirstLineHeader),
        "Set to true if the first line in the file is a header row describing the labels of "
        "each field."));
    // A delimiter is guessed from one sampled line when the profile has none. The profile then
    // holds the choice text until OnWizardNext converts the row's text with
    // HeaderDelimiterFromText.
    if (profile.headerDelimiter.empty()) {
        const std::string first = file.SampleText(1, 0, {});
        profile.headerDelimiter = DelimiterChoiceText(std::string(1, GuessFieldDelimiter(first.data(), first.size())));
    }
    m_grid->Append(ProfileGrid::Described(
        new wxEditEnumProperty("Field delimiter", "Field delimiter",
                               ProfileGrid::Choices({",(comma)", "|(pipe)", ";(semi-colon)", ":(colon)", "\\t(tab)"}),
                               wxArrayInt(), ToWxString(profile.headerDelimiter)),
        "Specifies the character used to separate each field in the header row."));
    // The editor is attached by name, so both rows must already be in the grid.
    for (const char* name : {"Lines to sample", "Ignore first N lines"})
        m_grid->GetGrid()->SetPropertyEditor(name, RowSpinEditor::Get());
    m_grid->GetGrid()->ExpandAll();
    // Fits the splitter to the labels, so it follows after the rows are added and expanded.
    m_grid->GetGrid()->SetSplitterLeft(true);
    m_grid->Refresh();
}

bool WizardTextLog_Options::OnWizardNext()
{
    // A grid never filled (the sample was unreadable) keeps the profile's values.
    if (!m_grid->Has("Lines to sample"))
        return true;
    TextLogProfile& profile = m_sheet->profile;
    // The rows allow at most 500 and 100, so narrowing from long to int loses nothing.
    profile.linesToSample = static_cast<int>(m_grid->Number("Lines to sample"));
    profile.ignoreFirstNLines = static_cast<int>(m_grid->Number("Ignore first N lines"));
    profile.textLineEndings = LineEndingFromText(ToUtf8(m_grid->Text("Line Endings")));
    profile.lineCommentPrefix = ToUtf8(m_grid->Text("Ignore lines starting with"));
    profile.isFirstLineHeader = m_grid->Flag("Is first line header?");
    profile.headerDelimiter = HeaderDelimiterFromText(ToUtf8(m_grid->Text("Field delimiter")));
    return true;
}

// ---- Sheet

WizardTextLog::WizardTextLog(wxWindow* parent, std::function<void()> closeSource)
    : wxWizard(parent, wxID_ANY, "New Text Log Profile", wxNullBitmap, wxDefaultPosition,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_closeSource(std::move(closeSource))
{
    welcome = new WizardTextLog_Welcome(this);
    options = new WizardTextLog_Options(this);
    fields = new WizardTextLog_Fields(this);
    preview = new WizardTextLog_Preview(this);
    // Chain links two pages in both directions and returns the second, so this line sets the order
    // for Next and Back. A page left out here could not be reached.
    welcome->Chain(options).Chain(fields).Chain(preview);
    // The sheet takes the size of its largest page.
    for (wxWizardPage* page : std::initializer_list<wxWizardPage*>{welcome, options, fields, preview})
        GetPageAreaSizer()->Add(page);
    Bind(wxEVT_WIZARD_PAGE_CHANGING, &WizardTextLog::OnChanging, this);
    Bind(wxEVT_WIZARD_PAGE_CHANGED, &WizardTextLog::OnChanged, this);
    Bind(wxEVT_CHAR_HOOK, &WizardTextLog::OnCharHook, this);
    KeepKeyboardAfterDropDowns(this);
    // The wizard's own adaptation to the screen (its pages put into scrolled windows) stays
    // off; it is centred as it shows instead.
    SetLayoutAdaptationMode(wxDIALOG_ADAPTATION_MODE_DISABLED);
}

// Answers true when the user finishes the wizard and false when it is cancelled.
bool WizardTextLog::Run()
{
    return RunWizard(welcome);
}

// RunWizard shows the first page and then calls this override, so the centring uses the sheet's
// final size.
int WizardTextLog::ShowModal()
{
    // Centred once its first page is laid out.
    WindowPlacement::CentreOverOwner(this);
    return wxWizard::ShowModal();
}

// The event carries the page being left, and its direction is true for forward. Finish on the last
// page comes through here as a forward step too, so that page's OnWizardNext can still refuse.
void WizardTextLog::OnChanging(wxWizardEvent& event)
{
    auto* page = dynamic_cast<WizardTextLogPage*>(event.GetPage());
    if (page && !(event.GetDirection() ? page->OnWizardNext() : page->OnWizardBack()))
        event.Veto();
}

// Here the event carries the page just shown. This happens in both directions and for the first
// page as well, so OnSetActive must stand being called repeatedly.
void WizardTextLog::OnChanged(wxWizardEvent& event)
{
    if (auto* page = dynamic_cast<WizardTextLogPage*>(event.GetPage()))
        page->OnSetActive();
}

void WizardTextLog::OnCharHook(wxKeyEvent& event)
{
    // The sheet sees Escape first and would take it for Cancel, losing the profile.
    wxWindow* page = GetCurrentPage() ? static_cast<wxWindow*>(GetCurrentPage()) : this;
    // A key the grids have taken ends here. Skip passes the others on; without it the sheet's
    // normal keyboard handling would stop.
    if (!TakeEscapeInGrids(page, event))
        event.Skip();
}

// The callback runs while the PluginMgr instance still exists, so keep this order. It may be left
// empty, and the test is needed because calling an empty std::function throws.
void WizardTextLog::Finished()
{
    if (m_closeSource)
        m_closeSource();
    PluginMgr::DeleteInstance();
}
