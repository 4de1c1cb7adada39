/*
 * Draws the list's rows, from the update rectangle down to the text of a single cell. PaintRows
 * finds the rows that the update touches and hands them to PaintRow, which fills the background,
 * walks the columns in display order and adds grid lines and the focus rectangle. The On... hooks
 * sit between these steps: colours and font can change before a row is drawn, a cell can be taken
 * over, and more can be drawn last. Cells that no hook takes go through DrawCellDefault to
 * DrawTextEllipsis, which measures with the font currently set in the device context.
 */
#include "controls/CListCtrlExDetail.h"

#include "controls/ColumnOrder.h"
#include "controls/DlgColumnPicker.h"
#include "controls/UiText.h"

#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/settings.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>

using namespace listctrlex_detail;

// ---------------------------------------------------------------------------------------------
// Drawing

void CListCtrlEx::PaintRows(wxDC& dc, const wxRect& update)
{
    const wxRect rows = GetRowsRect();
    const long count = GetItemCount();
    // Read once per pass, so that the rows of one update agree on focused or unfocused colours.
    m_paintFocus = ListHasFocus();
    dc.SetFont(m_listFont);
    // Row indexes come from the pixel distance to the top of the rows area. With m_top 10, row
    // height 20, rows.y 24 and an update from y 64 to 103, first is 10 + 40 / 20 = 12 and last is
    // 10 + 79 / 20 = 13. The inner max keeps an update that starts above the rows from giving an
    // index before m_top; the outer one avoids a division by zero.
    long first = m_top + std::max(0, update.y - rows.y) / std::max(1, m_rowHeight);
    long last = m_top + std::max(0, update.GetBottom() - rows.y) / std::max(1, m_rowHeight);
    last = std::min(last, count - 1);
    // The hint comes before the first QueryItem of the pass and names the whole range, so an owner
    // can fetch the rows together instead of one by one.
    if (IsVirtual() && first <= last)
        OnCacheHint(first, last);
    for (long item = first; item <= last; ++item) {
        // The row reaches at least to the right edge of the rows area, also when scrolled
        // sideways, so that PaintRow can fill the part beyond the last column.
        const wxRect row(-m_scrollX, RowTop(item), std::max(TotalColumnsWidth(), rows.width + m_scrollX), m_rowHeight);
        PaintRow(dc, item, row, update);
    }
    // The first y below the painted rows. When no row was painted, last is smaller than first and
    // first - 1 takes its place, so the empty area begins where row first would have been.
    const int below = rows.y + static_cast<int>((std::max(last, first - 1) - m_top + 1) * m_rowHeight);
    if (below <= update.GetBottom()) {
        const wxRect area(rows.x, std::max(below, rows.y), rows.width,
                          update.GetBottom() + 1 - std::max(below, rows.y));
        OnPaintEmptyArea(dc, area);
    }
}

void CListCtrlEx::PaintRow(wxDC& dc, long item, const wxRect& rowRect, const wxRect& update)
{
    ListRowPaint row;
    row.item = item;
    // The row's own rectangle ends with the last column; rowRect may be wider and is used only for
    // the strip to the right of it.
    row.rect = wxRect(rowRect.x, rowRect.y, TotalColumnsWidth(), rowRect.height);
    row.state = ItemStateBits(item) & (ListStateSelected | ListStateFocused);
    row.listHasFocus = m_paintFocus;
    row.font = m_listFont;
    const bool fullRow = (m_exStyle & ListExFullRowSelect) != 0;
    // Full-row selection colours the whole row here. Without it the row keeps the list's colours
    // and DrawCellDefault marks only the label of column 0.
    if ((row.state & ListStateSelected) && fullRow) {
        row.background = wxSystemSettings::GetColour(row.listHasFocus ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
        row.foreground =
            wxSystemSettings::GetColour(row.listHasFocus ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
    } else {
        row.background = m_background;
        row.foreground = m_foreground;
    }
    // The hook runs after the defaults are set and before anything is drawn, so its changes to
    // colours and font apply to the whole row.
    OnPrePaintItem(dc, row);
    // The device context keeps its font from row to row. As row.font starts out as the list's
    // font, this comparison also restores that font after a row that used another one.
    if (!row.font.IsSameAs(dc.GetFont()))
        dc.SetFont(row.font);

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(row.background));
    dc.DrawRectangle(row.rect);
    const int right = row.rect.GetRight() + 1;
    // The strip to the right of the last column gets the list's background, so neither a selection
    // nor a row colour set by the hook runs past the columns.
    if (right < rowRect.GetRight() + 1) {
        dc.SetBrush(wxBrush(m_background));
        dc.DrawRectangle(right, rowRect.y, rowRect.GetRight() + 1 - right, rowRect.height);
    }

    for (int column : m_order) {
        const Column& c = m_columns[static_cast<std::size_t>(column)];
        if (c.width <= 0)
            continue;
        const wxRect bounds = CellBounds(row.rect, column);
        if (!bounds.Intersects(update))
            continue;
        // The cell is filled only after the width and update tests, so text is not queried for
        // columns that will not be drawn.
        ListCellPaint cell;
        FillCellPaint(item, column, row.rect, cell);
        // OnPaintCell gets the cell by non-const reference: an override may change its text or
        // image and still return false to have it drawn the default way.
        if (!OnPaintCell(dc, row, cell))
            DrawCellDefault(dc, row, cell);
    }

    // Grid lines come after the cells, whose backgrounds would otherwise cover them. Each vertical
    // line takes the last pixel of its column: widths 50, 0 and 30 from x 0 give lines at 49 and
    // 79. A column of no width gets none, as it would repeat its neighbour's line.
    if (m_exStyle & ListExGridLines) {
        dc.SetPen(wxPen(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE)));
        dc.DrawLine(row.rect.x, row.rect.GetBottom(), row.rect.GetRight() + 1, row.rect.GetBottom());
        int x = row.rect.x;
        for (int column : m_order) {
            x += m_columns[static_cast<std::size_t>(column)].width;
            if (m_columns[static_cast<std::size_t>(column)].width > 0)
                dc.DrawLine(x - 1, row.rect.y, x - 1, row.rect.GetBottom() + 1);
        }
    }

    if ((row.state & ListStateFocused) && row.listHasFocus) {
        // With full-row selection the focus rectangle spans all columns; otherwise it is narrowed
        // to the item's label, like the selection.
        wxRect focus = row.rect;
        if (!fullRow && !m_columns.empty())
            GetItemRect(item, focus, ListRectLabel);
        wxRendererNative::Get().DrawFocusRect(m_body, dc, focus, 0);
    }
    OnPostPaintItem(dc, row);
}

void CListCtrlEx::FillCellPaint(long item, int column, const wxRect& rowRect, ListCellPaint& cell) const
{
    // Column 0 alone asks for indent, overlay and state image; other columns ask for an image only
    // under ListExSubItemImages. The fields that belong to column 0 are set to 0 for the rest,
    // whatever the query returned.
    unsigned mask = ListDispInfo::Text;
    if (column == 0)
        mask |= ListDispInfo::Image | ListDispInfo::Indent | ListDispInfo::State;
    else if (m_exStyle & ListExSubItemImages)
        mask |= ListDispInfo::Image;
    ListDispInfo info = QueryItem(item, column, mask, DisplayTextMax);
    cell.column = column;
    cell.bounds = CellBounds(rowRect, column);
    cell.text = std::move(info.text);
    cell.image = info.image;
    cell.indent = column == 0 ? info.indent : 0;
    cell.overlay = column == 0 ? info.overlay : 0;
    cell.stateImage = column == 0 ? info.stateImage : 0;
    cell.format = m_columns[static_cast<std::size_t>(column)].format;
    wxRect stateRect;
    // CellParts needs the indent, so the query has to come first. The state rectangle is not kept
    // in the cell; DrawCellDefault works it out again when it has a state image to draw.
    CellParts(cell.bounds, column, cell.indent, stateRect, cell.icon, cell.label);
}

void CListCtrlEx::DrawCellDefault(wxDC& dc, const ListRowPaint& row, const ListCellPaint& cell)
{
    const bool selected = (row.state & ListStateSelected) != 0;
    const bool fullRow = (m_exStyle & ListExFullRowSelect) != 0;
    // Texts are cut to the cell; images may stick out of a narrow one.
    const bool clip = cell.label.x > cell.bounds.GetRight() - 2 || cell.label.GetRight() > cell.bounds.GetRight();
    if (clip)
        dc.SetClippingRegion(cell.bounds);
    wxColour foreground = row.foreground;
    // The shade gives way to a full-row selection and to a row colour set in OnPrePaintItem, which
    // shows as a background different from the list's.
    if (cell.column == m_selectedColumn && !(selected && fullRow) && row.background == m_background) {
        // The column sorted last is shaded a little, as the system's list shows it.
        const wxColour shade = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        dc.SetPen(*wxTRANSPARENT_PEN);
        // Three parts background to one part button face: channel values 255 and 240 give (765 +
        // 240) / 4 = 251.
        dc.SetBrush(
            wxBrush(wxColour((m_background.Red() * 3 + shade.Red()) / 4, (m_background.Green() * 3 + shade.Green()) / 4,
                             (m_background.Blue() * 3 + shade.Blue()) / 4)));
        dc.DrawRectangle(cell.bounds);
    }
    if (selected && !fullRow && cell.column == 0) {
        // Without full-row selection only the first column's label shows the selection.
        dc.SetPen(*wxTRANSPARENT_PEN);
        dc.SetBrush(
            wxBrush(wxSystemSettings::GetColour(row.listHasFocus ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE)));
        dc.DrawRectangle(cell.label);
        foreground = wxSystemSettings::GetColour(row.listHasFocus ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
    }

    // State images count from 1, with 0 for none, hence the - 1 for the image list. The list's own
    // images win over native check boxes; for the latter, 2 means checked, as in GetCheck.
    if (cell.column == 0 && cell.stateImage > 0) {
        wxRect stateRect;
        wxRect icon;
        wxRect label;
        CellParts(cell.bounds, 0, cell.indent, stateRect, icon, label);
        if (m_stateImages) {
            int w = 0;
            int h = 0;
            m_stateImages->GetSize(0, w, h);
            m_stateImages->Draw(cell.stateImage - 1, dc, stateRect.x, stateRect.y + (stateRect.height - h) / 2,
                                wxIMAGELIST_DRAW_TRANSPARENT);
        } else if (m_exStyle & ListExCheckBoxes) {
            const wxRect box(stateRect.x + (stateRect.width - CheckBoxSize) / 2,
                             stateRect.y + (stateRect.height - CheckBoxSize) / 2, CheckBoxSize, CheckBoxSize);
            wxRendererNative::Get().DrawCheckBox(m_body, dc, box,
                                                 cell.stateImage == 2 ? static_cast<int>(wxCONTROL_CHECKED) : 0);
        }
    }
    if (m_smallImages && !cell.icon.IsEmpty() && cell.image >= 0 && cell.image < m_smallImages->GetImageCount()) {
        int w = 0;
        int h = 0;
        m_smallImages->GetSize(cell.image, w, h);
        const int y = cell.icon.y + (cell.icon.height - h) / 2;
        m_smallImages->Draw(cell.image, dc, cell.icon.x, y, wxIMAGELIST_DRAW_TRANSPARENT);
        // The overlay number is looked up in m_overlayImages for an index into the same small
        // image list. It is drawn at the icon's position and after it, so that it lies on top; a
        // number with no entry draws nothing.
        const auto overlay = m_overlayImages.find(cell.overlay);
        if (cell.overlay > 0 && overlay != m_overlayImages.end())
            m_smallImages->Draw(overlay->second, dc, cell.icon.x, y, wxIMAGELIST_DRAW_TRANSPARENT);
    }

    const wxRect text = CellTextRect(cell);
    if (text.width > 0 && !cell.text.empty()) {
        dc.SetTextForeground(foreground);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        DrawTextEllipsis(dc, cell.text, text, cell.format);
    }
    if (clip)
        dc.DestroyClippingRegion();
}

// Takes the margin off both sides, so a narrow label can give a negative width; callers must test
// the width before drawing.
wxRect CListCtrlEx::CellTextRect(const ListCellPaint& cell)
{
    const int margin = cell.column == 0 ? FirstColumnTextMargin : SubItemTextMargin;
    wxRect text = cell.label;
    text.x += margin;
    text.width -= 2 * margin;
    return text;
}

// Looks up the measurements of the font set in dc and takes them on first use. The reference may
// become invalid once a later call adds an entry or empties the cache, so use it before asking for
// another font.
const CListCtrlEx::FontMetrics& CListCtrlEx::MetricsOf(wxDC& dc)
{
    const wxFont& font = dc.GetFont();
    for (const FontMetrics& m : m_metrics) {
        if (m.font.IsSameAs(font) || m.font == font)
            return m;
    }
    // A few fonts at most (the list's, an owner's bookmark font); start afresh beyond that.
    if (m_metrics.size() >= 8)
        m_metrics.clear();
    FontMetrics m;
    m.font = font;
    m.charHeight = dc.GetCharHeight();
    // The widest printable ASCII character gives DrawTextEllipsis an upper estimate of a plain
    // text's width without measuring it.
    for (char c = ' '; c < 127; ++c)
        m.widestChar = std::max(m.widestChar, dc.GetTextExtent(wxString(c)).x);
    m.ellipsisWidth = dc.GetTextExtent("...").x;
    wxCoord width = 0, height = 0, descent = 0;
    dc.GetTextExtent("Mg", &width, &height, &descent);
    m.ascent = height - descent;
    m_metrics.push_back(m);
    return m_metrics.back();
}

void CListCtrlEx::DrawTextEllipsis(wxDC& dc, const wxString& text, const wxRect& rect, int format)
{
    const wxString line = DisplayLine(text);
    if (line.empty() || rect.width <= 0)
        return;
    const FontMetrics& metrics = MetricsOf(dc);
    const int top = rect.y + (rect.height - metrics.charHeight) / 2;
    // The device context's own text drawing measures every text again for its bounding box;
    // its graphics context draws it alone.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    const auto draw = [&](const wxString& shown, int x) {
        // A character the font lacks comes from a fallback font, whose taller ascent would push
        // the line's baseline down: the text is moved up so that its baseline is the font's own.
        // What is drawn is measured, not the whole line: a cut may leave the fallback out.
        int y = top;
        if (!IsAscii(shown)) {
            wxDouble width = 0, height = 0, descent = 0;
            if (gc) {
                gc->GetTextExtent(shown, &width, &height, &descent, nullptr);
            } else {
                wxCoord w = 0, h = 0, d = 0;
                dc.GetTextExtent(shown, &w, &h, &d);
                height = h;
                descent = d;
            }
            // With an ascent of 12 for the list's font and 15 for the text as measured, y moves up
            // by 3 pixels and the baseline stays in line with the other cells.
            y -= static_cast<int>(std::lround(height - descent)) - metrics.ascent;
        }
        if (gc)
            gc->DrawText(shown, x, y);
        else
            dc.DrawText(shown, x, y);
    };
    // A plain text that surely fits needs no measuring.
    if (format == ListFormatLeft && static_cast<long long>(line.length()) * metrics.widestChar <= rect.width &&
        IsAscii(line)) {
        draw(line, rect.x);
        return;
    }
    // Left-aligned and long texts are measured once for their width and, when they do not fit,
    // where to cut; the width of a short aligned one is enough unless it needs cutting.
    wxArrayInt extents;
    int width = 0;
    if (format == ListFormatLeft || line.length() > 16) {
        dc.GetPartialTextExtents(line, extents);
        width = extents.empty() ? 0 : extents.back();
    } else {
        width = dc.GetTextExtent(line).x;
    }
    wxString shown = line;
    if (width > rect.width) {
        if (extents.empty())
            dc.GetPartialTextExtents(line, extents);
        std::size_t keep = 0;
        // The extents are running widths, one per character. With 8, 16, 24, 32, 40, an ellipsis
        // of 9 and room for 30, two characters stay (16 + 9 = 25), since a third would need 33. If
        // not even one fits, only the dots are drawn.
        while (keep < extents.size() && extents[keep] + metrics.ellipsisWidth <= rect.width)
            ++keep;
        shown = line.Left(keep) + "...";
        width = (keep > 0 ? extents[keep - 1] : 0) + metrics.ellipsisWidth;
    }
    int x = rect.x;
    if (format == ListFormatRight)
        x = rect.GetRight() + 1 - width;
    else if (format == ListFormatCenter)
        x = rect.x + (rect.width - width) / 2;
    // Dots wider than the cell would start left of it when right-aligned or centred; the max pins
    // them to the left edge.
    draw(shown, std::max(x, rect.x));
}

void CListCtrlEx::OnPrePaintItem(wxDC&, ListRowPaint&)
{
}

// Returning false leaves the cell to DrawCellDefault; an override that draws the cell itself
// returns true.
bool CListCtrlEx::OnPaintCell(wxDC&, const ListRowPaint&, ListCellPaint&)
{
    return false;
}

void CListCtrlEx::OnPostPaintItem(wxDC&, const ListRowPaint&)
{
}

// Receives the part of the update below the last row. An override has to fill it all, as PaintRows
// paints nothing there itself.
void CListCtrlEx::OnPaintEmptyArea(wxDC& dc, const wxRect& area)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_background));
    dc.DrawRectangle(area);
}
