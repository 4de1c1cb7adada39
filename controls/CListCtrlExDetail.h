#pragma once
// What the files of CListCtrlEx share and nobody else uses: the header and canvas windows, the
// measures of cells and the text helpers.

#include "controls/CListCtrlEx.h"

#include <wx/dcbuffer.h>
#include <wx/headerctrl.h>

namespace listctrlex_detail {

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
// What the header draws beside a column's title: a margin on either side of the text, a
// pixel on either side of the column's image, and the room kept for the sort mark.
constexpr int HeaderTextMargin = 5;
constexpr int HeaderImageMargin = 1;
constexpr int HeaderSortMarkWidth = 12;

inline wxAlignment HeaderAlignment(int format)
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
inline wxString DisplayLine(const wxString& text)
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

inline bool IsAscii(const wxString& text)
{
    for (wxUniChar c : text) {
        if (c.GetValue() >= 128)
            return false;
    }
    return true;
}

// The header over the rows; its columns mirror the list's.
class ListHeader : public wxHeaderCtrl {
public:
    explicit ListHeader(CListCtrlEx* list)
        : wxHeaderCtrl(list, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxHD_ALLOW_REORDER)
    {
    }

    std::vector<wxHeaderColumnSimple> columns;

    // Repaints the header from x (its own client coordinates) to its right edge. The header's
    // own column update asks for a rectangle of negative width when the column starts beyond
    // its right edge, which the drawing library reports as a bug on the console.
    void RefreshFrom(int x)
    {
        InvalidateBestSize();
        const wxSize size = GetClientSize();
        x = std::max(0, x);
        if (x < size.x && size.y > 0)
            RefreshRect(wxRect(x, 0, size.x - x, size.y), false);
    }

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
            m_list->FollowRowsWidth();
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
