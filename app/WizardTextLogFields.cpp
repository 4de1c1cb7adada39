// The Fields and Preview pages of the new-profile wizard.

#include "app/WizardTextLog.h"

#include "app/RowSpinEditor.h"
#include "app/WizardTextLogRules.h"
#include "controls/CListCtrlEx.h"
#include "controls/CtrlTokenText.h"
#include "controls/UiText.h"
#include "core/Formatting.h"
#include "core/LogEntry.h"
#include "core/MessageBox.h"
#include "core/TextFile.h"
#include "textlogs/FieldLog.h"

#include <wx/bmpbuttn.h>
#include <wx/listctrl.h>
#include <wx/propgrid/advprops.h>
#include <wx/propgrid/props.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/wupdlock.h>

#include <algorithm>
#include <memory>

namespace {

// Used both as the sample control's initial size and as the size handed to UpdateScrollBars, so
// the two agree.
const wxSize TextSize(500, 430);

// The name serves as the label and as the key by which StoreField and ShowPropertiesForMethod find
// the property, so a rename has to be made in all those places. An editable enum takes any typed
// text besides the choices; without choices it is a plain text row.
wxPGProperty* FreeText(const char* name, const std::string& value, const char* description,
                       std::initializer_list<const char*> choices = {})
{
    return ProfileGrid::Described(
        new wxEditEnumProperty(name, name, ProfileGrid::Choices(choices), wxArrayInt(), ToWxString(value)),
        description);
}

constexpr const char* FormatDescription = "Specifies the parsing format of the field profile.  Examples:\n"
                                          "\"2006-06-13 12:22:01\"    \"%Y-%m-%d %H:%M:%S\"\n"
                                          "\"06/13/06 12:22:01 pm\"    \"%m/%d/%y %I:%M:%S %p\"\n"
                                          "\"12:22:01.987\"    \"%H:%M:%S:%OS\"\n"
                                          "\"Fri Jan 24 08:33:14 2003\"    \"%a %b %d %H:%M:%S %Y\"";

// The properties whose visibility depends on the method. Method, Alignment and Exclude are left
// out and so stay visible whatever is chosen. A name used in ShowPropertiesForMethod has to be
// here too, or it is never hidden.
constexpr const char* MethodProperties[] = {"Format",         "Width",     "Base",    "Delimiter",
                                            "Text Qualifier", "Start Tag", "End Tag", "Reformat"};

} // namespace

// ---- Field grid

FieldPropertyGridCtrl::FieldPropertyGridCtrl(wxWindow* parent, wxWindowID id, const wxSize& size)
    : ProfileGrid(parent, id, size)
{
    // A new method only changes which rows are visible. The profile is untouched until StoreField
    // reads the grid.
    Bind(wxEVT_PG_CHANGED, [this](wxPropertyGridEvent& event) {
        if (event.GetPropertyName() == "Method")
            ShowPropertiesForMethod(ToUtf8(event.GetProperty()->GetValueAsString()));
        event.Skip();
    });
}

// Rows are hidden rather than removed, so StoreField can still read them all and the values of one
// method survive a switch to another and back. "Fixed Width" leaves only Width of the eight
// visible; "Real", or a text that matches no branch, hides all eight.
void FieldPropertyGridCtrl::ShowPropertiesForMethod(const std::string& method)
{
    std::vector<std::string> shown;
    if (method == "Delimited")
        shown = {"Delimiter", "Text Qualifier"};
    else if (method == "Enclosure")
        shown = {"Start Tag", "End Tag"};
    else if (method == "Integer")
        shown = {"Base"};
    else if (method == "Date/Time" || method == "Regular Expression")
        shown = {"Format", "Reformat"};
    else if (method == "Fixed Width")
        shown = {"Width"};
    for (const char* name : MethodProperties)
        if (wxPGProperty* property = GetPropertyByName(name))
            property->Hide(std::find(shown.begin(), shown.end(), name) == shown.end());
    GetGrid()->RefreshGrid();
}

// ---- Field list

FieldListBox::FieldListBox(WizardTextLog_Fields* page, wxWindow* parent, wxWindowID id, const wxSize& size)
    : wxEditableListBox(parent, id, "Fields", wxDefaultPosition, size,
                        wxEL_ALLOW_NEW | wxEL_ALLOW_EDIT | wxEL_ALLOW_DELETE | wxBORDER_THEME),
      m_page(page)
{
    // The list box's own handlers move and delete rows only; these keep the fields in step.
    GetUpButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(-1); });
    // The button handlers do not call Skip, so the event stops here and the list box's own handler
    // does not move or delete a second row.
    GetDownButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { MoveSelected(1); });
    GetDelButton()->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); });
    wxListCtrl* list = GetListCtrl();
    // Skip lets the list box finish its own part of the edit, such as adding a new empty last row.
    // LabelEdited runs before that happens.
    list->Bind(wxEVT_LIST_END_LABEL_EDIT, [this](wxListEvent& event) {
        event.Skip();
        if (!event.IsEditCancelled())
            LabelEdited(event.GetIndex(), event.GetLabel());
    });
    // The empty last row has no field behind it, so selecting it passes -1 and clears the grid.
    list->Bind(wxEVT_LIST_ITEM_SELECTED, [this](wxListEvent& event) {
        event.Skip();
        m_page->ShowField(event.GetIndex() < FieldRows() ? static_cast<int>(event.GetIndex()) : -1);
    });
    // The grid is cleared only when no row is left selected. If another row already holds the
    // selection, its field must stay shown.
    list->Bind(wxEVT_LIST_ITEM_DESELECTED, [this](wxListEvent& event) {
        event.Skip();
        if (Selected() < 0)
            m_page->ShowField(-1);
    });
}

// Counts the profile's fields, not the list's rows. With three fields, rows 0 to 2 stand for
// fields and row 3 is the empty one, whose index equals this count.
long FieldListBox::FieldRows() const
{
    return static_cast<long>(m_page->Profile().fields.size());
}

// Gives the first selected row, or -1 when there is none.
long FieldListBox::Selected() const
{
    return m_listCtrl->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED);
}

// Changing the state raises the selected event, so this also leads to ShowField through the
// constructor's handler.
void FieldListBox::Select(long row)
{
    GetListCtrl()->SetItemState(row, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                                wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
}

// Swaps the selected field with its neighbour in both the list and the profile. For A, B, C with
// row 1 selected, step -1 gives i = 1 and j = 0, the order B, A, C, and row 0 selected.
void FieldListBox::MoveSelected(int step)
{
    wxListCtrl* list = GetListCtrl();
    const long i = Selected();
    const long j = i + step;
    // Both rows must stand for fields. Of three fields the last cannot move down, because j = 3 is
    // the empty row.
    if (!list || i < 0 || i >= FieldRows() || j < 0 || j >= FieldRows())
        return;
    wxWindowUpdateLocker frozen(this);
    // Stores the grid's edits while index i still means the moved field. After the swap the same
    // index would name its neighbour and the edits would land there.
    m_page->ShowField(-1);
    const wxString text = list->GetItemText(i);
    list->SetItemText(i, list->GetItemText(j));
    list->SetItemText(j, text);
    std::swap(m_page->Profile().fields[static_cast<std::size_t>(i)],
              m_page->Profile().fields[static_cast<std::size_t>(j)]);
    // Selected() takes the first selected row, so a selection left on i could hide the one on j.
    list->SetItemState(i, 0, wxLIST_STATE_SELECTED);
    Select(j);
    m_page->ShowField(static_cast<int>(j));
}

void FieldListBox::DeleteSelected()
{
    wxListCtrl* list = GetListCtrl();
    const long i = Selected();
    if (i < 0 || i >= FieldRows())
        return;
    auto& fields = m_page->Profile().fields;
    // The removed field's grid values are dropped, not stored into its neighbour.
    m_page->ShowField(-1);
    // ShowField(-1) has written the grid into this field, which now goes, and has left no field
    // shown. Events raised by DeleteItem therefore find nothing to store.
    fields.erase(fields.begin() + i);
    list->DeleteItem(i);
    // The selection stays at the same position, or moves to the new last field. Deleting row 2 of
    // three gives min(2, 1) = 1; deleting the only field gives min(0, -1) = -1 and selects
    // nothing.
    const long next = std::min(i, FieldRows() - 1);
    if (next >= 0) {
        Select(next);
        m_page->ShowField(static_cast<int>(next));
    }
}

// Renames an existing field, or appends one when the edited row is the empty last one. An empty
// text adds no field, but it may replace the name of an existing one.
void FieldListBox::LabelEdited(long row, const wxString& text)
{
    auto& fields = m_page->Profile().fields;
    if (row >= 0 && row < FieldRows()) {
        fields[static_cast<std::size_t>(row)].name = ToUtf8(text);
    } else if (row == FieldRows() && !text.empty()) {
        TextLogProfile::FieldData field;
        field.name = ToUtf8(text);
        fields.push_back(field);
        // The list is still handling the edit event here, so selecting the new row waits until
        // that is done.
        CallAfter([this, row] {
            Select(row);
            m_page->ShowField(static_cast<int>(row));
        });
    }
}

// ---- Fields page

WizardTextLog_Fields::WizardTextLog_Fields(WizardTextLog* sheet)
    : WizardTextLogPage(sheet,
                        "Define fields that compose an entry.  Here you can add fields and specify their format.")
{
    m_label = AddSampleLabel();
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    m_text = new CtrlTokenText(this, IDC_TOKEN_TEXT, wxDefaultPosition, TextSize);
    m_text->UpdateScrollBars(TextSize.x, TextSize.y);
    auto* side = new wxBoxSizer(wxVERTICAL);
    m_list = new FieldListBox(this, this, IDC_FIELD_LIST, wxSize(310, 174));
    m_grid = new FieldPropertyGridCtrl(this, IDC_GRID, wxSize(310, 255));
    side->Add(m_list, 0, wxEXPAND | wxBOTTOM, 2);
    side->Add(m_grid, 1, wxEXPAND);
    // Spare width goes to the sample text; the column with list and grid keeps its own width.
    row->Add(m_text, 1, wxEXPAND | wxRIGHT, 25);
    row->Add(side, 0, wxEXPAND);
    m_sizer->Add(row, 1, wxEXPAND);
}

// This is the sheet's own profile, not a copy: edits made here are what the Preview page parses
// and Finish saves.
TextLogProfile& WizardTextLog_Fields::Profile() const
{
    return m_sheet->profile;
}

void WizardTextLog_Fields::OnSetActive()
{
    m_label->SetLabel(ToWxString(Profile().sampleFile));
    // The grid and the shown index are cleared before the list is refilled, so that selection
    // events raised by the refill cannot store old grid values into a field.
    m_grid->Reset();
    m_shownField = -1;
    FillFieldList();
}

// Loads the sample text, completes the field list from the header line and shows the names. If the
// file cannot be probed, text, list and profile stay as they are.
void WizardTextLog_Fields::FillFieldList()
{
    TextLogProfile& profile = Profile();
    TextFile file(profile.sampleFile);
    if (!file.Probe())
        return;
    // With 2 ignored lines, a header line and 100 lines to sample, skip is 3 and SampleText is
    // called with 103 and 3.
    const int skip = profile.ignoreFirstNLines + (profile.isFirstLineHeader ? 1 : 0);
    m_text->SetWordWrap(false);
    m_text->SetText(file.SampleText(skip + profile.linesToSample, skip, profile.lineCommentPrefix).c_str());
    if (profile.isFirstLineHeader && !profile.headerDelimiter.empty()) {
        std::vector<std::string> parts;
        std::uint64_t offset = 0;
        file.ReadHeaderFields(profile.headerDelimiter[0], parts, offset);
        // Starting at the present count keeps the fields already defined when the page is entered
        // again. With two fields and five header parts, only parts 2 to 4 are added. An empty part
        // still adds a field, with its default name, so that later fields keep their position.
        for (std::size_t i = profile.fields.size(); i < parts.size(); ++i) {
            TextLogProfile::FieldData field;
            if (!parts[i].empty())
                field.name = parts[i];
            profile.fields.push_back(field);
        }
    }
    // Guarantees at least one field, which the back() below depends on.
    if (profile.fields.empty())
        profile.fields.emplace_back();
    // The last field ends at the line end, whatever delimiter it had before. This is applied on
    // each fill, after the header may have added fields.
    profile.fields.back().parsingDelimiter.assign(1, '\n');
    wxArrayString names;
    for (const TextLogProfile::FieldData& field : profile.fields)
        names.Add(ToWxString(field.name));
    m_list->SetStrings(names);
}

// Stores the field being left, then rebuilds the grid for the given one. The order matters because
// StoreField reads the grid that Reset empties. A negative or too large index leaves an empty grid
// and no shown field. Calling it for the field already shown stores nothing and reloads the grid
// from the profile.
void WizardTextLog_Fields::ShowField(int index)
{
    if (m_shownField >= 0 && m_shownField != index)
        StoreField(m_shownField);
    m_shownField = index;
    wxWindowUpdateLocker frozen(m_grid);
    m_grid->Reset();
    auto& fields = Profile().fields;
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size()) {
        m_shownField = -1;
        return;
    }
    TextLogProfile::FieldData& field = fields[static_cast<std::size_t>(index)];
    // This puts the display text into the profile itself: a stored "," becomes ",(comma)" until
    // StoreField cuts it back. A shown field therefore has to pass through StoreField before the
    // profile is used. Converting twice does no harm, since a display text is returned unchanged.
    if (field.parsingMethod == "Delimited") {
        field.parsingDelimiter = DelimiterChoiceText(field.parsingDelimiter);
        field.parsingTextQualifier = QualifierChoiceText(field.parsingTextQualifier);
    }
    m_grid->Append(new wxPropertyCategory("Parsing"));
    const wxArrayString methods = ProfileGrid::Choices(
        {"Date/Time", "Delimited", "Enclosure", "Fixed Width", "Integer", "Real", "Regular Expression"});
    auto* method = new wxEnumProperty("Method", "Method", methods);
    const int chosen = methods.Index(ToWxString(field.parsingMethod));
    if (chosen != wxNOT_FOUND)
        method->SetChoiceSelection(chosen);
    m_grid->Append(ProfileGrid::Described(method, "Parsing method to use."));
    m_grid->Append(FreeText("Format", field.parsingFormat, FormatDescription));
    // A negative width is shown as 0, because the cast would otherwise turn it into a huge
    // unsigned number.
    auto* width = new wxUIntProperty("Width", "Width", static_cast<unsigned long>(std::max(0, field.parsingWidth)));
    width->SetAttribute(wxPG_ATTR_MIN, 2L);
    width->SetAttribute(wxPG_ATTR_MAX, 500L);
    m_grid->Append(ProfileGrid::Described(width, "Specifies the length of the fixed width field to parse."));
    // Unlike the width, 0 is a valid entry here and means auto-detect. The upper limit of 36
    // covers the ten digits and 26 letters.
    auto* base = new wxUIntProperty("Base", "Base", static_cast<unsigned long>(std::max(0, field.parsingBase)));
    base->SetAttribute(wxPG_ATTR_MIN, 0L);
    base->SetAttribute(wxPG_ATTR_MAX, 36L);
    m_grid->Append(
        ProfileGrid::Described(base, "Specifies the numeral base of the number to parse.  Set to 0 to auto-detect with "
                                     "prefixes:  0 for octal(base 8), 0x for hexadecimal(base 16), or no prefix for "
                                     "decimal(base 10)."));
    // StoreField resolves the escape and keeps one character, so "|(pipe)" is stored as "|". The
    // words in brackets are only for the reader.
    m_grid->Append(FreeText("Delimiter", field.parsingDelimiter,
                            "Specifies the character used to terminate field parsing.",
                            {"\\n(End of line)", ",(comma)", "|(pipe)", ";(semi-colon)", ":(colon)", "\\t(tab)"}));
    m_grid->Append(FreeText("Text Qualifier", field.parsingTextQualifier,
                            "Specifies the character used to qualify literal text which is allowed to embed the field "
                            "delimiter.  Qualifier is optional and is escaped via double qualifiers such as \"\".",
                            {"(none)", "\"(double quote)", "'(single quote)"}));
    m_grid->Append(FreeText("Start Tag", field.parsingStartTag,
                            "Specifies the sequence of characters that opens the enclosure.  The starting tag is not "
                            "included in the output."));
    m_grid->Append(FreeText("End Tag", field.parsingEndTag,
                            "Specifies the sequence of characters that closes the enclosure.  The ending tag is not "
                            "included in the output."));
    m_grid->Append(new wxPropertyCategory("Output"));
    const wxArrayString alignments = ProfileGrid::Choices({"Left", "Center", "Right"});
    auto* alignment = new wxEnumProperty("Alignment", "Alignment", alignments);
    const int aligned = alignments.Index(ToWxString(field.outputAlignment));
    if (aligned != wxNOT_FOUND)
        alignment->SetChoiceSelection(aligned);
    m_grid->Append(ProfileGrid::Described(alignment, "Specifies the horizontal alignment of data within the column"));
    m_grid->Append(ProfileGrid::Described(new wxBoolProperty("Exclude", "Exclude", field.outputExclude),
                                          "Set to true to ignore this field."));
    // Although listed under Output, this row follows the method: it is visible only together with
    // Format.
    m_grid->Append(FreeText("Reformat", field.outputFormat,
                            "Specifies how the parsed input will be reformatted for display.  Leave empty for no "
                            "transformations."));
    // The editor is set by property name, so both rows must have been appended before.
    for (const char* name : {"Width", "Base"})
        m_grid->GetGrid()->SetPropertyEditor(name, RowSpinEditor::Get());
    m_grid->GetGrid()->ExpandAll();
    m_grid->GetGrid()->SetSplitterLeft(true);
    // The change event comes only from edits by the user, so the first filtering for the loaded
    // method has to be done here.
    m_grid->ShowPropertiesForMethod(field.parsingMethod);
}

// Reads back all values, including those of hidden rows. The name is not among them, because
// LabelEdited writes it directly. Without the check for "Method", an emptied grid would overwrite
// the field with blanks.
void WizardTextLog_Fields::StoreField(int index)
{
    auto& fields = Profile().fields;
    if (index < 0 || static_cast<std::size_t>(index) >= fields.size() || !m_grid->Has("Method"))
        return;
    TextLogProfile::FieldData& field = fields[static_cast<std::size_t>(index)];
    field.parsingMethod = ToUtf8(m_grid->Text("Method"));
    field.parsingFormat = UnescapeC(ToUtf8(m_grid->Text("Format")));
    field.parsingWidth = static_cast<int>(m_grid->Number("Width"));
    field.parsingBase = static_cast<int>(m_grid->Number("Base"));
    // Undoes the display texts set by ShowField: "\t(tab)" becomes a single TAB here, and "(none)"
    // becomes an empty qualifier below.
    field.parsingDelimiter = FieldDelimiterFromText(ToUtf8(m_grid->Text("Delimiter")));
    field.parsingTextQualifier = QualifierFromText(ToUtf8(m_grid->Text("Text Qualifier")));
    field.parsingStartTag = UnescapeC(ToUtf8(m_grid->Text("Start Tag")));
    field.parsingEndTag = UnescapeC(ToUtf8(m_grid->Text("End Tag")));
    field.outputExclude = m_grid->Flag("Exclude");
    field.outputFormat = ToUtf8(m_grid->Text("Reformat"));
    field.outputAlignment = ToUtf8(m_grid->Text("Alignment"));
}

// Shared by Next and Back, so edits are kept in both directions, and it never holds the page. The
// field is stored while the grid still has its rows; the index is cleared before the list is
// emptied, so that deselect events do not store again.
bool WizardTextLog_Fields::Leave()
{
    if (m_shownField >= 0)
        StoreField(m_shownField);
    m_shownField = -1;
    m_list->GetListCtrl()->DeleteAllItems();
    m_grid->Reset();
    return true;
}

// ---- Preview

WizardTextLog_Preview::WizardTextLog_Preview(WizardTextLog* sheet) : WizardTextLogPage(sheet, "Preview sample results")
{
    m_label = AddSampleLabel();
    m_list = new CListCtrlEx(this, IDC_LIST, wxDefaultPosition, wxSize(835, 430), wxBORDER_THEME);
    m_list->SetExtendedStyle(ListExFullRowSelect | ListExHeaderDragDrop | ListExLabelTip);
    m_sizer->Add(m_list, 1, wxEXPAND);
}

// Gives 1 up to and including linesToSample entries and 0 beyond: with 100, a count of 100 gives 1
// and 101 gives 0. A negative setting counts as 0. The pointer must be the page itself, as passed
// to BuildIndex.
int WizardTextLog_Preview::SampleProgress(int, unsigned entryCount, void* page)
{
    const auto* self = static_cast<WizardTextLog_Preview*>(page);
    return entryCount <= static_cast<unsigned>(std::max(0, self->m_sheet->profile.linesToSample)) ? 1 : 0;
}

// Parses the sample afresh with a temporary FieldLog on each visit, so changes made on the earlier
// pages show up without saving the profile.
void WizardTextLog_Preview::OnSetActive()
{
    const TextLogProfile& profile = m_sheet->profile;
    if (m_label->GetLabel() != ToWxString(profile.sampleFile))
        m_label->SetLabel(ToWxString(profile.sampleFile));
    m_list->DeleteAllItems();
    // Fields may have been added, removed or renamed since the last visit, so the columns are
    // rebuilt too.
    while (m_list->GetColumnCount() > 0)
        m_list->DeleteColumn(0);

    FieldLog source(profile);
    const char* error = source.Open(profile.sampleFile.c_str());
    // Both null and an empty text count as success. After an error the list stays empty.
    if (error && *error) {
        ShowMessageBox(error, MB_OK | MB_ICONERROR);
        return;
    }
    source.BuildIndex(false, &WizardTextLog_Preview::SampleProgress, this);
    for (int c = 0; c < source.GetColumnCount(); ++c)
        m_list->InsertColumn(c, ToWxString(source.GetColumnName(c)), source.GetColumnAlignment(c),
                             source.GetColumnWidth(c));
    // The index may hold more entries than asked for, so the count is cut to the sample size.
    const unsigned rows = std::min(source.GetEntryCount(), static_cast<unsigned>(std::max(0, profile.linesToSample)));
    // The entry goes back to the source that created it. Being declared after the source, it is
    // released first, while the source still exists. If no entry was created, the loop below does
    // not run.
    std::unique_ptr<LogEntry, std::function<void(LogEntry*)>> entry(source.CreateEntry(),
                                                                    [&source](LogEntry* e) { source.DeleteEntry(e); });
    for (unsigned i = 0; entry && i < rows; ++i) {
        if (!source.ReadEntry(i, entry.get(), -1))
            continue;
        // The returned row is used for the texts, because i runs ahead of the list once an
        // unreadable entry was skipped.
        const long row = m_list->InsertItem(static_cast<long>(i), wxString());
        for (int c = 0; c < source.GetColumnCount(); ++c)
            m_list->SetItemText(row, c, ToWxString(entry->GetColumnText(c)));
    }
}

bool WizardTextLog_Preview::OnWizardNext()
{
    std::string error;
    // Saving comes first: if it fails, the page stays open with the message and none of Finished's
    // steps run.
    if (!m_sheet->profile.Save(error)) {
        ShowMessageBox(error, MB_OK | MB_ICONERROR);
        return false;
    }
    m_sheet->Finished();
    return true;
}
