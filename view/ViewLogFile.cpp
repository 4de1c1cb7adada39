#include "view/ViewLogFile.h"

#include "controls/ControlImages.h"
#include "controls/CtrlHtml.h"
#include "controls/UiText.h"
#include "core/Formatting.h"
#include "core/LogEntryPtr.h"
#include "core/LogGrowthMark.h"
#include "core/MessageBox.h"
#include "core/SystemTimeText.h"
#include "filters/FilterMgr.h"
#include "formats/EntryPageHook.h"
#include "platform/Profile.h"
#include "platform/Time.h"
#include "view/DlgMsgProperties.h"
#include "view/EntryText.h"
#include "view/PaneAttributes.h"
#include "view/PanePreview.h"
#include "view/ViewHost.h"
#include "view/data/EntryTimeSearch.h"
#include "view/data/RecentFindList.h"
#include "view/html/MsgHtmlFormatter.h"

#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/image.h>
#include <wx/toplevel.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <sstream>
#include <typeinfo>

namespace {

constexpr const char* SettingsSection = "Settings";
constexpr const char* MaxEntriesWarning = "***Varnex WARNING: MAX display entries of 100 million reached ***";
constexpr const char* ReadWarning = "[***Varnex WARNING: Caught exception reading log ***]";
// Rows whose cut texts the view keeps, so a repaint reads no entry again.
constexpr std::size_t RowCacheCapacity = 1024;

void FormatMessagePage(const std::string& text, std::ostream& out)
{
    MsgHtmlFormatter::Instance().Format(text, out);
}

// A stored font size below 40 is in points, else in tenths of a point.
int ReadFontSize(const char* entry)
{
    const int size = GetProfileInt(SettingsSection, entry, 10);
    return size < 40 ? size * 10 : size;
}

// The bookmark image over a row's type image: a small blue flag at the right edge.
wxBitmap BookmarkImage()
{
    wxImage image(16, 16);
    image.InitAlpha();
    std::memset(image.GetAlpha(), 0, 16 * 16);
    for (int y = 1; y < 12; ++y) {
        for (int x = 10; x < 15; ++x) {
            // A ribbon with a notch at its lower end.
            if (y >= 9 && std::abs(x - 12) < y - 8)
                continue;
            image.SetRGB(x, y, 0x20, 0x50, 0xD0);
            image.SetAlpha(x, y, 0xFF);
        }
    }
    return wxBitmap(image);
}

} // namespace

void InstallMsgHtmlFormatter()
{
    (void)MsgHtmlFormatter::Instance();
    SetHtmlPageFormatter(&FormatMessagePage);
}

ViewLogFile::ViewLogFile() = default;

ViewLogFile::~ViewLogFile()
{
    CloseEntryDetails();
    // A filter run posts its item counts to this view: it ends before the view goes.
    FilterMgr::Instance().StopPipeline();
    StopIndexThread();
    // The cache gives its entries back to the source (the frame lets the source go after).
    if (entryCache_.GetSource())
        entryCache_.Reset();
}

bool ViewLogFile::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    SetDataTipMode(GetProfileFlag(SettingsSection, "Tool Tips", true) ? DataTipMultiLine : DataTipSingleLine);
    if (!CListCtrlEx::Create(parent, id, pos, size, style | wxLC_VIRTUAL))
        return false;
    Bind(wxEVT_LISTEX_ITEM_ACTIVATE, [this](ListCtrlExEvent&) { ShowEntryDetails(); });
    Bind(wxEVT_LISTEX_KEYDOWN, [this](ListCtrlExEvent& e) {
        if (e.keyCode == WXK_SPACE && e.modifiers == 0) {
            ShowEntryDetails();
            return;
        }
        e.Skip();
    });
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowEntryDetails(); }, ID_VIEW_ENTRY_DETAILS);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SelectAllItems(); }, ID_VIEW_SELECT_ALL);
    BindCommands();
    BindNavigationCommands();
    BindBookmarkCommands();
    BindColorCommands();
    return true;
}

// ---------------------------------------------------------------------------------------------
// The source

void ViewLogFile::SetSource(LogSource* source)
{
    if (source) {
        source_ = source;
        entryCache_.SetSource(source);
        const char* type = source->GetTypeName();
        findSettings_.Load(type ? type : "");
        return;
    }
    if (source_) {
        const char* type = source_->GetTypeName();
        findSettings_.Save(type ? type : "");
    }
    ReleaseSource();
}

void ViewLogFile::ReleaseSource()
{
    CloseEntryDetails();
    if (entryCache_.GetSource())
        entryCache_.Reset();
    entryCache_.SetSource(nullptr);
    source_ = nullptr;
    rows_.clear();
}

void ViewLogFile::StopIndexThread()
{
    if (indexThread_)
        indexThread_->Stop(host_ ? host_->GetSendQueue() : nullptr);
}

std::shared_ptr<IndexGrowth> ViewLogFile::BuildToFollow() const
{
    // A set range end is indexed already: the build adds nothing the filter must cover.
    if (!indexThread_ || rangeEnd_ != NoEntry || !indexThread_->IsRunning())
        return nullptr;
    return indexThread_->GetGrowth();
}

void ViewLogFile::SetIndexProgressHook(ThreadBuildIndex::ProgressHook hook)
{
    indexProgressHook_ = std::move(hook);
    if (indexThread_)
        indexThread_->SetProgressHook(indexProgressHook_);
}

bool ViewLogFile::InitForSource()
{
    rows_.clear();
    // Columns left by a source whose settings were not saved go first.
    DeleteAllColumns();
    columnCount_ = source_ ? static_cast<unsigned>(std::max(0, source_->GetColumnCount())) : 0;
    BuildImages();
    SetExtendedStyle(GetExtendedStyle() | ListExFullRowSelect | ListExHeaderDragDrop);

    // The header images come first, so a column sized to its header has room for its image.
    BuildHeaderImageList(static_cast<int>(columnCount_));
    for (unsigned i = 0; i < columnCount_; ++i)
        InsertSourceColumn(static_cast<int>(i), static_cast<int>(i));
    if (columnCount_ > 0) {
        std::vector<int> order(columnCount_);
        for (unsigned i = 0; i < columnCount_; ++i)
            order[i] = source_->GetColumnOrder(static_cast<int>(i));
        std::vector<int> sorted = order;
        std::sort(sorted.begin(), sorted.end());
        bool permutation = true;
        for (unsigned i = 0; i < columnCount_; ++i)
            permutation = permutation && sorted[i] == static_cast<int>(i);
        // A source that answers no proper order keeps the columns as they are.
        if (permutation)
            SetColumnOrderArray(order);
        SetHeaderButtons(true);
    }

    // The caller has stopped the thread of the previous source; it is replaced unstarted.
    StopIndexThread();
    indexThread_.reset();
    NoteOpenedFile();
    if (source_) {
        indexThread_ = std::make_unique<ThreadBuildIndex>(source_);
        indexThread_->SetProgressHook(indexProgressHook_);
    }

    ReadFontsAndSettings();
    sourceBookmarksImported_ = false;
    bookmarks_.clear();

    RecentFindList recent("Recent Color RegEx List");
    recent.ReadList();
    const std::string expression = recent[0].empty() ? ".*" : recent[0];
    try {
        auto flags = std::regex::ECMAScript;
        if (!colorRegexMatchCase_)
            flags |= std::regex::icase;
        colorRegex_.assign(expression, flags);
    } catch (const std::regex_error&) {
        // The previous expression stays.
    }

    ApplyTypeSettings();
    UpdateHeaderImages();
    return true;
}

void ViewLogFile::NoteOpenedFile()
{
    const char* path = source_ ? source_->GetPath() : nullptr;
    FileIdentity identity;
    if (path && *path && GetFileIdentity(path, identity))
        entryCache_.SetOpenedFile(identity);
    else
        entryCache_.SetOpenedFile(std::nullopt);
}

void ViewLogFile::BuildImages()
{
    const int types = source_ ? std::max(0, source_->GetEntryTypeCount()) : 0;
    typeImages_ = std::make_unique<wxImageList>(16, 16, true, types + 1);
    for (int t = 0; t < types; ++t) {
        Icon* icon = source_->GetEntryTypeIcon(t);
        typeImages_->Add(IconToBitmap(icon));
        DestroyIcon(icon);
    }
    const int bookmark = typeImages_->Add(BookmarkImage());
    SetImageList(typeImages_.get(), ListImageSmall);
    SetOverlayImage(bookmark, 1);
}

void ViewLogFile::InsertSourceColumn(int column, int headerImage)
{
    const char* name = source_->GetColumnName(column);
    const int width = source_->GetColumnWidth(column);
    const int index = InsertColumn(column, ToWxString(name ? name : ""), source_->GetColumnAlignment(column),
                                   std::max(ScaledSourceWidth(width), 1));
    if (index < 0)
        return;
    if (headerImage >= 0)
        SetColumnImage(index, headerImage);
    // A source's width never cuts the column's title (this desktop's font may be wider than the
    // one the width was chosen for).
    const int header = MeasureHeaderText(index);
    if (GetColumnWidth(index) < header)
        SetColumnWidth(index, header);
}

void ViewLogFile::ReadFontsAndSettings()
{
    propFontName_ = GetProfileString(SettingsSection, "Proportion Font Name", "Tahoma");
    propFontSize_ = ReadFontSize("Proportion Font Size");
    monoFontName_ = GetProfileString(SettingsSection, "Monospaced Font Name", "Courier");
    monoFontSize_ = ReadFontSize("Monospaced Font Size");
    const wxFont font = MakeListFont();
    if (font.IsOk())
        SetListFont(&font);
    CreateBookmarkFont();

    SetIndenting(GetProfileFlag(SettingsSection, "Indent", true));
    SetOutline(GetProfileFlag(SettingsSection, "Outline", false));
    SetIncludeBookmarks(GetProfileFlag(SettingsSection, "Filters Include Bookmarks", true));
    timeColorUnit_ = GetProfileInt(SettingsSection, "Color Time Option", 1);
    alternatingPeriod_ = GetProfileInt(SettingsSection, "Color Alternating Rows", 2);
    FilterMgr& filters = FilterMgr::Instance();
    filters.SetShowStats(GetProfileFlag(SettingsSection, "Filters Show Stats", false));
    filters.SetPromptForVariables(GetProfileInt(SettingsSection, "Filters Prompt for Variables", 1));
    filters.SetAutosave(GetProfileFlag(SettingsSection, "Filters Autosave", false));
    wrapBookmarkSearch_ = GetProfileFlag(SettingsSection, "Wrap Bookmark Search", true);
    colorRegexMatchCase_ = GetProfileFlag(SettingsSection, "Color Regex match case", true);
}

wxFont ViewLogFile::MakeListFont() const
{
    const bool fixed = source_ && source_->UseFixedFont();
    const std::string& name = fixed ? monoFontName_ : propFontName_;
    const int size = fixed ? monoFontSize_ : propFontSize_;
    if (size <= 0)
        return wxFont();
    wxFontInfo info(static_cast<float>(size) / 10.0f);
    info.FaceName(ToWxString(name));
    if (fixed)
        info.Family(wxFONTFAMILY_TELETYPE);
    return wxFont(info);
}

void ViewLogFile::CreateBookmarkFont()
{
    bookmarkFont_ = GetFont();
    if (bookmarkFont_.IsOk())
        bookmarkFont_.SetUnderlined(true);
}

void ViewLogFile::ApplyTypeSettings()
{
    const char* type = source_ ? source_->GetTypeName() : nullptr;
    auto resetColors = [this] {
        intColors_.clear();
        textColors_.clear();
        colorGenerator_.Reset();
    };
    if (!type || !*type) {
        resetColors();
        coloring_ = false;
        return;
    }
    const std::string section = std::string("Sources\\") + type;
    navigationType_ = GetProfileInt(section, "Navigation Type", source_->GetDefaultNavigationType());
    const int color = GetProfileInt(section, "Color", 1);
    resetColors();
    if (color != 0)
        SetColorMode(color);
    else
        coloring_ = false;
    if (columnCount_ == 1) {
        // The list gets its real size in its own time (the window manager places and maximises
        // the frame after it is shown): the column follows it until the user sizes it.
        FillListWithColumn(0);
        colorColumn_ = 0;
        return;
    }
    ApplySavedColumnOrder();
    const int column = GetProfileInt(section, "Color Column", source_->GetContextColumn());
    if (column >= 0 && column < static_cast<int>(columnCount_)) {
        colorColumn_ = column;
    } else {
        colorColumn_ = source_->GetMessageColumn();
        if (color == 1) {
            resetColors();
            coloring_ = false;
        }
    }
}

bool ViewLogFile::ApplySavedColumnOrder()
{
    const char* type = source_ ? source_->GetTypeName() : nullptr;
    if (!type || !*type)
        return false;
    const std::string order = GetProfileString(std::string("Sources\\") + type, "Column Order");
    if (!order.empty()) {
        SetColumnOrder(order.c_str());
        SetColumnWidthsByName(order.c_str());
        return true;
    }
    for (unsigned i = 0; i < columnCount_; ++i) {
        const int width = source_->GetColumnWidth(static_cast<int>(i));
        const int header = MeasureHeaderText(static_cast<int>(i));
        SetColumnWidth(static_cast<int>(i), width > 9 ? std::max(ScaledSourceWidth(width), header) : header);
    }
    return false;
}

double ViewLogFile::SourceWidthScale()
{
    // The original list font is "Tahoma" at 10 points.
    return FontWidthScale(10);
}

int ViewLogFile::ScaledSourceWidth(int width)
{
    if (width <= 0)
        return width;
    return static_cast<int>(std::lround(width * SourceWidthScale()));
}

void ViewLogFile::AddNewColumns(bool narrowBelowTen)
{
    const unsigned count = source_ ? static_cast<unsigned>(std::max(0, source_->GetColumnCount())) : 0;
    if (count <= columnCount_)
        return;
    const unsigned first = columnCount_;
    columnCount_ = count;
    // The new columns' header images exist before the columns are sized to their headers.
    BuildHeaderImageList(static_cast<int>(count));
    for (unsigned i = first; i < count; ++i) {
        const int column = static_cast<int>(i);
        InsertSourceColumn(column, column);
        const int width = source_->GetColumnWidth(column);
        if (narrowBelowTen ? width < 10 : width <= 10)
            SetColumnWidth(column, MeasureHeaderText(column));
    }
    UpdateHeaderImages();
    rows_.clear();
    if (host_)
        host_->UpdateSourceImages();
    if (ApplySavedColumnOrder())
        CListCtrlEx::Refresh();
}

// ---------------------------------------------------------------------------------------------
// Items and entries

unsigned ViewLogFile::ItemToEntry(int item) const
{
    if (const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet()) {
        if (item < 0)
            return 0;
        const std::uint32_t entry = set->At(static_cast<std::size_t>(item));
        return entry == ResultSet::None ? 0 : entry;
    }
    return static_cast<unsigned>(item) + rangeBegin_;
}

int ViewLogFile::EntryToItem(unsigned entry, bool exact) const
{
    if (const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet()) {
        std::size_t position = 0;
        bool found = false;
        {
            const ResultSet::Reader reader(*set);
            const std::vector<std::uint32_t>& entries = reader.Entries();
            const auto it = std::lower_bound(entries.begin(), entries.end(), entry);
            position = static_cast<std::size_t>(it - entries.begin());
            found = it != entries.end() && *it == entry;
            if (!found && it == entries.end())
                position = entries.size();
        }
        if (found)
            return static_cast<int>(position);
        if (exact)
            return -1;
        const std::size_t size = set->Size();
        return position < size ? static_cast<int>(position) : static_cast<int>(GetItemCount() - 1);
    }
    return static_cast<int>(entry - rangeBegin_);
}

unsigned ViewLogFile::GetItemEntry(int item, LogEntry** entry)
{
    unsigned number = 0;
    try {
        number = ItemToEntry(item);
        if (entryCache_.Find(number, false) != entryCache_.End())
            ++stats_.entryHits;
        else
            ++stats_.entryReads;
        LogEntry* read = entryCache_.GetEntry(number, true, -1);
        if (entry)
            *entry = read;
    } catch (const std::exception& e) {
        std::ostringstream text;
        text << "Caught exception " << typeid(e).name() << " \nitem=" << item << ", lineNbr=" << number
             << ", error=" << e.what();
        ShowMessageBox(text.str(), MB_ICONERROR);
    } catch (...) {
    }
    return number;
}

unsigned ViewLogFile::GetRangeLast() const
{
    const unsigned count = source_ ? source_->GetEntryCount() : 0;
    return std::min(rangeEnd_, count - 1);
}

int ViewLogFile::GetRangeCount() const
{
    const unsigned count = source_ ? source_->GetEntryCount() : 0;
    if (rangeEnd_ < count)
        return static_cast<int>(rangeEnd_ - rangeBegin_ + 1);
    return static_cast<int>(count - rangeBegin_);
}

unsigned ViewLogFile::GetFilterResultCount()
{
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    return set ? static_cast<unsigned>(set->Size()) : 0;
}

const ViewLogFile::Row* ViewLogFile::GetRow(long item)
{
    const unsigned number = ItemToEntry(static_cast<int>(item));
    const auto cached = rows_.find(number);
    if (cached != rows_.end()) {
        ++stats_.rowHits;
        return &cached->second;
    }
    LogEntry* entry = nullptr;
    GetItemEntry(static_cast<int>(item), &entry);
    if (!entry)
        return nullptr;
    if (rows_.size() >= RowCacheCapacity)
        rows_.clear();
    Row row;
    const int message = source_->GetMessageColumn();
    row.texts.reserve(columnCount_);
    for (unsigned i = 0; i < columnCount_; ++i) {
        const int column = static_cast<int>(i);
        if (number > MaxDisplayEntry - 1 && column == message) {
            row.texts.emplace_back(MaxEntriesWarning);
            continue;
        }
        const char* text = entry->GetColumnText(column);
        const std::size_t length = BoundedLength(text, MaxCellBytes);
        row.texts.push_back(length <= MaxCellBytes ? ToWxString(std::string_view(text ? text : "", length))
                                                   : ToWxString(CutForDisplay(text, MaxCellBytes)));
    }
    row.image = entry->GetEntryType();
    row.indent = entry->GetIndent();
    return &rows_.emplace(number, std::move(row)).first->second;
}

void ViewLogFile::OnGetDispInfo(ListDispInfo& info)
{
    try {
        const Row* row = GetRow(info.item);
        if (!row)
            return;
        if (info.mask & ListDispInfo::Text) {
            if (info.column >= 0 && static_cast<std::size_t>(info.column) < row->texts.size()) {
                const wxString& text = row->texts[static_cast<std::size_t>(info.column)];
                info.text = info.textMax > 0 && text.length() > info.textMax - 1 ? text.Left(info.textMax - 1) : text;
            }
        }
        if (info.mask & ListDispInfo::Image)
            info.image = row->image;
        if (info.mask & ListDispInfo::Indent)
            info.indent = indent_ ? std::clamp(row->indent, 0, MaxIndent) : 0;
        if (info.mask & ListDispInfo::State) {
            const int entry = static_cast<int>(ItemToEntry(static_cast<int>(info.item)));
            info.overlay = bookmarks_.find(entry) != bookmarks_.end() ? 1 : 0;
        }
    } catch (const std::exception&) {
        if (info.mask & ListDispInfo::Text) {
            const wxString warning(ReadWarning);
            info.text = info.textMax > 0 ? warning.Left(info.textMax - 1) : warning;
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Worker codes and filter runs

void ViewLogFile::SetCappedItemCount(unsigned count)
{
    const bool hadRows = GetItemCount() > 0;
    SetItemCountEx(static_cast<long>(CappedCount(count)), ListCountNoScroll | ListCountNoInvalidateAll);
    // The panes show the focused row's entry; without rows there is none.
    if (hadRows && count == 0)
        ShowNoEntry();
}

void ViewLogFile::OnIndexProgress(unsigned indexedCount)
{
    // The rows are the range's entries indexed so far: from its begin, and not past a set end.
    const unsigned within = rangeEnd_ == NoEntry ? indexedCount : std::min(indexedCount, rangeEnd_ + 1);
    const unsigned rows = within > rangeBegin_ ? within - rangeBegin_ : 0;
    if (static_cast<long>(CappedCount(rows)) <= GetItemCount())
        return;
    AddNewColumns(false);
    // While a filter is on, the rows are its result's and its run counts them: a row past the
    // result would show entry 0.
    if (FilterMgr::Instance().GetCurrentResultSet())
        return;
    SetCappedItemCount(rows);
    // An entry the user went to before it was indexed is selected once it is.
    if (const std::optional<ViewState::Move> move = state_.MoveOnGrowth(RowsNow())) {
        MakeMove(*move);
        state_.MoveMade(*move, RowsNow(), IsRow(move->entry));
    }
}

ViewState::Rows ViewLogFile::RowsNow()
{
    ViewState::Rows rows;
    rows.count = GetItemCount();
    rows.lastEntry = rows.count > 0 ? ItemToEntry(static_cast<int>(rows.count - 1)) : ViewState::NoEntry;
    rows.selected = GetSelectedCount();
    rows.filtered = FilterMgr::Instance().GetCurrentResultSet() != nullptr;
    rows.runId = FilterMgr::Instance().GetRunId();
    const long first = GetNextItem(-1, ListNextSelected);
    if (first >= 0 && first < rows.count)
        rows.firstSelected = ItemToEntry(static_cast<int>(first));
    const long focused = GetNextItem(-1, ListNextFocused);
    if (focused >= 0 && focused < rows.count)
        rows.focused = ItemToEntry(static_cast<int>(focused));
    rows.growing = RowsGrow();
    rows.buildInBackground = BuildInBackground();
    return rows;
}

bool ViewLogFile::IsRow(unsigned entry) const
{
    const long count = GetItemCount();
    if (FilterMgr::Instance().GetCurrentResultSet()) {
        const int item = EntryToItem(entry, true);
        return item >= 0 && item < count;
    }
    return entry >= rangeBegin_ && static_cast<long>(entry - rangeBegin_) < count;
}

unsigned ViewLogFile::GetPendingEntry() const
{
    const ViewState::Aim& aim = state_.GetAim();
    return aim.kind == ViewState::AimKind::Entry ? aim.entry : NoEntry;
}

void ViewLogFile::MakeMove(const ViewState::Move& move)
{
    // A bookmark gone to whose entry the rows, complete now, do not hold: said after the status
    // that the end of a build or a run shows. While they grow, their end answers.
    if (move.exact && !IsRow(move.entry)) {
        if (RowsGrow())
            return;
        if (statusFollows_)
            unseenBookmark_ = move.entry;
        else
            ShowBookmarkNotVisible(move.entry);
        return;
    }
    if (move.focusOnly) {
        FocusEntry(move.entry);
        return;
    }
    if (move.lastRow) {
        FollowToEntry(GetRangeLast());
        return;
    }
    if (!move.users) {
        FollowToEntry(move.entry);
        return;
    }
    // The user's Go To, completed: as Go To, but the keyboard comes along only as with the
    // view's own moves (the user may work elsewhere meanwhile, in this window or another).
    const int item = SelectEntry(move.entry, true);
    if (item >= 0 && KeyboardMayFollow())
        SetFocus();
}

void ViewLogFile::RestorePendingSelection()
{
    const std::optional<ViewState::Move> move = state_.MoveOnGrowth(RowsNow());
    if (!move)
        return;
    // A bookmarked entry joins a filter's rows only when the run ends: until then the row
    // after it would stand in for it, or for one that comes between, and keep the selection.
    if (FilterMgr::Instance().GetCurrentResultSet() && EntryToItem(move->entry, true) < 0) {
        if (JoinsFilterResult(move->entry))
            return;
        const int standIn = EntryToItem(move->entry, false);
        const unsigned standInEntry = standIn >= 0 ? ItemToEntry(standIn) : GetRangeLast();
        const auto joining = bookmarks_.upper_bound(static_cast<int>(move->entry));
        if (includeBookmarks_ && joining != bookmarks_.end() &&
            static_cast<unsigned>(joining->entryNumber) < standInEntry &&
            static_cast<unsigned>(joining->entryNumber) <= GetRangeLast())
            return;
    }
    MakeMove(*move);
    state_.MoveMade(*move, RowsNow(), IsRow(move->entry));
}

void ViewLogFile::OnIndexFinished()
{
    StopIndexThread();
    const unsigned count = source_ ? source_->GetEntryCount() : 0;
    const ViewState::IndexEnd end = state_.IndexEnded(RowsNow(), count, source_ ? TakeGrowthMark(*source_).extent : 0);
    if (end.quiet) {
        // A filtered refresh keeps the rows, the status and the panes as they are.
        AddNewColumns(true);
        UpdateHeaderImages();
        ShowFocusedEntryAgain();
        ImportSourceBookmarks();
        SaveBookmarks();
        return;
    }
    if (end.plainCount)
        SetCappedItemCount(static_cast<unsigned>(GetRangeCount()));
    if (end.move) {
        statusFollows_ = true;
        MakeMove(*end.move);
        statusFollows_ = false;
    }
    AddNewColumns(true);
    UpdateHeaderImages();
    ShowStatus(end.status);
    ShowUnseenBookmark();
    if (host_)
        host_->ShowEntryInPanes(source_, nullptr);
    ShowFocusedEntryAgain();
    ImportSourceBookmarks();
    SaveBookmarks();
    if (end.restartPaused)
        RestartPausedFilter();
}

void ViewLogFile::ShowStatus(ViewState::Status status)
{
    if (status == ViewState::Status::Leave)
        return;
    const bool filtered = FilterMgr::Instance().GetCurrentResultSet() != nullptr;
    if (status == ViewState::Status::ProgressCount) {
        // The pane that said what ran says the count again; the status line stays as it was.
        if (host_)
            host_->SetStatusText(filtered ? FilterStatusText() : IndexStatusText(), true, 0);
        return;
    }
    if (filtered)
        ShowFilterStatus();
    else
        ShowIndexStatus();
    if (status == ViewState::Status::WrittenAnew)
        ShowWrittenAnew();
}

void ViewLogFile::OnFilterFinished()
{
    state_.SetFilterBusy(false);
    FilterMgr& filters = FilterMgr::Instance();
    const unsigned runId = filters.GetRunId();
    // The end of a run that a refresh stopped for good (the filter runs again after a build).
    if (!state_.RunOpen(runId))
        return;
    // Every batch of the run is in the set: the rows it gained in front are the list's first.
    FollowInsertedRows();
    // The end is posted once the filter stage has added every batch, so the set is complete
    // here. The stage's counts reach this view through another queue than the end, and wx may
    // hand them over after it: those are older than the set and must not shrink the rows (and
    // drop the selection restored below), so the run's later counts are ignored.
    state_.RunClosed(runId);
    const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet();
    if (set) {
        MergeBookmarksIntoResult();
        SetCappedItemCount(static_cast<unsigned>(set->Size()));
        if (const std::optional<KeptRows> kept = state_.TakeKeptRows(runId)) {
            RestoreKeptRows(*kept);
            // The rows come back without a word to the panes, which showed the row the run
            // selected on its way.
            ShowFocusedEntryAgain();
        }
    } else {
        SetCappedItemCount(static_cast<unsigned>(GetRangeCount()));
    }
    if (const std::optional<ViewState::Move> move = state_.MoveAtRunEnd(RowsNow())) {
        statusFollows_ = true;
        MakeMove(*move);
        statusFollows_ = false;
    }
    ShowStatus(state_.StatusAtRunEnd(set != nullptr));
    ShowUnseenBookmark();
}

void ViewLogFile::ShowUnseenBookmark()
{
    if (const std::optional<unsigned> entry = std::exchange(unseenBookmark_, std::nullopt))
        ShowBookmarkNotVisible(*entry);
}

void ViewLogFile::PostItemCount(unsigned runId, unsigned count)
{
    // From the filter stage's thread: the list is touched on the UI thread only.
    CallAfter([this, runId, count] {
        if (!FilterMgr::Instance().IsCurrentRun(runId) || !FilterMgr::Instance().GetCurrentResultSet() ||
            !state_.RunOpen(runId))
            return;
        FollowInsertedRows();
        if (state_.TakesCount(runId, count))
            SetCappedItemCount(count);
        RestorePendingSelection();
    });
}

ViewState::Rows ViewLogFile::BeforeFilter()
{
    HandleQueuedBuildEnd();
    FollowInsertedRows();
    return RowsNow();
}

void ViewLogFile::OnFilterStarted(const ViewState::Rows& before)
{
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    if (!set)
        return;
    // The rows are now the result's: the selected row holds another entry than the panes show.
    // Nothing is selected nor shown until the rows reach the entry kept (or, when the run ends
    // without it, the entry after it or the last row).
    unsigned rows = 0;
    {
        // The rows come from the set as it is now, with whatever it gained in front so far.
        ScopedLock hold(set->GetLock());
        set->TakeInsertions();
        rows = static_cast<unsigned>(set->Size());
    }
    state_.FilterStarted(before, FilterMgr::Instance().GetRunId(), rows);
    SetCappedItemCount(rows);
    ClearSelection();
    ShowNoEntry();
    RestorePendingSelection();
}

void ViewLogFile::FollowInsertedRows()
{
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    if (!set)
        return;
    const std::vector<ResultSet::Insertion> insertions = set->TakeInsertions();
    if (insertions.empty())
        return;
    for (const ResultSet::Insertion& insertion : insertions) {
        // Rows at or beyond the count the list has not shown yet: nothing of the list moves.
        if (static_cast<long>(insertion.position) < GetItemCount())
            RowsInserted(static_cast<long>(insertion.position), static_cast<long>(insertion.count));
    }
    if (GetItemCount() > static_cast<long>(MaxItemCount))
        SetCappedItemCount(static_cast<unsigned>(GetItemCount()));
    // A count the stage posted before these rows were taken is older than them.
    state_.RowsInserted(FilterMgr::Instance().GetRunId(), static_cast<unsigned>(GetItemCount()));
}

std::string ViewLogFile::IndexStatusText() const
{
    return Thousands(source_ ? source_->GetEntryCount() : 0) + " entries indexed.";
}

std::string ViewLogFile::FilterStatusText() const
{
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    return Thousands(static_cast<std::uint32_t>(set ? set->Size() : 0)) + " of " +
           Thousands(static_cast<std::uint32_t>(GetRangeCount())) + " entries filtered.";
}

void ViewLogFile::ShowIndexStatus()
{
    if (!host_)
        return;
    host_->SetStatusText("Indexing finished", false, 0);
    const std::string text = IndexStatusText();
    host_->SetStatusText(text, true, 0);
    host_->SetStatusText(text, false, 0);
}

void ViewLogFile::ShowFilterStatus()
{
    if (!FilterMgr::Instance().GetCurrentResultSet() || !host_)
        return;
    const std::string text = FilterStatusText();
    host_->SetStatusText(text, true, 0);
    host_->SetStatusText(text, false, 0);
}

void ViewLogFile::Reset()
{
    CloseEntryDetails();
    rangeBegin_ = 0;
    rangeEnd_ = NoEntry;
    rows_.clear();
    SetItemCount(0);
    intColors_.clear();
    textColors_.clear();
    colorGenerator_.Reset();
    bookmarks_.clear();
    history_.Reset();
    previousBegins_.clear();
    previousEnds_.clear();
    if (entryCache_.GetSource())
        entryCache_.Reset();
    state_.Reset();
    CListCtrlEx::Refresh();
    Update();
}

void ViewLogFile::ResetFilterState()
{
    FilterMgr& filters = FilterMgr::Instance();
    filters.StopPipeline();
    filters.SetCurrentFilter(std::string());
    filters.ResetResultSets();
    if (host_)
        host_->UpdateTitle(false);
    CListCtrlEx::Refresh();
}

// ---------------------------------------------------------------------------------------------
// Selection

void ViewLogFile::SelectAllItems()
{
    NoteUserMove();
    if (GetItemCount() > 0)
        SetItemState(-1, ListStateSelected, ListStateSelected);
    CListCtrlEx::Refresh();
}

int ViewLogFile::GoToEntry(unsigned entry, bool clearSelection)
{
    const int item = SelectEntry(entry, clearSelection);
    // An entry the rows do not reach yet while they grow (an indexing, a filter's run), or one a
    // filter's run has found no row for: the row standing in for it is selected until the rows
    // reach it or the run ends.
    if (clearSelection)
        state_.UserWentTo(entry, RowsNow(), IsRow(entry));
    // The user's move takes the keyboard, also before a row holds the entry.
    if (item >= 0 || state_.GetAim().users)
        SetFocus();
    return item;
}

bool ViewLogFile::RowsGrow() const
{
    if (FilterMgr::Instance().GetCurrentResultSet())
        return state_.RunOpen(FilterMgr::Instance().GetRunId());
    return BuildGoesOn() && rangeEnd_ == NoEntry;
}

bool ViewLogFile::BuildInBackground() const
{
    return source_ && source_->IsOpen() && ((indexThread_ && indexThread_->IsRunning()) || state_.BuildInBackground());
}

void ViewLogFile::HandleQueuedBuildEnd()
{
    if (host_ && state_.Building() && !BuildInBackground())
        host_->DispatchPendingNotifications();
}

bool ViewLogFile::EndBuildBeforeRefresh(bool stopRunning)
{
    if (!host_ || !state_.Building())
        return false;
    const bool running = indexThread_ && indexThread_->IsRunning();
    if (running && !stopRunning)
        return false;
    if (running) {
        StopIndexThread();
        state_.BuildCutShort();
    }
    host_->DispatchPendingNotifications();
    return running;
}

bool ViewLogFile::BuildGoesOn() const
{
    // Its end may be queued still, after the thread ended.
    return source_ && source_->IsOpen() && ((indexThread_ && indexThread_->IsRunning()) || state_.Building());
}

int ViewLogFile::ReselectEntry(unsigned entry)
{
    NoteUserMove();
    return FollowToEntry(entry);
}

int ViewLogFile::SelectEntry(unsigned entry, bool clearSelection)
{
    // The rows the result gained in front are the list's before the entry's row is found
    // among the result's, and none comes in front until the row is selected and the panes
    // have read its entry (a batch put in front between would give them another entry).
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    ScopedLock hold(set ? &set->GetLock() : nullptr);
    FollowInsertedRows();
    const long count = GetItemCount();
    if (count == 0)
        return -1;
    int item = EntryToItem(std::max(rangeBegin_, std::min(entry, GetRangeLast())), false);
    if (item < 0)
        return item;
    // Rows beyond the count (entries indexed but not yet shown, or beyond the row cap) are
    // shown by the last row.
    if (item >= count)
        item = static_cast<int>(count - 1);
    if (clearSelection) {
        ClearSelection();
        CListCtrlEx::Refresh();
    }
    SetItemState(item, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
    // Shift with the keys or the mouse extends from the entry gone to.
    SetSelectionMark(item);
    EnsureVisible(item, false);
    return item;
}

int ViewLogFile::FollowToEntry(unsigned entry)
{
    const OwnMove own(*this);
    const int item = SelectEntry(entry, true);
    if (item >= 0 && KeyboardMayFollow())
        SetFocus();
    return item;
}

bool ViewLogFile::KeyboardMayFollow() const
{
    // The user works in another window (or a dialog of this one): that one stays active.
    auto* window = dynamic_cast<wxTopLevelWindow*>(wxGetTopLevelParent(const_cast<ViewLogFile*>(this)));
    if (!window || !window->IsActive())
        return false;
    // Nor does a move of the view's own take the keyboard from another control of the window,
    // such as the filter editor or the Message pane, where the user types or selects text.
    const wxWindow* focus = wxWindow::FindFocus();
    for (const wxWindow* w = focus; w; w = w->GetParent())
        if (w == this)
            return true;
    return !focus || focus == window;
}

void ViewLogFile::FocusEntry(unsigned entry)
{
    const long count = GetItemCount();
    if (count == 0)
        return;
    int item = EntryToItem(std::clamp(entry, rangeBegin_, GetRangeLast()), false);
    if (item < 0)
        return;
    item = static_cast<int>(std::min<long>(item, count - 1));
    const OwnMove own(*this);
    SetItemState(item, ListStateFocused, ListStateFocused);
    EnsureVisible(item, false);
}

unsigned ViewLogFile::EntryAtTime(EntryTime time)
{
    if (!source_ || source_->GetTimeColumn() < 0)
        return NoEntry;
    const unsigned count = source_->GetEntryCount();
    if (count == 0)
        return NoEntry;
    const unsigned found = FindFirstEntryAtOrAfter(*source_, time, 0);
    return found < count ? found : count - 1;
}

void ViewLogFile::GoToTime(EntryTime time)
{
    const unsigned entry = EntryAtTime(time);
    if (entry != NoEntry)
        GoToEntry(entry, true);
}

void ViewLogFile::ShowFoundEntry(unsigned entry, const std::wstring& text, bool matchCase, bool wholeWord)
{
    GoToEntry(entry, true);
    if (text.empty() || !host_)
        return;
    if (PanePreview* pane = host_->GetMessagePane()) {
        if (CtrlHtml* html = pane->GetHtmlView())
            html->FindText(text, matchCase, wholeWord);
    }
}

void ViewLogFile::SyncToTime(EntryTime time)
{
    if (ignoreNextSyncTime_) {
        ignoreNextSyncTime_ = false;
        return;
    }
    // Only a window the user synchronises follows the others.
    if (!synchronize_)
        return;
    // A command of this window that waits for the user (a dialog, a question, a progress
    // window) writes the selection it was chosen on, and a minimised window stays as it is.
    if (host_ && (host_->IsCommandWaiting() || host_->IsMainWindowMinimized()))
        return;
    const unsigned entry = EntryAtTime(time);
    if (entry == NoEntry)
        return;
    // The selection changes of this move are not sent back. The mark lasts only while the
    // view moves, so a time that moves nothing never costs the user's next move its broadcast.
    // The user goes on working in the window they clicked: this one follows without taking
    // the keyboard focus, which would make it the active window.
    movedBySyncTime_ = true;
    SelectEntry(entry, true);
    movedBySyncTime_ = false;
}

void ViewLogFile::SetSynchronize(bool on)
{
    synchronize_ = on;
    const long first = GetNextItem(-1, ListNextSelected);
    if (!on || first < 0)
        return;
    // Losing and regaining the state broadcasts the entry's time at once; the selection stays.
    const OwnMove own(*this);
    const unsigned both = ListStateSelected | ListStateFocused;
    SetItemState(first, 0, both);
    SetItemState(first, both, both);
}

void ViewLogFile::FormatEntryLabel(std::string& out, unsigned entry, int& image)
{
    out.clear();
    image = 0;
    if (!source_)
        return;
    LogEntryPtr read(source_);
    if (!read)
        return;
    if (!source_->ReadEntry(entry, read.get(), -1)) {
        read->Clear();
        // The source keeps its index through a Reopen (an Open starts it afresh); a log replaced
        // at its path is the next refresh's to find.
        const char* current = source_->GetPath();
        const std::string path = current ? current : "";
        const char* error = entryCache_.PathNamesOpenedFile(path) ? source_->Reopen(path.c_str()) : "";
        if (!error || !*error)
            source_->ReadEntry(entry, read.get(), -1);
    }
    image = read->GetEntryType();
    const int timeColumn = source_->GetTimeColumn();
    if (timeColumn >= 0) {
        const char* time = read->GetColumnText(timeColumn);
        out = std::string(time ? time : "") + " - Entry " + Thousands(entry);
    } else {
        out = "Entry " + Thousands(entry);
    }
}

std::string ViewLogFile::SelectedTime(long item)
{
    if (item < 0 || !source_ || source_->GetTimeColumn() < 0)
        return {};
    LogEntry* entry = nullptr;
    GetItemEntry(static_cast<int>(item), &entry);
    if (!entry)
        return {};
    SYSTEMTIME st{};
    if (!FileTimeToSystemTime(U64ToFileTime(entry->GetTime()), st))
        return {};
    std::string text;
    FormatSystemTime(text, "%H:%M:%OS", st);
    return text;
}

std::string ViewLogFile::GetFirstSelectedTime()
{
    return SelectedTime(GetNextItem(-1, ListNextSelected));
}

std::string ViewLogFile::GetLastSelectedTime()
{
    return SelectedTime(GetLastSelectedItem());
}

void ViewLogFile::GetBackHistory(std::vector<unsigned>& out) const
{
    out = history_.GetBackEntries();
}

void ViewLogFile::GetForwardHistory(std::vector<unsigned>& out) const
{
    out = history_.GetForwardEntries();
}

void ViewLogFile::ShowSelectionStatus(long firstItem, long lastItem)
{
    if (!host_)
        return;
    const long selected = GetSelectedCount();
    const std::shared_ptr<ResultSet> set = FilterMgr::Instance().GetCurrentResultSet();
    const std::uint32_t total =
        set ? static_cast<std::uint32_t>(set->Size()) : static_cast<std::uint32_t>(GetRangeCount());
    std::ostringstream text;
    WriteThousands(static_cast<std::uint32_t>(selected), text);
    text << " of ";
    WriteThousands(total, text);
    text << " entries selected.";
    if (source_ && source_->GetTimeColumn() >= 0 && selected > 1 && firstItem >= 0 && lastItem >= 0) {
        LogEntry* entry = nullptr;
        GetItemEntry(static_cast<int>(firstItem), &entry);
        const EntryTime first = entry ? entry->GetTime() : 0;
        entry = nullptr;
        GetItemEntry(static_cast<int>(lastItem), &entry);
        const EntryTime last = entry ? entry->GetTime() : 0;
        text << "  Time span is ";
        WriteDurationLong(first > last ? first - last : last - first, text);
    }
    host_->SetStatusText(text.str(), false, 0);
}

void ViewLogFile::ShowSelectionStatus()
{
    if (GetSelectedCount() >= 2)
        ShowSelectionStatus(GetNextItem(-1, ListNextSelected), GetLastSelectedItem());
    else
        ShowSelectionStatus(-1, -1);
}

void ViewLogFile::OnItemChanged(const ListItemChange& change)
{
    CListCtrlEx::OnItemChanged(change);
    if (IsUsersMove(change))
        NoteUserMove();
    if (drawingSelectedRow_)
        return;
    if (change.item < 0) {
        ShowSelectionStatus(GetNextItem(-1, ListNextSelected), GetItemCount() - 1);
        return;
    }
    const unsigned both = ListStateSelected | ListStateFocused;
    const unsigned before = change.oldState & both;
    const unsigned after = change.newState & both;
    const bool focused = !(before & ListStateFocused) && (after & ListStateFocused);
    const bool deselected = (before & ListStateSelected) && after == 0;
    const bool selectedFromNothing = before == 0 && (after & ListStateSelected);
    if (!(focused || deselected || selectedFromNothing)) {
        if (before == ListStateFocused && after == 0)
            ClearEntryPanes();
        // The focused row taken into the selection or out of it (Home after Ctrl+Home, a click
        // or Ctrl+click on it): only the count follows; panes, history and time stay.
        if ((before ^ after) & ListStateSelected)
            ShowSelectionStatus();
        return;
    }
    const long selected = GetSelectedCount();
    long first = -1;
    long last = -1;
    if (selected >= 2) {
        first = GetNextItem(-1, ListNextSelected);
        last = GetLastSelectedItem();
    }
    LogEntry* entry = nullptr;
    const unsigned number = GetItemEntry(static_cast<int>(change.item), &entry);
    // The panes and the status bar below can paint the list, whose rows are read through the
    // cache: held, the entry stays whole until the broadcast has read its time.
    const LogEntryCache::Hold held = entryCache_.HoldEntry(entry);
    if (!entry) {
        ShowNoEntry();
        return;
    }
    if (host_ && !host_->IsFullScreen()) {
        if (PanePreview* pane = host_->GetMessagePane())
            pane->ShowEntryPage(number,
                                ColumnPage(entry, source_->GetMessageColumn(), MsgHtmlFormatter::Instance()).c_str());
        host_->ShowEntryInPanes(source_, entry);
        // A window that follows a stream of received times paints when the window system asks.
        host_->SetEntryNumber(static_cast<int>(number), !movedBySyncTime_);
    }
    // The broadcast never comes back to its sender, so no echo is waited for.
    if ((change.newState & ListStateSelected) && entry && !movedBySyncTime_ && synchronize_ && host_)
        host_->BroadcastTime(entry->GetTime());
    ShowSelectionStatus(first, last);
    history_.Record(number);
}

bool ViewLogFile::IsUsersMove(const ListItemChange& change) const
{
    if (IsHandlingUserInput())
        return true;
    // Every move the user asks for ends with the focus on the row gone to; the view's own moves
    // are marked.
    const bool focusGained =
        change.item >= 0 && (change.changed & ListStateFocused) && (change.newState & ListStateFocused);
    return focusGained && !state_.InOwnMove();
}

void ViewLogFile::ClearEntryPanes()
{
    if (!host_)
        return;
    host_->SetEntryNumber(-1, !movedBySyncTime_);
    host_->ShowEntryInPanes(source_, nullptr);
}

void ViewLogFile::ShowFocusedEntryAgain()
{
    // The entry's bytes may have been written again in place: the panes show it as read now.
    const long item = GetNextItem(-1, ListNextFocused);
    if (item < 0 || !host_ || host_->IsFullScreen() || !source_)
        return;
    LogEntry* entry = nullptr;
    const unsigned number = GetItemEntry(static_cast<int>(item), &entry);
    const LogEntryCache::Hold held = entryCache_.HoldEntry(entry);
    if (!entry)
        return;
    // Refreshes come every second under Auto Refresh: the entry's page, grown or not, stays where
    // the user scrolled it and with the text they selected.
    if (PanePreview* pane = host_->GetMessagePane())
        pane->ShowEntryPage(number,
                            ColumnPage(entry, source_->GetMessageColumn(), MsgHtmlFormatter::Instance()).c_str());
    host_->ShowEntryInPanes(source_, entry);
}

void ViewLogFile::ShowNoEntry()
{
    if (!host_)
        return;
    if (PanePreview* pane = host_->GetMessagePane())
        pane->ShowNoEntry();
    ClearEntryPanes();
    if (PaneAttributes* pane = host_->GetAttributesPane())
        pane->ClearValues();
}

void ViewLogFile::OnStateRangeChanged(long first, long last, unsigned oldState, unsigned newState)
{
    CListCtrlEx::OnStateRangeChanged(first, last, oldState, newState);
    if (IsHandlingUserInput())
        NoteUserMove();
    if (drawingSelectedRow_)
        return;
    ShowSelectionStatus(GetNextItem(-1, ListNextSelected), GetLastSelectedItem());
}

// ---------------------------------------------------------------------------------------------
// Settings

void ViewLogFile::DeleteAllColumns()
{
    Freeze();
    while (GetColumnCount() > 0)
        DeleteColumn(0);
    Thaw();
    columnCount_ = 0;
    rows_.clear();
}

// ---------------------------------------------------------------------------------------------
// Entry details

void ViewLogFile::ShowEntryDetails()
{
    const long item = GetNextItem(-1, ListNextSelected);
    if (item < 0 || !source_)
        return;
    const unsigned number = ItemToEntry(static_cast<int>(item));
    LogEntryPtr entry(source_);
    if (!entry)
        return;
    if (!source_->ReadEntry(number, entry.get(), -1))
        entry->Clear();
    auto* dialog = new DlgMsgProperties(this, source_, std::move(entry));
    if (!dialog->Create(this)) {
        delete dialog;
        return;
    }
    // The caption is the entry number; the view finds its dialogs by its own list, not by it.
    dialog->SetTitle(ToWxString(Thousands(number)));
    detailDialogs_.push_back(dialog);
    dialog->Show();
}

void ViewLogFile::CloseEntryDetails()
{
    const std::vector<DlgMsgProperties*> open = detailDialogs_;
    for (DlgMsgProperties* dialog : open)
        dialog->CloseNow();
    detailDialogs_.clear();
}

void ViewLogFile::OnEntryDetailsClosed(DlgMsgProperties* dialog)
{
    detailDialogs_.erase(std::remove(detailDialogs_.begin(), detailDialogs_.end(), dialog), detailDialogs_.end());
}
