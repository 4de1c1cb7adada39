/*
 * Puts a report list together from a header window and a canvas of rows, and handles its layout,
 * row data, scrolling and hit testing. Rows come from m_items or, in a virtual list, from the
 * owner, and QueryItem is the one place that hides the difference. A change of rows alters the
 * data or the count, moves the selection, focus and anchor (all kept by row index) to match, then
 * lets UpdateScrollbars pull m_top and m_scrollX back into range before the canvas repaints.
 * Geometry is in list coordinates, with the rows starting below the header, while the canvas's own
 * refresh rectangles start at its top edge.
 */
#include "controls/CListCtrlExDetail.h"

#include "controls/ColumnOrder.h"
#include "controls/DlgColumnPicker.h"
#include "controls/ToolkitMinimum.h"
#include "controls/UiText.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <numeric>

wxDEFINE_EVENT(wxEVT_LISTEX_CLICK, ListCtrlExEvent);
wxDEFINE_EVENT(wxEVT_LISTEX_DBLCLK, ListCtrlExEvent);
wxDEFINE_EVENT(wxEVT_LISTEX_RCLICK, ListCtrlExEvent);
wxDEFINE_EVENT(wxEVT_LISTEX_ITEM_ACTIVATE, ListCtrlExEvent);
wxDEFINE_EVENT(wxEVT_LISTEX_KEYDOWN, ListCtrlExEvent);
wxDEFINE_EVENT(wxEVT_LISTEX_BEGIN_DRAG, ListCtrlExEvent);

using namespace listctrlex_detail;

// ---------------------------------------------------------------------------------------------
// Construction and layout

CListCtrlEx::CListCtrlEx()
{
    Init();
}

CListCtrlEx::CListCtrlEx(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    Init();
    Create(parent, id, pos, size, style);
}

CListCtrlEx::~CListCtrlEx()
{
    m_hoverTimer.Stop();
}

// Sets only what needs no window, since the default constructor runs this long before Create.
void CListCtrlEx::Init()
{
    m_background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    m_foreground = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

bool CListCtrlEx::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    // wxCLIP_CHILDREN keeps the control from painting over the header and the canvas, which
    // together cover it.
    if (!wxControl::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, wxDefaultValidator, "CListCtrlEx"))
        return false;
    CreateChildren();
    // A mode set before the window existed takes effect now.
    if (m_dataTipMode != DataTipNone)
        SetDataTipMode(m_dataTipMode);
    return true;
}

// Runs once from Create, after the window exists. Until then m_header and m_body are null, which
// is why most methods test one of them before drawing or scrolling.
void CListCtrlEx::CreateChildren()
{
    m_listFont = GetFont();
    m_header = new ListHeader(this);
    m_body = new ListBody(this);
    // Measured once here; LayoutChildren and LeastSize both rely on it as the lower limit of the
    // canvas's size.
    m_bodyLeast = ToolkitMinimumSize(m_body);
    if (HasFlag(wxLC_NO_HEADER))
        m_header->Hide();
    m_headerButtons = !HasFlag(wxLC_NO_SORT_HEADER);

    m_hoverTimer.SetOwner(this);
    // Bound to this timer's id, so that another timer owned by the same window does not arrive in
    // the hover handler.
    Bind(wxEVT_TIMER, &CListCtrlEx::HandleHoverTimer, this, m_hoverTimer.GetId());
    Bind(wxEVT_SIZE, &CListCtrlEx::HandleSize, this);
    Bind(wxEVT_CONTEXT_MENU, &CListCtrlEx::HandleContextMenu, this);
    Bind(wxEVT_MENU, &CListCtrlEx::HandleMenu, this);

    m_header->Bind(wxEVT_HEADER_CLICK, [this](wxHeaderCtrlEvent& e) { HandleHeaderClick(e.GetColumn()); });
    // The empty handlers for double and right clicks do not skip the event, so it ends here
    // instead of travelling up to the parent window.
    m_header->Bind(wxEVT_HEADER_DCLICK, [](wxHeaderCtrlEvent&) {});
    m_header->Bind(wxEVT_HEADER_RIGHT_CLICK, [](wxHeaderCtrlEvent&) {});
    m_header->Bind(wxEVT_HEADER_SEPARATOR_DCLICK, [this](wxHeaderCtrlEvent& e) {
        // Sizing by hand ends the automatic fit of the fill column; otherwise the next change of
        // the rows' width would undo the user's choice.
        m_fillColumn = -1;
        OnHeaderDividerDblClick(e.GetColumn());
    });
    m_header->Bind(wxEVT_HEADER_BEGIN_RESIZE, [this](wxHeaderCtrlEvent& e) {
        HideDataTip();
        // A true answer means refuse. The fill column is then left alone, because no width
        // changes.
        if (OnHeaderBeginTrack(e.GetColumn()))
            e.Veto();
        else
            m_fillColumn = -1; // the user's width from now on
    });
    // Serves both the running drag and its end. The width goes into the list's own column and into
    // the header's copy, so that rows and header items stay aligned while the divider moves.
    // Hidden columns are passed over, which keeps their width at 0.
    auto resize = [this](wxHeaderCtrlEvent& e) {
        const int column = e.GetColumn();
        if (column >= 0 && column < GetColumnCount() && IsColumnVisible(column)) {
            m_columns[static_cast<std::size_t>(column)].width = std::max(0, e.GetWidth());
            m_header->columns[static_cast<std::size_t>(column)].SetWidth(std::max(0, e.GetWidth()));
            m_header->RefreshFrom(ColumnLeft(column));
            UpdateScrollbars();
            m_body->Refresh(false);
        }
    };
    m_header->Bind(wxEVT_HEADER_RESIZING, resize);
    m_header->Bind(wxEVT_HEADER_END_RESIZE, resize);
    m_header->Bind(wxEVT_HEADER_BEGIN_REORDER, [this](wxHeaderCtrlEvent& e) {
        HideDataTip();
        if (!(m_exStyle & ListExHeaderDragDrop))
            e.Veto();
    });
    m_header->Bind(wxEVT_HEADER_END_REORDER, [this](wxHeaderCtrlEvent& e) {
        // The list applies the order itself, after keeping the hidden block in front.
        e.Veto();
        const int column = e.GetColumn();
        if (column < 0 || column >= GetColumnCount())
            return;
        // The override may answer another position than the one dropped at. Only m_order changes:
        // it holds column indexes in display order, so the columns' own indexes and the texts
        // stored under them stay as they are.
        const int position = OnHeaderEndDrag(column, static_cast<int>(e.GetNewOrder()));
        MoveColumnInOrder(m_order, column, position);
        SyncHeader();
        UpdateScrollbars();
        m_body->Refresh(false);
    });

    // The row height comes first, because LayoutChildren ends in UpdateScrollbars, which divides
    // the canvas height by it to get the page size.
    UpdateRowHeight();
    SyncHeader();
    LayoutChildren();
}

void CListCtrlEx::HandleSize(wxSizeEvent& event)
{
    LayoutChildren();
    event.Skip();
}

// Answers 0 for a hidden header or before the children exist, so the rows then start at the top of
// the list.
int CListCtrlEx::HeaderHeight() const
{
    if (!m_header || !m_header->IsShown())
        return 0;
    return m_header->GetSize().y;
}

// Stacks the header over the canvas and then renews the scroll bars, as a new canvas size changes
// both the page and the greatest scroll position.
void CListCtrlEx::LayoutChildren()
{
    if (!m_body)
        return;
    const wxSize client = GetClientSize();
    int headerHeight = 0;
    if (m_header->IsShown()) {
        headerHeight = m_header->GetBestSize().y;
        m_header->SetSize(0, 0, client.x, headerHeight);
    }
    // Never less than the rows' scroll bars need: a list smaller than that shows a part of them.
    m_body->SetSize(0, headerHeight, std::max(client.x, m_bodyLeast.x),
                    std::max(client.y - headerHeight, m_bodyLeast.y));
    UpdateScrollbars();
}

wxSize CListCtrlEx::LeastSize() const
{
    const int header = m_header && m_header->IsShown() ? m_header->GetBestSize().y : 0;
    return wxSize(m_bodyLeast.x, header + m_bodyLeast.y);
}

wxWindow* CListCtrlEx::GetCanvas() const
{
    return m_body;
}

wxHeaderCtrl* CListCtrlEx::GetHeaderCtrl() const
{
    return m_header;
}

wxRect CListCtrlEx::GetRowsRect() const
{
    if (!m_body)
        return wxRect();
    const wxSize size = m_body->GetClientSize();
    return wxRect(0, HeaderHeight(), size.x, size.y);
}

// PaintRows draws in list coordinates, where the first row lies below the header. Moving the
// device origin up by the header's height brings that row to the top of the given context: with a
// header of 24 pixels, y 24 lands on 0. The origin is put back afterwards for the caller.
void CListCtrlEx::DrawVisibleRows(wxDC& dc)
{
    if (!m_body)
        return;
    const int top = HeaderHeight();
    const wxPoint origin = dc.GetDeviceOrigin();
    dc.SetDeviceOrigin(origin.x, origin.y - top);
    PaintRows(dc, wxRect(wxPoint(0, top), m_body->GetClientSize()));
    dc.SetDeviceOrigin(origin.x, origin.y);
}

// The control itself declines the focus (AcceptsFocus), so it is handed to the canvas, where the
// keys are handled.
void CListCtrlEx::SetFocus()
{
    if (m_body)
        m_body->SetFocus();
}

bool CListCtrlEx::ListHasFocus() const
{
    return m_body && wxWindow::FindFocus() == m_body;
}

// May be called before Create: the font is then only stored, and CreateChildren picks it up
// through GetFont. Later calls must renew the row height before the layout, since the page size
// depends on it.
bool CListCtrlEx::SetFont(const wxFont& font)
{
    if (!wxControl::SetFont(font))
        return false;
    m_listFont = GetFont();
    if (m_header) {
        m_header->SetFont(font);
        m_body->SetFont(font);
        UpdateRowHeight();
        LayoutChildren();
        m_header->Refresh();
        m_body->Refresh(false);
    }
    return true;
}

bool CListCtrlEx::SetForegroundColour(const wxColour& colour)
{
    SetTextColor(colour);
    return wxControl::SetForegroundColour(colour);
}

bool CListCtrlEx::SetBackgroundColour(const wxColour& colour)
{
    SetBkColor(colour);
    return wxControl::SetBackgroundColour(colour);
}

// An invalid colour stands for the system's window colour, so callers can pass wxNullColour to go
// back to the default.
void CListCtrlEx::SetBkColor(const wxColour& colour)
{
    m_background = colour.IsOk() ? colour : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::SetTextColor(const wxColour& colour)
{
    m_foreground = colour.IsOk() ? colour : wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
    if (m_body)
        m_body->Refresh(false);
}

// Makes a row high enough for the tallest of text, small image, state image and check box, plus 4
// pixels. A text height of 15 with images of 16 gives max(19, 20) = 20. Only image 0 of each list
// is measured, as all images of a wxImageList share one size.
void CListCtrlEx::UpdateRowHeight()
{
    wxClientDC dc(m_body ? static_cast<wxWindow*>(m_body) : this);
    dc.SetFont(m_listFont);
    const int textHeight = dc.GetCharHeight();
    int imageHeight = 0;
    for (wxImageList* images : {m_smallImages, m_stateImages}) {
        int w = 0;
        int h = 0;
        if (images && images->GetImageCount() > 0 && images->GetSize(0, w, h))
            imageHeight = std::max(imageHeight, h);
    }
    if (m_exStyle & ListExCheckBoxes)
        imageHeight = std::max(imageHeight, CheckBoxSize);
    m_rowHeight = std::max(textHeight + 4, imageHeight + 4);
    // The cached text measures are dropped with every new height, so that none taken for an
    // earlier font is used again.
    m_metrics.clear();
}

// The list keeps only the pointer and does not delete the images, so they must outlive their use
// here. Images can make rows higher, hence the new row height and page size.
void CListCtrlEx::SetImageList(wxImageList* images, int kind)
{
    if (kind == ListImageSmall)
        m_smallImages = images;
    else if (kind == ListImageState)
        m_stateImages = images;
    UpdateRowHeight();
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
}

wxImageList* CListCtrlEx::GetImageList(int kind) const
{
    return kind == ListImageSmall ? m_smallImages : (kind == ListImageState ? m_stateImages : nullptr);
}

// The number must fit the four overlay bits of an item's state (ListStateOverlayMask), and 0 there
// means no overlay, so only 1 to 15 are taken and others are ignored.
void CListCtrlEx::SetOverlayImage(int image, int overlay)
{
    if (overlay >= 1 && overlay <= 15)
        m_overlayImages[overlay] = image;
}

// Replaces all the style bits at once; to change one, combine it with GetExtendedStyle. Check
// boxes can raise the row height, so that is measured again first.
void CListCtrlEx::SetExtendedStyle(unsigned style)
{
    m_exStyle = style;
    UpdateRowHeight();
    if (m_header) {
        SyncHeader();
        UpdateScrollbars();
        m_body->Refresh(false);
    }
}

void CListCtrlEx::SetHeaderButtons(bool buttons)
{
    m_headerButtons = buttons;
    SyncHeader();
}

void CListCtrlEx::SetHeaderImageList(wxImageList* images)
{
    m_headerImages = images;
    SyncHeader();
}

// ---------------------------------------------------------------------------------------------
// Items

long CListCtrlEx::GetItemCount() const
{
    return IsVirtual() ? m_itemCount : static_cast<long>(m_items.size());
}

// Out-of-range indexes are clamped: in a list of 5 rows, index 99 appends at 5, and the answer is
// the index really used. A virtual list answers -1, as its rows belong to the owner.
long CListCtrlEx::InsertItem(long index, const wxString& text, int image)
{
    if (IsVirtual())
        return -1;
    index = std::clamp(index, 0L, static_cast<long>(m_items.size()));
    Item item;
    item.texts.push_back(text);
    item.image = image;
    m_items.insert(m_items.begin() + index, std::move(item));
    // Selection, focus and anchor are row numbers, so those at or after the new row move down by
    // one to stay with their items. A focus or anchor of -1 is never reached by the test, because
    // index is at least 0.
    m_selection.InsertAt(index);
    if (m_focus >= index)
        ++m_focus;
    if (m_anchor >= index)
        ++m_anchor;
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
    return index;
}

// The texts grow on demand: setting column 3 of an item that has only its first text makes four
// entries, with columns 1 and 2 empty. The column is not compared with the column count, so a text
// may be stored before its column is inserted.
bool CListCtrlEx::SetItemText(long item, int column, const wxString& text)
{
    if (IsVirtual() || item < 0 || item >= GetItemCount() || column < 0)
        return false;
    std::vector<wxString>& texts = m_items[static_cast<std::size_t>(item)].texts;
    if (texts.size() <= static_cast<std::size_t>(column))
        texts.resize(static_cast<std::size_t>(column) + 1);
    texts[static_cast<std::size_t>(column)] = text;
    RedrawItems(item, item);
    return true;
}

bool CListCtrlEx::SetItemImage(long item, int image)
{
    if (IsVirtual() || item < 0 || item >= GetItemCount())
        return false;
    m_items[static_cast<std::size_t>(item)].image = image;
    RedrawItems(item, item);
    return true;
}

// The indent counts image widths, not pixels; CellParts multiplies it and treats a negative one as
// 0.
bool CListCtrlEx::SetItemIndent(long item, int indent)
{
    if (IsVirtual() || item < 0 || item >= GetItemCount())
        return false;
    m_items[static_cast<std::size_t>(item)].indent = indent;
    RedrawItems(item, item);
    return true;
}

bool CListCtrlEx::SetItemData(long item, wxUIntPtr data)
{
    if (IsVirtual() || item < 0 || item >= GetItemCount())
        return false;
    m_items[static_cast<std::size_t>(item)].data = data;
    return true;
}

wxUIntPtr CListCtrlEx::GetItemData(long item) const
{
    if (IsVirtual() || item < 0 || item >= GetItemCount())
        return 0;
    return m_items[static_cast<std::size_t>(item)].data;
}

bool CListCtrlEx::DeleteItem(long item)
{
    if (IsVirtual() || item < 0 || item >= GetItemCount())
        return false;
    m_items.erase(m_items.begin() + item);
    // Done after the erase and before the scroll update, so that the row numbers kept by the list
    // match the shortened data when the canvas repaints.
    ShiftStatesForRemovedRow(item);
    HideDataTip();
    // Passing the present top row looks idle, but SetTop clamps it against the smaller count and
    // repaints if the list had been scrolled to its end.
    SetTop(m_top);
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
    return true;
}

// Clears the states directly, so OnItemChanged is not called for the rows that go.
bool CListCtrlEx::DeleteAllItems()
{
    if (IsVirtual())
        return false;
    m_items.clear();
    m_selection.Clear();
    m_focus = -1;
    m_anchor = -1;
    HideDataTip();
    SetTop(0);
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
    return true;
}

// Rows after the removed one move up: with the focus on 7, removing row 3 leaves it on 6, while
// removing row 7 itself leaves no focus (-1). The anchor follows the same rule.
void CListCtrlEx::ShiftStatesForRemovedRow(long item)
{
    m_selection.RemoveAt(item);
    if (m_focus == item)
        m_focus = -1;
    else if (m_focus > item)
        --m_focus;
    if (m_anchor == item)
        m_anchor = -1;
    else if (m_anchor > item)
        --m_anchor;
}

// To be called while the count still includes the lost row. With 10 rows and the focus on 9,
// losing row 3 should leave the focus on 8; had SetItemCount(9) run first, it would already have
// dropped that focus as past the end.
void CListCtrlEx::RowRemoved(long item)
{
    if (!IsVirtual() || item < 0 || item >= GetItemCount())
        return;
    ShiftStatesForRemovedRow(item);
    HideDataTip();
}

// Unlike RowRemoved, this changes the count itself, so the caller must not add the rows again. An
// item equal to the count appends.
void CListCtrlEx::RowsInserted(long item, long count)
{
    if (!IsVirtual() || count <= 0 || item < 0 || item > GetItemCount())
        return;
    HideDataTip();
    m_selection.InsertAt(item, count);
    if (m_focus >= item)
        m_focus += count;
    if (m_anchor >= item)
        m_anchor += count;
    // A drag about to begin refers to its row by number too, so that number moves along with the
    // others.
    if (m_dragItem >= item)
        m_dragItem += count;
    m_itemCount += count;
    // The rows shown stay where they are on the screen.
    if (m_top >= item)
        m_top += count;
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::SetItemCount(long count)
{
    SetItemCountEx(count, 0);
}

// When the count shrinks, the selection, focus and anchor beyond the new end are dropped without a
// notification. A negative count is taken as 0, and lists that keep their own rows ignore the
// call.
void CListCtrlEx::SetItemCountEx(long count, unsigned flags)
{
    if (!IsVirtual())
        return;
    count = std::max(0L, count);
    const long old = m_itemCount;
    m_itemCount = count;
    if (count < old) {
        m_selection.Truncate(count);
        if (m_focus >= count)
            m_focus = -1;
        if (m_anchor >= count)
            m_anchor = -1;
    }
    // Remembered because UpdateScrollbars may lower m_top without repainting. If it did, each
    // visible row shows other data and the whole canvas must be redrawn even when the caller asked
    // for less.
    const long top = m_top;
    // The top row moves only when the rows below it are gone.
    UpdateScrollbars();
    if (!m_body)
        return;
    // Going from 100 to 103 rows repaints only rows 100 to 103, and RedrawItems cuts that down to
    // what is in view.
    if ((flags & ListCountNoInvalidateAll) && top == m_top)
        RedrawItems(std::min(old, count), std::max(old, count));
    else
        m_body->Refresh(false);
}

// Answers the defaults (no text, image -1, no indent) for a row out of range, so callers need no
// check of their own. For kept items the mask limits only the text, and textMax is not applied.
ListDispInfo CListCtrlEx::QueryItem(long item, int column, unsigned mask, std::size_t textMax) const
{
    ListDispInfo info;
    info.item = item;
    info.column = column;
    info.mask = mask;
    info.textMax = textMax;
    if (item < 0 || item >= GetItemCount())
        return info;
    if (IsVirtual()) {
        // The hook is not const, although asking for a row is a reading operation. It is therefore
        // also reached from const methods such as GetItemRect and the hit tests, so an override
        // must not change the list's rows or columns.
        const_cast<CListCtrlEx*>(this)->OnGetDispInfo(info);
        return info;
    }
    const Item& stored = m_items[static_cast<std::size_t>(item)];
    if ((mask & ListDispInfo::Text) && column >= 0 && static_cast<std::size_t>(column) < stored.texts.size())
        info.text = stored.texts[static_cast<std::size_t>(column)];
    if (column == 0) {
        info.image = stored.image;
        info.indent = stored.indent;
        // Unpacks the state bits: 0x2100 gives overlay 1 and state image 2, the ticked box.
        info.overlay = static_cast<int>((stored.state & ListStateOverlayMask) >> 8);
        info.stateImage = static_cast<int>((stored.state & ListStateImageMask) >> 12);
    }
    return info;
}

wxString CListCtrlEx::GetItemText(long item, int column) const
{
    return QueryItem(item, column, ListDispInfo::Text, 0).text;
}

int CListCtrlEx::GetItemImage(long item) const
{
    return QueryItem(item, 0, ListDispInfo::Image, 0).image;
}

// Leaves the defaults in place, so a virtual list without an override gets empty texts and no
// images.
void CListCtrlEx::OnGetDispInfo(ListDispInfo&)
{
}

void CListCtrlEx::OnCacheHint(long, long)
{
}

void CListCtrlEx::OnUserScrolled()
{
}

// ---------------------------------------------------------------------------------------------
// Scrolling

long CListCtrlEx::GetCountPerPage() const
{
    if (!m_body || m_rowHeight <= 0)
        return 0;
    // The division drops a row cut off at the bottom: 450 pixels with rows of 22 make 20. The
    // result can be 0 on a very low canvas, so callers that step by pages raise it to at least 1.
    return std::max(0, m_body->GetClientSize().y / m_rowHeight);
}

long CListCtrlEx::LastFullyVisible() const
{
    return m_top + std::max(1L, GetCountPerPage()) - 1;
}

// Brings both scroll positions into range and passes them to the canvas's scroll bars. To be
// called after any change of the row count, row height, column widths or canvas size.
void CListCtrlEx::UpdateScrollbars()
{
    if (!m_body)
        return;
    const long count = GetItemCount();
    const long page = GetCountPerPage();
    // The top row stays where a full last page begins at most.
    const long maxTop = std::max(0L, count - std::max(1L, page));
    // With 100 rows and a page of 20 the greatest top row is 80. It is set directly and not
    // through SetTop, so the repaint is left to the caller.
    if (m_top > maxTop)
        m_top = maxTop;
    // wxWidgets scroll bars take int values, while row numbers are long; the values are capped to
    // stay within int.
    const long range = std::min<long>(count, INT_MAX);
    m_body->SetScrollbar(wxVERTICAL, static_cast<int>(std::min<long>(m_top, INT_MAX)),
                         static_cast<int>(std::min<long>(page, INT_MAX)), static_cast<int>(range));
    // Read only after the vertical bar is set, because showing or hiding that bar can change the
    // width left for the rows.
    const int width = m_body->GetClientSize().x;
    const int total = TotalColumnsWidth();
    const int maxX = std::max(0, total - width);
    if (m_scrollX > maxX)
        SetScrollX(maxX);
    m_body->SetScrollbar(wxHORIZONTAL, m_scrollX, width, total);
}

// Takes any value and clamps it, so callers may pass a row before the first or past the end.
// Nothing is repainted when the top row stays the same, which is why methods that change data
// refresh the canvas themselves.
void CListCtrlEx::SetTop(long top)
{
    const long count = GetItemCount();
    const long maxTop = std::max(0L, count - std::max(1L, GetCountPerPage()));
    top = std::clamp(top, 0L, maxTop);
    if (top == m_top)
        return;
    HideDataTip();
    m_top = top;
    if (m_body) {
        m_body->SetScrollPos(wxVERTICAL, static_cast<int>(std::min<long>(m_top, INT_MAX)));
        m_body->Refresh(false);
    }
}

void CListCtrlEx::SetScrollX(int x)
{
    const int width = m_body ? m_body->GetClientSize().x : 0;
    x = std::clamp(x, 0, std::max(0, TotalColumnsWidth() - width));
    if (x == m_scrollX)
        return;
    HideDataTip();
    m_scrollX = x;
    if (m_header) {
        // The header's content moves with the rows.
        const int offset = -m_scrollX;
        // ScrollWindow moves by a distance, not to a position, so the header's last offset is
        // kept: going from -30 to -50 scrolls it by -20.
        m_header->ScrollWindow(offset - m_headerScroll, 0);
        m_headerScroll = offset;
        m_header->Refresh();
    }
    if (m_body) {
        m_body->SetScrollPos(wxHORIZONTAL, m_scrollX);
        m_body->Refresh(false);
    }
}

bool CListCtrlEx::Scroll(int dx, int dy)
{
    if (dx != 0)
        SetScrollX(m_scrollX + dx);
    if (dy != 0 && m_rowHeight > 0) {
        const long rows = dy / m_rowHeight;
        // A distance shorter than a row still moves one row in its direction. With rows of 22
        // pixels, dy 10 moves 1 row and dy -50 moves -2.
        SetTop(m_top + (rows != 0 ? rows : (dy > 0 ? 1 : -1)));
    }
    return true;
}

// Scrolls as little as needed: a row above the view becomes the top row, one below it becomes the
// last full row. With top 10 and a page of 20, row 35 gives top 16, which shows rows 16 to 35.
bool CListCtrlEx::EnsureVisible(long item, bool partialOk)
{
    if (item < 0 || item >= GetItemCount())
        return false;
    const long page = std::max(1L, GetCountPerPage());
    if (item < m_top) {
        SetTop(item);
    } else if (item > m_top + page - 1) {
        // A row cut at the bottom is in view enough when partly visible is fine.
        const bool partlyVisible = m_body && (item - m_top) * m_rowHeight < m_body->GetClientSize().y;
        if (!(partialOk && partlyVisible))
            SetTop(item - page + 1);
    }
    return true;
}

void CListCtrlEx::RedrawItems(long first, long last)
{
    if (!m_body)
        return;
    const long from = std::max(first, m_top);
    // One row more than the page is included for the row cut off at the bottom. Cutting the range
    // to the view first also keeps the pixel values below small, whatever range the caller passes.
    const long to = std::min(last, m_top + GetCountPerPage() + 1);
    if (to < from)
        return;
    const wxSize size = m_body->GetClientSize();
    m_body->RefreshRect(wxRect(0, static_cast<int>((from - m_top) * m_rowHeight), size.x,
                               static_cast<int>((to - from + 1) * m_rowHeight)),
                        false);
}

// The steps may overshoot, as with the item count or INT_MAX for the end, because SetTop and
// SetScrollX clamp them. Dragging the thumb falls to the last branch, which takes the position
// from the event.
void CListCtrlEx::HandleScroll(wxScrollWinEvent& event)
{
    HideDataTip();
    const wxEventType type = event.GetEventType();
    if (event.GetOrientation() == wxVERTICAL) {
        const long before = m_top;
        const long page = std::max(1L, GetCountPerPage());
        if (type == wxEVT_SCROLLWIN_TOP)
            SetTop(0);
        else if (type == wxEVT_SCROLLWIN_BOTTOM)
            SetTop(GetItemCount());
        else if (type == wxEVT_SCROLLWIN_LINEUP)
            SetTop(m_top - 1);
        else if (type == wxEVT_SCROLLWIN_LINEDOWN)
            SetTop(m_top + 1);
        else if (type == wxEVT_SCROLLWIN_PAGEUP)
            SetTop(m_top - page);
        else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
            SetTop(m_top + page);
        else
            SetTop(event.GetPosition());
        // Told only when the rows really moved, so scrolling against either end is not reported;
        // horizontal scrolling never is.
        if (m_top != before)
            OnUserScrolled();
    } else {
        const int page = m_body ? std::max(1, m_body->GetClientSize().x) : 1;
        if (type == wxEVT_SCROLLWIN_TOP)
            SetScrollX(0);
        else if (type == wxEVT_SCROLLWIN_BOTTOM)
            SetScrollX(INT_MAX);
        else if (type == wxEVT_SCROLLWIN_LINEUP)
            SetScrollX(m_scrollX - HorizontalLine);
        else if (type == wxEVT_SCROLLWIN_LINEDOWN)
            SetScrollX(m_scrollX + HorizontalLine);
        else if (type == wxEVT_SCROLLWIN_PAGEUP)
            SetScrollX(m_scrollX - page);
        else if (type == wxEVT_SCROLLWIN_PAGEDOWN)
            SetScrollX(m_scrollX + page);
        else
            SetScrollX(event.GetPosition());
    }
}

// Turning the wheel away from the user counts positive and moves towards the first row. A rotation
// of -240 with a delta of 120 and 3 lines per step is -2 steps, so the top row grows by 6.
void CListCtrlEx::HandleWheel(wxMouseEvent& event)
{
    HideDataTip();
    const int delta = event.GetWheelDelta() > 0 ? event.GetWheelDelta() : 120;
    const int steps = event.GetWheelRotation() / delta;
    if (event.GetWheelAxis() == wxMOUSE_WHEEL_HORIZONTAL) {
        SetScrollX(m_scrollX + steps * HorizontalLine);
        return;
    }
    const int lines = event.GetLinesPerAction() > 0 ? event.GetLinesPerAction() : 3;
    const long before = m_top;
    SetTop(m_top - static_cast<long>(steps) * lines);
    if (m_top != before)
        OnUserScrolled();
}

// ---------------------------------------------------------------------------------------------
// Geometry

int CListCtrlEx::RowTop(long item) const
{
    // 100,000,000 rows of 22 pixels span 2.2e9 pixels, more than int holds: the top of a row far
    // from the top row saturates far outside the canvas, where its rectangle still fits int.
    constexpr long long limit = INT_MAX / 2;
    // Rows above the top row get a position above the rows' area: with a header of 24, top row 10
    // and rows of 20, row 12 lies at 64 and row 9 at 4.
    const long long y = HeaderHeight() + static_cast<long long>(item - m_top) * m_rowHeight;
    return static_cast<int>(std::clamp(y, -limit, limit));
}

wxRect CListCtrlEx::CellBounds(const wxRect& rowRect, int column) const
{
    const int left = ColumnLeft(column);
    // INT_MIN marks a column without a place; leaving here also keeps it from being used as an
    // index into m_columns.
    if (left == INT_MIN)
        return wxRect();
    return wxRect(left, rowRect.y, m_columns[static_cast<std::size_t>(column)].width, rowRect.height);
}

// Cuts a cell from left to right. In column 0 come the state image or check box, the indent, then
// the icon; other columns have an icon only with ListExSubItemImages. The label takes what is
// left. Drawing positions and hit tests agree only if both use these parts.
void CListCtrlEx::CellParts(const wxRect& bounds, int column, int indent, wxRect& stateRect, wxRect& icon,
                            wxRect& label) const
{
    // The 16 pixels stand in when there are no small images, and then also serve as the width of
    // one indent step.
    int imageWidth = 16;
    int imageHeight = 16;
    if (m_smallImages && m_smallImages->GetImageCount() > 0)
        m_smallImages->GetSize(0, imageWidth, imageHeight);
    int x = bounds.x;
    stateRect = wxRect();
    icon = wxRect();
    if (column == 0) {
        if (m_stateImages || (m_exStyle & ListExCheckBoxes)) {
            int w = CheckBoxSize;
            int h = 0;
            if (m_stateImages && m_stateImages->GetImageCount() > 0)
                m_stateImages->GetSize(0, w, h);
            stateRect = wxRect(x, bounds.y, w, bounds.height);
            x += w;
        }
        x += std::max(0, indent) * imageWidth;
        if (m_smallImages) {
            x += IconMargin;
            icon = wxRect(x, bounds.y, imageWidth, bounds.height);
            x += imageWidth;
        }
    } else if ((m_exStyle & ListExSubItemImages) && m_smallImages) {
        icon = wxRect(x + FirstColumnTextMargin, bounds.y, imageWidth, bounds.height);
        x = icon.GetRight() + 1;
    }
    // GetRight is the last pixel inside the rectangle, hence the + 1. A column narrower than its
    // icon and indent gives a label of width 0, not a negative one.
    label = wxRect(x, bounds.y, std::max(0, bounds.GetRight() + 1 - x), bounds.height);
}

// Answers false and leaves rect untouched for a row out of range. A row scrolled out of view still
// gets a rectangle, which then lies outside the rows' area.
bool CListCtrlEx::GetItemRect(long item, wxRect& rect, int code) const
{
    if (item < 0 || item >= GetItemCount())
        return false;
    const wxRect row(-m_scrollX, RowTop(item), TotalColumnsWidth(), m_rowHeight);
    if (code == ListRectBounds) {
        rect = row;
        return true;
    }
    if (m_columns.empty()) {
        rect = row;
        return true;
    }
    const wxRect bounds = CellBounds(row, 0);
    // Only the indent is asked for, so the owner of a virtual list need not build a text just to
    // place the parts.
    const ListDispInfo info = QueryItem(item, 0, ListDispInfo::Indent, 0);
    wxRect stateRect;
    wxRect icon;
    wxRect label;
    CellParts(bounds, 0, info.indent, stateRect, icon, label);
    switch (code) {
    case ListRectIcon:
        // Without an icon the rectangle has no width but still marks where the label begins, so
        // callers can use its position.
        rect = icon.IsEmpty() ? wxRect(label.x, label.y, 0, label.height) : icon;
        break;
    case ListRectLabel:
        rect = label;
        break;
    default:
        rect = (m_exStyle & ListExFullRowSelect) ? row : (icon.IsEmpty() ? label : icon.Union(label));
        break;
    }
    return true;
}

// Parts of column 0 go through GetItemRect, which knows the indent. In other columns the label
// without an icon is the whole cell, and the icon rectangle is then empty.
bool CListCtrlEx::GetSubItemRect(long item, int column, int code, wxRect& rect) const
{
    if (item < 0 || item >= GetItemCount() || column < 0 || column >= GetColumnCount())
        return false;
    if (column == 0 && code != ListRectBounds)
        return GetItemRect(item, rect, code);
    const wxRect row(-m_scrollX, RowTop(item), TotalColumnsWidth(), m_rowHeight);
    const wxRect bounds = CellBounds(row, column);
    if (code == ListRectBounds) {
        rect = bounds;
        return true;
    }
    wxRect stateRect;
    wxRect icon;
    wxRect label;
    CellParts(bounds, column, 0, stateRect, icon, label);
    rect = code == ListRectIcon ? icon : (icon.IsEmpty() ? bounds : label);
    return true;
}

// Finds the row from the height and the column by walking the display order. With rows starting at
// 24, a height of 20 and top row 10, y 70 is row 10 + 46 / 20 = 12. Right of the last column there
// is no item, even beside a filled row.
long CListCtrlEx::SubItemHitTest(const wxPoint& point, int* column, unsigned* flags) const
{
    if (column)
        *column = -1;
    unsigned result = ListHitNowhere;
    long item = -1;
    const wxRect rows = GetRowsRect();
    if (point.y < rows.y) {
        result = ListHitAbove;
    } else if (point.y >= rows.y && m_rowHeight > 0) {
        const long candidate = m_top + (point.y - rows.y) / m_rowHeight;
        if (candidate >= GetItemCount()) {
            result = ListHitBelow | ListHitNowhere;
        } else {
            int x = -m_scrollX;
            // Widths add up in display order, not by index: for the order 2, 0, 1 with widths 50,
            // 100 and 80, an unscrolled x of 120 falls in column 0. Columns of width 0 are hidden
            // and cannot be hit.
            for (int c : m_order) {
                const int w = m_columns[static_cast<std::size_t>(c)].width;
                if (w > 0 && point.x >= x && point.x < x + w) {
                    item = candidate;
                    if (column)
                        *column = c;
                    const wxRect row(-m_scrollX, RowTop(candidate), TotalColumnsWidth(), m_rowHeight);
                    wxRect stateRect;
                    wxRect icon;
                    wxRect label;
                    const int indent = c == 0 ? QueryItem(candidate, 0, ListDispInfo::Indent, 0).indent : 0;
                    CellParts(CellBounds(row, c), c, indent, stateRect, icon, label);
                    if (!stateRect.IsEmpty() && stateRect.Contains(point))
                        result = ListHitOnStateIcon;
                    else if (!icon.IsEmpty() && icon.Contains(point))
                        result = ListHitOnIcon;
                    else
                        result = ListHitOnLabel;
                    break;
                }
                x += w;
            }
        }
    }
    if (flags)
        *flags = result;
    return item;
}

// Narrows SubItemHitTest to items: without ListExFullRowSelect a point in another column than 0
// counts as nowhere.
long CListCtrlEx::HitTest(const wxPoint& point, unsigned* flags) const
{
    int column = -1;
    unsigned result = 0;
    long item = SubItemHitTest(point, &column, &result);
    // A report list hits an item anywhere on its row when rows are selected whole, else on the
    // first column's parts.
    if (item >= 0 && column != 0 && !(m_exStyle & ListExFullRowSelect)) {
        item = -1;
        result = ListHitNowhere;
    }
    if (flags)
        *flags = result;
    return item;
}
