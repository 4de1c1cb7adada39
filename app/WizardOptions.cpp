/*
 * Builds the options dialog and carries the per-type options between the sources, the grid rows
 * and the settings store. The constructor makes the fixed pages, then AddSourcePages picks one
 * type per plural name, loads its stored options into a source and wraps that source in a page.
 * The page turns the options into rows and on OK writes the rows back under the names they were
 * read by. Sources created only to be edited belong to their pages, while the open source stays
 * with the caller.
 */
#include "app/WizardOptions.h"

#include "app/CommandImages.h"
#include "app/FrameIds.h"
#include "app/GridEscape.h"
#include "app/SourceOptions.h"
#include "controls/UiText.h"
#include "core/LogSource.h"
#include "core/PluginMgr.h"
#include "platform/Profile.h"

#include <wx/button.h>
#include <wx/propgrid/manager.h>
#include <wx/sizer.h>
#include <wx/treebook.h>
#include <wx/treectrl.h>

#include <map>
#include <utility>

namespace {

// Takes a text into a string of its own, with null as empty, so that it outlasts the source's next
// call.
std::string Copy(const char* text)
{
    return text ? text : "";
}

// The spin row's editor is one of the grid's additional editors.
void RegisterGridEditors()
{
    // The editors are registered with the property grid as a whole, so once per program run is
    // enough, however often the dialog is made.
    static bool registered = false;
    if (!registered) {
        wxPropertyGrid::RegisterAdditionalEditors();
        registered = true;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// A source type's page

WizardOptions_PageLogSource::WizardOptions_PageLogSource(wxWindow* parent, const wxString& caption, LogSource* source,
                                                         VarnexPlugin* plugin, int pluginIndex, int typeIndex,
                                                         bool isOpenSource)
    : OptionsPage(parent, caption, false), source_(source), plugin_(plugin), pluginIndex_(pluginIndex),
      typeIndex_(typeIndex), isOpenSource_(isOpenSource)
{
}

// Returns a source made for this page to the plug-in that created it, so the plug-in must outlive
// the dialog.
WizardOptions_PageLogSource::~WizardOptions_PageLogSource()
{
    if (!isOpenSource_ && source_ && plugin_)
        plugin_->DestroySource(source_);
}

void WizardOptions_PageLogSource::AddRows()
{
    const int count = source_->GetOptionCount();
    for (int i = 0; i < count; ++i) {
        // Copied at once: a source's texts live until its next call.
        const wxString label = ToWxString(Copy(source_->GetOptionName(i)));
        const wxString text = ToWxString(Copy(source_->GetOptionValue(i)));
        // An option with choices becomes a drop-down list, any other a free text row.
        const int choiceCount = source_->GetOptionChoiceCount(i);
        wxPGProperty* row = nullptr;
        // Named by position: two options may share a label.
        const wxString name = wxString::Format("option%d", i);
        if (choiceCount > 0) {
            wxPGChoices choices;
            for (int k = 0; k < choiceCount; ++k)
                choices.Add(ToWxString(Copy(source_->GetOptionChoice(i, k))));
            auto* list = new wxEnumProperty(label, name, choices);
            // With choices "Low" and "High", the text "High" selects index 1, while "Medium" is
            // not found and leaves the row unspecified instead of showing a wrong choice.
            const int at = choices.Index(text);
            if (at == wxNOT_FOUND)
                list->SetValueToUnspecified();
            else
                list->SetChoiceSelection(at);
            row = list;
        } else {
            row = new wxStringProperty(label, name, text);
        }
        // Both vectors grow together, one entry per option, so index i in either is option i. OnOK
        // relies on this.
        rows_.push_back(row);
        initialTexts_.push_back(text);
        AddRow(row, wxString());
    }
}

void WizardOptions_PageLogSource::OnOK()
{
    // The section comes from the same function that LoadSourceOptions uses, so the values written
    // here are those read for the next source of the type.
    const std::string section = SourceOptionsSection(Copy(source_->GetTypeName()).c_str());
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        wxString text = rows_[i]->GetValueAsString();
        // A list row whose stored text is none of its choices shows nothing; it keeps its text.
        if (dynamic_cast<wxEnumProperty*>(rows_[i]) && rows_[i]->IsValueUnspecified())
            text = initialTexts_[i];
        const std::string value = ToUtf8(text);
        // The row's label is the option's name, which is the key LoadSourceOptions looks up.
        WriteProfileString(section, ToUtf8(rows_[i]->GetLabel()), value);
        // A source made for the page is discarded with it, so for that one the stored value is
        // enough.
        if (isOpenSource_)
            source_->SetOptionValue(static_cast<int>(i), value.c_str());
    }
}

// ---------------------------------------------------------------------------------------------
// The dialog

WizardOptions::WizardOptions(wxWindow* parent, LogSource* openSource, int pluginIndex, int typeIndex)
    : wxDialog(parent, wxID_ANY, "Options", wxDefaultPosition, wxDefaultSize, wxDEFAULT_DIALOG_STYLE)
{
    // Has to come before any row that uses one of these editors is made.
    RegisterGridEditors();
    SetIcon(CommandIcon(ID_VIEW_OPTIONS));

    book_ = new wxTreebook(this, wxID_ANY, wxDefaultPosition, wxSize(860, 520));
    book_->GetTreeCtrl()->SetMinSize(wxSize(NavigationWidth, -1));
    book_->GetTreeCtrl()->SetWindowStyleFlag(book_->GetTreeCtrl()->GetWindowStyleFlag() | wxTR_HAS_BUTTONS |
                                             wxTR_LINES_AT_ROOT);

    general_ = new WizardOptions_PageGeneral(book_);
    file_ = new WizardOptions_PageFile(book_);
    edit_ = new WizardOptions_PageEdit(book_);
    view_ = new WizardOptions_PageView(book_);
    filter_ = new WizardOptions_PageFilter(book_);

    // A null page makes a tree item without a window, used as a category heading.
    book_->AddPage(nullptr, "Settings");
    for (OptionsPage* page : std::initializer_list<OptionsPage*>{general_, file_, edit_, view_, filter_})
        book_->AddSubPage(page, page->GetCaption());
    // Taken before the category is added, so it is that category's own index: "Settings" is 0, its
    // five pages are 1 to 5, and "Log Sources" is 6.
    const int sourcesItem = static_cast<int>(book_->GetPageCount());
    book_->AddPage(nullptr, "Log Sources");
    AddSourcePages(openSource, pluginIndex, typeIndex);
    for (WizardOptions_PageLogSource* page : sourcePages_)
        book_->AddSubPage(page, page->GetCaption());
    book_->ExpandNode(0);
    book_->ExpandNode(static_cast<size_t>(sourcesItem));
    // Index 0 is the "Settings" category, which has no page; 1 is the General page.
    book_->SetSelection(1);

    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(book_, wxSizerFlags(1).Expand().Border());
    column->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL),
                wxSizerFlags().Expand().Border(wxLEFT | wxRIGHT | wxBOTTOM));
    SetSizerAndFit(column);
    CentreOnParent();

    // Bound after the first selection above, so that selection does not reach OnPageChanged;
    // OnInitDialog activates the first page instead.
    Bind(wxEVT_INIT_DIALOG, &WizardOptions::OnInitDialog, this);
    book_->Bind(wxEVT_TREEBOOK_PAGE_CHANGING, &WizardOptions::OnPageChanging, this);
    book_->Bind(wxEVT_TREEBOOK_PAGE_CHANGED, &WizardOptions::OnPageChanged, this);
    Bind(wxEVT_BUTTON, &WizardOptions::OnOk, this, wxID_OK);
    // Escape in a cell's editor puts the cell back; only a further one cancels the dialog.
    KeepKeyboardAfterDropDowns(this);
    // The hook sees a key before the focused control does. Skipping passes the key on; a key the
    // grids took stops here.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        if (!TakeEscapeInGrids(book_, event))
            event.Skip();
    });
}

// Works in two passes: the first gathers the types by plural name, the second makes a source and a
// page for each name left. The pages are only collected here; the constructor adds them to the
// tree in the same order.
void WizardOptions::AddSourcePages(LogSource* openSource, int openPlugin, int openType)
{
    PluginMgr& registry = PluginMgr::Instance();
    const std::vector<VarnexPlugin*>& plugins = registry.GetPlugins();
    // Plural name to (plug-in, type); byte order, and a name met again takes the later type.
    std::map<std::string, std::pair<int, int>> types;
    for (std::size_t p = 0; p < plugins.size(); ++p) {
        const int count = plugins[p]->GetTypeCount();
        for (int t = 0; t < count; ++t)
            types[Copy(plugins[p]->GetTypePluralName(t))] = {static_cast<int>(p), t};
    }
    std::string openPlural;
    // The indexes may be -1 when no source is open, so they are checked before the plug-in is
    // looked up.
    if (openSource && openPlugin >= 0 && openPlugin < static_cast<int>(plugins.size()) && openType >= 0)
        openPlural = Copy(plugins[static_cast<std::size_t>(openPlugin)]->GetTypePluralName(openType));

    for (const auto& [plural, where] : types) {
        VarnexPlugin* plugin = plugins[static_cast<std::size_t>(where.first)];
        // Compares plural names, not type indexes. If types 0 and 1 of a plug-in share a plural
        // name, the map keeps type 1, yet an open source of type 0 is still recognised as the one
        // to edit.
        const bool isOpen = openSource && where.first == openPlugin && plural == openPlural;
        LogSource* source = isOpen ? openSource : plugin->CreateSource(where.second);
        if (!source)
            continue;
        // Must come before the page is made, since AddRows reads the values from the source.
        LoadSourceOptions(source);
        // A type without options gets no page. With no page to own it, a source created here is
        // returned at once; the open source is left alone.
        if (source->GetOptionCount() <= 0) {
            if (!isOpen)
                plugin->DestroySource(source);
            continue;
        }
        sourcePages_.push_back(new WizardOptions_PageLogSource(book_, ToWxString(plural), source, plugin, where.first,
                                                               where.second, isOpen));
    }
}

OptionsPage* WizardOptions::GetShownPage() const
{
    return dynamic_cast<OptionsPage*>(book_->GetCurrentPage());
}

// Searches the categories and their direct children in tree order and takes the first match. True
// means that the item was found, not that the page changed: OnPageChanging vetoes the move to a
// category.
bool WizardOptions::SelectItem(const wxString& text)
{
    // Selected in the tree, so the change goes the way a click goes.
    wxTreeCtrl* tree = book_->GetTreeCtrl();
    wxTreeItemIdValue cookie;
    for (wxTreeItemId top = tree->GetFirstChild(tree->GetRootItem(), cookie); top.IsOk();
         top = tree->GetNextSibling(top)) {
        if (tree->GetItemText(top) == text) {
            tree->SelectItem(top);
            return true;
        }
        wxTreeItemIdValue inner;
        for (wxTreeItemId item = tree->GetFirstChild(top, inner); item.IsOk(); item = tree->GetNextSibling(item)) {
            if (tree->GetItemText(item) == text) {
                tree->SelectItem(item);
                return true;
            }
        }
    }
    return false;
}

// Skipping lets the dialog's standard initialisation run as well.
void WizardOptions::OnInitDialog(wxInitDialogEvent& event)
{
    if (OptionsPage* page = GetShownPage())
        page->Activate();
    event.Skip();
}

void WizardOptions::OnPageChanging(wxBookCtrlEvent& event)
{
    // A category has no page of its own: the page shown stays.
    const int to = event.GetSelection();
    // With the tree built above, this holds for indexes 0 and 6, the two categories.
    if (to != wxNOT_FOUND && !book_->GetPage(static_cast<size_t>(to)))
        event.Veto();
}

void WizardOptions::OnPageChanged(wxBookCtrlEvent& event)
{
    if (OptionsPage* page = GetShownPage())
        page->Activate();
    event.Skip();
}

// Runs the fixed pages first, then the source pages. The event is not skipped, so the dialog's
// standard OK handling does not follow, and EndModal closes the dialog; it must therefore have
// been opened with ShowModal.
void WizardOptions::OnOk(wxCommandEvent&)
{
    for (OptionsPage* page : std::initializer_list<OptionsPage*>{general_, file_, edit_, view_, filter_})
        page->Ok();
    for (WizardOptions_PageLogSource* page : sourcePages_)
        page->Ok();
    EndModal(wxID_OK);
}
