/*
 * Lists log entries found by a tool and returns the user's choice as entry numbers. A derived
 * dialog converts its results to Row values in FillList and passes them to FillRows, which reads
 * the entries from the source for display. ShowModal fills the list, then restores columns and
 * placement; the buttons set chosen_ and leave through EndModal, which saves the settings once.
 * With wxID_OK, chosen_ is empty after the OK button, has the selected entries after Goto and the
 * entries of the whole list after Bookmark All, which sets bookmarkAll_ too.
 */
#include "tools/ui/DlgEntryResults.h"

#include "controls/ControlImages.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/Formatting.h"
#include "core/LogEntryPtr.h"
#include "core/LogSource.h"
#include "platform/Icon.h"
#include "platform/Profile.h"
#include "tools/ui/ToolResultList.h"
#include "tools/ui/ToolUi.h"

#include <wx/button.h>
#include <wx/imaglist.h>
#include <wx/sizer.h>

DlgEntryResults::DlgEntryResults(wxWindow* parent, LogSource* source, const wxString& caption, int iconCommand,
                                 std::string exportName)
    : wxDialog(parent, wxID_ANY, caption, wxDefaultPosition, wxSize(720, 380),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      source_(source), exportName_(std::move(exportName))
{
    // Creates the controls and nothing more: filling and placement depend on functions of the
    // derived classes, which a base constructor cannot reach, so they wait for ShowModal.
    Build(caption, iconCommand);
}

DlgEntryResults::~DlgEntryResults() = default;

void DlgEntryResults::EndModal(int code)
{
    // Every way out of the modal run passes here, while the window still has its placement.
    SaveSettings();
    // Tests drive a dialog that is not running modally too.
    if (IsModal())
        wxDialog::EndModal(code);
    else
        SetReturnCode(code);
}

void DlgEntryResults::Build(const wxString& caption, int iconCommand)
{
    const wxIcon icon = toolui::ToolIcon(iconCommand);
    if (icon.IsOk())
        SetIcon(icon);
    list_ = new ToolResultList(this, IDC_LIST, wxDefaultPosition, wxSize(560, 300), wxBORDER_THEME);
    typeImages_ = std::make_unique<wxImageList>(16, 16, true);
    // The position of an image must equal its entry type, because FillRows passes GetEntryType as
    // the image index. A type without an icon therefore gets an empty bitmap: if type 1 of three
    // were left out, type 2 would have its image at index 1.
    for (int type = 0; type < source_->GetEntryTypeCount(); ++type) {
        std::unique_ptr<Icon> image(source_->GetEntryTypeIcon(type));
        wxBitmap bitmap = IconToBitmap(image.get(), 16);
        typeImages_->Add(bitmap.IsOk() ? bitmap : wxBitmap(16, 16));
    }
    // The list receives a bare pointer while typeImages_ keeps the ownership, so the images must
    // not be released while the list still draws.
    list_->SetImageList(typeImages_.get(), ListImageSmall);
    list_->SetExtendedStyle(ListExFullRowSelect | ListExHeaderDragDrop | ListExSubItemImages | ListExGridLines);
    list_->SetDataTipMode(2);
    const int context = source_->GetContextColumn();
    // Without a context column the first column keeps a plain name and stays empty.
    list_->InsertColumn(0, context >= 0 ? ToWxString(toolui::ColumnNameOf(source_, context)) : wxString("Context"),
                        ListFormatRight, 79);
    list_->InsertColumn(1, "Indent", ListFormatRight, 52);
    list_->InsertColumn(2, "Message", ListFormatLeft, 217);
    list_->InsertColumn(3, "Entry", ListFormatRight, 70);
    const bool hasTime = source_->GetTimeColumn() >= 0;
    // The arrays list column indexes in display order: the message is index 2 but stands last,
    // after entry and time. Index 4 exists just for sources with a time column, hence the shorter
    // array without it. Code that sets texts goes by index, not by position.
    if (hasTime) {
        list_->InsertColumn(4, "Time", ListFormatLeft, 90);
        list_->SetColumnOrderArray({0, 1, 3, 4, 2});
    } else {
        list_->SetColumnOrderArray({0, 1, 3, 2});
    }
    list_->SetHeaderButtons(false);
    wxFont font(wxFontInfo(9).FaceName("MS Shell Dlg 2"));
    list_->SetListFont(&font);
    // The widths are pixels of that font where it was designed.
    list_->ScaleColumnWidths(9);

    auto* buttons = new wxBoxSizer(wxVERTICAL);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    goto_ = new wxButton(this, IDC_GOTO, "&Goto");
    bookmarkAll_Button_ = new wxButton(this, IDC_BOOKMARK_ALL, "&Bookmark All");
    for (wxButton* b : {ok, goto_, bookmarkAll_Button_, new wxButton(this, IDC_EXPORT, "&Export...")})
        buttons->Add(b, 0, wxEXPAND | wxBOTTOM, 6);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(list_, 1, wxEXPAND | wxALL, 11);
    top->Add(buttons, 0, wxTOP | wxRIGHT, 11);
    SetSizer(top);
    WidenToShowColumns(this, list_);

    Bind(wxEVT_BUTTON, &DlgEntryResults::OnGoto, this, IDC_GOTO);
    Bind(wxEVT_BUTTON, &DlgEntryResults::OnBookmarkAll, this, IDC_BOOKMARK_ALL);
    Bind(wxEVT_BUTTON, &DlgEntryResults::OnExport, this, IDC_EXPORT);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // An empty choice tells the caller that the dialog was closed by OK and not by Goto,
            // though both end with wxID_OK.
            chosen_.clear();
            EndModal(wxID_OK);
        },
        wxID_OK);
    // Goto is enabled when the reported change leaves an item focused and disabled otherwise.
    // Focus is not selection, so OnGoto still has to handle an empty selection.
    list_->onItemChanged = [this](const ListItemChange& change) {
        goto_->Enable(change.item >= 0 && (change.newState & ListStateFocused));
    };
}

// The order matters: rows come first so that the value columns can be fitted to their contents,
// stored column settings precede that fit, and the placement comes last because restoring it
// widens the window to the columns shown. Without rows, Goto and Bookmark All are disabled.
int DlgEntryResults::ShowModal()
{
    if (HasRows()) {
        FillList();
    } else {
        goto_->Disable();
        bookmarkAll_Button_->Disable();
    }
    toolui::RestoreListColumns(*list_, Section);
    // Every column but the message holds values, each read whole.
    toolui::FitValueColumns(this, *list_, {0, 1, 3, 4});
    RestorePlacement();
    return wxDialog::ShowModal();
}

// saved_ is set before the work, so that a second EndModal writes nothing.
void DlgEntryResults::SaveSettings()
{
    if (saved_ || !list_)
        return;
    saved_ = true;
    SavePlacement();
    toolui::SaveListColumns(*list_, Section);
}

void DlgEntryResults::FillRows(const std::vector<Row>& rows)
{
    list_->DeleteAllItems();
    const int context = source_->GetContextColumn();
    const int message = source_->GetMessageColumn();
    const int time = source_->GetTimeColumn();
    for (const Row& row : rows) {
        // A row for which the source supplies no entry object is left out. The list can then be
        // shorter than the vector, so an item index must not be used as an index into rows.
        LogEntryPtr entry(source_);
        if (!entry)
            continue;
        source_->ReadEntry(row.entry, entry.get(), -1);
        const long item = list_->InsertItem(list_->GetItemCount(),
                                            context >= 0 ? ToWxString(entry->GetColumnText(context)) : wxString());
        // A negative indent in the row means that the tool recorded none, and the entry's own is
        // shown.
        const int indent = row.indent >= 0 ? row.indent : entry->GetIndent();
        // The sign is written apart from the grouped digits: -1234 becomes "-" and
        // Thousands(1234). Widening to 64 bits before negating matters for the lowest int, whose
        // negation does not fit in an int.
        list_->SetItemText(item, 1,
                           ToWxString(indent < 0 ? "-" + Thousands(std::uint64_t(-std::int64_t(indent)))
                                                 : Thousands(std::uint64_t(indent))));
        list_->SetItemText(item, 2, ToWxString(entry->GetColumnText(message)));
        list_->SetItemText(item, 3, ToWxString(Thousands(row.entry)));
        // This number is what Goto and Bookmark All return; the text in column 3 is formatted for
        // reading.
        list_->SetItemData(item, row.entry);
        if (time >= 0)
            list_->SetItemText(item, 4, ToWxString(entry->GetColumnText(time)));
        // The type image belongs to the message column.
        list_->SetItemImage(item, entry->GetEntryType());
    }
}

bool DlgEntryResults::ExportCsv(const char* path)
{
    return toolui::ExportListCsv(*list_, this, path);
}

// Without a selection the dialog stays open after the message and chosen_ keeps its value.
void DlgEntryResults::OnGoto(wxCommandEvent&)
{
    std::vector<unsigned> selected = list_->SelectedData();
    if (selected.empty()) {
        toolui::ToolMessageBox(this, "First select a bookmark item.", "", toolui::BoxOk | toolui::BoxError);
        return;
    }
    chosen_ = std::move(selected);
    EndModal(wxID_OK);
}

void DlgEntryResults::OnBookmarkAll(wxCommandEvent&)
{
    // The flag separates this from a Goto with the whole list selected, which would give the same
    // entries.
    bookmarkAll_ = true;
    chosen_ = list_->AllData();
    EndModal(wxID_OK);
}

void DlgEntryResults::OnExport(wxCommandEvent&)
{
    toolui::RunListExport(*list_, this, exportName_);
}

// ---------------------------------------------------------------------------------------------

DlgResultsUnmatchedPairs::DlgResultsUnmatchedPairs(wxWindow* parent, LogSource* source)
    : DlgEntryResults(parent, source, "Unmatched Pairs Result", 33034, "UnmatchedPairs.csv")
{
}

// The results are bare entry numbers; the -1 makes FillRows show the indent read with the entry.
void DlgResultsUnmatchedPairs::FillList()
{
    std::vector<Row> rows;
    rows.reserve(entries_.size());
    for (std::uint32_t entry : entries_)
        rows.push_back({entry, -1});
    FillRows(rows);
}

void DlgResultsUnmatchedPairs::RestorePlacement()
{
    // Works on the stored placement, so it has to run before Restore reads it.
    WidenStoredPlacementToShowColumns(this, GetList(), Section);
    WindowPlacement(this, Section).Restore();
}

void DlgResultsUnmatchedPairs::SavePlacement()
{
    WindowPlacement(this, Section).Save();
}

DlgDisplayEntries::DlgDisplayEntries(wxWindow* parent, LogSource* source)
    : DlgEntryResults(parent, source, "Entry Results", 33033, "EntryExport.csv")
{
}

// The record brings its own indent, unlike an unmatched pair. The key of table_ is not passed on,
// since the context column shows the text read from the entry.
void DlgDisplayEntries::FillList()
{
    std::vector<Row> rows;
    rows.reserve(table_.size());
    for (const auto& [context, record] : table_)
        rows.push_back({record.entry, record.indent});
    FillRows(rows);
}

void DlgDisplayEntries::RestorePlacement()
{
    const int left = GetProfileInt(Section, "Left", 0);
    const int top = GetProfileInt(Section, "Top", 0);
    const int right = GetProfileInt(Section, "Right", 0);
    const int bottom = GetProfileInt(Section, "Bottom", 0);
    // Missing values read as 0, so four zeros mean that nothing is stored and the constructor's
    // size stays.
    if (left == 0 && top == 0 && right == 0 && bottom == 0)
        return;
    // The stored right and bottom lie one past the last pixel, while this wxRect constructor
    // includes both corners. Left 100 and right 820 give the pixels 100 to 819, a width of 720.
    SetSize(wxRect(wxPoint(left, top), wxPoint(right - 1, bottom - 1)));
    // A stored rectangle too narrow for the columns shown is widened.
    WidenToShowColumns(this, GetList());
    // Applied after the size, so that leaving either state returns to the stored rectangle. If
    // both flags are set, minimised wins.
    const bool minimised = GetProfileFlag(Section, "Min", false);
    const bool maximised = GetProfileFlag(Section, "Max", false);
    if (minimised)
        Iconize(true);
    else if (maximised)
        Maximize(true);
}

void DlgDisplayEntries::SavePlacement()
{
    // Read before the window is restored, which clears the state; the restore makes GetRect answer
    // the normal rectangle instead of the maximised one.
    const bool maximised = IsMaximized();
    if (maximised)
        Maximize(false);
    const wxRect rect = GetRect();
    WriteProfileInt(Section, "Left", rect.GetLeft());
    WriteProfileInt(Section, "Top", rect.GetTop());
    // GetRight is the last pixel inside: a width of 720 from 100 gives 819, stored as 820, and
    // RestorePlacement takes the one off again.
    WriteProfileInt(Section, "Right", rect.GetRight() + 1);
    WriteProfileInt(Section, "Bottom", rect.GetBottom() + 1);
    WriteProfileString(Section, "Min", "N");
    WriteProfileString(Section, "Max", maximised ? "Y" : "N");
}
