#include "controls/CListCtrlEx.h"

#include "controls/ColumnOrder.h"
#include "controls/DlgColumnPicker.h"
#include "controls/UiText.h"

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/graphics.h>
#include <wx/headerctrl.h>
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

namespace {

// Text margins of cells: the first column's label and the other columns.
constexpr int FirstColumnTextMargin = 2;
constexpr int SubItemTextMargin = 6;
// Gap between the column's edge (after state image and indentation) and the item's image.
constexpr int IconMargin = 4;
// Characters of a cell text asked for and drawn at most (what a display buffer of the list holds).
constexpr std::size_t DisplayTextMax = 260;
// Pixels of one horizontal scroll step.
constexpr int HorizontalLine = 30;
// Rest of the mouse before a data tip shows.
constexpr int HoverMilliseconds = 1500;
// The check boxes drawn as state images.
constexpr int CheckBoxSize = 16;

wxAlignment HeaderAlignment(int format)
{
    switch (format) {
    case ListFormatRight:
        return wxALIGN_RIGHT;
    case ListFormatCenter:
        return wxALIGN_CENTER;
    default:
        return wxALIGN_LEFT;
    }
}

// The cell text as one line: line breaks dropped, tabs as blanks, cut to what is shown.
wxString DisplayLine(const wxString& text)
{
    wxString line = text.length() > DisplayTextMax - 1 ? text.Left(DisplayTextMax - 1) : text;
    bool control = false;
    for (wxUniChar c : line) {
        if (c == '\n' || c == '\r' || c == '\t') {
            control = true;
            break;
        }
    }
    if (!control)
        return line;
    wxString clean;
    clean.reserve(line.length());
    for (wxUniChar c : line) {
        if (c == '\n' || c == '\r')
            continue;
        clean += c == '\t' ? wxUniChar(' ') : c;
    }
    return clean;
}

bool IsAscii(const wxString& text)
{
    for (wxUniChar c : text) {
        if (c.GetValue() >= 128)
            return false;
    }
    return true;
}

} // namespace

namespace listctrlex_detail {

// The header over the rows; its columns mirror the list's.
class ListHeader : public wxHeaderCtrl {
public:
    explicit ListHeader(CListCtrlEx* list)
        : wxHeaderCtrl(list, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHD_ALLOW_REORDER)
    {
    }

    std::vector<wxHeaderColumnSimple> columns;

protected:
    const wxHeaderColumn& GetColumn(unsigned int idx) const override { return columns[idx]; }
};

// The canvas of the rows: it draws them and takes the keyboard and the mouse.
class ListBody : public wxWindow {
public:
    explicit ListBody(CListCtrlEx* list)
        : wxWindow(list, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxVSCROLL | wxHSCROLL | wxBORDER_NONE),
          m_list(list)
    {
        SetBackgroundStyle(wxBG_STYLE_PAINT);
        Bind(wxEVT_PAINT, &ListBody::OnPaint, this);
        Bind(wxEVT_KEY_DOWN, [this](wxKeyEvent& e) { m_list->HandleKeyDown(e); });
        Bind(wxEVT_CHAR, [this](wxKeyEvent& e) { m_list->HandleChar(e); });
        for (const wxEventTypeTag<wxMouseEvent>& type :
             {wxEVT_LEFT_DOWN, wxEVT_LEFT_UP, wxEVT_LEFT_DCLICK, wxEVT_RIGHT_DOWN, wxEVT_RIGHT_UP, wxEVT_MIDDLE_DOWN,
              wxEVT_MOTION, wxEVT_LEAVE_WINDOW})
            Bind(type, [this](wxMouseEvent& e) { m_list->HandleMouse(e); });
        Bind(wxEVT_MOUSEWHEEL, [this](wxMouseEvent& e) { m_list->HandleWheel(e); });
        for (const wxEventTypeTag<wxScrollWinEvent>& type :
             {wxEVT_SCROLLWIN_TOP, wxEVT_SCROLLWIN_BOTTOM, wxEVT_SCROLLWIN_LINEUP, wxEVT_SCROLLWIN_LINEDOWN,
              wxEVT_SCROLLWIN_PAGEUP, wxEVT_SCROLLWIN_PAGEDOWN, wxEVT_SCROLLWIN_THUMBTRACK,
              wxEVT_SCROLLWIN_THUMBRELEASE})
            Bind(type, [this](wxScrollWinEvent& e) { m_list->HandleScroll(e); });
        Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& e) {
            m_list->HandleFocus(true, e.GetWindow());
            e.Skip();
        });
        Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& e) {
            m_list->HandleFocus(false, e.GetWindow());
            e.Skip();
        });
        Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
            m_list->UpdateScrollbars();
            Refresh(false);
            e.Skip();
        });
    }

    bool AcceptsFocus() const override { return true; }
    bool AcceptsFocusFromKeyboard() const override { return true; }

private:
    void OnPaint(wxPaintEvent&)
    {
        wxAutoBufferedPaintDC dc(this);
        const int top = m_list->HeaderHeight();
        dc.SetDeviceOrigin(0, -top);
        wxRect update = GetUpdateRegion().GetBox();
        update.Offset(0, top);
        m_list->PaintRows(dc, update);
    }

    CListCtrlEx* m_list;
};

} // namespace listctrlex_detail

using listctrlex_detail::ListBody;
using listctrlex_detail::ListHeader;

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

void CListCtrlEx::Init()
{
    m_background = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOW);
    m_foreground = wxSystemSettings::GetColour(wxSYS_COLOUR_WINDOWTEXT);
}

bool CListCtrlEx::Create(wxWindow* parent, wxWindowID id, const wxPoint& pos, const wxSize& size, long style)
{
    if (!wxControl::Create(parent, id, pos, size, style | wxCLIP_CHILDREN, wxDefaultValidator, "CListCtrlEx"))
        return false;
    CreateChildren();
    // A mode set before the window existed takes effect now.
    if (m_dataTipMode != DataTipNone)
        SetDataTipMode(m_dataTipMode);
    return true;
}

void CListCtrlEx::CreateChildren()
{
    m_listFont = GetFont();
    m_header = new ListHeader(this);
    m_body = new ListBody(this);
    if (HasFlag(wxLC_NO_HEADER))
        m_header->Hide();
    m_headerButtons = !HasFlag(wxLC_NO_SORT_HEADER);

    m_hoverTimer.SetOwner(this);
    Bind(wxEVT_TIMER, &CListCtrlEx::HandleHoverTimer, this, m_hoverTimer.GetId());
    Bind(wxEVT_SIZE, &CListCtrlEx::HandleSize, this);
    Bind(wxEVT_CONTEXT_MENU, &CListCtrlEx::HandleContextMenu, this);
    Bind(wxEVT_MENU, &CListCtrlEx::HandleMenu, this);

    m_header->Bind(wxEVT_HEADER_CLICK, [this](wxHeaderCtrlEvent& e) { HandleHeaderClick(e.GetColumn()); });
    m_header->Bind(wxEVT_HEADER_DCLICK, [](wxHeaderCtrlEvent&) {});
    m_header->Bind(wxEVT_HEADER_RIGHT_CLICK, [](wxHeaderCtrlEvent&) {});
    m_header->Bind(wxEVT_HEADER_SEPARATOR_DCLICK,
                   [this](wxHeaderCtrlEvent& e) { OnHeaderDividerDblClick(e.GetColumn()); });
    m_header->Bind(wxEVT_HEADER_BEGIN_RESIZE, [this](wxHeaderCtrlEvent& e) {
        HideDataTip();
        if (OnHeaderBeginTrack(e.GetColumn()))
            e.Veto();
    });
    auto resize = [this](wxHeaderCtrlEvent& e) {
        const int column = e.GetColumn();
        if (column >= 0 && column < GetColumnCount() && IsColumnVisible(column)) {
            m_columns[static_cast<std::size_t>(column)].width = std::max(0, e.GetWidth());
            m_header->columns[static_cast<std::size_t>(column)].SetWidth(std::max(0, e.GetWidth()));
            m_header->UpdateColumn(static_cast<unsigned>(column));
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
        const int position = OnHeaderEndDrag(column, static_cast<int>(e.GetNewOrder()));
        MoveColumnInOrder(m_order, column, position);
        SyncHeader();
        UpdateScrollbars();
        m_body->Refresh(false);
    });

    UpdateRowHeight();
    SyncHeader();
    LayoutChildren();
}

void CListCtrlEx::HandleSize(wxSizeEvent& event)
{
    LayoutChildren();
    event.Skip();
}

int CListCtrlEx::HeaderHeight() const
{
    if (!m_header || !m_header->IsShown())
        return 0;
    return m_header->GetSize().y;
}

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
    m_body->SetSize(0, headerHeight, client.x, std::max(0, client.y - headerHeight));
    UpdateScrollbars();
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

void CListCtrlEx::SetFocus()
{
    if (m_body)
        m_body->SetFocus();
}

bool CListCtrlEx::ListHasFocus() const
{
    return m_body && wxWindow::FindFocus() == m_body;
}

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
    m_metrics.clear();
}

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

void CListCtrlEx::SetOverlayImage(int image, int overlay)
{
    if (overlay >= 1 && overlay <= 15)
        m_overlayImages[overlay] = image;
}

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
// Columns

void CListCtrlEx::SyncHeader()
{
    if (!m_header)
        return;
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
        if (c.sortUp || c.sortDown)
            column.SetSortOrder(c.sortUp);
        if (m_headerImages && c.image >= 0 && c.image < m_headerImages->GetImageCount())
            column.SetBitmap(m_headerImages->GetBitmap(c.image));
        columns.push_back(column);
    }
    m_header->SetColumnCount(static_cast<unsigned>(columns.size()));
    for (unsigned i = 0; i < columns.size(); ++i)
        m_header->UpdateColumn(i);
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
    Column column;
    column.text = text;
    column.format = format;
    m_columns.insert(m_columns.begin() + index, column);
    // The new column takes the display position of its index.
    for (int& c : m_order) {
        if (c >= index)
            ++c;
    }
    m_order.insert(m_order.begin() + std::min(static_cast<std::size_t>(index), m_order.size()), index);
    if (m_records.size() < m_columns.size()) {
        const std::size_t at = std::min(static_cast<std::size_t>(index), m_records.size());
        m_records.insert(m_records.begin() + static_cast<std::ptrdiff_t>(at), ColumnRecord{});
    }
    for (Item& item : m_items) {
        if (item.texts.size() > static_cast<std::size_t>(index))
            item.texts.insert(item.texts.begin() + index, wxString());
    }
    int initial = width;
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
    m_columns.erase(m_columns.begin() + column);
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
            const int left = ColumnLeft(column) + m_scrollX;
            w = std::max(w, m_body->GetClientSize().x - left);
        }
    } else if (width < 0) {
        w = 0;
    }
    ApplyColumnWidth(column, w);
    return true;
}

void CListCtrlEx::ApplyColumnWidth(int column, int width)
{
    m_columns[static_cast<std::size_t>(column)].width = width;
    if (!m_header)
        return;
    if (static_cast<std::size_t>(column) < m_header->columns.size()) {
        m_header->columns[static_cast<std::size_t>(column)].SetWidth(width);
        m_header->UpdateColumn(static_cast<unsigned>(column));
    }
    UpdateScrollbars();
    m_body->Refresh(false);
}

int CListCtrlEx::MeasureHeaderText(int column)
{
    if (!m_header || column < 0 || column >= GetColumnCount())
        return 0;
    return m_header->GetColumnTitleWidth(static_cast<unsigned>(column));
}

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
    const bool first0 = column == 0;
    for (long item = first; item <= last; ++item) {
        const ListDispInfo info = QueryItem(item, column, ListDispInfo::Text | ListDispInfo::Indent, DisplayTextMax);
        int w = dc.GetTextExtent(DisplayLine(info.text)).x;
        if (first0) {
            w += 2 * FirstColumnTextMargin;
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
        }
        widest = std::max(widest, w);
    }
    return widest;
}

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

bool CListCtrlEx::ShowColumn(int column, bool show)
{
    if (column < 0 || column >= GetColumnCount())
        return true;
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

std::string CListCtrlEx::GetColumnOrder(const char* previous) const
{
    std::vector<int> order = m_order;
    // The leading hidden columns go behind the visible ones.
    std::size_t hidden = 0;
    while (hidden < order.size() && !IsColumnVisible(order[hidden]))
        ++hidden;
    std::rotate(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(hidden), order.end());

    std::vector<std::string> entries;
    for (int column : order) {
        const Column& c = m_columns[static_cast<std::size_t>(column)];
        int width = c.width;
        if (!IsColumnVisible(column))
            width = -m_records[static_cast<std::size_t>(column)].savedWidth;
        entries.push_back(FormatColumnOrderEntry(ToUtf8(c.text.Left(1023)), width));
    }
    return JoinColumnOrder(MergeColumnOrder(std::move(entries), previous ? previous : ""));
}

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
    GetColumnVisibility(visible);
    // Never into the block of hidden columns.
    return std::max(position, FirstVisiblePosition(m_order, visible));
}

void CListCtrlEx::OnHeaderDividerDblClick(int column)
{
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
    const wxPoint point = ScreenToClient(screenPoint);
    if (!m_header || !m_header->IsShown() || !m_header->GetRect().Contains(point))
        return;
    wxMenu menu;
    menu.Append(ID_COLUMN_PICKER - ColumnMenuIdOffset, "&Modify Columns...");
    menu.AppendSeparator();
    const int last = std::min(static_cast<int>(m_records.size()) - 1, ColumnMenuLastColumn);
    for (int column = 0; column <= last && column < GetColumnCount(); ++column) {
        wxMenuItem* item =
            menu.AppendCheckItem(ID_COLUMN_TOGGLE_FIRST + column - ColumnMenuIdOffset, GetColumnText(column).Left(255));
        item->Check(IsColumnVisible(column));
    }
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
    if (m_comparers.size() <= static_cast<std::size_t>(column))
        m_comparers.resize(static_cast<std::size_t>(column) + 1, nullptr);
    m_comparers[static_cast<std::size_t>(column)] = ComparerForSortType(type);
}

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
    SortState state{
        &m_items, static_cast<std::size_t>(column), ascending, m_comparers[static_cast<std::size_t>(column)], {}, {}};
    SortItemsEx(
        [](long a, long b, wxIntPtr data) {
            auto* s = reinterpret_cast<SortState*>(data);
            if (!s->ascending)
                std::swap(a, b);
            const auto cell = [s](long item) {
                const std::vector<wxString>& texts = (*s->items)[static_cast<std::size_t>(item)].texts;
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

bool CListCtrlEx::SortItemsEx(int (*compare)(long a, long b, wxIntPtr data), wxIntPtr data)
{
    if (IsVirtual())
        return false;
    std::vector<long> permutation(m_items.size());
    std::iota(permutation.begin(), permutation.end(), 0L);
    std::stable_sort(permutation.begin(), permutation.end(), [&](long a, long b) { return compare(a, b, data) < 0; });
    std::vector<Item> sorted;
    sorted.reserve(m_items.size());
    ListSelection selection;
    long focus = -1;
    long anchor = -1;
    for (std::size_t i = 0; i < permutation.size(); ++i) {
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

// ---------------------------------------------------------------------------------------------
// Items

long CListCtrlEx::GetItemCount() const
{
    return IsVirtual() ? m_itemCount : static_cast<long>(m_items.size());
}

long CListCtrlEx::InsertItem(long index, const wxString& text, int image)
{
    if (IsVirtual())
        return -1;
    index = std::clamp(index, 0L, static_cast<long>(m_items.size()));
    Item item;
    item.texts.push_back(text);
    item.image = image;
    m_items.insert(m_items.begin() + index, std::move(item));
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
    m_selection.RemoveAt(item);
    if (m_focus == item)
        m_focus = -1;
    else if (m_focus > item)
        --m_focus;
    if (m_anchor == item)
        m_anchor = -1;
    else if (m_anchor > item)
        --m_anchor;
    HideDataTip();
    SetTop(m_top);
    UpdateScrollbars();
    if (m_body)
        m_body->Refresh(false);
    return true;
}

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

void CListCtrlEx::SetItemCount(long count)
{
    SetItemCountEx(count, 0);
}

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
    const long top = m_top;
    // The top row moves only when the rows below it are gone.
    UpdateScrollbars();
    if (!m_body)
        return;
    if ((flags & ListCountNoInvalidateAll) && top == m_top)
        RedrawItems(std::min(old, count), std::max(old, count));
    else
        m_body->Refresh(false);
}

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
        const_cast<CListCtrlEx*>(this)->OnGetDispInfo(info);
        return info;
    }
    const Item& stored = m_items[static_cast<std::size_t>(item)];
    if ((mask & ListDispInfo::Text) && column >= 0 && static_cast<std::size_t>(column) < stored.texts.size())
        info.text = stored.texts[static_cast<std::size_t>(column)];
    if (column == 0) {
        info.image = stored.image;
        info.indent = stored.indent;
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

void CListCtrlEx::OnGetDispInfo(ListDispInfo&)
{
}

void CListCtrlEx::OnCacheHint(long, long)
{
}

// ---------------------------------------------------------------------------------------------
// States and selection

unsigned CListCtrlEx::ItemStateBits(long item) const
{
    unsigned state = 0;
    if (m_selection.Contains(item))
        state |= ListStateSelected;
    if (item == m_focus && item >= 0)
        state |= ListStateFocused;
    if (!IsVirtual() && item >= 0 && item < GetItemCount())
        state |= m_items[static_cast<std::size_t>(item)].state & (ListStateOverlayMask | ListStateImageMask);
    return state;
}

unsigned CListCtrlEx::GetItemState(long item, unsigned mask) const
{
    if (item < 0 || item >= GetItemCount())
        return 0;
    unsigned state = ItemStateBits(item);
    if (IsVirtual() && (mask & (ListStateImageMask | ListStateOverlayMask))) {
        const ListDispInfo info = QueryItem(item, 0, ListDispInfo::State, 0);
        state |= ListOverlayState(info.overlay) | ListStateImage(info.stateImage);
    }
    return state & mask;
}

void CListCtrlEx::NotifyItemChanged(long item, unsigned oldState, unsigned newState)
{
    ListItemChange change;
    change.item = item;
    change.oldState = oldState;
    change.newState = newState;
    change.changed = oldState ^ newState;
    if (change.changed == 0 && item >= 0)
        return;
    OnItemChanged(change);
}

void CListCtrlEx::OnItemChanged(const ListItemChange&)
{
    HideDataTip();
}

void CListCtrlEx::OnStateRangeChanged(long, long, unsigned, unsigned)
{
    HideDataTip();
}

bool CListCtrlEx::SetItemState(long item, unsigned state, unsigned mask)
{
    const long count = GetItemCount();
    if (item >= count || item < -1)
        return false;
    const unsigned selectionMask = mask & (ListStateSelected | ListStateFocused);
    const unsigned otherMask = mask & (ListStateOverlayMask | ListStateImageMask);

    if (item == -1) {
        if (otherMask && !IsVirtual()) {
            for (long i = 0; i < count; ++i)
                SetItemState(i, state, otherMask);
        }
        if (!selectionMask)
            return true;
        if (IsVirtual()) {
            unsigned oldState = 0;
            if ((selectionMask & ListStateSelected) && !m_selection.Empty())
                oldState |= ListStateSelected;
            if ((selectionMask & ListStateFocused) && m_focus >= 0)
                oldState |= ListStateFocused;
            if (selectionMask & ListStateSelected) {
                m_selection.Clear();
                if ((state & ListStateSelected) && count > 0)
                    m_selection.Add(0, count - 1);
            }
            if ((selectionMask & ListStateFocused) && !(state & ListStateFocused))
                m_focus = -1;
            NotifyItemChanged(-1, oldState, state & selectionMask);
        } else {
            // Each item that changes is told on its own.
            for (long i = 0; i < count; ++i)
                SetItemState(i, state, selectionMask);
        }
        if (m_body)
            m_body->Refresh(false);
        return true;
    }

    const unsigned oldState = GetItemState(item, ~0u);
    if (selectionMask & ListStateSelected) {
        if (state & ListStateSelected) {
            if (HasFlag(wxLC_SINGLE_SEL) && !m_selection.Empty() && !m_selection.Contains(item)) {
                // Only one item may be selected: the other loses it first.
                const long other = m_selection.First();
                const unsigned otherOld = ItemStateBits(other);
                m_selection.Clear();
                NotifyItemChanged(other, otherOld, ItemStateBits(other));
            }
            m_selection.Add(item, item);
        } else {
            m_selection.Remove(item, item);
        }
    }
    if (selectionMask & ListStateFocused) {
        if (state & ListStateFocused) {
            if (m_focus != item && m_focus >= 0) {
                const long old = m_focus;
                const unsigned focusOld = ItemStateBits(old);
                m_focus = item;
                NotifyItemChanged(old, focusOld, ItemStateBits(old));
            }
            m_focus = item;
        } else if (m_focus == item) {
            m_focus = -1;
        }
    }
    unsigned newState = ItemStateBits(item);
    if (otherMask) {
        if (IsVirtual()) {
            // A virtual list keeps no state images: the owner learns the wanted state.
            newState |= (oldState & ~otherMask & (ListStateOverlayMask | ListStateImageMask)) | (state & otherMask);
        } else {
            unsigned& bits = m_items[static_cast<std::size_t>(item)].state;
            bits = (bits & ~otherMask) | (state & otherMask);
            newState = ItemStateBits(item);
        }
    }
    NotifyItemChanged(item, oldState, newState);
    RedrawItems(item, item);
    return true;
}

bool CListCtrlEx::GetCheck(long item) const
{
    return ((GetItemState(item, ListStateImageMask) >> 12) & 0xF) == 2;
}

bool CListCtrlEx::SetCheck(long item, bool check)
{
    return SetItemState(item, ListStateImage(check ? 2 : 1), ListStateImageMask);
}

long CListCtrlEx::GetNextItem(long start, unsigned flags) const
{
    const long count = GetItemCount();
    if (flags & ListNextFocused) {
        if (m_focus > start && m_focus < count && (!(flags & ListNextSelected) || m_selection.Contains(m_focus)))
            return m_focus;
        return -1;
    }
    if (flags & ListNextSelected) {
        const long next = m_selection.NextAfter(std::max(start, -1L));
        return next < count ? next : -1;
    }
    return start + 1 < count ? start + 1 : -1;
}

int CListCtrlEx::GetLastSelectedItem() const
{
    return static_cast<int>(m_selection.Last());
}

void CListCtrlEx::ClearSelection()
{
    SetItemState(-1, 0, ListStateSelected | ListStateFocused);
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::SetFocusItem(long item)
{
    if (item == m_focus)
        return;
    const long old = m_focus;
    const unsigned oldOfOld = ItemStateBits(old);
    const unsigned oldOfNew = ItemStateBits(item);
    m_focus = item;
    if (old >= 0)
        NotifyItemChanged(old, oldOfOld, ItemStateBits(old));
    if (item >= 0)
        NotifyItemChanged(item, oldOfNew, ItemStateBits(item));
}

void CListCtrlEx::SelectOnly(long item)
{
    const bool others = m_selection.Count() > (m_selection.Contains(item) ? 1 : 0);
    if (others) {
        if (IsVirtual()) {
            m_selection.Clear();
            NotifyItemChanged(-1, ListStateSelected, 0);
        } else {
            std::vector<long> deselected;
            for (const auto& [a, b] : m_selection.Ranges()) {
                for (long i = a; i <= b; ++i) {
                    if (i != item)
                        deselected.push_back(i);
                }
            }
            for (long i : deselected) {
                const unsigned old = ItemStateBits(i);
                m_selection.Remove(i, i);
                NotifyItemChanged(i, old, ItemStateBits(i));
            }
        }
    }
    const long oldFocus = m_focus;
    const unsigned oldFocusState = ItemStateBits(oldFocus);
    const unsigned oldState = ItemStateBits(item);
    m_selection.Add(item, item);
    m_focus = item;
    m_anchor = item;
    if (oldFocus >= 0 && oldFocus != item)
        NotifyItemChanged(oldFocus, oldFocusState, ItemStateBits(oldFocus));
    NotifyItemChanged(item, oldState, ItemStateBits(item));
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::SelectRangeFromAnchor(long item, bool keepOthers)
{
    if (m_anchor < 0 || m_anchor >= GetItemCount())
        m_anchor = m_focus >= 0 ? m_focus : item;
    const long first = std::min(m_anchor, item);
    const long last = std::max(m_anchor, item);
    const long oldFocus = m_focus;
    const unsigned oldFocusState = ItemStateBits(oldFocus);

    if (IsVirtual()) {
        bool outside = false;
        if (!keepOthers) {
            for (const auto& [a, b] : m_selection.Ranges()) {
                if (a < first || b > last) {
                    outside = true;
                    break;
                }
            }
        }
        const unsigned itemOld = outside ? 0u : ItemStateBits(item) & ListStateSelected;
        if (outside) {
            m_selection.Clear();
            NotifyItemChanged(-1, ListStateSelected, 0);
        }
        m_selection.Add(first, last);
        m_focus = item;
        if (last > first)
            OnStateRangeChanged(first, last, 0, ListStateSelected);
        if (oldFocus >= 0 && oldFocus != item)
            NotifyItemChanged(oldFocus, oldFocusState, ItemStateBits(oldFocus));
        NotifyItemChanged(item, itemOld | (oldFocus == item ? static_cast<unsigned>(ListStateFocused) : 0u),
                          ItemStateBits(item));
    } else {
        std::vector<std::pair<long, unsigned>> before;
        ListSelection wanted;
        if (keepOthers)
            wanted = m_selection;
        wanted.Add(first, last);
        // Every item whose selection changes, in index order.
        std::vector<long> changed;
        for (const auto& [a, b] : m_selection.Ranges()) {
            for (long i = a; i <= b; ++i) {
                if (!wanted.Contains(i))
                    changed.push_back(i);
            }
        }
        for (long i = first; i <= last; ++i) {
            if (!m_selection.Contains(i))
                changed.push_back(i);
        }
        std::sort(changed.begin(), changed.end());
        for (long i : changed)
            before.emplace_back(i, ItemStateBits(i));
        const unsigned itemOld = ItemStateBits(item);
        m_selection = wanted;
        m_focus = item;
        for (const auto& [i, old] : before) {
            if (i != item)
                NotifyItemChanged(i, old, ItemStateBits(i));
        }
        if (oldFocus >= 0 && oldFocus != item && std::find_if(before.begin(), before.end(), [&](const auto& p) {
                                                     return p.first == oldFocus;
                                                 }) == before.end())
            NotifyItemChanged(oldFocus, oldFocusState, ItemStateBits(oldFocus));
        NotifyItemChanged(item, itemOld, ItemStateBits(item));
    }
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::ToggleItemSelection(long item)
{
    const unsigned old = ItemStateBits(item);
    const long oldFocus = m_focus;
    const unsigned oldFocusState = ItemStateBits(oldFocus);
    m_selection.Set(item, !m_selection.Contains(item));
    m_focus = item;
    m_anchor = item;
    if (oldFocus >= 0 && oldFocus != item)
        NotifyItemChanged(oldFocus, oldFocusState, ItemStateBits(oldFocus));
    NotifyItemChanged(item, old, ItemStateBits(item));
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::ToggleCheck(long item)
{
    if (item < 0 || item >= GetItemCount())
        return;
    SetCheck(item, !GetCheck(item));
}

void CListCtrlEx::MoveFocusTo(long item, int modifiers)
{
    const long count = GetItemCount();
    if (count == 0)
        return;
    item = std::clamp(item, 0L, count - 1);
    const bool multi = !HasFlag(wxLC_SINGLE_SEL);
    if ((modifiers & wxMOD_SHIFT) && multi)
        SelectRangeFromAnchor(item, (modifiers & wxMOD_CONTROL) != 0);
    else if ((modifiers & wxMOD_CONTROL) && multi)
        SetFocusItem(item);
    else
        SelectOnly(item);
    EnsureVisible(item, false);
    if (m_body)
        m_body->Refresh(false);
}

// ---------------------------------------------------------------------------------------------
// Scrolling

long CListCtrlEx::GetCountPerPage() const
{
    if (!m_body || m_rowHeight <= 0)
        return 0;
    return std::max(0, m_body->GetClientSize().y / m_rowHeight);
}

long CListCtrlEx::LastFullyVisible() const
{
    return m_top + std::max(1L, GetCountPerPage()) - 1;
}

void CListCtrlEx::UpdateScrollbars()
{
    if (!m_body)
        return;
    const long count = GetItemCount();
    const long page = GetCountPerPage();
    // The top row stays where a full last page begins at most.
    const long maxTop = std::max(0L, count - std::max(1L, page));
    if (m_top > maxTop)
        m_top = maxTop;
    const long range = std::min<long>(count, INT_MAX);
    m_body->SetScrollbar(wxVERTICAL, static_cast<int>(std::min<long>(m_top, INT_MAX)),
                         static_cast<int>(std::min<long>(page, INT_MAX)), static_cast<int>(range));
    const int width = m_body->GetClientSize().x;
    const int total = TotalColumnsWidth();
    const int maxX = std::max(0, total - width);
    if (m_scrollX > maxX)
        SetScrollX(maxX);
    m_body->SetScrollbar(wxHORIZONTAL, m_scrollX, width, total);
}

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
        SetTop(m_top + (rows != 0 ? rows : (dy > 0 ? 1 : -1)));
    }
    return true;
}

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
    const long to = std::min(last, m_top + GetCountPerPage() + 1);
    if (to < from)
        return;
    const wxSize size = m_body->GetClientSize();
    m_body->RefreshRect(wxRect(0, static_cast<int>((from - m_top) * m_rowHeight), size.x,
                               static_cast<int>((to - from + 1) * m_rowHeight)),
                        false);
}

void CListCtrlEx::HandleScroll(wxScrollWinEvent& event)
{
    HideDataTip();
    const wxEventType type = event.GetEventType();
    if (event.GetOrientation() == wxVERTICAL) {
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
    SetTop(m_top - static_cast<long>(steps) * lines);
}

// ---------------------------------------------------------------------------------------------
// Geometry

int CListCtrlEx::RowTop(long item) const
{
    // 100,000,000 rows of 22 pixels span 2.2e9 pixels, more than int holds: the top of a row far
    // from the top row saturates far outside the canvas, where its rectangle still fits int.
    constexpr long long limit = INT_MAX / 2;
    const long long y = HeaderHeight() + static_cast<long long>(item - m_top) * m_rowHeight;
    return static_cast<int>(std::clamp(y, -limit, limit));
}

wxRect CListCtrlEx::CellBounds(const wxRect& rowRect, int column) const
{
    const int left = ColumnLeft(column);
    if (left == INT_MIN)
        return wxRect();
    return wxRect(left, rowRect.y, m_columns[static_cast<std::size_t>(column)].width, rowRect.height);
}

void CListCtrlEx::CellParts(const wxRect& bounds, int column, int indent, wxRect& stateRect, wxRect& icon,
                            wxRect& label) const
{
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
    label = wxRect(x, bounds.y, std::max(0, bounds.GetRight() + 1 - x), bounds.height);
}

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
    const ListDispInfo info = QueryItem(item, 0, ListDispInfo::Indent, 0);
    wxRect stateRect;
    wxRect icon;
    wxRect label;
    CellParts(bounds, 0, info.indent, stateRect, icon, label);
    switch (code) {
    case ListRectIcon:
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

// ---------------------------------------------------------------------------------------------
// Drawing

void CListCtrlEx::PaintRows(wxDC& dc, const wxRect& update)
{
    const wxRect rows = GetRowsRect();
    const long count = GetItemCount();
    m_paintFocus = ListHasFocus();
    dc.SetFont(m_listFont);
    long first = m_top + std::max(0, update.y - rows.y) / std::max(1, m_rowHeight);
    long last = m_top + std::max(0, update.GetBottom() - rows.y) / std::max(1, m_rowHeight);
    last = std::min(last, count - 1);
    if (IsVirtual() && first <= last)
        OnCacheHint(first, last);
    for (long item = first; item <= last; ++item) {
        const wxRect row(-m_scrollX, RowTop(item), std::max(TotalColumnsWidth(), rows.width + m_scrollX), m_rowHeight);
        PaintRow(dc, item, row, update);
    }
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
    row.rect = wxRect(rowRect.x, rowRect.y, TotalColumnsWidth(), rowRect.height);
    row.state = ItemStateBits(item) & (ListStateSelected | ListStateFocused);
    row.listHasFocus = m_paintFocus;
    row.font = m_listFont;
    const bool fullRow = (m_exStyle & ListExFullRowSelect) != 0;
    if ((row.state & ListStateSelected) && fullRow) {
        row.background = wxSystemSettings::GetColour(row.listHasFocus ? wxSYS_COLOUR_HIGHLIGHT : wxSYS_COLOUR_BTNFACE);
        row.foreground =
            wxSystemSettings::GetColour(row.listHasFocus ? wxSYS_COLOUR_HIGHLIGHTTEXT : wxSYS_COLOUR_BTNTEXT);
    } else {
        row.background = m_background;
        row.foreground = m_foreground;
    }
    OnPrePaintItem(dc, row);
    if (!row.font.IsSameAs(dc.GetFont()))
        dc.SetFont(row.font);

    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(row.background));
    dc.DrawRectangle(row.rect);
    const int right = row.rect.GetRight() + 1;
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
        ListCellPaint cell;
        FillCellPaint(item, column, row.rect, cell);
        if (!OnPaintCell(dc, row, cell))
            DrawCellDefault(dc, row, cell);
    }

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
        wxRect focus = row.rect;
        if (!fullRow && !m_columns.empty())
            GetItemRect(item, focus, ListRectLabel);
        wxRendererNative::Get().DrawFocusRect(m_body, dc, focus, 0);
    }
    OnPostPaintItem(dc, row);
}

void CListCtrlEx::FillCellPaint(long item, int column, const wxRect& rowRect, ListCellPaint& cell) const
{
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
    if (cell.column == m_selectedColumn && !(selected && fullRow) && row.background == m_background) {
        // The column sorted last is shaded a little, as the system's list shows it.
        const wxColour shade = wxSystemSettings::GetColour(wxSYS_COLOUR_BTNFACE);
        dc.SetPen(*wxTRANSPARENT_PEN);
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
        const auto overlay = m_overlayImages.find(cell.overlay);
        if (cell.overlay > 0 && overlay != m_overlayImages.end())
            m_smallImages->Draw(overlay->second, dc, cell.icon.x, y, wxIMAGELIST_DRAW_TRANSPARENT);
    }

    const int margin = cell.column == 0 ? FirstColumnTextMargin : SubItemTextMargin;
    wxRect text = cell.label;
    text.x += margin;
    text.width -= 2 * margin;
    if (text.width > 0 && !cell.text.empty()) {
        dc.SetTextForeground(foreground);
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        DrawTextEllipsis(dc, cell.text, text, cell.format);
    }
    if (clip)
        dc.DestroyClippingRegion();
}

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
    for (char c = ' '; c < 127; ++c)
        m.widestChar = std::max(m.widestChar, dc.GetTextExtent(wxString(c)).x);
    m.ellipsisWidth = dc.GetTextExtent("...").x;
    m_metrics.push_back(m);
    return m_metrics.back();
}

void CListCtrlEx::DrawTextEllipsis(wxDC& dc, const wxString& text, const wxRect& rect, int format)
{
    const wxString line = DisplayLine(text);
    if (line.empty() || rect.width <= 0)
        return;
    const FontMetrics& metrics = MetricsOf(dc);
    const int y = rect.y + (rect.height - metrics.charHeight) / 2;
    // The device context's own text drawing measures every text again for its bounding box;
    // its graphics context draws it alone.
    wxGraphicsContext* gc = dc.GetGraphicsContext();
    const auto draw = [&](const wxString& shown, int x) {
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
    draw(shown, std::max(x, rect.x));
}

void CListCtrlEx::OnPrePaintItem(wxDC&, ListRowPaint&)
{
}

bool CListCtrlEx::OnPaintCell(wxDC&, const ListRowPaint&, ListCellPaint&)
{
    return false;
}

void CListCtrlEx::OnPostPaintItem(wxDC&, const ListRowPaint&)
{
}

void CListCtrlEx::OnPaintEmptyArea(wxDC& dc, const wxRect& area)
{
    dc.SetPen(*wxTRANSPARENT_PEN);
    dc.SetBrush(wxBrush(m_background));
    dc.DrawRectangle(area);
}

// ---------------------------------------------------------------------------------------------
// Keyboard, mouse, focus

void CListCtrlEx::SendListEvent(wxEventType type, long item, int column, const wxPoint& point, int modifiers,
                                int keyCode)
{
    ListCtrlExEvent event(type, GetId());
    event.SetEventObject(this);
    event.item = item;
    event.column = column;
    event.point = point;
    event.modifiers = modifiers;
    event.keyCode = keyCode;
    HandleWindowEvent(event);
}

void CListCtrlEx::HandleKeyDown(wxKeyEvent& event)
{
    RelayToTip(event);
    HideDataTip();
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    SendListEvent(wxEVT_LISTEX_KEYDOWN, m_focus, -1, wxDefaultPosition, modifiers, key);

    // Ctrl with the keypad's plus sizes every column to its contents.
    if (key == WXK_NUMPAD_ADD && event.ControlDown()) {
        for (int column = 0; column < GetColumnCount(); ++column)
            SetColumnWidth(column, ListAutoSize);
        return;
    }
    const long count = GetItemCount();
    const long page = std::max(1L, GetCountPerPage());
    const long focus = m_focus;
    switch (key) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        MoveFocusTo(focus < 0 ? 0 : focus - 1, modifiers);
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        MoveFocusTo(focus < 0 ? 0 : focus + 1, modifiers);
        return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        if (focus < 0)
            MoveFocusTo(0, modifiers);
        else
            MoveFocusTo(focus > m_top ? m_top : focus - (page - 1 > 0 ? page - 1 : 1), modifiers);
        return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: {
        const long bottom = std::min(LastFullyVisible(), count - 1);
        if (focus < 0)
            MoveFocusTo(0, modifiers);
        else
            MoveFocusTo(focus < bottom ? bottom : focus + (page - 1 > 0 ? page - 1 : 1), modifiers);
        return;
    }
    case WXK_HOME:
    case WXK_NUMPAD_HOME:
        MoveFocusTo(0, modifiers);
        return;
    case WXK_END:
    case WXK_NUMPAD_END:
        MoveFocusTo(count - 1, modifiers);
        return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        SetScrollX(m_scrollX - HorizontalLine);
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        SetScrollX(m_scrollX + HorizontalLine);
        return;
    case WXK_SPACE:
        if (focus >= 0) {
            if ((m_exStyle & ListExCheckBoxes) && !event.ControlDown())
                ToggleCheck(focus);
            else if (event.ControlDown() && !HasFlag(wxLC_SINGLE_SEL))
                ToggleItemSelection(focus);
            else if (!m_selection.Contains(focus))
                SetItemState(focus, ListStateSelected, ListStateSelected);
        }
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        if (focus >= 0) {
            SendListEvent(wxEVT_LISTEX_ITEM_ACTIVATE, focus, 0, wxDefaultPosition, modifiers);
            return;
        }
        break;
    default:
        break;
    }
    event.Skip();
}

void CListCtrlEx::HandleChar(wxKeyEvent& event)
{
    // Typed characters are swallowed: no type-ahead selection. Navigation keys go on.
    const int key = event.GetKeyCode();
    if (key == WXK_TAB || key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER)
        event.Skip();
}

void CListCtrlEx::HandleMouse(wxMouseEvent& event)
{
    const wxEventType type = event.GetEventType();
    // Canvas coordinates to list coordinates.
    const wxPoint point = event.GetPosition() + wxPoint(0, HeaderHeight());
    const int modifiers = event.GetModifiers();

    if (type == wxEVT_MOTION) {
        m_lastMouse = point;
        if (m_tip.IsCreated()) {
            m_hoverTimer.StartOnce(HoverMilliseconds);
            if (m_tip.IsShown()) {
                int column = -1;
                const long item = SubItemHitTest(point, &column);
                if (item != m_hoverItem || column != m_hoverColumn)
                    HideDataTip();
            }
        }
        if (m_dragArmed && event.LeftIsDown()) {
            const wxPoint moved = point - m_dragStart;
            if (std::abs(moved.x) > wxSystemSettings::GetMetric(wxSYS_DRAG_X) ||
                std::abs(moved.y) > wxSystemSettings::GetMetric(wxSYS_DRAG_Y)) {
                m_dragArmed = false;
                SendListEvent(wxEVT_LISTEX_BEGIN_DRAG, m_dragItem, -1, m_dragStart, modifiers);
            }
        }
        event.Skip();
        return;
    }
    if (type == wxEVT_LEAVE_WINDOW) {
        m_hoverTimer.Stop();
        event.Skip();
        return;
    }

    RelayToTip(event);
    HideDataTip();
    int column = -1;
    unsigned flags = 0;
    long item = SubItemHitTest(point, &column, &flags);
    if (item >= 0 && !(m_exStyle & ListExFullRowSelect) && column != 0)
        item = -1; // outside the first column a row is hit only when rows are selected whole
    const bool multi = !HasFlag(wxLC_SINGLE_SEL);

    if (type == wxEVT_LEFT_DOWN) {
        if (m_body && wxWindow::FindFocus() != m_body)
            m_body->SetFocus();
        m_dragArmed = false;
        if (item >= 0) {
            if ((m_exStyle & ListExCheckBoxes) && (flags & ListHitOnStateIcon)) {
                ToggleCheck(item);
            } else if (event.ControlDown() && multi) {
                ToggleItemSelection(item);
            } else if (event.ShiftDown() && multi) {
                SelectRangeFromAnchor(item, false);
            } else if (!(m_selection.Contains(item) && m_selection.Count() > 1)) {
                SelectOnly(item);
            }
            // A press on one of several selected items keeps them for a drag; the release
            // selects the item alone.
            m_dragArmed = true;
            m_dragItem = item;
            m_dragStart = point;
        } else if (!event.ControlDown()) {
            if (!m_selection.Empty())
                SetItemState(-1, 0, ListStateSelected);
        }
        return;
    }
    if (type == wxEVT_LEFT_UP) {
        if (m_dragArmed && item >= 0 && item == m_dragItem && !event.ControlDown() && !event.ShiftDown() &&
            m_selection.Count() > 1 && !((m_exStyle & ListExCheckBoxes) && (flags & ListHitOnStateIcon)))
            SelectOnly(item);
        m_dragArmed = false;
        SendListEvent(wxEVT_LISTEX_CLICK, item, column, point, modifiers);
        return;
    }
    if (type == wxEVT_LEFT_DCLICK) {
        SendListEvent(wxEVT_LISTEX_DBLCLK, item, column, point, modifiers);
        if (item >= 0 && !((m_exStyle & ListExCheckBoxes) && (flags & ListHitOnStateIcon)))
            SendListEvent(wxEVT_LISTEX_ITEM_ACTIVATE, item, column, point, modifiers);
        return;
    }
    if (type == wxEVT_RIGHT_DOWN) {
        if (m_body && wxWindow::FindFocus() != m_body)
            m_body->SetFocus();
        if (item >= 0 && !m_selection.Contains(item))
            SelectOnly(item);
        SendListEvent(wxEVT_LISTEX_RCLICK, item, column, point, modifiers);
        // The context menu follows (nothing over the rows in the base).
        event.Skip();
        return;
    }
    event.Skip();
}

void CListCtrlEx::HandleFocus(bool gained, wxWindow* other)
{
    if (!gained && other && other != &m_tip)
        HideDataTip();
    if (m_body)
        m_body->Refresh(false);
}

// ---------------------------------------------------------------------------------------------
// Data tips

void CListCtrlEx::SetDataTipMode(int mode)
{
    m_dataTipMode = mode;
    if (!m_body)
        return; // applied when the window is created
    if (!m_tip.IsCreated()) {
        m_tip.CreateFor(m_body);
        const wxFont font = GetFont();
        m_tip.SetTipFont(&font);
        m_exStyle &= ~static_cast<unsigned>(ListExLabelTip);
    }
    m_tip.SetFlags(mode == DataTipMultiLine ? TipMultiLine : 0);
}

void CListCtrlEx::SetListFont(const wxFont* font)
{
    SetFont(font && font->IsOk() ? *font : wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT));
    if (m_tip.IsCreated()) {
        const wxFont copy = GetFont();
        m_tip.SetTipFont(&copy);
    }
}

std::string CListCtrlEx::GetItemTipText(int)
{
    return std::string();
}

void CListCtrlEx::HideDataTip()
{
    m_hoverItem = -1;
    m_hoverColumn = -1;
    if (m_tip.IsCreated())
        m_tip.Hide();
}

void CListCtrlEx::RelayToTip(const wxEvent& event)
{
    if (m_tip.IsCreated())
        m_tip.RelayEvent(event);
}

void CListCtrlEx::HandleHoverTimer(wxTimerEvent&)
{
    OnMouseHover(m_lastMouse);
}

void CListCtrlEx::OnMouseHover(const wxPoint& point)
{
    if (!m_tip.IsCreated())
        return;
    int column = -1;
    unsigned flags = 0;
    const long item = SubItemHitTest(point, &column, &flags);
    if (item >= 0 && column >= 0) {
        const bool onIcon = (flags & ListHitOnIcon) != 0;
        wxRect rect;
        GetSubItemRect(item, column, onIcon ? ListRectIcon : ListRectLabel, rect);
        rect.x += column > 0 ? SubItemTextMargin : FirstColumnTextMargin;
        const wxPoint screen = ClientToScreen(rect.GetTopLeft());
        if (!m_tip.IsShown()) {
            const std::string text =
                onIcon ? GetItemTipText(static_cast<int>(item)) : ToUtf8(GetItemText(item, column));
            if (!text.empty()) {
                m_hoverItem = item;
                m_hoverColumn = column;
                m_tip.ShowTip(text.c_str(), RECT{screen.x, screen.y, screen.x + rect.width, screen.y + rect.height});
            }
        }
    } else if (m_tip.IsShown()) {
        HideDataTip();
    }
}
