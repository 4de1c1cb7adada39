/*
 * Runs the modal bookmark dialog: a list of annotated entries that can be edited, deleted,
 * imported, exported or jumped to. ShowModal calls Start to set up and fill the list, and
 * SaveLayout once the dialog has closed. Deleting, annotating and importing change bookmarks_ at
 * once, whichever button later ends the dialog. Each row carries its entry number as item data,
 * the link back to bookmarks_. The member entries_ works both ways: it names the entries to select
 * when the list is filled, and after GoTo it holds the ones chosen.
 */
#include "view/DlgBookmarks.h"

#include "controls/CListCtrlEx.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "core/Formatting.h"
#include "core/LogEntryPtr.h"
#include "core/LogSource.h"
#include "core/MessageBox.h"
#include "platform/Profile.h"
#include "platform/SystemError.h"
#include "view/data/BookmarkFile.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>
#include <wx/textctrl.h>

#include <climits>
#include <cstdlib>
#include <sstream>

namespace {

constexpr const char* Section = "Bookmarks Dialog";
// Several capitalisations are spelt out for file dialogs that match patterns with regard to case.
constexpr const char* FileFilter =
    "Log Bookmark Files(*.Bkm.xml)|*.Bkm.xml;*.bkm.xml;*.BKM.XML;*.Bkm.Xml|All Files(*.*)|*";
constexpr const char* SelectFirst = "First select a bookmark item.";
constexpr int IdGoTo = 1035;
constexpr int IdAnnotate = 1032;
constexpr int IdDelete = 1036;
constexpr int IdImport = 1037;
constexpr int IdExport = 1038;

std::string Thousands(unsigned value)
{
    std::ostringstream out;
    WriteThousands(value, out);
    return out.str();
}

// The long form of a path: the absolute path with links resolved when it exists.
std::string LongPath(const std::string& path)
{
    char resolved[PATH_MAX];
    // Resolving fails for a file that does not exist yet, as with a new export; the path is then
    // used as given.
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}

} // namespace

// The list tells the dialog of item changes, which do not reach a parent by themselves.
class DlgBookmarks::List : public CListCtrlEx {
public:
    explicit List(DlgBookmarks& owner) : owner_(owner) {}

protected:
    void OnItemChanged(const ListItemChange& change) override
    {
        CListCtrlEx::OnItemChanged(change);
        // The buttons follow the focus: a change without a valid row or without the focused state
        // turns them off.
        owner_.EnableRowButtons(change.item >= 0 && (change.newState & ListStateFocused));
    }

private:
    DlgBookmarks& owner_;
};

DlgBookmarks::DlgBookmarks(wxWindow* parent, LogSource* source)
    : wxDialog(parent, wxID_ANY, "Bookmark Settings", wxDefaultPosition, wxSize(640, 360),
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER | wxMAXIMIZE_BOX),
      source_(source)
{
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    // The dialog is the list's parent window and destroys it, so the destructor has nothing to
    // free.
    list_ = new List(*this);
    list_->Create(this, 1031, wxDefaultPosition, wxSize(520, 300));
    sizer->Add(list_, 1, wxEXPAND | wxALL, 11);
    auto* buttons = new wxBoxSizer(wxVERTICAL);
    const std::pair<int, const char*> specs[] = {
        {wxID_OK, "&OK"},      {wxID_CANCEL, "&Cancel"}, {IdGoTo, "&GoTo"},       {IdAnnotate, "&Annotate"},
        {IdDelete, "&Delete"}, {IdImport, "&Import..."}, {IdExport, "&Export..."}};
    for (const auto& [id, label] : specs)
        buttons->Add(new wxButton(this, id, label), 0, wxEXPAND | wxBOTTOM, 6);
    sizer->Add(buttons, 0, wxTOP | wxRIGHT, 11);
    SetSizer(sizer);

    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { GoTo(); }, IdGoTo);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            list_->SetFocus();
            Annotate();
        },
        IdAnnotate);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { DeleteSelected(); }, IdDelete);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnImport(); }, IdImport);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnExport(); }, IdExport);
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // OK and GoTo both end with wxID_OK. Emptying entries_ here is what lets the caller
            // tell a plain OK from a jump.
            entries_.clear();
            EndModal(wxID_OK);
        },
        wxID_OK);
    list_->Bind(wxEVT_LISTEX_ITEM_ACTIVATE, [this](ListCtrlExEvent& e) { StartLabelEdit(e.item); });
}

DlgBookmarks::~DlgBookmarks() = default;

CListCtrlEx* DlgBookmarks::GetList() const
{
    return list_;
}

int DlgBookmarks::ShowModal()
{
    Start();
    const int result = wxDialog::ShowModal();
    // Runs whatever the result, so a cancelled dialog keeps its layout too.
    SaveLayout();
    return result;
}

void DlgBookmarks::Start()
{
    // Settled before the columns are made, because the column set, their order and the rows of
    // FillList all depend on it. No source counts as no time column.
    hasTime_ = source_ && source_->GetTimeColumn() >= 0;
    list_->SetExtendedStyle(list_->GetExtendedStyle() | ListExGridLines | ListExSubItemImages | ListExFullRowSelect |
                            ListExHeaderDragDrop);
    list_->SetDataTipMode(DataTipMultiLine);
    list_->InsertColumn(0, "Annotation", ListFormatLeft, 156);
    list_->InsertColumn(1, "Message", ListFormatLeft, 195);
    list_->InsertColumn(2, "Entry", ListFormatRight, 70);
    if (hasTime_)
        list_->InsertColumn(3, "Time", ListFormatLeft, 90);
    list_->SetHeaderButtons(false);
    // Sets just the order on screen: with times it is Annotation, Entry, Time, Message. The column
    // numbers used for cell texts stay as inserted, so Message is still 1.
    list_->SetColumnOrderArray(hasTime_ ? std::vector<int>{0, 2, 3, 1} : std::vector<int>{0, 1, 2});
    // The widths are pixels of "MS Shell Dlg 2" at 9 points where they were designed.
    list_->ScaleColumnWidths(9);
    WidenToShowColumns(this, list_);
    // FillList sets the row buttons itself; an empty list skips it and has to turn them off here.
    if (!bookmarks_.empty())
        FillList();
    else
        EnableRowButtons(false);
    // A layout stored for other columns (a log with a time column, or without) is not used.
    list_->ApplyColumnLayout(GetProfileString(Section, "Column Order", ""),
                             GetProfileString(Section, "Column Widths", ""));
    // The entry numbers and times read whole, and the dialog opens wide enough for them.
    list_->WidenColumnToContents(2);
    list_->WidenColumnToContents(3);
    WidenToShowColumns(this, list_);
    WidenStoredPlacementToShowColumns(this, list_, Section);
    // Comes last so that the stored placement is applied after the call above has had its chance
    // to widen it.
    WindowPlacement(this, Section).Restore();
}

void DlgBookmarks::SaveLayout()
{
    WindowPlacement(this, Section).Save();
    WriteProfileString(Section, "Column Order", list_->GetColumnOrder(""));
    WriteProfileString(Section, "Column Widths", list_->GetColumnWidths());
}

// Rebuilds the rows from bookmarks_, reading each entry from the source for its message and time.
// The entries named in entries_ come up selected, and the list is then emptied, so a later refill,
// as after an import, selects nothing unless entries_ is set again.
void DlgBookmarks::FillList()
{
    list_->DeleteAllItems();
    long firstSelected = -1;
    const int message = source_ ? source_->GetMessageColumn() : 0;
    const int timeColumn = source_ ? source_->GetTimeColumn() : -1;
    for (const Bookmark& bookmark : bookmarks_) {
        const auto entry = static_cast<unsigned>(bookmark.entryNumber);
        // May come out null, which is tested before each use; the message and time cells then stay
        // blank.
        LogEntryPtr read(source_);
        if (read)
            source_->ReadEntry(entry, read.get(), -1);
        const long row = list_->InsertItem(list_->GetItemCount(), ToWxString(bookmark.description));
        // Compared by entry number, so an entry with several bookmarks has all its rows selected.
        // The first of them is scrolled into view at the end.
        if (std::find(entries_.begin(), entries_.end(), entry) != entries_.end()) {
            list_->SetItemState(row, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
            if (firstSelected < 0)
                firstSelected = row;
        }
        const char* text = read ? read->GetColumnText(message) : nullptr;
        list_->SetItemText(row, 1, ToWxString(text ? text : ""));
        list_->SetItemText(row, 2, ToWxString(Thousands(entry)));
        // The number is kept as item data because the cell shows it with thousands marks, unfit
        // for reading back.
        list_->SetItemData(row, entry);
        if (hasTime_) {
            const char* time = read ? read->GetColumnText(timeColumn) : nullptr;
            list_->SetItemText(row, 3, ToWxString(time ? time : ""));
        }
    }
    if (firstSelected >= 0)
        list_->EnsureVisible(firstSelected, false);
    entries_.clear();
    // Has the last word over any button changes that the list's own notifications made during the
    // fill.
    EnableRowButtons(firstSelected >= 0);
}

void DlgBookmarks::EnableRowButtons(bool on)
{
    for (const int id : {IdGoTo, IdAnnotate, IdDelete})
        if (wxWindow* button = FindWindow(id))
            button->Enable(on);
}

bool DlgBookmarks::HasSelection() const
{
    return list_->GetNextItem(-1, ListNextSelected) >= 0;
}

// Opens an edit field over the annotation cell of a row. A row outside the list returns early and
// leaves an editor already open untouched.
void DlgBookmarks::StartLabelEdit(long row)
{
    if (row < 0 || row >= list_->GetItemCount())
        return;
    // Drops the text of an editor still open, so there is one at a time and editedRow_ belongs to
    // it.
    EndLabelEdit(true);
    wxRect rect;
    list_->GetItemRect(row, rect, ListRectLabel);
    editedRow_ = row;
    // A plain text field over the annotation cell; Enter keeps the text, Escape drops it.
    editor_ = new wxTextCtrl(list_, wxID_ANY, list_->GetItemText(row, 0), rect.GetPosition(),
                             wxSize(std::max(rect.width, 80), rect.height + 4), wxTE_PROCESS_ENTER);
    // EndLabelEdit destroys the field, so the call is put off until the field's own event handler
    // has returned.
    editor_->Bind(wxEVT_TEXT_ENTER, [this](wxCommandEvent&) { CallAfter([this] { EndLabelEdit(false); }); });
    editor_->Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            CallAfter([this] { EndLabelEdit(true); });
        else
            e.Skip();
    });
    editor_->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
        // The text control needs this event for its own focus handling, so it is passed on.
        e.Skip();
        CallAfter([this] { EndLabelEdit(false); });
    });
    editor_->SelectAll();
    editor_->SetFocus();
}

// Closes the editor and, unless cancelled, writes its text to the bookmark and the row. Enter,
// Escape and loss of focus may each queue a call; once one has run, another finds editor_ null and
// does nothing.
void DlgBookmarks::EndLabelEdit(bool cancelled)
{
    if (!editor_)
        return;
    wxTextCtrl* editor = editor_;
    // Cleared before the work below, so that a call arriving while the field is being taken down
    // returns at the check above.
    editor_ = nullptr;
    const long row = editedRow_;
    editedRow_ = -1;
    if (!cancelled && row >= 0 && row < list_->GetItemCount()) {
        const std::string text = ToUtf8(editor->GetValue());
        const auto entry = static_cast<unsigned>(list_->GetItemData(row));
        const auto it = bookmarks_.lower_bound(static_cast<int>(entry));
        // The row's entry may have lost its bookmark meanwhile: then only the row changes.
        if (it != bookmarks_.end() && static_cast<unsigned>(it->entryNumber) == entry) {
            // Elements of an ordered set cannot be changed in place, hence the copy, erase and
            // insert. The erase returns the following element, and as the hint it puts the copy
            // back directly before it.
            Bookmark changed = *it;
            changed.description = text;
            // The edited bookmark stays first among those of its entry.
            const auto hint = bookmarks_.erase(it);
            bookmarks_.insert(hint, changed);
        }
        list_->SetItemText(row, 0, ToWxString(text));
    }
    // The keyboard goes back to the list: with the focused editor gone it would be nowhere,
    // and the dialog would take no key.
    const bool hadKeyboard = wxWindow::FindFocus() == editor;
    // The focus is asked for before this, since afterwards there is no field left to compare it
    // with.
    editor->Destroy();
    if (hadKeyboard)
        list_->SetFocus();
}

void DlgBookmarks::Annotate()
{
    // With several rows selected, the topmost one is edited.
    const long row = list_->GetNextItem(-1, ListNextSelected);
    if (row < 0) {
        ShowMessageBox(SelectFirst, MB_OK | MB_ICONERROR);
        return;
    }
    StartLabelEdit(row);
}

void DlgBookmarks::DeleteSelected()
{
    if (!HasSelection()) {
        ShowMessageBox(SelectFirst, MB_OK | MB_ICONERROR);
        return;
    }
    // Must precede the deletions: editedRow_ is a row number, and removing rows above it would
    // make it point at another entry.
    EndLabelEdit(true);
    // Every row of each entry goes with its bookmarks, so no row is left without one.
    for (long row = list_->GetNextItem(-1, ListNextSelected); row >= 0;
         row = list_->GetNextItem(-1, ListNextSelected)) {
        // The search starts from the top each round because deletions shift the rows. The selected
        // row carries this entry number itself, so at least one row goes per round and the loop
        // ends.
        const auto entry = static_cast<unsigned>(list_->GetItemData(row));
        EraseBookmarks(bookmarks_, entry);
        // Runs backwards so that a deletion does not move the rows still to be checked: removing
        // row 3 leaves rows 0 to 2 in place.
        for (long other = list_->GetItemCount() - 1; other >= 0; --other)
            if (static_cast<unsigned>(list_->GetItemData(other)) == entry)
                list_->DeleteItem(other);
    }
    EnableRowButtons(false);
}

void DlgBookmarks::GoTo()
{
    if (!HasSelection()) {
        ShowMessageBox(SelectFirst, MB_OK | MB_ICONERROR);
        return;
    }
    entries_.clear();
    // Collects the numbers in list order; an entry with two selected rows appears twice.
    for (long row = list_->GetNextItem(-1, ListNextSelected); row >= 0; row = list_->GetNextItem(row, ListNextSelected))
        entries_.push_back(static_cast<unsigned>(list_->GetItemData(row)));
    EndModal(wxID_OK);
}

void DlgBookmarks::OnImport()
{
    wxFileDialog dialog(this, "Import Bookmarks", wxEmptyString, wxEmptyString, FileFilter,
                        wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK)
        return;
    ImportFrom(ToUtf8(dialog.GetPath()));
}

// Reads into a separate list first, so a file that cannot be read leaves the current bookmarks as
// they were. The file's bookmarks are then added to the current ones, or replace them if the user
// agrees.
bool DlgBookmarks::ImportFrom(const std::string& chosen)
{
    const std::string path = LongPath(chosen);
    std::vector<Bookmark> read;
    if (!ReadBookmarkFile(BookmarkLocation::File(path), read)) {
        // Fetched at once, before building the message can change the last error code.
        const DWORD code = GetLastError();
        std::ostringstream text;
        text << "Error opening book mark file: " << path << "\n 0x" << std::hex << code << ", " << Win32ErrorText(code);
        ShowMessageBox(text.str(), MB_OK | MB_ICONERROR);
        return false;
    }
    if (list_->GetItemCount() > 0 && ShowMessageBox("Delete current bookmarks?", MB_YESNO | MB_ICONQUESTION) == IDYES)
        bookmarks_.clear();
    const unsigned count = source_ ? source_->GetEntryCount() : 0;
    for (Bookmark& bookmark : read) {
        // The cast also refuses negative numbers, as -1 becomes 4294967295. Without a source the
        // count is 0 and every bookmark is refused, each with its own message.
        if (static_cast<unsigned>(bookmark.entryNumber) < count) {
            bookmarks_.insert(std::move(bookmark));
            continue;
        }
        ShowMessageBox("Ignoring book mark past end of file.  Entry number " +
                           Thousands(static_cast<unsigned>(bookmark.entryNumber)),
                       MB_OK | MB_ICONWARNING);
    }
    // Builds the rows anew, which puts the added bookmarks in their sorted places among the old
    // ones.
    FillList();
    return true;
}

void DlgBookmarks::OnExport()
{
    // Asked before the file dialog opens, so declining costs no choice of a file name.
    if (list_->GetItemCount() == 0 &&
        ShowMessageBox("The bookmark list is empty.  Save an empty file?", MB_YESNO | MB_ICONWARNING) != IDYES)
        return;
    wxFileDialog dialog(this, "Export Bookmarks", wxEmptyString, "Bookmarks.Bkm.xml", FileFilter,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return;
    ExportTo(ToUtf8(dialog.GetPath()));
}

bool DlgBookmarks::ExportTo(const std::string& path)
{
    // An existing link is resolved first, so the file it points to is the one written.
    if (WriteBookmarkFile(BookmarkLocation::File(LongPath(path)), bookmarks_))
        return true;
    ShowMessageBox("File access error.", MB_OK | MB_ICONERROR);
    return false;
}
