/*
 * Presents the profiler's table as a list with one row per identifier and lets the user jump to an
 * identifier's longest or shortest run. ShowModal fills the list from table_, so the table has to
 * be complete before that call. Each row keeps its record's position in table_, which ties it to
 * the record however the list is sorted; the table must therefore stay unchanged while the dialog
 * is open. A goto command puts an entry number into chosen_ and ends with wxID_OK, the same code
 * as the OK button, which adds nothing to chosen_.
 */
#include "tools/ui/DlgToolsProfilerResults.h"

#include "controls/CommandId.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/Formatting.h"
#include "platform/Profile.h"
#include "tools/ui/ToolResultList.h"
#include "tools/ui/ToolUi.h"

#include <wx/button.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <iterator>

DlgToolsProfilerResults::DlgToolsProfilerResults(wxWindow* parent, LogSource* source)
    : wxDialog(parent, wxID_ANY, "Profile", wxDefaultPosition, wxSize(820, 400),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      source_(source)
{
    const wxIcon icon = toolui::ToolIcon(33124);
    if (icon.IsOk())
        SetIcon(icon);
    list_ = new ToolResultList(this, IDC_LIST, wxDefaultPosition, wxSize(780, 320), wxLC_SINGLE_SEL | wxBORDER_THEME);
    struct Column {
        const char* header;
        int width;
        int format;
        int sort;
    };
    // The order here is the logical one: FillList writes text c of a row into column c, and
    // ShowModal names the value columns by these indices. A column added or moved has to be
    // changed in all of these places, including the loops that count to 8.
    const Column columns[] = {
        {"Identifier", 300, ListFormatLeft, 1}, {"Hit Count", 70, ListFormatRight, 2},
        {"Time (%)", 70, ListFormatRight, 3},   {"Longest", 70, ListFormatRight, 3},
        {"Shortest", 70, ListFormatRight, 3},   {"Average", 70, ListFormatRight, 3},
        {"Median", 70, ListFormatRight, 3},     {"StdDev", 70, ListFormatRight, 3},
    };
    for (int i = 0; i < 8; ++i) {
        list_->InsertColumn(i, columns[i].header, columns[i].format, columns[i].width);
        list_->SetColumnSortType(i, columns[i].sort);
    }
    list_->SetExtendedStyle(ListExFullRowSelect | ListExHeaderDragDrop | ListExGridLines);
    list_->SetDataTipMode(2);
    list_->SetSortIndicator(0, true);
    // Changes only the order on screen: Identifier, Time (%), Hit Count, Average, Longest,
    // Shortest, Median, StdDev. The column indices used elsewhere stay as inserted.
    list_->SetColumnOrderArray({0, 2, 1, 5, 3, 4, 6, 7});
    wxFont font(wxFontInfo(9).FaceName("MS Shell Dlg 2"));
    list_->SetListFont(&font);
    // The widths are pixels of that font where it was designed.
    list_->ScaleColumnWidths(9);
    // The answer tells the list whether the menu was dealt with here; false leaves the click to
    // the list.
    list_->onContextMenu = [this](const wxPoint& point) { return ShowContextMenu(point); };

    status_ = new wxStaticText(this, IDC_STATUS, wxEmptyString);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(status_, 1, wxALIGN_CENTER_VERTICAL | wxRIGHT, 11);
    bottom->Add(new wxButton(this, IDC_EXPORT, "&Export..."), 0, wxRIGHT, 11);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    bottom->Add(ok, 0, wxRIGHT, 11);
    auto* top = new wxBoxSizer(wxVERTICAL);
    top->Add(list_, 1, wxEXPAND | wxALL, 11);
    top->Add(bottom, 0, wxEXPAND | wxLEFT | wxBOTTOM, 11);
    SetSizer(top);
    WidenToShowColumns(this, list_);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { toolui::RunListExport(*list_, this, "ProfilerResults.csv"); },
        IDC_EXPORT);
    Bind(wxEVT_MENU, &DlgToolsProfilerResults::OnEditCopy, this, CommandId(ID_COPY));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnGoto(true); }, CommandId(ID_GOTO_LONGEST));
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnGoto(false); }, CommandId(ID_GOTO_SHORTEST));
    // One rule serves the three commands: without a selected row they are disabled.
    for (int id : {ID_COPY, ID_GOTO_LONGEST, ID_GOTO_SHORTEST})
        Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Enable(list_->GetSelectedCount() > 0); }, CommandId(id));
    // Ctrl+C raises the same menu command as Copy in the context menu, so both arrive at
    // OnEditCopy.
    wxAcceleratorEntry copy(wxACCEL_CTRL, 'C', CommandId(ID_COPY));
    SetAcceleratorTable(wxAcceleratorTable(1, &copy));
}

// Call it before ShowModal, which composes the status line once and appends this text to it.
void DlgToolsProfilerResults::SetInterrupted(std::uint64_t read, std::uint64_t total)
{
    interrupted_ = "Interrupted after " + Thousands(read) + " of " + Thousands(total) + " entries.";
}

// The order matters: the rows must exist before columns can be fitted to their values, and the
// stored column widths are restored first so that they do not undo the fitting. The stored
// placement is adjusted before Restore applies it.
int DlgToolsProfilerResults::ShowModal()
{
    FillList();
    // Counts the table's records, one per identifier, not the hits: 3 identifiers with 50 hits
    // each give "Found 3 matches."
    std::string status = "Found " + std::to_string(table_.size()) + " matches.";
    if (!interrupted_.empty())
        status += "  " + interrupted_;
    status_->SetLabel(ToWxString(status));
    toolui::RestoreListColumns(*list_, Section);
    // Every column but the identifier holds values, each read whole.
    toolui::FitValueColumns(this, *list_, {1, 2, 3, 4, 5, 6, 7});
    WidenStoredPlacementToShowColumns(this, list_, Section);
    WindowPlacement(this, Section).Restore();
    return wxDialog::ShowModal();
}

void DlgToolsProfilerResults::EndModal(int code)
{
    // Placement and columns are saved once, on the first close, whichever way the dialog ends.
    if (!saved_) {
        saved_ = true;
        WindowPlacement(this, Section).Save();
        toolui::SaveListColumns(*list_, Section);
    }
    // Tests drive a dialog that is not running modally too.
    if (IsModal())
        wxDialog::EndModal(code);
    else
        SetReturnCode(code);
}

wxString DlgToolsProfilerResults::GetStatusText() const
{
    return status_->GetLabel();
}

// Can be called again, since the old rows are removed first. The total is worked out once, ahead
// of the loop, because each row's texts are made in relation to the whole table. Freeze and Thaw
// hold back repainting until all rows are in.
void DlgToolsProfilerResults::FillList()
{
    Freeze();
    list_->DeleteAllItems();
    const std::uint64_t total = ProfileTotal(table_);
    unsigned position = 0;
    for (const auto& [identifier, record] : table_) {
        const auto texts = ProfileRowTexts(identifier, record, total);
        const long item = list_->InsertItem(list_->GetItemCount(), ToWxString(texts[0]));
        for (int c = 1; c < 8; ++c)
            list_->SetItemText(item, c, ToWxString(texts[std::size_t(c)]));
        // The position in the table, not the row number, is stored: after sorting, the record at
        // position 2 may be shown in row 0, and RecordOfItem still finds it.
        list_->SetItemData(item, position++);
    }
    Thaw();
    list_->Refresh();
}

// Turns a row into its record by stepping as many records from the table's start as the item data
// says, so data 2 gives the third. A position past the end gives null, which callers must check.
// The pointer leads into table_ and is good only while the table is unchanged.
const ProfileRecord* DlgToolsProfilerResults::RecordOfItem(long item) const
{
    const unsigned k = static_cast<unsigned>(list_->GetItemData(item));
    if (k >= table_.size())
        return nullptr;
    return &std::next(table_.begin(), k)->second;
}

// Joins the identifiers with line breaks between them and none at the end. The list is created for
// single selection, so the result normally is one identifier, or empty without a selection.
std::string DlgToolsProfilerResults::SelectedIdentifiers() const
{
    std::string text;
    for (long item = list_->GetNextItem(-1, ListNextSelected); item >= 0;
         item = list_->GetNextItem(item, ListNextSelected)) {
        if (!text.empty())
            text += "\r\n";
        text += ToUtf8(list_->GetItemText(item, 0));
    }
    return text;
}

void DlgToolsProfilerResults::OnEditCopy(wxCommandEvent&)
{
    const std::string text = SelectedIdentifiers();
    // With nothing selected the clipboard keeps its present content.
    if (text.empty())
        return;
    // The locker opens the clipboard and closes it when it goes out of scope, on each return path;
    // it tests false when opening failed.
    wxClipboardLocker locker;
    if (!locker) {
        toolui::ToolMessageBox(this, "Cannot open the clip board!", "", toolui::BoxOk | toolui::BoxError);
        return;
    }
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    if (!wxTheClipboard->SetData(new wxTextDataObject(ToWxString(text))))
        toolui::ToolMessageBox(this, "Unable to set clip board data!", "", toolui::BoxOk | toolui::BoxError);
}

void DlgToolsProfilerResults::OnGoto(bool longest)
{
    const long item = list_->GetNextItem(-1, ListNextSelected);
    if (item < 0)
        return;
    const ProfileRecord* record = RecordOfItem(item);
    if (!record)
        return;
    // The entry number has to be in chosen_ before EndModal, since the caller looks there after
    // the modal run.
    chosen_.push_back(longest ? record->longest.entry : record->shortest.entry);
    EndModal(wxID_OK);
}

bool DlgToolsProfilerResults::ExportCsv(const char* path)
{
    return toolui::ExportListCsv(*list_, this, path);
}

bool DlgToolsProfilerResults::ShowContextMenu(const wxPoint& screenPoint)
{
    const wxPoint point = list_->ScreenToClient(screenPoint);
    // Over the header the list's own column menu is the one to show.
    if (point.y >= 0 && point.y < list_->GetRowsRect().GetTop())
        return false;
    wxMenu menu;
    menu.Append(CommandId(ID_COPY), "&Copy");
    menu.AppendSeparator();
    menu.Append(CommandId(ID_GOTO_LONGEST), "Goto &Longest");
    menu.Append(CommandId(ID_GOTO_SHORTEST), "Goto &Shortest");
    const bool any = list_->GetSelectedCount() > 0;
    for (int id : {ID_COPY, ID_GOTO_LONGEST, ID_GOTO_SHORTEST})
        menu.Enable(CommandId(id), any);
    // The position is converted anew because PopupMenu wants coordinates of the dialog, while the
    // header test used those of the list. The dialog is also the window whose handlers receive the
    // chosen command.
    PopupMenu(&menu, ScreenToClient(screenPoint));
    return true;
}
