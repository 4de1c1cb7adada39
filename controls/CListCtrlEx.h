#pragma once
// CListCtrlEx: the report list from which every list of the program is derived (the log view,
// the result lists of the tools, the option list and the plain lists of dialogs and panes).
//
// It is drawn by itself: a header (wxHeaderCtrl: resizable, reorderable columns with sort
// arrows) over a canvas that draws only the visible rows. Rows are either kept by the list
// (InsertItem, SetItemText, ...) or, with the style wxLC_VIRTUAL, produced on demand by the
// owner through OnGetDispInfo, so the list only knows an item count (up to 100,000,000 and
// more). The selection is a set of ranges, so selecting all rows is instant, and memory does
// not grow with the row count.
//
// On top of the plain report list it keeps:
// - columns that can be hidden and shown again without being deleted (a hidden column has
//   width 0 and stands in front of the visible ones in the display order), with a header
//   context menu to toggle them and to open the column picker;
// - the column-order text ("Name(width),...", negative widths for hidden columns) and the plain
//   widths text, for persistence;
// - sorting on a header click with a comparer per column (lists that are not virtual);
// - data tips: a tip window with the full text of the hovered cell, or a caption for the
//   hovered item's icon (GetItemTipText), after 1.5 seconds of rest;
// - auto-sizing of columns from the keyboard (Ctrl and the keypad's +) and the header (double
//   click on a divider), and selection helpers.
//
// Owner hooks (override in a subclass; all run on the UI thread):
// - OnGetDispInfo(ListDispInfo&): the parts of a row or cell of a virtual list: text (of one
//   column), image, indentation (in image widths), overlay image and state image. Called for
//   the visible rows only, with `textMax` telling how many characters are shown (longer texts
//   may be cut by the owner).
// - OnCacheHint(first, last): the rows about to be drawn, before they are asked for.
// - OnPrePaintItem(dc, ListRowPaint&): before a row is drawn; the owner may change its
//   background, text colour and font (for example a bookmark font). Selected rows start in
//   the selection colours.
// - OnPaintCell(dc, row, ListCellPaint&): draws one cell; answer true when the owner drew it
//   itself (the list then draws nothing of that cell), false for the default drawing.
//   The cell carries its rectangles (bounds, icon, label), text, image, overlay and indent.
// - OnPostPaintItem(dc, row): after a row is drawn (for frames and underlines over it).
// - OnPaintEmptyArea(dc, area): the area below the last row (the whole canvas when the list
//   is empty), filled with the background colour by default.
// - OnItemChanged(ListItemChange): a change of an item's state (selection, focus, state
//   image); item -1 stands for all items (select all, clear all). The base hides the data tip;
//   overrides call it first. Like the other two below, this is the list's own business and
//   does not reach its parent.
// - OnStateRangeChanged(first, last, old, new): a range of items of a virtual list changed its
//   selection (Shift with the mouse or the keyboard).
// - OnUserScrolled(): the user moved the rows in view with the wheel or the scroll bar (the
//   selection stayed); the top row shown now is theirs.
// - OnColumnClick(column): a header click; the base sorts by the column's comparer.
// - OnHeaderItemClick(column): a header click before OnColumnClick; answer true to take it
//   (then no sorting happens), as the log view does to colour by column.
// - GetItemTipText(item): the caption of the item's icon tip; "" shows none.
// Notifications that do reach the parent come as ListCtrlExEvent (below): click, double
// click, right click, item activation (double click or Enter), key down, begin drag.
//
// Coordinates of items, cells and hit tests are the list window's client coordinates (the
// header at the top, rows below it), moved by the horizontal scroll position.

#include "controls/ColumnSort.h"
#include "controls/CtrlDataTip.h"
#include "controls/ListSelection.h"

#include <wx/control.h>
#include <wx/font.h>
#include <wx/imaglist.h>
#include <wx/listbase.h>
#include <wx/timer.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class wxHeaderCtrl;
class wxMenu;
class wxTopLevelWindow;

// Item state bits.
enum ListItemStateBits : unsigned {
    ListStateFocused = 0x0001,
    ListStateSelected = 0x0002,
    ListStateOverlayMask = 0x0F00, // overlay image number << 8
    ListStateImageMask = 0xF000,   // state image number << 12 (1 empty box, 2 ticked box)
};
constexpr unsigned ListOverlayState(int overlay)
{
    return static_cast<unsigned>(overlay) << 8;
}
constexpr unsigned ListStateImage(int image)
{
    return static_cast<unsigned>(image) << 12;
}

// Extended styles (SetExtendedStyle).
enum ListExtendedStyle : unsigned {
    ListExGridLines = 0x0001,
    ListExSubItemImages = 0x0002,
    ListExCheckBoxes = 0x0004,
    ListExHeaderDragDrop = 0x0010,
    ListExFullRowSelect = 0x0020,
    ListExLabelTip = 0x4000,
};

// GetNextItem flags.
enum ListNextFlags : unsigned {
    ListNextAll = 0x0,
    ListNextFocused = 0x1,
    ListNextSelected = 0x2,
};

// Parts of an item's rectangle (GetItemRect, GetSubItemRect).
enum ListRectCode : int {
    ListRectBounds = 0,
    ListRectIcon = 1,
    ListRectLabel = 2,
    ListRectSelectBounds = 3,
};

// Image lists of the list.
enum ListImageKind : int {
    ListImageSmall = 1,
    ListImageState = 2,
};

// Column alignment.
enum ListColumnFormat : int {
    ListFormatLeft = 0,
    ListFormatRight = 1,
    ListFormatCenter = 2,
};

// Special widths of SetColumnWidth.
constexpr int ListAutoSize = -1;          // fit the contents
constexpr int ListAutoSizeUseHeader = -2; // fit contents and header text (the last column fills the list)

// Hit-test results.
enum ListHitFlags : unsigned {
    ListHitNowhere = 0x01,
    ListHitOnIcon = 0x02,
    ListHitOnLabel = 0x04,
    ListHitOnStateIcon = 0x08,
    ListHitOnItem = ListHitOnIcon | ListHitOnLabel | ListHitOnStateIcon,
    ListHitAbove = 0x10,
    ListHitBelow = 0x20,
};

// SetItemCountEx flags.
enum ListItemCountFlags : unsigned {
    ListCountNoInvalidateAll = 0x1, // repaint only rows that came or went
    ListCountNoScroll = 0x2,        // keep the scroll position
};

// Column commands of the header context menu.
constexpr int ID_COLUMN_PICKER = 36600;
constexpr int ID_COLUMN_TOGGLE_FIRST = 36100;
constexpr int ID_COLUMN_TOGGLE_LAST = 36599;
// The menu lists columns 0 to this one.
constexpr int ColumnMenuLastColumn = 36;
// wxWidgets takes menu item ids below 0x7FFF only: the header menu's items carry the commands
// less this offset, and the list turns them back into the commands above.
constexpr int ColumnMenuIdOffset = 8000;

// The data-tip modes (SetDataTipMode).
enum DataTipMode : int {
    DataTipNone = 0,
    DataTipSingleLine = 1,
    DataTipMultiLine = 2,
};

// One column's visibility record.
struct ColumnRecord {
    bool visible = true;
    int savedWidth = 0;     // width before it was hidden
    int savedPosition = -1; // display position before it was hidden; -1 never hidden
};

// What the list asks of a virtual list's owner for one row (column 0) or cell.
struct ListDispInfo {
    enum Mask : unsigned {
        Text = 0x1,
        Image = 0x2,
        Indent = 0x4,
        State = 0x8, // overlay and stateImage
    };
    long item = 0;
    int column = 0;
    unsigned mask = 0;
    std::size_t textMax = 0; // characters that will be shown (0: no limit)
    wxString text;
    int image = -1;
    int indent = 0;
    int overlay = 0;    // 0 none, else an overlay number (SetOverlayImage)
    int stateImage = 0; // 0 none, 1-based index into the state images
};

// A row about to be drawn. Rectangles in list coordinates.
struct ListRowPaint {
    long item = 0;
    wxRect rect;        // the whole row
    unsigned state = 0; // ListStateSelected, ListStateFocused
    bool listHasFocus = false;
    wxColour background;
    wxColour foreground;
    wxFont font;
};

// A cell about to be drawn.
struct ListCellPaint {
    int column = 0;
    wxRect bounds; // the whole cell
    wxRect icon;   // image part (empty without image)
    wxRect label;  // text part
    wxString text;
    int image = -1;
    int overlay = 0;
    int indent = 0;
    int stateImage = 0;
    int format = ListFormatLeft;
};

// A state change of an item; item -1 stands for all items.
struct ListItemChange {
    long item = -1;
    unsigned oldState = 0;
    unsigned newState = 0;
    unsigned changed = 0; // the bits that changed
};

// Notifications of the list to its parent.
class ListCtrlExEvent : public wxNotifyEvent {
public:
    ListCtrlExEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxNotifyEvent(type, id) {}
    wxEvent* Clone() const override { return new ListCtrlExEvent(*this); }

    long item = -1;
    int column = -1;
    wxPoint point;     // list coordinates
    int keyCode = 0;   // key down
    int modifiers = 0; // wxMOD_* of key and mouse notifications
};

wxDECLARE_EVENT(wxEVT_LISTEX_CLICK, ListCtrlExEvent);
wxDECLARE_EVENT(wxEVT_LISTEX_DBLCLK, ListCtrlExEvent);
wxDECLARE_EVENT(wxEVT_LISTEX_RCLICK, ListCtrlExEvent);
wxDECLARE_EVENT(wxEVT_LISTEX_ITEM_ACTIVATE, ListCtrlExEvent);
wxDECLARE_EVENT(wxEVT_LISTEX_KEYDOWN, ListCtrlExEvent);
wxDECLARE_EVENT(wxEVT_LISTEX_BEGIN_DRAG, ListCtrlExEvent);

namespace listctrlex_detail {
class ListBody;
class ListHeader;
} // namespace listctrlex_detail

class CListCtrlEx : public wxControl {
public:
    CListCtrlEx();
    // style: wxLC_VIRTUAL (owner data), wxLC_SINGLE_SEL, wxLC_NO_HEADER, wxLC_NO_SORT_HEADER
    // (header items are not buttons), plus window styles (borders).
    CListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_THEME);
    ~CListCtrlEx() override;
    bool Create(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                const wxSize& size = wxDefaultSize, long style = wxBORDER_THEME);

    // ---- Column model, persistence, sorting, tips

    void SetDataTipMode(int mode);
    int GetDataTipMode() const { return m_dataTipMode; }
    // The list's font (null: the default); the tip gets its own copy.
    void SetListFont(const wxFont* font);
    void SetColumnSortType(int column, int type);
    // Sort arrow on that header item, none on the others; the column becomes the list's
    // selected column (shaded a little).
    void SetSortIndicator(int column, bool ascending);
    int GetSelectedColumn() const { return m_selectedColumn; }
    bool IsColumnVisible(int column) const;
    // Hides or shows a column; callers show only hidden columns and hide only visible ones.
    bool ShowColumn(int column, bool show);
    void GetColumnVisibility(std::vector<bool>& out) const;
    std::string GetColumnWidths() const;
    void SetColumnWidths(const char* text);
    std::string GetColumnOrder(const char* previous) const;
    void SetColumnOrder(const char* text);
    void SetColumnWidthsByName(const char* text);
    int GetLastSelectedItem() const;
    void ClearSelection();
    // Sizes the column to its header's title or, when it is the last one, to fill the rest of
    // the rows' width, and does so again whenever the rows' area changes its size, until the
    // user sizes a column by hand (dragging or double-clicking a divider, Ctrl with the keypad's
    // plus) or a column is inserted or deleted. -1 stops it.
    void FillListWithColumn(int column);
    int GetFillColumn() const { return m_fillColumn; }
    // The least size at which the header and the rows' scroll bars fit.
    wxSize LeastSize() const;
    // The width the column's header item draws: its image, title, margins and sort mark.
    int MeasureHeaderText(int column);
    // Widths given in pixels of the original font of the given size (at 96 dots an inch) are
    // scaled by this list font's average character width over that font's, never below 1.
    double FontWidthScale(int originalPoints);
    // Scales the widths of the visible columns so (see FontWidthScale), and widens any that
    // would be narrower than its header needs; called once the columns and the font are set.
    void ScaleColumnWidths(int originalPoints);
    // The width that the visible columns take together.
    int ColumnsWidth() const;
    // Widens the column to its widest text (as Auto Size measures it); never narrows it.
    void WidenColumnToContents(int column);
    // Applies a stored column order and widths (either may be empty) when they fit the list's
    // columns (ColumnLayoutFits); answers whether they were applied.
    bool ApplyColumnLayout(const std::string& order, const std::string& widths);

    // ---- The virtual operations of the base, in this order

    // Caption of the tip over the item's icon (UTF-8); "" shows none.
    virtual std::string GetItemTipText(int item);
    // Every column deletion, insertion and width change passes through these three.
    virtual bool DeleteColumn(int column);
    // Answers the index of the new column, -1 on failure. width: pixels, or ListAutoSize /
    // ListAutoSizeUseHeader (also the default).
    virtual int InsertColumn(int index, const wxString& text, int format = ListFormatLeft,
                             int width = ListAutoSizeUseHeader);
    // Ignored (false) for a hidden column. width: pixels, ListAutoSize or ListAutoSizeUseHeader.
    virtual bool SetColumnWidth(int column, int width);
    // The user starts to resize a column: answer true to refuse.
    virtual bool OnHeaderBeginTrack(int column);
    // The user dropped a column at a display position: answers the position it is put at.
    virtual int OnHeaderEndDrag(int column, int position);
    // Double click on a divider: auto-size the column (-1: every column).
    virtual void OnHeaderDividerDblClick(int column);
    // The context menu at a screen point ((-1, -1) from the keyboard).
    virtual void OnContextMenu(const wxPoint& screenPoint);

    // ---- Column commands of the header menu

    // Answers true when it took the command.
    virtual bool OnColumnCommand(int id);

    // ---- The report list

    // Columns.
    int GetColumnCount() const { return static_cast<int>(m_columns.size()); }
    int GetColumnWidth(int column) const;
    wxString GetColumnText(int column) const;
    void SetColumnText(int column, const wxString& text);
    int GetColumnFormat(int column) const;
    // Header image (index into the header image list, -1 none).
    void SetColumnImage(int column, int image);
    void SetHeaderImageList(wxImageList* images);
    std::vector<int> GetColumnOrderArray() const { return m_order; }
    bool SetColumnOrderArray(const std::vector<int>& order);
    // Header items as buttons (clicking them sorts); off: clicks do nothing.
    void SetHeaderButtons(bool buttons);
    wxHeaderCtrl* GetHeaderCtrl() const;

    // Items kept by the list (lists without wxLC_VIRTUAL).
    long InsertItem(long index, const wxString& text, int image = -1);
    bool SetItemText(long item, int column, const wxString& text);
    bool SetItemImage(long item, int image);
    bool SetItemIndent(long item, int indent);
    bool SetItemData(long item, wxUIntPtr data);
    wxUIntPtr GetItemData(long item) const;
    bool DeleteItem(long item);
    bool DeleteAllItems();
    // Sorts the kept items; compare gets the two items' indexes before the sort and answers
    // <0, 0 or >0. Selection and focus stay with their items.
    bool SortItemsEx(int (*compare)(long a, long b, wxIntPtr data), wxIntPtr data);

    // Any list.
    long GetItemCount() const;
    wxString GetItemText(long item, int column = 0) const;
    int GetItemImage(long item) const;
    // Virtual lists: the number of rows.
    void SetItemCount(long count);
    void SetItemCountEx(long count, unsigned flags);
    // Virtual lists: the data lost row item and the rows after it moved up one (the caller
    // lowers the count). Their selection, focus and mark move with them; the lost row's go.
    void RowRemoved(long item);
    // Virtual lists: the data gained count rows at item, in front of the rows from item on,
    // and the item count grows by count. Selection, focus, mark and the top row move on with
    // their rows; the new rows are not selected.
    void RowsInserted(long item, long count);

    // States: ListStateSelected, ListStateFocused and the state image; item -1 means all items.
    bool SetItemState(long item, unsigned state, unsigned mask);
    unsigned GetItemState(long item, unsigned mask) const;
    bool GetCheck(long item) const;
    bool SetCheck(long item, bool check);
    // The next item after start (-1: from the first) with the given state, -1 when none.
    long GetNextItem(long start, unsigned flags) const;
    long GetSelectedCount() const { return m_selection.Count(); }
    long GetSelectionMark() const { return m_anchor; }
    void SetSelectionMark(long item) { m_anchor = item; }
    const ListSelection& GetSelection() const { return m_selection; }
    // Virtual lists: puts back the selected ranges (first -> last), the focus, the mark and the
    // top row that the rows had before their data was rebuilt. It tells no item of the change:
    // the rows show the entries they showed.
    void SetSelectionState(const std::vector<std::pair<long, long>>& ranges, long focus, long anchor, long top);

    // Scrolling.
    long GetTopIndex() const { return m_top; }
    // Rows that fit the canvas entirely.
    long GetCountPerPage() const;
    bool EnsureVisible(long item, bool partialOk);
    // Scrolls by pixels horizontally and by rows (dy / row height) vertically.
    bool Scroll(int dx, int dy);
    int GetScrollX() const { return m_scrollX; }
    void RedrawItems(long first, long last);

    // Geometry.
    int GetRowHeight() const { return m_rowHeight; }
    bool GetItemRect(long item, wxRect& rect, int code) const;
    bool GetSubItemRect(long item, int column, int code, wxRect& rect) const;
    long HitTest(const wxPoint& point, unsigned* flags = nullptr) const;
    // Item and column under a point (-1 when none).
    long SubItemHitTest(const wxPoint& point, int* column, unsigned* flags = nullptr) const;
    // The canvas of the rows (what has the keyboard focus and takes the mouse).
    wxWindow* GetCanvas() const;
    // The rows' area in list coordinates.
    wxRect GetRowsRect() const;
    // Draws what the canvas shows (the visible rows and the area below them) into another
    // device context whose origin is the canvas's top left corner: for pictures of the list
    // and for measuring the drawing.
    void DrawVisibleRows(wxDC& dc);

    // Appearance.
    void SetImageList(wxImageList* images, int kind); // not owned
    wxImageList* GetImageList(int kind) const;
    // Registers image `image` of the small images as overlay number `overlay` (1 to 15).
    void SetOverlayImage(int image, int overlay);
    unsigned GetExtendedStyle() const { return m_exStyle; }
    void SetExtendedStyle(unsigned style);
    void SetBkColor(const wxColour& colour);
    wxColour GetBkColor() const { return m_background; }
    void SetTextColor(const wxColour& colour);
    wxColour GetTextColor() const { return m_foreground; }
    bool IsVirtual() const { return HasFlag(wxLC_VIRTUAL); }
    // True while the canvas has the keyboard focus.
    bool ListHasFocus() const;

    // The tip and the hovered cell (-1/-1 while no tip is shown).
    CtrlDataTip& GetDataTip() { return m_tip; }
    long GetHoverItem() const { return m_hoverItem; }
    int GetHoverColumn() const { return m_hoverColumn; }

    bool SetFont(const wxFont& font) override;
    bool SetForegroundColour(const wxColour& colour) override;
    bool SetBackgroundColour(const wxColour& colour) override;
    void SetFocus() override;
    bool AcceptsFocus() const override { return false; }

protected:
    // ---- Owner hooks (see the top of this file)
    virtual void OnGetDispInfo(ListDispInfo& info);
    virtual void OnCacheHint(long first, long last);
    virtual void OnPrePaintItem(wxDC& dc, ListRowPaint& row);
    virtual bool OnPaintCell(wxDC& dc, const ListRowPaint& row, ListCellPaint& cell);
    virtual void OnPostPaintItem(wxDC& dc, const ListRowPaint& row);
    virtual void OnPaintEmptyArea(wxDC& dc, const wxRect& area);
    virtual void OnItemChanged(const ListItemChange& change);
    virtual void OnStateRangeChanged(long first, long last, unsigned oldState, unsigned newState);
    virtual void OnUserScrolled();
    virtual void OnColumnClick(int column);
    virtual bool OnHeaderItemClick(int column);

    // Shows a popup menu at a point in list coordinates through ShowPopupMenu. A command chosen
    // from it is the command's own, not a key or click of the list's, though the menu came from
    // a click: IsHandlingUserInput is false while it shows.
    void ShowMenu(wxMenu& menu, const wxPoint& point);
    // The showing itself (the header menu comes here too).
    virtual void ShowPopupMenu(wxMenu& menu, const wxPoint& point);
    // Rest of the mouse after a move (the data tip shows here).
    virtual void OnMouseHover(const wxPoint& point);
    // Hides the data tip on input that should hide it (keys, clicks).
    virtual void RelayToTip(const wxEvent& event);

    // The default drawing of a cell, for owners that draw around it.
    void DrawCellDefault(wxDC& dc, const ListRowPaint& row, const ListCellPaint& cell);
    // Draws a text on one line into a rectangle, with an ellipsis when it does not fit.
    void DrawTextEllipsis(wxDC& dc, const wxString& text, const wxRect& rect, int format);
    // Where the default drawing writes a cell's text: the label without the column's margins,
    // its whole height (the text is centred in it). Owners that write a cell themselves write
    // it here, so that their text lies where the list's own would.
    static wxRect CellTextRect(const ListCellPaint& cell);
    // Width the contents of a column need (visible rows of a virtual list, all rows otherwise).
    int MeasureColumnContents(int column);

    // The sort state of the last header click.
    int SortColumn() const { return m_sortColumn; }
    bool SortAscending() const { return m_sortAscending; }

    void HideDataTip();

    // True while the list handles the user's own keys and clicks: the item changes told then
    // are the user's moves, not the owner's.
    bool IsHandlingUserInput() const { return m_userInput > 0; }

private:
    friend class listctrlex_detail::ListBody;
    friend class listctrlex_detail::ListHeader;

    struct Column {
        wxString text;
        int width = 0;
        int format = ListFormatLeft;
        int image = -1;
        bool sortUp = false;
        bool sortDown = false;
    };
    struct Item {
        std::vector<wxString> texts; // by column index
        int image = -1;
        int indent = 0;
        unsigned state = 0; // overlay and state image bits
        wxUIntPtr data = 0;
    };

    void Init();
    void CreateChildren();
    void LayoutChildren();
    void SyncHeader();
    void UpdateScrollbars();
    void UpdateRowHeight();
    int HeaderHeight() const;
    int TotalColumnsWidth() const;
    int ColumnLeft(int column) const; // list coordinates, scroll applied; INT_MIN unknown
    int RowTop(long item) const;      // list coordinates
    void ApplyColumnWidth(int column, int width);
    void SetTop(long top);
    void SetScrollX(int x);
    long LastFullyVisible() const;

    // Drawing (list coordinates in the canvas's DC).
    void PaintRows(wxDC& dc, const wxRect& update);
    void PaintRow(wxDC& dc, long item, const wxRect& rowRect, const wxRect& update);
    ListDispInfo QueryItem(long item, int column, unsigned mask, std::size_t textMax) const;
    void FillCellPaint(long item, int column, const wxRect& rowRect, ListCellPaint& cell) const;
    wxRect CellBounds(const wxRect& rowRect, int column) const;
    void CellParts(const wxRect& bounds, int column, int indent, wxRect& stateRect, wxRect& icon, wxRect& label) const;

    // State changes, with their notifications.
    void NotifyItemChanged(long item, unsigned oldState, unsigned newState);
    unsigned ItemStateBits(long item) const;
    void SetFocusItem(long item);
    void SelectOnly(long item);
    void SelectRangeFromAnchor(long item, bool keepOthers);
    void ToggleItemSelection(long item);
    void MoveFocusTo(long item, int modifiers);
    void ToggleCheck(long item);
    // The states of the rows after a removed one move up one; the removed row's are dropped.
    void ShiftStatesForRemovedRow(long item);

    // Input from the canvas and the header.
    void HandleKeyDown(wxKeyEvent& event);
    void HandleChar(wxKeyEvent& event);
    void HandleMouse(wxMouseEvent& event);
    void HandleWheel(wxMouseEvent& event);
    void HandleScroll(wxScrollWinEvent& event);
    void HandleFocus(bool gained, wxWindow* other);
    void HandleHoverTimer(wxTimerEvent& event);
    void HandleContextMenu(wxContextMenuEvent& event);
    void HandleMenu(wxCommandEvent& event);
    void HandleHeaderClick(int column);
    void HandleSize(wxSizeEvent& event);
    // Fits the fill column again when the rows' area is no longer as wide as it was fitted to.
    void FollowRowsWidth();
    void SendListEvent(wxEventType type, long item, int column, const wxPoint& point, int modifiers = 0,
                       int keyCode = 0);
    void SortByColumn(int column, bool ascending);

    listctrlex_detail::ListHeader* m_header = nullptr;
    listctrlex_detail::ListBody* m_body = nullptr;
    wxSize m_bodyLeast;

    std::vector<Column> m_columns;
    std::vector<int> m_order;
    std::vector<ColumnRecord> m_records;
    std::vector<Item> m_items; // lists that are not virtual
    long m_itemCount = 0;      // virtual lists

    ListSelection m_selection;
    long m_focus = -1;
    long m_anchor = -1;
    long m_top = 0;
    int m_scrollX = 0;
    int m_headerScroll = 0;
    int m_rowHeight = 17;

    unsigned m_exStyle = 0;
    bool m_headerButtons = true;
    wxImageList* m_smallImages = nullptr;
    wxImageList* m_stateImages = nullptr;
    wxImageList* m_headerImages = nullptr;
    std::map<int, int> m_overlayImages; // overlay number -> image
    wxColour m_background;
    wxColour m_foreground;
    int m_selectedColumn = -1;

    // Sorting.
    std::vector<ColumnComparer> m_comparers;
    int m_sortColumn = -1;
    bool m_sortAscending = true;

    // Data tips.
    CtrlDataTip m_tip;
    int m_dataTipMode = DataTipNone;
    long m_hoverItem = -1;
    int m_hoverColumn = -1;
    wxTimer m_hoverTimer;
    wxPoint m_lastMouse;

    // Text measures of the fonts that rows are drawn in (measuring is the costly part of drawing).
    struct FontMetrics {
        wxFont font;
        int charHeight = 0;
        int widestChar = 0; // no printable ASCII character is wider
        int ellipsisWidth = 0;
        int ascent = 0; // from the top of a line of the font alone to its baseline
    };
    const FontMetrics& MetricsOf(wxDC& dc);
    std::vector<FontMetrics> m_metrics;
    // The list's font, kept: a window without a font of its own makes a new one at every ask.
    wxFont m_listFont;
    bool m_paintFocus = false; // the canvas has the focus during this paint

    // Nesting of the key and mouse handlers running (IsHandlingUserInput).
    int m_userInput = 0;

    // Mouse.
    bool m_dragArmed = false;
    long m_dragItem = -1;
    wxPoint m_dragStart;

    // The column that follows the rows' width (FillListWithColumn), -1 none.
    int m_fillColumn = -1;
    // The rows' area's width the column was last fitted to.
    int m_fillWidth = -1;
};

// Widens the window holding the list (laid out by its sizer) so that the list shows all of
// its visible columns beside a vertical scroll bar, within the screen (a top-level window
// that would pass the screen's right edge moves left).
void WidenToShowColumns(wxWindow* window, CListCtrlEx* list);
// The same for the rectangle that a WindowPlacement keeps for the window in the section, before
// it is restored: a stored width too narrow for the columns is widened, within the screen.
void WidenStoredPlacementToShowColumns(wxTopLevelWindow* window, CListCtrlEx* list, const std::string& section);
