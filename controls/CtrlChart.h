#pragma once
// CtrlChart: the program's own chart window. It draws the bar chart or the pie chart of its
// items with a title (the window's label), two axis captions, value labels and grid lines;
// it shows an item's tip while the mouse rests on its bar and tells its parent about every
// left double-click (ChartClickEvent, sent synchronously).

#include "core/chart/ChartLayout.h"

#include <wx/event.h>
#include <wx/font.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <cstdint>
#include <string>
#include <vector>

class CtrlDataTip;

// One bar or slice.
struct ChartItem {
    std::string label; // UTF-8, under the bar
    double value = 0;
    COLORREF color = 0; // 0: the palette colour of the item's position
    std::string tip;    // UTF-8; empty: no tip
    std::uint64_t userData = 0;
};

// What a double-click tells the parent.
struct ChartClickInfo {
    wxWindow* from = nullptr;
    std::uint32_t idFrom = 0;
    POINT pt{}; // in the chart's client coordinates
    std::int32_t code = 1;
};

class ChartClickEvent : public wxCommandEvent {
public:
    ChartClickEvent(wxEventType type = wxEVT_NULL, int id = 0) : wxCommandEvent(type, id) {}
    wxEvent* Clone() const override { return new ChartClickEvent(*this); }
    ChartClickInfo info;
};

wxDECLARE_EVENT(wxEVT_CTRLCHART_DBLCLICK, ChartClickEvent);

class CtrlChart : public wxWindow {
public:
    // How long the mouse rests before a tip shows.
    static constexpr int HoverMilliseconds = 400;

    CtrlChart();
    ~CtrlChart() override;
    // Creates the chart window without a title.
    bool Create(long style, const wxRect& rect, wxWindow* parent, wxWindowID id);

    // ChartStyle bits; the tip window exists exactly while ChartDataTips is set. Repaints.
    void SetStyle(int style);
    int GetStyle() const { return m_style; }

    // The items change without a repaint: owners refresh when they have finished.
    void ClearItems();
    bool AddItem(const std::string& label, double value, COLORREF color, const std::string& tip,
                 std::uint64_t userData);
    bool GetItem(int index, ChartItem& out) const;
    int GetItemCount() const { return static_cast<int>(m_items.size()); }
    double GetMaxValue() const { return m_maxValue; }
    double GetTotal() const { return m_total; }

    // The bar (always the bar layout) under a point in client coordinates and its rectangle, or -1.
    int HitTest(const wxPoint& pt, RECT* itemRect) const;
    double ComputeAxisMaximum() const { return ::ComputeAxisMaximum(m_maxValue); }
    // The plot and caption rectangles of the current size, items and texts.
    ChartAxisLayout ComputeLayout() const;

    // The title.
    void SetLabel(const wxString& label) override;
    wxString GetLabel() const override { return m_title; }

    // Paints the whole chart on a DC of the client size (the window's paint, or a bitmap).
    void Draw(wxDC& dc);

    CtrlDataTip* GetTipWindow() const { return m_tip; }
    int GetHoveredIndex() const { return m_hoveredIndex; }
    // What resting the mouse at a point does (the hover timer calls it).
    void OnMouseHover(const wxPoint& point);

    // Taken at the next paint.
    std::string valueCaption;
    std::string categoryCaption;
    std::string emptyText = "No items to display.";

protected:
    wxSize DoGetBestClientSize() const override { return wxSize(300, 200); }

private:
    void OnPaint(wxPaintEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnDoubleClick(wxMouseEvent& event);
    void OnKillFocus(wxFocusEvent& event);
    void OnHoverTimer(wxTimerEvent& event);
    void HideTip();
    wxSize AxisLabelSize() const;
    // Of the title as drawn at the top; 0 without one.
    int TitleHeight() const;

    wxFont m_font;
    wxString m_title;
    double m_maxValue = 0;
    double m_total = 0;
    int m_style = ChartBars | ChartValueLabels;
    std::vector<ChartItem> m_items;
    CtrlDataTip* m_tip = nullptr; // a child window; wx deletes it with the chart
    int m_hoveredIndex = -1;
    wxTimer m_hoverTimer;
    wxPoint m_lastMouse;
};
