// Bookmarks in the view: kept in the log's own stream, toggled, found, reviewed in their
// dialog, imported from the source, and merged into filter results so bookmarked entries stay
// visible.

#include "view/ViewLogFile.h"

#include "core/Formatting.h"
#include "core/MessageBox.h"
#include "filters/FilterMgr.h"
#include "filters/ResultSet.h"
#include "view/DlgBookmarks.h"
#include "view/ViewHost.h"
#include "view/ViewNavCommands.h"
#include "view/data/BookmarkFile.h"
#include "view/data/EntryTimeSearch.h"

#include <wx/utils.h>

#include <algorithm>
#include <sstream>

namespace {

constexpr const char* NoAnnotation = "[No Annotation]";

std::string Thousands(unsigned value)
{
    std::ostringstream out;
    WriteThousands(value, out);
    return out.str();
}

std::string SourcePath(LogSource* source)
{
    const char* path = source ? source->GetPath() : nullptr;
    return path ? path : "";
}

// Writes the set, also when it is empty: bookmarks the user removed one by one must not come
// back from the stream.
void WriteBookmarkStream(LogSource* source, const BookmarkSet& bookmarks)
{
    const std::string path = SourcePath(source);
    if (!path.empty())
        WriteBookmarkFile(BookmarkLocation::LogStream(path), bookmarks);
}

} // namespace

void ViewLogFile::LoadBookmarks()
{
    const std::string path = SourcePath(source_);
    if (path.empty())
        return;
    std::vector<Bookmark> read;
    if (!ReadBookmarkFile(BookmarkLocation::LogStream(path), read))
        return;
    bookmarks_.clear();
    for (Bookmark& bookmark : read)
        bookmarks_.insert(std::move(bookmark));
}

void ViewLogFile::SaveBookmarks()
{
    // An empty collection writes nothing, so the stream keeps what it held (Clear All, Reset).
    if (!bookmarks_.empty())
        WriteBookmarkStream(source_, bookmarks_);
}

void ViewLogFile::ClearBookmarks()
{
    bookmarks_.clear();
    SaveBookmarks();
}

std::string ViewLogFile::GetItemTipText(int item)
{
    const Bookmark* bookmark = FindFirstBookmark(bookmarks_, ItemToEntry(item));
    return bookmark ? bookmark->description : std::string();
}

void ViewLogFile::ShowInformation(const std::string& text)
{
    if (host_)
        host_->SetStatusText(text, false, MB_ICONINFORMATION);
    wxBell();
}

void ViewLogFile::SetItemCountFromResult()
{
    if (const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet())
        SetCappedItemCount(static_cast<unsigned>(set->Size()));
}

void ViewLogFile::ToggleBookmark()
{
    std::vector<unsigned> marked;
    bool added = false;
    for (long item = GetNextItem(-1, ListNextSelected); item >= 0; item = GetNextItem(item, ListNextSelected)) {
        const unsigned entry = ItemToEntry(static_cast<int>(item));
        if (HasBookmark(bookmarks_, entry)) {
            marked.push_back(entry);
        } else {
            bookmarks_.insert(Bookmark{NoAnnotation, static_cast<int>(entry)});
            added = true;
        }
        RedrawItems(item, item);
    }
    if (added) {
        // A mixed selection only gains bookmarks.
        ShowFilterStatus();
        return;
    }
    if (marked.empty())
        return;
    for (const unsigned entry : marked) {
        // An entry the filter result loses takes its row's selection with it.
        RemoveBookmarkFromResult(entry);
        bookmarks_.erase(bookmarks_.lower_bound(static_cast<int>(entry)));
    }
    if (bookmarks_.empty())
        WriteBookmarkStream(source_, bookmarks_);
    else
        SaveBookmarks();
    CListCtrlEx::Refresh();
}

void ViewLogFile::ShowBookmarkNotVisible(unsigned entry)
{
    ShowInformation("Book marked entry " + Thousands(entry) +
                    " is not visible due to the current filter expression or visible range.");
}

unsigned ViewLogFile::BookmarkSearchStart()
{
    // An entry gone to whose row stands in for it is the one the view is on.
    const ViewState::Aim aim = state_.GetAim();
    if (aim.kind == ViewState::AimKind::Entry && (aim.users || aim.standIn))
        return aim.entry;
    const long selected = GetNextItem(-1, ListNextSelected);
    if (selected >= 0)
        return ItemToEntry(static_cast<int>(selected));
    // Nothing selected yet by a filter's run that means to select an entry: that entry.
    if (const ViewState::Aim meant = state_.WhatTheRunMeansToSelect(RowsNow()); meant.kind == ViewState::AimKind::Entry)
        return meant.entry;
    return GetItemCount() > 0 ? ItemToEntry(0) : rangeBegin_;
}

bool ViewLogFile::CanGoToBookmarks() const
{
    // While the rows grow, also before the first: a bookmark they will hold is aimed at.
    return !bookmarks_.empty() && (GetItemCount() > 0 || RowsGrow());
}

void ViewLogFile::GoToNextBookmark()
{
    if (!CanGoToBookmarks())
        return;
    auto target = bookmarks_.upper_bound(static_cast<int>(BookmarkSearchStart()));
    if (target == bookmarks_.end()) {
        if (!wrapBookmarkSearch_) {
            ShowInformation("No further bookmarks.");
            return;
        }
        target = bookmarks_.begin();
    }
    SelectEntries({static_cast<unsigned>(target->entryNumber)}, true);
}

void ViewLogFile::GoToPreviousBookmark()
{
    if (!CanGoToBookmarks())
        return;
    auto target = bookmarks_.lower_bound(static_cast<int>(BookmarkSearchStart()));
    if (target == bookmarks_.begin()) {
        if (!wrapBookmarkSearch_) {
            ShowInformation("No previous bookmarks.");
            return;
        }
        target = bookmarks_.end();
    }
    --target;
    SelectEntries({static_cast<unsigned>(target->entryNumber)}, true);
}

bool ViewLogFile::BecomesRow(unsigned entry)
{
    if (!RowsGrow() || entry < rangeBegin_ || entry > rangeEnd_ || IsRow(entry))
        return false;
    // Entries past those indexed come only with a build that goes on.
    if (entry >= (source_ ? source_->GetEntryCount() : 0) && !BuildGoesOn())
        return false;
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    if (!set)
        return true;
    // Bookmarks of the range join the rows when the run ends.
    if (includeBookmarks_ && bookmarks_.find(static_cast<int>(entry)) != bookmarks_.end())
        return true;
    const std::uint32_t examined = set->GetLast();
    if (examined != ResultSet::None && entry <= examined && entry >= set->GetFirst())
        return false;
    // Not examined yet: a match will be a row; an entry not indexed yet may be one.
    return entry >= (source_ ? source_->GetEntryCount() : 0) ||
           FilterMgr::Instance().ActiveFilterMatches(entry, source_);
}

// exact (one bookmark gone to): the entry's own row, or the reason it cannot be shown.
// Otherwise (the bookmarks dialog's Go To): each entry within the range mapped inexactly.
// While the rows grow, an entry they will hold but do not hold yet (the last one listed) is aimed
// at: a bookmark gone to is selected once the rows hold it (the selection stays until then), the
// dialog's as Go To goes (the row standing in for it selected meanwhile).
void ViewLogFile::SelectEntries(const std::vector<unsigned>& entries, bool exact)
{
    const unsigned aimed = !entries.empty() && BecomesRow(entries.back()) ? entries.back() : NoEntry;
    if (exact && aimed != NoEntry) {
        // Only its own row will do: the selection stays until the rows hold it, and the message
        // comes if the complete rows lack it.
        state_.UserWentTo(aimed, RowsNow(), false, true);
        SetFocus();
        return;
    }
    const unsigned last = GetRangeLast();
    int lastItem = -1;
    std::vector<int> items;
    for (const unsigned entry : entries) {
        if (entry == aimed)
            continue;
        const bool inRange = entry >= rangeBegin_ && entry <= last;
        int item = -1;
        if (inRange)
            item = EntryToItem(entry, exact);
        if (item >= GetItemCount())
            item = -1;
        if (item >= 0)
            items.push_back(item);
        else if (exact)
            ShowBookmarkNotVisible(entry);
    }
    if (items.empty()) {
        if (aimed != NoEntry)
            GoToEntry(aimed, true);
        return;
    }
    ClearSelection();
    CListCtrlEx::Refresh();
    for (const int item : items) {
        SetItemState(item, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
        lastItem = item;
    }
    SetSelectionMark(lastItem);
    EnsureVisible(lastItem, false);
    if (aimed != NoEntry)
        state_.UserWentTo(aimed, RowsNow(), false);
    Update();
}

void ViewLogFile::ShowBookmarksDialog()
{
    if (!source_)
        return;
    DlgBookmarks dialog(this, source_);
    for (long item = GetNextItem(-1, ListNextSelected); item >= 0; item = GetNextItem(item, ListNextSelected)) {
        const unsigned entry = ItemToEntry(static_cast<int>(item));
        if (HasBookmark(bookmarks_, entry))
            dialog.GetEntries().push_back(entry);
    }
    dialog.SetBookmarks(bookmarks_);
    if (dialog.ShowModal() != wxID_OK)
        return;
    const BookmarkSet& edited = dialog.GetBookmarks();
    std::vector<unsigned> removed;
    for (const Bookmark& bookmark : bookmarks_) {
        const unsigned entry = static_cast<unsigned>(bookmark.entryNumber);
        if (!HasBookmark(edited, entry) && (removed.empty() || removed.back() != entry))
            removed.push_back(entry);
    }
    const bool hadAny = !bookmarks_.empty();
    bookmarks_ = edited;
    for (const unsigned entry : removed)
        RemoveBookmarkFromResult(entry);
    if (hadAny && bookmarks_.empty())
        WriteBookmarkStream(source_, bookmarks_);
    CListCtrlEx::Refresh();
    if (!dialog.GetEntries().empty())
        SelectEntries(dialog.GetEntries(), false);
}

void ViewLogFile::ClearAllBookmarks()
{
    if (bookmarks_.empty())
        return;
    if (ShowMessageBox("Are you sure you want to clear all bookmarks?", MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    const BookmarkSet old = bookmarks_;
    for (const Bookmark& bookmark : old)
        RemoveBookmarkFromResult(static_cast<unsigned>(bookmark.entryNumber));
    bookmarks_.clear();
    CListCtrlEx::Refresh();
}

void ViewLogFile::ImportSourceBookmarks()
{
    if (sourceBookmarksImported_ || !bookmarks_.empty() || !source_)
        return;
    sourceBookmarksImported_ = true;
    const int count = source_->GetBookmarkCount();
    const bool timed = source_->GetTimeColumn() >= 0;
    for (int i = 0; i < count; ++i) {
        int entry = -1;
        EntryTime time = 0;
        int sequence = 0;
        const char* text = source_->GetBookmark(static_cast<unsigned>(i), entry, time, sequence);
        const std::string description = text ? text : "";
        if (entry != -1) {
            bookmarks_.insert(Bookmark{description, entry});
            continue;
        }
        if (!timed)
            continue;
        const unsigned found = FindFirstEntryAtOrAfter(*source_, time, static_cast<unsigned>(sequence));
        if (found < source_->GetEntryCount())
            bookmarks_.insert(Bookmark{description, static_cast<int>(found)});
    }
}

void ViewLogFile::SetIncludeBookmarks(bool on)
{
    includeBookmarks_ = on;
    if (on) {
        MergeBookmarksIntoResult();
    } else {
        const BookmarkSet all = bookmarks_;
        for (const Bookmark& bookmark : all)
            RemoveBookmarkFromResult(static_cast<unsigned>(bookmark.entryNumber));
    }
    CListCtrlEx::Refresh();
}

bool ViewLogFile::JoinsFilterResult(unsigned entry) const
{
    return includeBookmarks_ && entry >= rangeBegin_ && entry <= GetRangeLast() &&
           bookmarks_.find(static_cast<int>(entry)) != bookmarks_.end();
}

void ViewLogFile::MergeBookmarksIntoResult()
{
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    if (!includeBookmarks_ || !set)
        return;
    wxBusyCursor wait;
    FollowInsertedRows();
    std::vector<std::uint32_t> entries;
    entries.reserve(bookmarks_.size());
    for (const Bookmark& bookmark : bookmarks_) {
        const auto entry = static_cast<std::uint32_t>(bookmark.entryNumber);
        if (JoinsFilterResult(entry))
            entries.push_back(entry);
    }
    // Rows behind a bookmark that joins move down, and the selection, the focus alone (Ctrl+End)
    // and the top row move with their entries, so the panes and the status bar, which show the
    // selected entry, keep agreeing with the highlighted row.
    const std::size_t size = set->MergeEntries(entries);
    FollowInsertedRows();
    SetCappedItemCount(static_cast<unsigned>(size));
}

bool ViewLogFile::RemoveBookmarkFromResult(unsigned entry)
{
    wxBusyCursor wait;
    FollowInsertedRows();
    // The entry's row while the result still holds it: the rows below move up into it, and the
    // selection stays with their entries, so the lost row's selection goes and no other entry
    // becomes selected.
    const int row = FilterMgr::Instance().GetCurrentResultSet() ? EntryToItem(entry, true) : -1;
    const bool changed = FilterMgr::Instance().RecheckEntry(entry, source_);
    if (changed) {
        if (row >= 0)
            RowRemoved(row);
        SetItemCountFromResult();
    }
    ShowFilterStatus();
    return changed;
}

void ViewLogFile::BindBookmarkCommands()
{
    const auto command = [this](int id, void (ViewLogFile::*action)()) {
        Bind(
            wxEVT_MENU, [this, action](wxCommandEvent&) { (this->*action)(); }, id);
    };
    command(viewcmd::BookmarkToggle, &ViewLogFile::ToggleBookmark);
    command(viewcmd::BookmarkNext, &ViewLogFile::GoToNextBookmark);
    command(viewcmd::BookmarkPrevious, &ViewLogFile::GoToPreviousBookmark);
    command(viewcmd::BookmarkSettings, &ViewLogFile::ShowBookmarksDialog);
    command(viewcmd::BookmarkClearAll, &ViewLogFile::ClearAllBookmarks);
    const auto rule = [this](int id, std::function<bool()> enabled) {
        Bind(
            wxEVT_UPDATE_UI, [enabled](wxUpdateUIEvent& e) { e.Enable(enabled()); }, id);
    };
    rule(viewcmd::BookmarkToggle, [this] { return GetItemCount() > 0 && GetNextItem(-1, ListNextSelected) >= 0; });
    rule(viewcmd::BookmarkNext, [this] { return CanGoToBookmarks(); });
    rule(viewcmd::BookmarkPrevious, [this] { return CanGoToBookmarks(); });
    rule(viewcmd::BookmarkSettings, [this] { return GetRangeCount() != 0; });
    rule(viewcmd::BookmarkClearAll, [this] { return !bookmarks_.empty(); });
}
