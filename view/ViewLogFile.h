#pragma once
// ViewLogFile: the main frame's client, an owner-data list of the entries of the one open
// source. It never copies entries: the list only knows an item count, and each row is made on
// demand by mapping the item to an entry number (through the visible range, or through the
// active filter's result set) and reading that entry through the view's LogEntryCache.
//
// UI thread only. The index thread reports to the frame, which forwards the worker codes to
// OnIndexProgress, RestorePendingSelection, OnIndexFinished and OnFilterFinished; a filter run
// posts its item counts to the view (ItemCountSink), and counts of a run that is no longer the
// current one, or whose end the view has already handled, are dropped.
//
// The view asks the frame for what lies outside it (status texts, panes, the sink and send
// queue of the index thread) through ViewHost.

#include "controls/CListCtrlEx.h"
#include "core/LogEntryCache.h"
#include "core/ThreadBuildIndex.h"
#include "filters/FilterNotifySink.h"
#include "view/ViewCommandIds.h"
#include "view/data/Bookmark.h"
#include "view/data/ColorGenerator.h"
#include "view/data/FindRun.h"
#include "view/data/FindSettings.h"
#include "view/data/KeptRows.h"
#include "view/data/NavigationHistory.h"
#include "view/data/ViewState.h"

#include <wx/font.h>

#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <regex>
#include <string>
#include <unordered_map>
#include <vector>

class DlgMsgProperties;
class ResultSet;
namespace bel {
class BoolExp;
class LogEntrySymbolTable;
} // namespace bel
class ViewHost;
class wxMenu;
class wxUpdateUIEvent;

// Commands of the view.
constexpr int ID_VIEW_ENTRY_DETAILS = 110;
// The view's window id as the frame's client (the first window id, 0xE900, less the bit that
// wxWidgets refuses in window ids).
constexpr int ID_VIEW_LOG = 0xE900 & 0x7FFF;

// Installs the view's message formatter as the page maker of the sources' entry HTML; the
// program calls it once at start-up.
void InstallMsgHtmlFormatter();

class ViewLogFile : public CListCtrlEx, public ItemCountSink {
public:
    // All 32 bits set: no entry, the open end of the range.
    static constexpr unsigned NoEntry = 0xFFFFFFFFu;
    // Rows shown at most; entries from MaxDisplayEntry on show the warning in the message column.
    static constexpr unsigned MaxItemCount = 100000000u;
    static constexpr unsigned MaxDisplayEntry = 99999999u;
    // Indentation levels shown at most.
    static constexpr int MaxIndent = 24;

    ViewLogFile();
    ~ViewLogFile() override;
    // The list window (always owner data, report style). The data-tip mode follows "Tool Tips".
    bool Create(wxWindow* parent, wxWindowID id = ID_VIEW_LOG, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_NONE);

    // ---- The frame, the source and what comes with it

    void SetHost(ViewHost* host) { host_ = host; }
    ViewHost* GetHost() const { return host_; }
    // With a source: it becomes the view's and the cache's, and the search options are loaded
    // for its type. Null: the search options are stored, the cache gives every entry back and
    // the view holds no source.
    void SetSource(LogSource* source);
    LogSource* GetSource() const { return source_; }
    LogEntryCache& GetEntryCache() { return entryCache_; }
    FindSettings& GetFindSettings() { return findSettings_; }
    // The index thread of the current source (made by InitForSource, not started).
    ThreadBuildIndex* GetIndexThread() const { return indexThread_.get(); }
    // Stops the index thread when it runs, serving its sends meanwhile.
    void StopIndexThread();
    // The build before a refresh ends now (its end still queued, or, with stopRunning, stopped
    // where it got to if it still runs): the refresh looks at the file only after the build's
    // end noted the bytes it read (a log cut shorter than that as the build ran is written
    // anew), and its end, handled once the refresh's build runs, would stop that build. True
    // when it stopped a build that ran.
    bool EndBuildBeforeRefresh(bool stopRunning);
    // The build a filter applied now must follow to cover the log: the index thread's while it
    // runs and the range is open at the end; null otherwise.
    std::shared_ptr<IndexGrowth> BuildToFollow() const;
    // Given to every index thread the view makes (see ThreadBuildIndex::SetProgressHook).
    void SetIndexProgressHook(ThreadBuildIndex::ProgressHook hook);
    // Before the source is destroyed: closes the entry details, gives every cached entry back
    // and forgets the source (SetSource with null afterwards touches no source).
    void ReleaseSource();
    // Prepares images, columns, fonts and settings for the source it holds; false when the list
    // cannot be set up.
    bool InitForSource();

    // ---- Items and entries

    unsigned ItemToEntry(int item) const;
    // exact: -1 when the entry is not a row; else the row of the next entry, or the last row.
    int EntryToItem(unsigned entry, bool exact) const;
    // Maps and reads; *entry stays owned by the cache (left as it was when reading fails).
    unsigned GetItemEntry(int item, LogEntry** entry);
    unsigned GetRangeBegin() const { return rangeBegin_; }
    unsigned GetRangeEnd() const { return rangeEnd_; }
    unsigned GetRangeLast() const;
    int GetRangeCount() const;
    static unsigned GetFilterResultCount();
    void SelectAllItems();

    // The entry Next and Previous Bookmark go on from: an entry gone to that the rows do not hold
    // yet, else the first selected one, else the one a filter's run means to select, else the
    // first row's.
    unsigned BookmarkSearchStart();

    // Reads for display, counted: rows answered from the view's row texts, entries found in the
    // entry cache, entries read from the source.
    struct DisplayStats {
        std::uint64_t rowHits = 0;
        std::uint64_t entryHits = 0;
        std::uint64_t entryReads = 0;
    };
    const DisplayStats& GetDisplayStats() const { return stats_; }
    void ResetDisplayStats() { stats_ = DisplayStats(); }

    // ---- Worker codes and filter runs

    void OnIndexProgress(unsigned indexedCount);
    void RestorePendingSelection();
    void OnIndexFinished();
    void OnFilterFinished();
    // The rows as a filter applied now finds them (a build's end already queued is handled
    // first), to be handed to OnFilterStarted once its run started.
    ViewState::Rows BeforeFilter();
    // A filter's result became the rows: the selection and the panes start again from the entry
    // the view was on before (a filter that failed to apply tells nothing).
    void OnFilterStarted(const ViewState::Rows& before);
    // The rows the current result gained in front of rows the list shows (the matches of the
    // stretch in front of a reused result) are put in: the selection, the focus, the mark and
    // the top row move on with their entries. Done before the list's rows are mapped to
    // entries or entries to rows for the selection, as the filter stage adds them at any time.
    void FollowInsertedRows();
    // The entry the view means to select once its rows reach it; NoEntry when none.
    unsigned GetPendingEntry() const;
    void ShowIndexStatus();
    void ShowFilterStatus();
    // Re-indexes what the file gained, keeping the selected entry, filtered or not; a view on
    // its last row, with no other row selected, goes on to the new last row, and several rows
    // selected stay as they are. A build that read nothing moves nothing. In the foreground the
    // work runs at once on this thread. In the background an active filter is switched off
    // until the build ends, then runs again over the grown log and the rows are put back as a
    // filtered refresh does.
    void RefreshIndex(bool inBackground);
    // The file at the source's path was replaced or cut shorter: stops the index thread and
    // drops everything read from the old contents (rows, cached entries, filter results, the
    // range, the history, the panes' entry); the bookmarks stay, and so does the active filter,
    // switched off until the next build ends and then run over the new contents. A view that
    // showed the last row selects the new last one when the rows are read; the status line then
    // says that the file was written anew.
    void ForgetEntries();
    // The user switched the filters off (None, a box unticked): a filter switched off until a
    // build ends stays off.
    void FilterSwitchedOff() { state_.FilterSwitchedOff(); }
    // What stays once the filter goes: the entry selected again (the first selected one, else
    // the one the filter's run still means to select) and, with none, the focused entry.
    struct KeptWithoutFilter {
        unsigned selected = NoEntry;
        unsigned focused = NoEntry;
    };
    KeptWithoutFilter RowsToKeepWithoutFilter();
    // The filter went off (its set is no longer the rows): the rows are the range's again, with
    // what was kept selected or focused; the run ends nothing the user sees, and the panes say
    // what still runs, or the count.
    void OnFilterCleared(const KeptWithoutFilter& kept);
    // Indexes the (opened) source from its start, as after an open, in the background.
    void BuildIndexFromStart();
    // The source opened the file at its path just now: reads that fail open it again only while
    // the path names that file.
    void NoteOpenedFile();
    void Reset();
    void ResetFilterState();
    // Set by the frame when a filter run starts; cleared when it finishes.
    void SetFilterBusy(bool busy) { state_.SetFilterBusy(busy); }
    bool IsFilterBusy() const { return state_.FilterBusy(); }
    // Whether the status line says "Indexing" while the index thread runs: a build from the
    // log's start; a refresh's build shows in the progress pane only.
    bool IndexingShownOnStatusLine() const { return state_.BuildShowsOnStatusLine(); }
    // ItemCountSink: posted by a filter run from its own thread.
    void PostItemCount(unsigned runId, unsigned count) override;

    // ---- Going to entries and times, the range

    // Selects the entry's row and gives the list the keyboard focus. The item selected, or a
    // negative value when the entry cannot be shown.
    int GoToEntry(unsigned entry, bool clearSelection);
    // The entry selected again after its rows changed (a filter switched off): as GoToEntry, but
    // the keyboard focus comes along only as with the view's own moves, since a refresh switches
    // the filter off also while the user works in another window or control.
    int ReselectEntry(unsigned entry);
    // The first entry at or after the time (the last entry when none is), then GoToEntry.
    void GoToTime(EntryTime time);
    // Goes to the entry and marks the text in the Message pane.
    void ShowFoundEntry(unsigned entry, const std::wstring& text, bool matchCase, bool wholeWord);
    // A time another window sent: goes there as GoToTime does, but leaves the keyboard focus
    // where it is. Stays put unless Synchronize is on, and while the window is minimised or a
    // command waits for the user.
    void SyncToTime(EntryTime time);
    void SetSynchronize(bool on);
    bool GetSynchronize() const { return synchronize_; }
    void SetRange(unsigned first, unsigned last);
    void ShowRangeDialog();
    // What the range dialog's OK does with the range chosen.
    void ApplyRangeChoice(unsigned first, unsigned last);
    void OnUpdateRangeSettings(wxUpdateUIEvent& event);
    void FormatEntryLabel(std::string& out, unsigned entry, int& image);
    std::string GetFirstSelectedTime();
    std::string GetLastSelectedTime();
    NavigationHistory& GetHistory() { return history_; }
    void GetBackHistory(std::vector<unsigned>& out) const;
    void GetForwardHistory(std::vector<unsigned>& out) const;
    // The go-to dialogs and the history and range commands (each does nothing when its
    // precondition fails).
    void ShowGoToEntryDialog();
    void ShowGoToTimeDialog();
    void GoBackward();
    void GoForward();
    void SetRangeBeginCommand(bool shift);
    void ClearRangeBegin();
    void SetRangeEndCommand(bool shift);
    void ClearRangeEnd();
    void ClearRange();
    const std::deque<unsigned>& GetPreviousBegins() const { return previousBegins_; }
    const std::deque<unsigned>& GetPreviousEnds() const { return previousEnds_; }

    // ---- Settings, fonts, columns

    void SaveSettings();
    // Sizes in tenths of a point.
    void SetFonts(const std::string& monoName, int monoSize, const std::string& propName, int propSize);
    const std::string& GetMonoFontName() const { return monoFontName_; }
    int GetMonoFontSize() const { return monoFontSize_; }
    const std::string& GetPropFontName() const { return propFontName_; }
    int GetPropFontSize() const { return propFontSize_; }
    void CreateBookmarkFont();
    void SetIndenting(bool on);
    bool GetIndenting() const { return indent_; }
    void SetOutline(bool on);
    bool GetOutline() const { return outline_; }
    void SetIncludeBookmarks(bool on);
    bool GetIncludeBookmarks() const { return includeBookmarks_; }
    bool GetWrapBookmarkSearch() const { return wrapBookmarkSearch_; }
    void SetWrapBookmarkSearch(bool on) { wrapBookmarkSearch_ = on; }
    int GetTimeColorUnit() const { return timeColorUnit_; }
    void SetTimeColorUnit(int unit) { timeColorUnit_ = unit; }
    int GetAlternatingPeriod() const { return alternatingPeriod_; }
    void SetAlternatingPeriod(int period) { alternatingPeriod_ = period; }
    void SetColorMode(int mode);
    void UpdateHeaderImages();
    // The background of an entry's row in the current colouring.
    COLORREF GetRowColor(LogEntry* entry, unsigned entryNumber);
    void ClearColorCache();
    void BuildHeaderImageList(int columnCount);
    // Widths that sources give are pixels of the original list font; this list font's
    // average character width over the original's (never below 1) scales them.
    double SourceWidthScale();
    int ScaledSourceWidth(int width);
    // The colouring commands; the regular expression one asks for its expression first.
    void ColorByColumn(int column);
    void SetColoring(bool on);
    void ShowColorByRegexDialog();
    // Compiles and applies; false (with the error box) when the expression does not compile.
    bool ColorByRegex(const std::string& expression, int column, bool matchCase);
    int GetColorMode() const { return colorMode_; }
    bool GetColoring() const { return coloring_; }
    int GetColorColumn() const { return colorColumn_; }
    int GetNavigationType() const { return navigationType_; }
    void SetNavigationType(int type) { navigationType_ = type; }
    // Labels of the column submenus: each column's name and the values of the items that Filter
    // By reads (filterBy) or of the selected items (Copy Column).
    void GetColumnMenuLabels(std::vector<std::string>& labels, bool filterBy = true);
    void FillCopyColumnMenu(wxMenu* menu);

    // ---- Bookmarks

    BookmarkSet& GetBookmarks() { return bookmarks_; }
    // The tip over a row's image: the description of its entry's bookmark.
    std::string GetItemTipText(int item) override;
    void LoadBookmarks();
    void SaveBookmarks();
    void ClearBookmarks();
    void MergeBookmarksIntoResult();
    // Whether the entry joins a filter's rows when the run ends (a bookmark in the range while
    // bookmarks are included).
    bool JoinsFilterResult(unsigned entry) const;
    // True when the current result set lost the entry.
    bool RemoveBookmarkFromResult(unsigned entry);
    void ToggleBookmark();
    void GoToNextBookmark();
    void GoToPreviousBookmark();
    void ShowBookmarksDialog();
    // Asks first; the stream keeps what it holds until the next save.
    void ClearAllBookmarks();
    // The bookmarks the source brings along, once per source and only into an empty set.
    void ImportSourceBookmarks();

    // ---- Selection writers and find

    // normalConvention: quotes doubled, line ends kept; otherwise escaped as in C.
    void WriteSelectionCsv(std::ostream& out, bool normalConvention, int count, const char* lineEnd);
    void WriteSelectionXml(std::ostream& out, int count, const char* lineEnd);
    void WriteSelectionHtml(std::ostream& out, int count, const char* lineEnd);
    void WriteSelectionRtf(std::ostream& out, int count, const char* lineEnd);
    void WriteSelectionText(std::ostream& out, int count, const char* lineEnd);
    void ShowFindDialog(bool backwards);
    // Find Next and Find Previous: the view's settings with the direction stored.
    void FindNext();
    void FindPrevious();
    // The Filter Settings pane's search by expression; the view's settings stay as they were.
    void FindExpressionNext(const std::wstring& expression);
    void FindExpressionPrevious(const std::wstring& expression);
    // One search from the selected item with the given settings over the current items.
    FindRun::Result RunFind(const FindSettings& settings, bool showFoundText, bool clearSelection);

    // ---- Entry details

    // Opens a details dialog for the first selected item (command 110, space, activation).
    void ShowEntryDetails();
    // Closes every open details dialog; each gives its entry back at once.
    void CloseEntryDetails();
    std::size_t GetEntryDetailsCount() const { return detailDialogs_.size(); }
    const std::vector<DlgMsgProperties*>& GetEntryDetailsDialogs() const { return detailDialogs_; }
    // Called by a details dialog when its window goes.
    void OnEntryDetailsClosed(DlgMsgProperties* dialog);

    // ---- Commands of the view: columns, copying, navigation

    // Puts the selected values of a column as the quick filter.
    void FilterByColumn(int column);
    // Copy (HTML, RTF and text at once) and Copy As one format (the Copy As command id).
    void CopySelection();
    void CopySelectionAs(int command);
    // The texts of one column of every selected item, one a line.
    void CopyColumn(int column);
    void ShowFontDialog();
    // The type navigation commands (First, Previous, Next, Last Type) and the context
    // navigation commands (siblings, children, parents, with or without keeping the selection).
    void NavigateType(int command);
    void NavigateContext(int command);
    // The settings of the last navigation search handed to the search engine.
    const FindSettings& GetLastNavigation() const { return lastNavigation_; }
    // The List View Context menu at a point in list coordinates.
    void ShowListContextMenu(const wxPoint& point);
    void OnContextMenu(const wxPoint& screenPoint) override;

protected:
    void OnGetDispInfo(ListDispInfo& info) override;
    void OnItemChanged(const ListItemChange& change) override;
    void OnStateRangeChanged(long first, long last, unsigned oldState, unsigned newState) override;
    void OnUserScrolled() override;
    void OnPrePaintItem(wxDC& dc, ListRowPaint& row) override;
    bool OnPaintCell(wxDC& dc, const ListRowPaint& row, ListCellPaint& cell) override;
    void OnPostPaintItem(wxDC& dc, const ListRowPaint& row) override;
    void OnPaintEmptyArea(wxDC& dc, const wxRect& area) override;
    bool OnHeaderItemClick(int column) override;

private:
    // What a row shows, kept so that a repaint reads no entry again: the column texts (cut for
    // display), the type image and the indentation level.
    struct Row {
        std::vector<wxString> texts;
        int image = -1;
        int indent = 0;
    };
    const Row* GetRow(long item);
    std::string SelectedTime(long item);
    // GoToEntry without the keyboard focus.
    int SelectEntry(unsigned entry, bool clearSelection);
    // The entry has a row of its own now.
    bool IsRow(unsigned entry) const;
    // The focus alone on the entry's row (or the next, or the last), scrolled into view.
    void FocusEntry(unsigned entry);
    // A move of the view's own brings the keyboard along: the window is the active one and the
    // keyboard is in the list (or in no control of the window).
    bool KeyboardMayFollow() const;
    // A move the view makes by itself (the end of an indexing or filter run, a refresh that
    // follows the log's end): GoToEntry with clearing, the keyboard coming along only as
    // KeyboardMayFollow says, so that neither the window nor another control loses it under the
    // user.
    int FollowToEntry(unsigned entry);
    // The entry GoToTime goes to; NoEntry without entries or a time column.
    unsigned EntryAtTime(EntryTime time);
    bool ApplySavedColumnOrder();
    void DeleteAllColumns();

    unsigned CappedCount(unsigned count) const { return count > MaxDisplayEntry ? MaxItemCount : count; }
    void SetCappedItemCount(unsigned count);
    // A foreground refresh of a filtered log (ViewLogFileReindex.cpp): the filter stays on and
    // the rows keep their selection by entry; an unchanged log is left as it is.
    void RefreshFiltered();
    void RestoreKeptRows(const KeptRows& kept);
    // The selected runs, the focus, the anchor and the top row of the rows shown, by entry.
    KeptRows RowsShown();
    // The rows as the view's state needs to know them.
    ViewState::Rows RowsNow();
    // Rows still come: the index thread's while no filter is on, else the filter's run.
    bool RowsGrow() const;
    // An index build goes on, or its end is still to be handled.
    bool BuildGoesOn() const;
    // An index build goes on in the background as far as the user can tell (not one a refresh
    // ran whole on this thread, whose end only is queued).
    bool BuildInBackground() const;
    // A refresh's build ran whole in the foreground and only its end is queued: it is handled
    // before a command of the user's acts on the rows, which came after it.
    void HandleQueuedBuildEnd();
    // Whether the entry is the filter's last match and its set examined the whole range: the
    // last row of a run that has not read the range yet, or whose rows the list has not all
    // taken, is no end to follow.
    bool IsFilteredEnd(const ResultSet& set, unsigned entry) const;
    std::string IndexStatusText() const;
    std::string FilterStatusText() const;
    // A move the state decided: to the last row, or to an entry (the user's goes as Go To does).
    void MakeMove(const ViewState::Move& move);
    // The status the state decided.
    void ShowStatus(ViewState::Status status);
    // The user moved the selection or the focus (a click, a key, a command that goes to an
    // entry): what a refresh kept and what a filter or a build meant to select give way.
    void NoteUserMove();
    // Whether a change of a row's state is a move of the user's: made while the list handles
    // their keys and clicks, or the focus put on a row by anything but the view's own moves (a
    // command that goes to an entry, a bookmark, a tool's result, or a time received from
    // another window).
    bool IsUsersMove(const ListItemChange& change) const;
    // Held while the view moves the selection by itself: following the log's end, putting the
    // rows of a refresh back, keeping the selected entry where a bookmark joined the rows.
    class OwnMove {
    public:
        explicit OwnMove(ViewLogFile& view) : state_(view.state_) { state_.BeginOwnMove(); }
        ~OwnMove() { state_.EndOwnMove(); }
        OwnMove(const OwnMove&) = delete;
        OwnMove& operator=(const OwnMove&) = delete;

    private:
        ViewState& state_;
    };
    // The build that a filter was switched off for has ended: the filter runs again.
    void RestartPausedFilter();
    void ShowWrittenAnew();
    void AddNewColumns(bool narrowBelowTen);
    void InsertSourceColumn(int column, int headerImage);
    void BuildImages();
    void ReadFontsAndSettings();
    void ApplyTypeSettings();
    wxFont MakeListFont() const;
    void ShowSelectionStatus(long firstItem, long lastItem);
    // The count of the selection as it stands, the time span between its first and last row.
    void ShowSelectionStatus();
    void ClearEntryPanes();
    // No entry to show (no row, none focused, or one that cannot be read): the status bar shows
    // no number, the Message pane the empty page and the Attributes pane no values.
    void ShowNoEntry();
    // After a build: the panes read the focused row's entry again.
    void ShowFocusedEntryAgain();
    void BindNavigationCommands();
    void BindBookmarkCommands();
    void BindColorCommands();
    COLORREF IntKeyColor(int key);
    COLORREF TextKeyColor(const std::string& key);
    COLORREF FilterResultColor(LogEntry* entry, unsigned entryNumber);
    // The row's colour from rowColors_, read and computed when missing; false without an entry.
    bool CachedRowColor(long item, unsigned entryNumber, COLORREF& color);
    // Selects and focuses the rows of the entries, the last one scrolled into view.
    void SelectEntries(const std::vector<unsigned>& entries, bool exact);
    // The rows grow and will hold the entry, which they do not hold yet (within the open range:
    // indexed later, a bookmark that joins a filter's rows at its run's end, or a match its run
    // has not examined yet).
    bool BecomesRow(unsigned entry);
    // Next and Previous Bookmark have somewhere to go.
    bool CanGoToBookmarks() const;
    void ShowBookmarkNotVisible(unsigned entry);
    // The note of a bookmark gone to that the complete rows lack, kept until the status of the
    // build's or the run's end is shown.
    void ShowUnseenBookmark();
    void ShowInformation(const std::string& text);
    void SetItemCountFromResult();
    void BindCommands();
    void OnCommandUpdate(wxUpdateUIEvent& event);
    // What the view's rules say of a command now (its update handlers, which the menus ask
    // too); true for a command they do not decide. The command handlers that keys reach ask it.
    bool IsCommandEnabled(int id);
    bool ColumnHasSelectedText(int column, bool filterBy);
    // Filter By reads the entry that the panes and the status bar show: when the focus was moved
    // off the selection (Ctrl with a navigation key), the focused item alone, else -1 and the
    // selected items.
    long FilterByFocusItem() const;
    // Hands a navigation search to the search engine.
    void RunNavigation(const FindSettings& settings, bool clearSelection);
    // The number of entries to copy (at most 1000, after asking), or -1 to copy nothing.
    int LimitCopyCount();

    ViewHost* host_ = nullptr;
    LogSource* source_ = nullptr;
    LogEntryCache entryCache_;
    std::unique_ptr<ThreadBuildIndex> indexThread_;
    ThreadBuildIndex::ProgressHook indexProgressHook_;
    unsigned columnCount_ = 0;

    wxFont bookmarkFont_;
    std::string monoFontName_;
    int monoFontSize_ = 10;
    std::string propFontName_;
    int propFontSize_ = 10;
    bool drawingSelectedRow_ = false;

    std::map<int, COLORREF> intColors_;
    std::map<std::string, COLORREF> textColors_;
    ColorGenerator colorGenerator_;
    FindSettings findSettings_;
    int navigationType_ = -1;
    bool indent_ = true;
    bool outline_ = false;
    bool synchronize_ = false;
    bool includeBookmarks_ = false;
    bool wrapBookmarkSearch_ = true;
    unsigned rangeBegin_ = 0;
    unsigned rangeEnd_ = NoEntry;
    bool coloring_ = true;
    int colorMode_ = 1;
    int colorColumn_ = -1;
    int alternatingPeriod_ = 2;
    int timeColorUnit_ = 1;
    std::deque<unsigned> previousBegins_;
    std::deque<unsigned> previousEnds_;
    BookmarkSet bookmarks_;
    bool sourceBookmarksImported_ = false;
    NavigationHistory history_;
    bool ignoreNextSyncTime_ = false;
    // Set while a received time moves the view: the selection changes of that move are not sent.
    bool movedBySyncTime_ = false;
    std::regex colorRegex_;
    bool colorRegexMatchCase_ = true;
    // What the view keeps across builds, runs, refreshes and the user's moves.
    ViewState state_;
    // The end of a build or a run shows its status after its move.
    bool statusFollows_ = false;
    std::optional<unsigned> unseenBookmark_;
    FindSettings lastNavigation_;

    std::unique_ptr<wxImageList> typeImages_;
    std::unique_ptr<wxImageList> headerImages_;
    std::vector<DlgMsgProperties*> detailDialogs_;
    std::unordered_map<unsigned, Row> rows_;
    DisplayStats stats_;

    // The view's own compilation of the active filter, for colouring by filter result without
    // waiting for the filter stage (which evaluates the set's expression on its thread).
    std::shared_ptr<bel::BoolExp> colorExpression_;
    std::shared_ptr<bel::LogEntrySymbolTable> colorSymbols_;
    const ResultSet* colorExpressionSet_ = nullptr;
    std::string colorExpressionText_;
    // Row colours by entry, so a repaint reads no entry again; emptied with the colour caches
    // and when the active filter changes.
    std::unordered_map<unsigned, COLORREF> rowColors_;
    std::string rowColorsFilterKey_;
};
