/*
 * Keeps a list control's columns and the header that shows them in step, sorts rows by a clicked
 * column and sizes windows to fit the columns. Column data sits in m_columns by index, m_order
 * maps display positions to those indexes, and m_records holds visibility plus the width and
 * position a hidden column returns to. Structural changes edit these and then call SyncHeader,
 * which rebuilds the header's copy, while SetColumnWidth goes through ApplyColumnWidth and touches
 * one header entry. Text forms of order and widths pass through the same setters, as do the header
 * menu and the column picker. Two free functions at the end widen a window, or its stored
 * rectangle, until the visible columns fit.
 */
#include "controls/CListCtrlExDetail.h"

#include "controls/ColumnOrder.h"
#include "controls/DlgColumnPicker.h"
#include "controls/UiText.h"
#include "controls/WindowPlacement.h"
#include "platform/Profile.h"

#include <wx/dcclient.h>
#include <wx/display.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <utility>

using namespace listctrlex_detail;

// ---------------------------------------------------------------------------------------------
// Columns

void CListCtrlEx::SyncHeader()
{
    if (!m_header)
        return;
    // The header's list is rebuilt from scratch in index order, so entry i there matches
    // m_columns[i]. Display order is passed on separately below.
    auto& columns = m_header->columns;
    columns.clear();
    columns.reserve(m_columns.size());
    for (std::size_t i = 0; i < m_columns.size(); ++i) {
        const Column& c = m_columns[i];
        int flags = wxCOL_RESIZABLE;
        if (m_exStyle & ListExHeaderDragDrop)
            flags |= wxCOL_REORDERABLE;
        if (m_headerButtons)
            flags |= wxCOL_SORTABLE;
        if (!IsColumnVisible(static_cast<int>(i)))
            flags |= wxCOL_HIDDEN;
        wxHeaderColumnSimple column(c.text, c.width, HeaderAlignment(c.format), flags);
        // The flag given is true for ascending. A column with neither mark gets no sort order, so
        // no arrow is drawn for it.
        if (c.sortUp || c.sortDown)
            column.SetSortOrder(c.sortUp);
        if (m_headerImages && c.image >= 0 && c.image < m_headerImages->GetImageCount())
            column.SetBitmap(m_headerImages->GetBitmap(c.image));
        columns.push_back(column);
    }
    // The count goes first, because the order array handed to wxHeaderCtrl must have exactly as
    // many entries as the header has columns.
    m_header->SetColumnCount(static_cast<unsigned>(columns.size()));
    m_header->InvalidateBestSize();
    if (!m_order.empty()) {
        wxArrayInt order;
        for (int column : m_order)
            order.push_back(column);
        m_header->SetColumnsOrder(order);
    }
    m_header->Refresh();
}

int CListCtrlEx::TotalColumnsWidth() const
{
    int total = 0;
    for (const Column& c : m_columns)
        total += c.width;
    return total;
}

// Walks the display order and adds up the widths passed on the way, starting at minus the scroll
// offset. With order {2, 0, 1}, widths 100, 50 and 80 for columns 0 to 2 and a scroll of 30,
// column 0 starts at -30 + 80 = 50. A column absent from m_order gives INT_MIN, so check the index
// before calculating with the result. Callers that need the unscrolled position add m_scrollX
// back.
int CListCtrlEx::ColumnLeft(int column) const
{
    int x = -m_scrollX;
    for (int c : m_order) {
        if (c == column)
            return x;
        x += m_columns[static_cast<std::size_t>(c)].width;
    }
    return INT_MIN;
}

int CListCtrlEx::GetColumnWidth(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return 0;
    return m_columns[static_cast<std::size_t>(column)].width;
}

wxString CListCtrlEx::GetColumnText(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return wxString();
    return m_columns[static_cast<std::size_t>(column)].text;
}

void CListCtrlEx::SetColumnText(int column, const wxString& text)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_columns[static_cast<std::size_t>(column)].text = text;
    SyncHeader();
}

int CListCtrlEx::GetColumnFormat(int column) const
{
    if (column < 0 || column >= GetColumnCount())
        return ListFormatLeft;
    return m_columns[static_cast<std::size_t>(column)].format;
}

void CListCtrlEx::SetColumnImage(int column, int image)
{
    if (column < 0 || column >= GetColumnCount())
        return;
    m_columns[static_cast<std::size_t>(column)].image = image;
    SyncHeader();
}

// Accepts nothing but a full permutation of the column indexes, since other methods use the
// entries of m_order as indexes without checking. For three columns {2, 0, 1} passes, while {0, 1}
// and {0, 0, 2} return false and leave the old order in place.
bool CListCtrlEx::SetColumnOrderArray(const std::vector<int>& order)
{
    std::vector<int> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    std::vector<int> expected(m_columns.size());
    std::iota(expected.begin(), expected.end(), 0);
    if (sorted != expected)
        return false;
    m_order = order;
    SyncHeader();
    if (m_body)
        m_body->Refresh(false);
    return true;
}

int CListCtrlEx::InsertColumn(int index, const wxString& text, int format, int width)
{
    index = std::clamp(index, 0, GetColumnCount());
    // Indexes are about to shift, so the fill column is switched off instead of being renumbered;
    // the caller has to set it again.
    m_fillColumn = -1;
    Column column;
    column.text = text;
    column.format = format;
    m_columns.insert(m_columns.begin() + index, column);
    // The new column takes the display position of its index.
    for (int& c : m_order) {
        if (c >= index)
            ++c;
    }
    // Indexes from the new one upward have been raised above, which keeps m_order free of
    // duplicates. Inserting at index 1 into order {2, 0, 1} first gives {3, 0, 2} and then {3, 1,
    // 0, 2}.
    m_order.insert(m_order.begin() + std::min(static_cast<std::size_t>(index), m_order.size()), index);
    // Records are kept by column index too, so a gap is opened for the new column. A record list
    // that already covers the new column count is left alone.
    if (m_records.size() < m_columns.size()) {
        const std::size_t at = std::min(static_cast<std::size_t>(index), m_records.size());
        m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(at), ColumnRecord{});
    }
    for (Item& item : m_items) {
        // Rows may hold fewer texts than there are columns. A row that ends before this index has
        // nothing to shift, and its missing cells need no entry.
        if (item.texts.size() > static_cast<std::size_t>(index))
            item.texts.insert(item.texts.begin() + index, wxString());
    }
    int initial = width;
    // Any negative width is measured here: ListAutoSize takes the contents alone, other negative
    // values take the wider of contents and title. Unlike SetColumnWidth, this does not stretch a
    // last column over the rest of the list.
    if (width < 0) {
        SyncHeader();
        initial = width == ListAutoSize ? MeasureColumnContents(index)
                                        : std::max(MeasureColumnContents(index), MeasureHeaderText(index));
    }
    SetColumnWidth(index, initial);
    SyncHeader();
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
    return index;
}

bool CListCtrlEx::DeleteColumn(int column)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    m_fillColumn = -1;
    m_columns.erase(m_columns.begin() + column);
    // The deleted index leaves the display order first, then the higher ones drop by one to close
    // the gap. Deleting column 1 from {3, 1, 0, 2} gives {3, 0, 2} and then {2, 0, 1}.
    m_order.erase(std::remove(m_order.begin(), m_order.end(), column), m_order.end());
    for (int& c : m_order) {
        if (c > column)
            --c;
    }
    if (static_cast<std::size_t>(column) < m_records.size())
        m_records.erase(m_records.begin() + column);
    for (Item& item : m_items) {
        if (item.texts.size() > static_cast<std::size_t>(column))
            item.texts.erase(item.texts.begin() + column);
    }
    HideDataTip();
    SyncHeader();
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
    return true;
}

// Resolves the two automatic values to pixels, turns other negative widths into 0 and stores the
// result through ApplyColumnWidth. Returns false, changing nothing, for a bad index or a hidden
// column, so ShowColumn has to order its steps around this.
bool CListCtrlEx::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= GetColumnCount())
        return false;
    // A hidden column keeps width 0 until it is shown.
    if (!IsColumnVisible(column))
        return false;
    int w = width;
    if (width == ListAutoSize) {
        w = MeasureColumnContents(column);
    } else if (width == ListAutoSizeUseHeader) {
        w = std::max(MeasureColumnContents(column), MeasureHeaderText(column));
        // The last column fills the rest of the list.
        if (!m_order.empty() && m_order.back() == column && m_body) {
            // Adding the scroll offset back gives the left edge in unscrolled coordinates. In a
            // client area 500 wide, a last column starting at 380 becomes at least 120 wide.
            const int left = ColumnLeft(column) + m_scrollX;
            w = std::max(w, m_body->GetClientSize().x - left);
        }
    } else if (width < 0) {
        w = 0;
    }
    ApplyColumnWidth(column, w);
    return true;
}

void CListCtrlEx::FillListWithColumn(int column)
{
    m_fillColumn = column >= 0 && column < GetColumnCount() ? column : -1;
    // No client width is negative, so -1 makes the next FollowRowsWidth recompute even if the list
    // has not been resized. An invalid column turns filling off.
    m_fillWidth = -1;
    FollowRowsWidth();
}

void CListCtrlEx::FollowRowsWidth()
{
    if (m_fillColumn < 0 || !m_body || m_body->GetClientSize().x == m_fillWidth || !IsColumnVisible(m_fillColumn))
        return;
    // Remembered before the column is resized, so a call made while the width is being applied
    // returns early if the client width is still the same.
    m_fillWidth = m_body->GetClientSize().x;
    // As the last column auto-sized with its header: its title, or the rest of the rows' width.
    int width = MeasureHeaderText(m_fillColumn);
    if (!m_order.empty() && m_order.back() == m_fillColumn)
        width = std::max(width, m_fillWidth - (ColumnLeft(m_fillColumn) + m_scrollX));
    // Cell contents are not measured here, so following a resize costs the same however many rows
    // there are, but long cells can be cut.
    SetColumnWidth(m_fillColumn, width);
}

// Stores the width unchecked; the caller must have validated the column index.
void CListCtrlEx::ApplyColumnWidth(int column, int width)
{
    m_columns[static_cast<std::size_t>(column)].width = width;
    if (!m_header)
        return;
    // The header's list can be shorter than m_columns while a column is being inserted, because
    // InsertColumn sets the width before its last SyncHeader. That later call brings the header up
    // to date.
    if (static_cast<std::size_t>(column) < m_header->columns.size()) {
        m_header->columns[static_cast<std::size_t>(column)].SetWidth(width);
        m_header->RefreshFrom(ColumnLeft(column));
    }
    UpdateScrollbars();
    m_body->Refresh(false);
}

int CListCtrlEx::MeasureHeaderText(int column)
{
    if (!m_header || column < 0 || column >= GetColumnCount())
        return 0;
    // What the header item draws: its image, the title between its margins and the sort mark
    // (kept for a column that shows one or that a click sorts), so no title is cut.
    const Column& c = m_columns[static_cast<std::size_t>(column)];
    int width = 2 * HeaderTextMargin;
    if (!c.text.empty())
        width += m_header->GetTextExtent(c.text).x;
    if (m_headerImages && c.image >= 0 && c.image < m_headerImages->GetImageCount()) {
        int w = 0;
        int h = 0;
        m_headerImages->GetSize(c.image, w, h);
        width += w + 2 * HeaderImageMargin;
    }
    // A sortable column reserves room for the mark before it has one, so a first click on its
    // title does not make the text too wide for the column.
    const bool sortable = m_headerButtons && static_cast<std::size_t>(column) < m_comparers.size() &&
                          m_comparers[static_cast<std::size_t>(column)];
    if (c.sortUp || c.sortDown || sortable)
        width += HeaderSortMarkWidth;
    return width;
}

double CListCtrlEx::FontWidthScale(int originalPoints)
{
    // The original fonts ("Tahoma" and the dialogs' "MS Shell Dlg") average 0.548 em over the
    // 52 letters, the way dialog units measure a font's average width; an em is the point size
    // at 96 dots an inch in whole pixels.
    const double original = 0.5483 * std::lround(originalPoints * 96.0 / 72.0);
    wxClientDC dc(m_body ? static_cast<wxWindow*>(m_body) : this);
    if (GetFont().IsOk())
        dc.SetFont(GetFont());
    const double average = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").x / 52.0;
    return original > 0 ? std::max(1.0, average / original) : 1.0;
}

// Multiplies the current widths, so a second call scales them again. At 1.24 a width of 100
// becomes 124, or 130 if the title needs that much. Hidden columns are passed over and their saved
// widths stay unscaled.
void CListCtrlEx::ScaleColumnWidths(int originalPoints)
{
    const double scale = FontWidthScale(originalPoints);
    for (int column = 0; column < GetColumnCount(); ++column) {
        if (!IsColumnVisible(column))
            continue;
        const int scaled = static_cast<int>(std::lround(GetColumnWidth(column) * scale));
        SetColumnWidth(column, std::max(scaled, MeasureHeaderText(column)));
    }
}

int CListCtrlEx::ColumnsWidth() const
{
    int width = 0;
    for (int column = 0; column < GetColumnCount(); ++column)
        if (IsColumnVisible(column))
            width += GetColumnWidth(column);
    return width;
}

// Grows the column when its measured contents need more room and never narrows it. In a virtual
// list, that judgement rests on the rows in view.
void CListCtrlEx::WidenColumnToContents(int column)
{
    if (column < 0 || column >= GetColumnCount() || !IsColumnVisible(column))
        return;
    const int widest = MeasureColumnContents(column);
    if (widest > GetColumnWidth(column))
        SetColumnWidth(column, widest);
}

bool CListCtrlEx::ApplyColumnLayout(const std::string& order, const std::string& widths)
{
    std::vector<std::string> headerTexts;
    for (const Column& c : m_columns)
        headerTexts.push_back(ToUtf8(c.text));
    // Both texts are checked before either is applied, so a layout that does not fit leaves the
    // columns untouched.
    if (!ColumnLayoutFits(headerTexts, order, widths))
        return false;
    // Order goes before widths: a column missing from the widths text is auto-sized with its
    // header, and whether it then fills the rest of the list depends on its being last in display
    // order.
    if (!order.empty())
        SetColumnOrder(order.c_str());
    if (!widths.empty())
        SetColumnWidths(widths.c_str());
    return true;
}

// Returns the widest cell in pixels, adding the margins and image room to each text. An empty list
// gives 0, because the last row is then -1 and the loop does not run.
int CListCtrlEx::MeasureColumnContents(int column)
{
    if (!m_body || column < 0 || column >= GetColumnCount())
        return 0;
    long first = 0;
    long last = GetItemCount() - 1;
    if (IsVirtual()) {
        // Only the rows in view of a virtual list are measured.
        first = m_top;
        last = std::min(last, m_top + GetCountPerPage());
    }
    wxClientDC dc(m_body);
    dc.SetFont(m_listFont);
    int widest = 0;
    // Index 0 is meant, not the leftmost position: the column with the indent, icon and check box
    // keeps them wherever it is dragged.
    const bool first0 = column == 0;
    for (long item = first; item <= last; ++item) {
        const ListDispInfo info = QueryItem(item, column, ListDispInfo::Text | ListDispInfo::Indent, DisplayTextMax);
        int w = dc.GetTextExtent(DisplayLine(info.text)).x;
        if (first0) {
            w += 2 * FirstColumnTextMargin;
            // Indent is counted in image widths, 16 pixels if there is no image to measure. An
            // indent of 2 with 16-pixel images adds 32, then 16 plus IconMargin for the icon
            // itself. The first image's size stands for the whole image list.
            int iw = 16;
            int ih = 0;
            if (m_smallImages && m_smallImages->GetImageCount() > 0)
                m_smallImages->GetSize(0, iw, ih);
            w += info.indent * iw;
            if (m_smallImages)
                w += iw + IconMargin;
            if (m_stateImages || (m_exStyle & ListExCheckBoxes))
                w += CheckBoxSize;
        } else {
            w += 2 * SubItemTextMargin;
            // Each cell keeps the room of a sub-item image before its text (see CellParts).
            if ((m_exStyle & ListExSubItemImages) && m_smallImages) {
                int iw = 16;
                int ih = 0;
                if (m_smallImages->GetImageCount() > 0)
                    m_smallImages->GetSize(0, iw, ih);
                w += FirstColumnTextMargin + iw;
            }
        }
        widest = std::max(widest, w);
    }
    return widest;
}

// A column without a record counts as visible, so records are needed just for columns that have
// been hidden or given one on insertion. The upper bound is not checked against the column count;
// an index past the end also reports true.
bool CListCtrlEx::IsColumnVisible(int column) const
{
    if (column < 0)
        return false;
    if (static_cast<std::size_t>(column) >= m_records.size())
        return true;
    return m_records[static_cast<std::size_t>(column)].visible;
}

void CListCtrlEx::GetColumnVisibility(std::vector<bool>& out) const
{
    out.clear();
    for (int i = 0; i < GetColumnCount(); ++i)
        out.push_back(IsColumnVisible(i));
}

// Hides or shows a column while moving it into or out of the block of hidden columns at the front
// of the display order. Call it with the opposite of the current state: hiding a hidden column
// would read width 0 and overwrite the saved one.
bool CListCtrlEx::ShowColumn(int column, bool show)
{
    if (column < 0 || column >= GetColumnCount())
        return true;
    // The list is enlarged before a reference into it is taken, since a later resize could leave
    // that reference dangling.
    if (m_records.size() <= static_cast<std::size_t>(column))
        m_records.resize(static_cast<std::size_t>(column) + 1);
    ColumnRecord& record = m_records[static_cast<std::size_t>(column)];
    HideDataTip();
    if (m_body)
        m_body->Freeze();
    std::vector<bool> visible;
    GetColumnVisibility(visible);
    std::vector<int> order = m_order;
    if (show) {
        MoveColumnOutOfHiddenBlock(order, column, record.savedPosition, FirstVisiblePosition(order, visible));
        // The flag must be set before the width, because SetColumnWidth refuses hidden columns.
        // For the same reason, hiding saves the old width and sets 0 first, then clears the flag.
        record.visible = true;
        SetColumnWidth(column, record.savedWidth);
    } else {
        record.savedPosition = MoveColumnToHiddenBlock(order, column);
        record.savedWidth = GetColumnWidth(column);
        SetColumnWidth(column, 0);
        record.visible = false;
    }
    m_order = order;
    SyncHeader();
    UpdateScrollbars();
    if (m_body) {
        m_body->Thaw();
        m_body->Refresh(false);
    }
    return true;
}

std::string CListCtrlEx::GetColumnWidths() const
{
    std::vector<int> widths;
    for (const Column& c : m_columns)
        widths.push_back(c.width);
    return FormatColumnWidths(widths);
}

// Widths are matched by column index, not display position. Columns beyond the end of the text are
// auto-sized, a null text counts as empty, and hidden columns keep their width of 0.
void CListCtrlEx::SetColumnWidths(const char* text)
{
    const std::vector<int> widths = ParseColumnWidths(text ? text : "");
    for (int column = 0; column < GetColumnCount(); ++column) {
        if (static_cast<std::size_t>(column) < widths.size())
            SetColumnWidth(column, widths[static_cast<std::size_t>(column)]);
        else
            SetColumnWidth(column, ListAutoSizeUseHeader);
    }
}

// Writes the columns in display order as names with widths, merged with the entries of a previous
// text. A hidden column is written with its saved width negated, for example -120, which
// SetColumnWidthsByName reads back as hidden.
std::string CListCtrlEx::GetColumnOrder(const char* previous) const
{
    std::vector<int> order = m_order;
    // The leading hidden columns go behind the visible ones.
    std::size_t hidden = 0;
    while (hidden < order.size() && !IsColumnVisible(order[hidden]))
        ++hidden;
    // With column 2 hidden, display order {2, 0, 1} is written as {0, 1, 2}. The local copy is
    // rotated, so the list itself does not change.
    std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(hidden), order.end());

    std::vector<std::string> entries;
    for (int column : order) {
        const Column& c = m_columns[static_cast<std::size_t>(column)];
        int width = c.width;
        // A column can be hidden only if it has a record, so this index is within m_records.
        if (!IsColumnVisible(column))
            width = -m_records[static_cast<std::size_t>(column)].savedWidth;
        entries.push_back(FormatColumnOrderEntry(ToUtf8(c.text.Left(1023)), width));
    }
    return JoinColumnOrder(MergeColumnOrder(std::move(entries), previous ? previous : ""));
}

// Turns names into column indexes and leaves the final check to SetColumnOrderArray; a result that
// is not a full permutation keeps the present order.
void CListCtrlEx::SetColumnOrder(const char* text)
{
    if (m_columns.empty())
        return;
    std::vector<std::string> headerTexts;
    for (const Column& c : m_columns)
        headerTexts.push_back(ToUtf8(c.text));
    SetColumnOrderArray(ColumnOrderFromText(headerTexts, text ? text : ""));
}

void CListCtrlEx::SetColumnWidthsByName(const char* text)
{
    if (m_columns.empty())
        return;
    std::vector<std::string> names;
    std::vector<int> widths;
    ParseColumnOrder(text, names, widths);
    if (names.empty())
        return;
    // A copy is walked because ShowColumn replaces m_order during the loop, which would invalidate
    // the iteration and could skip or repeat columns.
    const std::vector<int> order = m_order;
    for (int column : order) {
        const std::string header = ToUtf8(m_columns[static_cast<std::size_t>(column)].text);
        const auto match = std::find_if(names.begin(), names.end(),
                                        [&](const std::string& name) { return ColumnNamesMatch(name, header); });
        if (match == names.end()) {
            SetColumnWidth(column, ListAutoSizeUseHeader);
            continue;
        }
        const int width = widths[static_cast<std::size_t>(match - names.begin())];
        // A negative width means hidden. For -120 a visible column is first set to 120 and then
        // hidden, so ShowColumn saves 120 as the width to return to. If the column is already
        // hidden, neither step changes it.
        if (width < 0) {
            SetColumnWidth(column, -width);
            if (IsColumnVisible(column))
                ShowColumn(column, false);
        } else if (width < 10) {
            SetColumnWidth(column, ListAutoSizeUseHeader);
            if (!IsColumnVisible(column))
                ShowColumn(column, true);
        } else {
            SetColumnWidth(column, width);
            if (!IsColumnVisible(column))
                ShowColumn(column, true);
        }
    }
}

bool CListCtrlEx::OnHeaderBeginTrack(int column)
{
    return !IsColumnVisible(column);
}

int CListCtrlEx::OnHeaderEndDrag(int column, int position)
{
    std::vector<bool> visible;
    // If the first visible position is 2, a drop at 0 becomes 2 and a drop at 4 stays 4.
    GetColumnVisibility(visible);
    // Never into the block of hidden columns.
    return std::max(position, FirstVisiblePosition(m_order, visible));
}

void CListCtrlEx::OnHeaderDividerDblClick(int column)
{
    // Column -1 stands for the whole list. ListAutoSize measures cells without the title, so a
    // title can end up wider than its column.
    if (column == -1) {
        for (int c = 0; c < GetColumnCount(); ++c)
            SetColumnWidth(c, ListAutoSize);
    } else {
        SetColumnWidth(column, ListAutoSize);
    }
}

// ---------------------------------------------------------------------------------------------
// Header menu and column commands

void CListCtrlEx::HandleContextMenu(wxContextMenuEvent& event)
{
    OnContextMenu(event.GetPosition());
}

void CListCtrlEx::OnContextMenu(const wxPoint& screenPoint)
{
    // From the keyboard: no menu.
    if (screenPoint == wxDefaultPosition)
        return;
    // A child window's rectangle is relative to its parent, so the screen point has to be
    // converted before it can be compared with the header's.
    const wxPoint point = ScreenToClient(screenPoint);
    if (!m_header || !m_header->IsShown() || !m_header->GetRect().Contains(point))
        return;
    wxMenu menu;
    menu.Append(ID_COLUMN_PICKER - ColumnMenuIdOffset, "&Modify Columns...");
    menu.AppendSeparator();
    // The toggles stop at the last column that has a record, at ColumnMenuLastColumn, or at the
    // column count, whichever comes first.
    const int last = std::min(static_cast<int>(m_records.size()) - 1, ColumnMenuLastColumn);
    for (int column = 0; column <= last && column < GetColumnCount(); ++column) {
        // Ids are lowered by ColumnMenuIdOffset in the menu, and HandleMenu adds it back. Both
        // places must use the same offset.
        wxMenuItem* item =
            menu.AppendCheckItem(ID_COLUMN_TOGGLE_FIRST + column - ColumnMenuIdOffset, GetColumnText(column).Left(255));
        item->Check(IsColumnVisible(column));
    }
    ShowMenu(menu, point);
}

// Sets m_userInput to 0 while the menu is open. The destructor puts the old value back on leaving
// the scope, including when an exception passes through.
void CListCtrlEx::ShowMenu(wxMenu& menu, const wxPoint& point)
{
    struct Restore {
        int& depth;
        const int saved;
        ~Restore() { depth = saved; }
    } restore{m_userInput, std::exchange(m_userInput, 0)};
    ShowPopupMenu(menu, point);
}

void CListCtrlEx::ShowPopupMenu(wxMenu& menu, const wxPoint& point)
{
    PopupMenu(&menu, point);
}

void CListCtrlEx::HandleMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    const int command = id + ColumnMenuIdOffset;
    // The shifted id is tried first, then the id as it came, so column commands work from this
    // menu and from a sender using the plain ids. Anything unhandled is skipped on to other
    // handlers.
    if ((command == ID_COLUMN_PICKER || (command >= ID_COLUMN_TOGGLE_FIRST && command <= ID_COLUMN_TOGGLE_LAST)) &&
        OnColumnCommand(command))
        return;
    if (!OnColumnCommand(id))
        event.Skip();
}

bool CListCtrlEx::OnColumnCommand(int id)
{
    if (id == ID_COLUMN_PICKER) {
        std::vector<std::string> names;
        std::vector<int> widths;
        ParseColumnOrder(GetColumnOrder("").c_str(), names, widths);
        DlgColumnPicker picker(this);
        picker.names = names;
        picker.widths = widths;
        if (picker.ShowModal() == wxID_OK) {
            const std::string text = picker.FormatColumnWidths();
            // The order has to come first: the width step hides and shows columns, which moves
            // them within m_order, and setting the order afterwards would overwrite those moves.
            SetColumnOrder(text.c_str());
            SetColumnWidthsByName(text.c_str());
            Refresh(true);
            if (m_body)
                m_body->Refresh(true);
        }
        return true;
    }
    if (id >= ID_COLUMN_TOGGLE_FIRST && id <= ID_COLUMN_TOGGLE_LAST) {
        const int column = id - ID_COLUMN_TOGGLE_FIRST;
        // A toggle id beyond the last column does nothing, yet still counts as handled.
        if (column < GetColumnCount())
            ShowColumn(column, !IsColumnVisible(column));
        return true;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Sorting

void CListCtrlEx::SetColumnSortType(int column, int type)
{
    if (column < 0)
        return;
    // Growing the list fills the gap with null, and OnColumnClick ignores columns whose comparer
    // is null. The column need not exist yet, as only negative indexes are turned away.
    if (m_comparers.size() <= static_cast<std::size_t>(column))
        m_comparers.resize(static_cast<std::size_t>(column) + 1, nullptr);
    m_comparers[static_cast<std::size_t>(column)] = ComparerForSortType(type);
}

// Puts the arrow on one column and clears the others; no row moves. An index that matches no
// column, such as -1, removes the arrow everywhere.
void CListCtrlEx::SetSortIndicator(int column, bool ascending)
{
    for (int i = 0; i < GetColumnCount(); ++i) {
        Column& c = m_columns[static_cast<std::size_t>(i)];
        if (i == column) {
            c.sortUp = ascending;
            c.sortDown = !ascending;
        } else {
            c.sortUp = false;
            c.sortDown = false;
        }
    }
    m_selectedColumn = column;
    SyncHeader();
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::HandleHeaderClick(int column)
{
    HideDataTip();
    // Header items that are not buttons take no clicks (the header sends them all the same).
    if (!m_headerButtons)
        return;
    // A true result from OnHeaderItemClick means the click has been dealt with and suppresses
    // sorting.
    if (!OnHeaderItemClick(column))
        OnColumnClick(column);
}

bool CListCtrlEx::OnHeaderItemClick(int)
{
    return false;
}

void CListCtrlEx::OnColumnClick(int column)
{
    if (column < 0 || static_cast<std::size_t>(column) >= m_comparers.size() ||
        !m_comparers[static_cast<std::size_t>(column)] || column >= GetColumnCount())
        return;
    const Column& c = m_columns[static_cast<std::size_t>(column)];
    // Against the arrow shown; ascending without one.
    const bool ascending = (c.sortUp || c.sortDown) ? !c.sortUp : true;
    SetSortIndicator(column, ascending);
    m_sortColumn = column;
    m_sortAscending = ascending;
    SortByColumn(column, ascending);
}

// Needs a column with a comparer, which OnColumnClick has checked. A virtual list keeps no rows
// here to rearrange, so it returns at once.
void CListCtrlEx::SortByColumn(int column, bool ascending)
{
    if (IsVirtual())
        return;
    // Each comparison copies the two cells from the kept rows into the buffers of the sort, so no
    // comparison allocates; descending swaps the operands.
    struct SortState {
        const std::vector<Item>* items;
        std::size_t column;
        bool ascending;
        ColumnComparer comparer;
        char16_t textA[SortBufferSize];
        char16_t textB[SortBufferSize];
    };
    // The state lives on the stack and is passed as an integer; that works because SortItemsEx
    // finishes its comparisons before it returns.
    SortState state{
        &m_items, static_cast<std::size_t>(column), ascending, m_comparers[static_cast<std::size_t>(column)], {}, {}};
    SortItemsEx(
        [](long a, long b, wxIntPtr data) {
            auto* s = reinterpret_cast<SortState*>(data);
            // Swapping the operands leaves ties as ties, so with the stable sort equal rows keep
            // their relative order in both directions.
            if (!s->ascending)
                std::swap(a, b);
            const auto cell = [s](long item) {
                const std::vector<wxString>& texts = (*s->items)[static_cast<std::size_t>(item)].texts;
                // A row with fewer texts than this column compares as empty text.
                return s->column < texts.size()
                           ? std::wstring_view(texts[s->column].wc_str(), texts[s->column].length())
                           : std::wstring_view();
            };
            const std::size_t na = CopyToSortBuffer(cell(a), s->textA);
            const std::size_t nb = CopyToSortBuffer(cell(b), s->textB);
            return s->comparer(std::u16string_view(s->textA, na), std::u16string_view(s->textB, nb));
        },
        reinterpret_cast<wxIntPtr>(&state));
}

// Sorts row indexes, then moves the rows to match and carries selection, focus and anchor along.
// The callback receives row indexes into m_items and must return a negative value when a comes
// before b, in a consistent order.
bool CListCtrlEx::SortItemsEx(int (*compare)(long a, long b, wxIntPtr data), wxIntPtr data)
{
    if (IsVirtual())
        return false;
    std::vector<long> permutation(m_items.size());
    std::iota(permutation.begin(), permutation.end(), 0L);
    // Comparisons finish before any row is moved, so a callback can read m_items by index
    // throughout. Rows C, A, B give the permutation {1, 2, 0}.
    std::stable_sort(permutation.begin(), permutation.end(), [&](long a, long b) { return compare(a, b, data) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    ListSelection selection;
    long focus = -1;
    long anchor = -1;
    for (std::size_t i = 0; i < permutation.size(); ++i) {
        // Here i is the new row and old the former one. In the example, a selection or focus on C
        // moves from row 0 to row 2. A focus or anchor of -1 matches no row and stays -1.
        const long old = permutation[i];
        sorted.push_back(std::move(m_items[static_cast<std::size_t>(old)]));
        if (m_selection.Contains(old))
            selection.Add(static_cast<long>(i), static_cast<long>(i));
        if (old == m_focus)
            focus = static_cast<long>(i);
        if (old == m_anchor)
            anchor = static_cast<long>(i);
    }
    m_items = std::move(sorted);
    m_selection = selection;
    m_focus = focus;
    m_anchor = anchor;
    if (m_body)
        m_body->Refresh(false);
    return true;
}

namespace {

// The width the list needs to show its visible columns beside a vertical scroll bar.
int ListWidthToShowColumns(CListCtrlEx* list)
{
    const wxSize frame = list->GetSize() - list->GetClientSize();
    return list->ColumnsWidth() + wxSystemSettings::GetMetric(wxSYS_VSCROLL_X, list) + frame.x;
}

// A window of the width at the left edge, moved left as far as it passes the screen's right
// edge (never past its left edge).
int LeftWithinScreen(int left, int width, const wxRect& screen)
{
    // GetRight is the last pixel inside the screen, hence the + 1. On a screen from 0 to 1919, a
    // window 400 wide at 1700 would end at 2100 and is moved to 1520; one 2000 wide would land at
    // -80 and is held at 0.
    if (left + width <= screen.GetRight() + 1)
        return left;
    return std::max(screen.x, screen.GetRight() + 1 - width);
}

} // namespace

void WidenToShowColumns(wxWindow* window, CListCtrlEx* list)
{
    // The list's size is current only after a layout, and the shortfall is worked out from it.
    window->Layout();
    const int lacking = ListWidthToShowColumns(list) - list->GetSize().x;
    if (lacking <= 0)
        return;
    const wxRect screen = wxDisplay(window).GetClientArea();
    // The window grows by what the list lacks: a list of 500 that needs 620 takes a window of 700
    // to 820. This relies on the layout giving the added width to the list.
    const int width = std::min(window->GetSize().x + lacking, screen.width);
    const wxPoint position = window->GetPosition();
    // The position of a window that is not top-level is relative to its parent, so it cannot be
    // compared with screen edges and is kept.
    const int left = window->IsTopLevel() ? LeftWithinScreen(position.x, width, screen) : position.x;
    if (left != position.x)
        window->SetSize(left, position.y, width, window->GetSize().y);
    else
        window->SetSize(width, window->GetSize().y);
    window->Layout();
}

// Widens the saved rectangle instead of the window, so the new width takes effect when the
// placement is next read. A missing or unreadable entry, or one already wide enough, is left as
// stored.
void WidenStoredPlacementToShowColumns(wxTopLevelWindow* window, CListCtrlEx* list, const std::string& section)
{
    std::vector<std::uint8_t> data;
    RECT rect{};
    if (!GetProfileBinary(section, "Position", data) || !UnpackPlacementRect(data, rect))
        return;
    window->Layout();
    // What the window holds besides the list stays as it is; the list takes the rest.
    const int needed = window->GetSize().x - list->GetSize().x + ListWidthToShowColumns(list);
    if (rect.right - rect.left >= needed)
        return;
    // The rectangle is kept relative to the parent's client area.
    wxPoint corner(rect.left, rect.top);
    if (wxWindow* parent = window->GetParent())
        corner = parent->ClientToScreen(corner);
    // The display is looked up from the stored corner, as the window may now be elsewhere. A
    // corner on no display falls back to display 0.
    const int display = wxDisplay::GetFromPoint(corner);
    const wxRect screen = wxDisplay(display == wxNOT_FOUND ? 0u : unsigned(display)).GetClientArea();
    const int width = std::min(needed, screen.width);
    // The shift is found in screen coordinates and applied to the relative rectangle, as a
    // horizontal distance is the same in both. With left 100, a parent origin of 1300, a needed
    // width of 700 and a screen ending at 1920, the corner moves from 1400 to 1220; left becomes
    // -80 and right 620.
    const int moved = LeftWithinScreen(corner.x, width, screen) - corner.x;
    rect.left += moved;
    rect.right = rect.left + width;
    WriteProfileBinary(section, "Position", PackPlacementRect(rect));
}
