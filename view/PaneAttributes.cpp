/*
 * Keeps a two-column list in which each row stands for one source column and shows one entry's
 * text for it. Create builds the list and its handlers; until it has run, list_ is null and the
 * other methods do nothing. ShowEntry grows the rows with the source and then fills in values,
 * with rowColumns_ translating a row to its column. Keys and the context menu both end in
 * SelectAll or Copy, which work on the list's own selection and texts.
 */
#include "view/PaneAttributes.h"

#include "controls/CListCtrlEx.h"
#include "controls/ControlImages.h"
#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "view/EntryText.h"

#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/menu.h>
#include <wx/sizer.h>

namespace {

constexpr int NameColumnWidth = 150;
constexpr int ValueColumnWidth = 50;

} // namespace

PaneAttributes::PaneAttributes() = default;
PaneAttributes::~PaneAttributes() = default;

bool PaneAttributes::Create(wxWindow* parent, wxWindowID id)
{
    if (!wxPanel::Create(parent, id, wxDefaultPosition, wxDefaultSize, wxBORDER_NONE | wxTAB_TRAVERSAL))
        return false;
    list_ = new CListCtrlEx(this, ID_ATTRIBUTES_LIST, wxDefaultPosition, wxDefaultSize, wxLC_NO_HEADER | wxBORDER_NONE);
    list_->SetExtendedStyle(ListExLabelTip | ListExFullRowSelect | ListExGridLines);
    list_->InsertColumn(0, "Name", ListFormatLeft, NameColumnWidth);
    list_->InsertColumn(1, "Value", ListFormatLeft, ValueColumnWidth);
    // The pane keeps ownership of the images; the list gets only a pointer, so images_ must not be
    // replaced while the list uses it.
    images_ = std::make_unique<wxImageList>(16, 16, true, 0);
    list_->SetImageList(images_.get(), ListImageSmall);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(list_, 1, wxEXPAND);
    SetSizer(sizer);
    SetMinSize(list_->LeastSize());
    // The values fill what the names leave of the pane.
    list_->Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        // With names 150 wide, a list 400 wide gives the values 250; at 180 the remaining 30 is
        // raised to the minimum of 50.
        list_->SetColumnWidth(1, std::max(ValueColumnWidth, e.GetSize().x - list_->GetColumnWidth(0)));
    });
    // Ctrl+A and Ctrl+C act on the pane while it has the keyboard. The frame's accelerators
    // for the same keys (the list's Select All and Copy) come before a key reaches the focused
    // window, so the pane takes the keys on their way to the frame.
    Bind(wxEVT_CHAR_HOOK, &PaneAttributes::OnCharHook, this);
    list_->Bind(wxEVT_LISTEX_RCLICK, [this](ListCtrlExEvent& e) {
        wxMenu menu;
        menu.Append(wxID_COPY, "&Copy");
        menu.Append(wxID_SELECTALL, "Select &all");
        const long first = list_->GetNextItem(-1, ListNextSelected);
        menu.Enable(wxID_COPY, first >= 0 && !list_->GetItemText(first, 1).empty());
        menu.Enable(wxID_SELECTALL, list_->GetItemCount() > 0);
        // The click point is in the list's coordinates, but the menu pops up on the pane, whose
        // wxID_COPY and wxID_SELECTALL handlers are bound below.
        PopupMenu(&menu, ScreenToClient(list_->ClientToScreen(e.point)));
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { Copy(); }, wxID_COPY);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SelectAll(); }, wxID_SELECTALL);
    return true;
}

void PaneAttributes::ShowEntry(LogSource* source, LogEntry* entry)
{
    if (!list_)
        return;
    // The column count, the row map, the rows and the images are reset together, so the next
    // source starts again at column 0 with matching indexes.
    if (!source) {
        columnsCovered_ = 0;
        rowColumns_.clear();
        list_->DeleteAllItems();
        images_->RemoveAll();
        return;
    }
    const int count = source->GetColumnCount();
    const int message = source->GetMessageColumn();
    // Only columns not covered yet are looked at. With 5 columns and message column 2, the rows
    // map to 0, 1, 3, 4; when a sixth column appears, only column 5 is added, as row 4.
    for (int column = static_cast<int>(columnsCovered_); column < count; ++column) {
        if (column == message)
            continue;
        rowColumns_.push_back(column);
        Icon* icon = source->GetColumnIcon(column);
        // One image is added per mapped column, the message column having none, so an image's
        // index equals its row number.
        images_->Add(IconToBitmap(icon));
        DestroyIcon(icon);
    }
    // The message column counts as covered too. The count never goes down here, or a source that
    // reports fewer columns for a while would get rows twice.
    columnsCovered_ = static_cast<unsigned>(std::max(count, static_cast<int>(columnsCovered_)));
    for (long row = list_->GetItemCount(); row < static_cast<long>(rowColumns_.size()); ++row) {
        const int column = rowColumns_[static_cast<std::size_t>(row)];
        list_->InsertItem(row, ToWxString(source->GetColumnName(column) ? source->GetColumnName(column) : ""),
                          static_cast<int>(row));
    }
    // Without an entry the rows are brought up to date and the values stay as they are;
    // ClearValues is what empties them.
    if (!entry)
        return;
    for (std::size_t row = 0; row < rowColumns_.size(); ++row) {
        const char* text = entry->GetColumnText(rowColumns_[row]);
        // A null text measures 0, so it takes the first branch below and never reaches
        // CutForDisplay.
        const std::size_t length = BoundedLength(text, MaxCellBytes);
        const std::string shown =
            length <= MaxCellBytes ? std::string(text ? text : "", length) : CutForDisplay(text, MaxCellBytes);
        list_->SetItemText(static_cast<long>(row), 1, ToWxString(shown));
    }
}

void PaneAttributes::ClearValues()
{
    if (!list_)
        return;
    for (long row = 0; row < list_->GetItemCount(); ++row)
        list_->SetItemText(row, 1, wxString());
}

std::string PaneAttributes::GetSelectedValues() const
{
    std::string values;
    bool first = true;
    // A null list_ starts the loop at -1, which ends it before the step expression could use the
    // pointer.
    for (long row = list_ ? list_->GetNextItem(-1, ListNextSelected) : -1; row >= 0;
         row = list_->GetNextItem(row, ListNextSelected)) {
        // A flag and not values.empty() decides on the separator, since the first value may be
        // empty: "" and "b" give CR LF and then "b".
        if (!first)
            values += "\r\n";
        first = false;
        values += ToUtf8(list_->GetItemText(row, 1));
    }
    return values;
}

void PaneAttributes::Copy()
{
    const std::string values = GetSelectedValues();
    if (values.empty())
        return;
    // The locker closes the clipboard when it goes out of scope, on the error returns as well.
    wxClipboardLocker locker;
    if (!locker) {
        ShowMessageBox("Cannot open the clip board!", MB_ICONERROR);
        return;
    }
    // The clipboard takes ownership of the data object, so it is not deleted here.
    if (!wxTheClipboard->SetData(new wxTextDataObject(ToWxString(values))))
        ShowMessageBox("Unable to set clip board data!", MB_ICONERROR);
}

void PaneAttributes::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // The modifiers must be Ctrl alone: Ctrl+Shift+C is skipped on. A key handled here is not
    // skipped, so the frame's accelerator does not act on it too.
    if (event.GetModifiers() == wxMOD_CONTROL && (key == 'A' || key == 'C')) {
        if (key == 'A')
            SelectAll();
        else
            Copy();
        return;
    }
    event.Skip();
}

void PaneAttributes::SelectAll()
{
    if (list_ && list_->GetItemCount() > 0)
        list_->SetItemState(-1, ListStateSelected, ListStateSelected);
    if (list_)
        list_->Refresh();
}
