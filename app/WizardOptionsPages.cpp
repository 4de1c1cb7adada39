/*
 * Shows program options as property grid rows and writes the edited values back into shared
 * records. Activate builds a page's grid when it is first shown and calls AddRows, which fills the
 * rows from a copy of the record; Ok commits the open editor and calls OnOK, which reads the rows
 * back. The row label is the key between the two steps, so both functions must spell it alike. The
 * time unit and the prompt mode are stored as numbers counted from 1, and a text without a number
 * leaves the stored one as it was.
 */
#include "app/WizardOptionsPages.h"

#include "app/AppVarnex.h"
#include "app/OptionsPropertyRows.h"
#include "controls/UiText.h"
#include "core/PluginMgr.h"

#include <wx/dcbuffer.h>
#include <wx/propgrid/manager.h>
#include <wx/settings.h>

#include <algorithm>
#include <cstdlib>

namespace {

// The position in the list is the stored number: "Minutes" is 2, and "Never" in the next list is
// 3. Reordering the texts would change the meaning of records already filled.
const wxString TimeUnits[] = {"Hours", "Minutes", "Seconds", "Milliseconds"};
const wxString PromptModes[] = {"First Use", "Always", "Never"};
// The record keeps this choice as a flag, and OnOK of the View page compares the row's text with
// the literal "Multi-line", so the second text has to stay equal to it.
const wxString ToolTipModes[] = {"Single line", "Multi-line"};

// A drop-down list without typing; values 1, 2, ... in the order of the texts. A value that
// fits no text shows an empty row.
template <std::size_t N>
wxPGProperty* MakeList(const wxString& label, const wxString (&texts)[N], int value)
{
    wxPGChoices choices;
    for (std::size_t i = 0; i < N; ++i)
        choices.Add(texts[i], static_cast<int>(i + 1));
    auto* row = new wxEnumProperty(label, label, choices, value);
    // With the four time units, 0 and 5 both end here. The row then has an empty text, for which
    // IndexOfText answers 0, and OnOK keeps the record's number.
    if (value < 1 || value > static_cast<int>(N))
        row->SetValueToUnspecified();
    return row;
}

// Compares exactly, case included, and answers the position plus one, so "Seconds" among the time
// units gives 3. Counting from 1 leaves 0 free for "no match", which callers test as false.
int IndexOfText(const wxString& text, const wxString* texts, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (texts[i] == text)
            return static_cast<int>(i + 1);
    }
    return 0;
}

wxPGProperty* MakeBool(const wxString& label, bool value)
{
    return new wxBoolProperty(label, label, value);
}

} // namespace

int ClampAlternatingRows(long long typed)
{
    // The limits are applied while the number is still a long long, because narrowing a huge entry
    // to int first could turn it into an unrelated value. An entry of 1 or -7 becomes 2, and
    // 5000000 becomes 1000000.
    return static_cast<int>(std::clamp<long long>(typed, 2, 1000000));
}

int TimeUnitFromText(const wxString& text)
{
    return IndexOfText(text, TimeUnits, std::size(TimeUnits));
}

int PromptModeFromText(const wxString& text)
{
    return IndexOfText(text, PromptModes, std::size(PromptModes));
}

// ---------------------------------------------------------------------------------------------
// The page

OptionsPage::OptionsPage(wxWindow* parent, const wxString& caption, bool withDescription)
    : wxPanel(parent, wxID_ANY), caption_(caption), withDescription_(withDescription)
{
    // wxAutoBufferedPaintDC needs this style. It also stops the system from erasing the
    // background, so OnPaint has to fill the whole client area itself.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &OptionsPage::OnPaint, this);
    Bind(wxEVT_SIZE, &OptionsPage::OnSize, this);
}

// grid_ is set before AddRows runs, since AddGroup and AddRow append through it without testing
// for null. A later call returns at once and so keeps what the user has entered in the rows.
void OptionsPage::Activate()
{
    if (grid_)
        return;
    // A client size of 0 by 0 gives a grid of 300 by 200 until OnSize brings in the real one.
    const wxSize client = GetClientSize();
    const long style = wxPG_SPLITTER_AUTO_CENTER | wxTAB_TRAVERSAL | wxBORDER_SIMPLE;
    // A page not laid out yet has no size; the grid follows the page's size later.
    grid_ = new wxPropertyGridManager(this, GridId, wxPoint(0, HeaderHeight),
                                      wxSize(std::max(client.x, 300), std::max(client.y - HeaderHeight, 200)), style);
    // The manager lays out its description box by the width its first size event tells it, so
    // the box is turned on after that event.
    grid_->SendSizeEvent();
    if (withDescription_)
        grid_->SetWindowStyleFlag(style | wxPG_DESCRIPTION);
    grid_->AddPage();
    grid_->ShowHeader();
    grid_->SetColumnTitle(0, "Property");
    grid_->SetColumnTitle(1, "Value");
    if (withDescription_)
        grid_->SetDescBoxHeight(DescriptionLines * GetCharHeight() + 8);
    // Groups come expanded; a font row stays one row until it is opened.
    AddRows();
    grid_->SelectPage(0);
}

void OptionsPage::Ok()
{
    if (!grid_)
        return;
    // Has to come before OnOK: a value still being typed lives in the editor control, while OnOK
    // reads the values held by the rows.
    grid_->GetGrid()->CommitChangesFromEditor();
    OnOK();
}

// Labels must be unique within a page, since the lookup answers the first match. Before Activate
// there is no grid and the answer is null, which BoolOf and TextOf turn into false and an empty
// text.
wxPGProperty* OptionsPage::Row(const wxString& label) const
{
    return grid_ ? grid_->GetPropertyByLabel(label) : nullptr;
}

// The returned category goes to AddRow as the group. The grid owns what is appended to it, so
// callers must not delete a group or a row.
wxPGProperty* OptionsPage::AddGroup(const wxString& label)
{
    return grid_->Append(new wxPropertyCategory(label, label));
}

// Without a group, Append puts the row under the category appended last, or at the top level while
// there is none. A row meant to stand outside the groups must therefore be added before the first
// AddGroup.
wxPGProperty* OptionsPage::AddRow(wxPGProperty* row, const wxString& description, wxPGProperty* group)
{
    row->SetHelpString(description);
    return group ? grid_->AppendIn(group, row) : grid_->Append(row);
}

// A row with an unspecified value holds a null variant, so that is tested before GetBool. It
// counts as false, as does a label that matches no row.
bool OptionsPage::BoolOf(const wxString& label) const
{
    const wxPGProperty* row = Row(label);
    return row && !row->GetValue().IsNull() && row->GetValue().GetBool();
}

// Gives the text as the row displays it. For a drop-down row this is the chosen text and not its
// number, which is why OnOK passes it through the text-to-number functions.
wxString OptionsPage::TextOf(const wxString& label) const
{
    const wxPGProperty* row = Row(label);
    return row ? row->GetValueAsString() : wxString();
}

void OptionsPage::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(wxBrush(GetBackgroundColour()));
    dc.Clear();
    // A flat band of the highlight colour, a short blend, and a flat band of the face colour.
    const wxColour start = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNHIGHLIGHT);
    const wxColour end = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
    const int width = GetClientSize().x;
    // With a HeaderHeight of 40, top is 16 and bottom is 40 - 24 * 60 / 100 = 26 in whole numbers.
    // The highlight covers 0 to 16, the blend 16 to 26 and the face colour 26 to 40.
    const int top = HeaderHeight * 40 / 100;
    const int bottom = HeaderHeight - (HeaderHeight - top) * 60 / 100;
    // A visible pen would outline each rectangle and show as lines between the parts of the band.
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(start));
    dc.DrawRectangle(0, 0, width, top);
    dc.GradientFillLinear(wxRect(0, top, width, bottom - top), start, end, wxSOUTH);
    dc.SetBrush(wxBrush(end));
    dc.DrawRectangle(0, bottom, width, HeaderHeight - bottom);

    wxFont bold = GetFont();
    bold.MakeBold();
    dc.SetFont(bold);
    dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
    dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
    const wxString caption = caption_.Left(256);
    // The measured height centres the text: 16 pixels of text in the 40 pixel band start at 12.
    const wxSize extent = dc.GetTextExtent(caption);
    dc.DrawText(caption, 10, (HeaderHeight - extent.y) / 2);
}

void OptionsPage::OnSize(wxSizeEvent& event)
{
    if (grid_) {
        const wxSize client = GetClientSize();
        // A client height of 60 leaves 20 under the band, but the grid still gets 50 and reaches
        // past the page's lower edge.
        grid_->SetSize(0, HeaderHeight, client.x, std::max(client.y - HeaderHeight, 50));
    }
    // The band spans the full width, so it is redrawn at each new size. Erasing is left out
    // because OnPaint clears the page in its buffer.
    Refresh(false);
    event.Skip();
}

// ---------------------------------------------------------------------------------------------
// General

WizardOptions_PageGeneral::WizardOptions_PageGeneral(wxWindow* parent) : OptionsRecordPage(parent, "General", true)
{
    // Captures nothing, so it does not depend on the page still existing. Without an application
    // object or its commands it just reads the extension list again. AddRows hands action_ to the
    // button, so a replacement belongs before the first Activate.
    action_ = [] {
        if (AppVarnex* app = AppVarnex::Get(); app && app->GetCommands())
            app->GetCommands()->OnFileAssociations();
        return ToWxString(PluginMgr::Instance().GetExtensionList());
    };
}

void WizardOptions_PageGeneral::AddRows()
{
    const OptionData values = Values();
    wxPGProperty* startup = AddGroup("Startup");
    AddRow(MakeBool("Show Splash Screen", values.showSplashScreen),
           "When true, Varnex displays the splash screen for a few seconds on startup.  Set this to false to disable "
           "the splash screen.",
           startup);
    AddRow(MakeBool("Play Splash Sound", values.playSplashSound),
           "When true, Varnex plays the splash sound on startup.  Set this to false to disable the splash sound.",
           startup);
    // This row has no field in the record and OnOK does not read it; its effect comes from running
    // the action.
    auto* associations = new MfcPropertyGridActionButton("File Type Associations",
                                                         ToWxString(PluginMgr::Instance().GetExtensionList()), action_);
    AddRow(associations, MfcPropertyGridActionButton::Description, startup);
    wxPGProperty* shutdown = AddGroup("Shutdown");
    AddRow(MakeBool("Confirm Exit", values.confirmExit), "When Alt+F4 is pressed, display a dialog to confirm.",
           shutdown);
}

// Without a record there is nowhere to write, although the page can still be shown with default
// values. The caller sees the new values through the shared record. A label spelled differently
// from AddRows would store false without any error.
void WizardOptions_PageGeneral::OnOK()
{
    if (!data_)
        return;
    data_->showSplashScreen = BoolOf("Show Splash Screen");
    data_->playSplashSound = BoolOf("Play Splash Sound");
    data_->confirmExit = BoolOf("Confirm Exit");
}

// ---------------------------------------------------------------------------------------------
// File

WizardOptions_PageFile::WizardOptions_PageFile(wxWindow* parent) : OptionsRecordPage(parent, "File", true)
{
}

void WizardOptions_PageFile::AddRows()
{
    const OptionData values = Values();
    wxPGProperty* series = AddGroup("File Series");
    AddRow(new wxStringProperty("File Name Mask", "File Name Mask", ToWxString(values.fileNameMask)),
           "Regular expression to identify and parse the sequence number from a file series.  First matching group "
           "($1) should parse the sequence number.",
           series);
    AddRow(MakeBool("Confirm Open Next File", values.confirmOpenNextFile),
           "When refreshing a log, display a dialog to confirm before opening the next file in a series.", series);
}

void WizardOptions_PageFile::OnOK()
{
    if (!data_)
        return;
    data_->fileNameMask = ToUtf8(TextOf("File Name Mask"));
    data_->confirmOpenNextFile = BoolOf("Confirm Open Next File");
}

// ---------------------------------------------------------------------------------------------
// Edit

WizardOptions_PageEdit::WizardOptions_PageEdit(wxWindow* parent) : OptionsRecordPage(parent, "Edit", true)
{
}

void WizardOptions_PageEdit::AddRows()
{
    const OptionData values = Values();
    // Added before the "Find" category exists, so the row stays above that group.
    AddRow(MakeBool("Wrap Bookmark Search", values.wrapBookmarkSearch),
           "When true, searching for bookmarks will wrap to the top or bottom and continue searching.  Set to false to "
           "stop searching when the top or bottom of the log is reached.");
    wxPGProperty* find = AddGroup("Find");
    AddRow(MakeBool("Select Found Entries", values.selectFoundEntries),
           "Select the plain text match in the message detail window and scrolls so it is visible.  Does not apply "
           "to regular or boolean expressions.",
           find);
}

void WizardOptions_PageEdit::OnOK()
{
    if (!data_)
        return;
    data_->wrapBookmarkSearch = BoolOf("Wrap Bookmark Search");
    data_->selectFoundEntries = BoolOf("Select Found Entries");
}

// ---------------------------------------------------------------------------------------------
// View

WizardOptions_PageView::WizardOptions_PageView(wxWindow* parent) : OptionsRecordPage(parent, "View", true)
{
}

void WizardOptions_PageView::AddRows()
{
    const OptionData values = Values();
    AddRow(MakeList("Color by Time", TimeUnits, values.timeColorUnit),
           "Select the time granularity used for assigning unique colors to time spans.  Used when coloring by Time.");
    // The range given here is narrower than what OnOK accepts: 50 read from the row is stored as
    // 50.
    AddRow(new SpinNumberProperty("Color Alternating Rows", values.alternatingRows, 2, 20),
           "Colors every N row.  Used when coloring by Alternating Rows");
    AddRow(MakeBool("Show Indention", values.showIndentation),
           "When true, the message column adjusts its content to the right by their indent level as specified in "
           "some log files.  Set this to false to ignore the indent value and left justify all log messages.");
    AddRow(new OptionsFontProperty("Font", FontFromOption(values.proportionalFont), false),
           "The font used to display entries in the main view.");
    AddRow(new OptionsFontProperty("Fixed Font", FontFromOption(values.fixedFont), true),
           "The fixed font used to display entries in the main view.  This font is used for the Binary Log source and "
           "other sources that require a fixed font for correct display.");
    // Turns the flag into the list's numbers: true is 2, "Multi-line", and false is 1, "Single
    // line".
    AddRow(MakeList("Tool Tips", ToolTipModes, values.multiLineToolTips ? 2 : 1),
           "Specify what type of tool tips to use in the main view.  Single line will expand in-place horizontally "
           "when all the contents aren't visible.  Multi-line will expand vertically as well.");
}

void WizardOptions_PageView::OnOK()
{
    if (!data_)
        return;
    // An empty row answers 0 and leaves the record alone, so a stored number that matched no text
    // survives OK.
    if (const int unit = TimeUnitFromText(TextOf("Color by Time")))
        data_->timeColorUnit = unit;
    // Read as text: a typed number beyond the spin's range, even beyond a long, still counts
    // (strtoll saturates).
    const std::string rows = ToUtf8(TextOf("Color Alternating Rows"));
    char* end = nullptr;
    const long long typed = std::strtoll(rows.c_str(), &end, 10);
    // strtoll leaves end at the start when it finds no number, so an empty text or "abc" keeps the
    // old value. "12abc" gives 12, and "1" is raised to 2.
    if (end != rows.c_str())
        data_->alternatingRows = ClampAlternatingRows(typed);
    data_->showIndentation = BoolOf("Show Indention");
    wxFont font;
    if (wxPGProperty* row = Row("Font")) {
        font << row->GetValue();
        if (font.IsOk())
            data_->proportionalFont = OptionFromFont(font);
    }
    if (wxPGProperty* row = Row("Fixed Font")) {
        font << row->GetValue();
        if (font.IsOk())
            data_->fixedFont = OptionFromFont(font);
    }
    // Any other text, an empty one included, stores false.
    data_->multiLineToolTips = TextOf("Tool Tips") == "Multi-line";
}

// ---------------------------------------------------------------------------------------------
// Filter

WizardOptions_PageFilter::WizardOptions_PageFilter(wxWindow* parent) : OptionsRecordPage(parent, "Filter", true)
{
}

void WizardOptions_PageFilter::AddRows()
{
    const OptionData values = Values();
    AddRow(MakeBool("Include Bookmarks", values.includeBookmarks),
           "When true, bookmarked entries will be included in all filters.  Set to false to hide bookmarked entries "
           "in filtered views.");
    AddRow(MakeBool("Show Stats", values.showStats),
           "When true, completion of applying a filter will display a dialog with statistics on how long the "
           "fitlering took.");
    // Unlike "Color by Time", a stored number outside the list is shown as the first choice: 0 or
    // 7 becomes 1, "First Use", and OK then writes that 1 into the record.
    const int prompt = values.promptForVariables == 2 || values.promptForVariables == 3 ? values.promptForVariables : 1;
    AddRow(MakeList("Prompt for Variables", PromptModes, prompt),
           "When activating a filter, this option allows for prompting a dialog to input user variables for the "
           "fitler.  Select 'First Use', 'Always', or 'Never'.");
    AddRow(MakeBool("Autosave Filters", values.autosaveFilters),
           "When true, changes to a filter group will cause those changes to be written to disk automatically.");
}

void WizardOptions_PageFilter::OnOK()
{
    if (!data_)
        return;
    data_->includeBookmarks = BoolOf("Include Bookmarks");
    data_->showStats = BoolOf("Show Stats");
    if (const int mode = PromptModeFromText(TextOf("Prompt for Variables")))
        data_->promptForVariables = mode;
    data_->autosaveFilters = BoolOf("Autosave Filters");
}
