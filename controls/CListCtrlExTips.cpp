/*
 * Shows a tip with a cell's text, or an owner's text for an icon, when the mouse rests on an item.
 * SetDataTipMode has to create the tip first; until then the other methods do nothing to it.
 * HandleHoverTimer passes the last mouse position to OnMouseHover, which tests what lies there and
 * shows or hides the tip.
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
#include <numeric>

using namespace listctrlex_detail;

// ---------------------------------------------------------------------------------------------
// Data tips

void CListCtrlEx::SetDataTipMode(int mode)
{
    m_dataTipMode = mode;
    if (!m_body)
        return; // applied when the window is created
    // The tip is created once, on the first call that finds a window; later calls only change its
    // flags.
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
    // Empty by default, and an empty text shows no tip, so icons have tips only where an override
    // supplies them.
    return std::string();
}

void CListCtrlEx::HideDataTip()
{
    // The remembered cell is forgotten together with the tip.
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
    // While an editor over the cells has the keyboard, no tip covers it.
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* header = GetHeaderCtrl();
    // Focus in the header does not count as an editor, so tips still appear then.
    if (focus && focus != m_body && IsDescendant(focus) &&
        !(header && (focus == header || header->IsDescendant(focus)))) {
        HideDataTip();
        return;
    }
    int column = -1;
    unsigned flags = 0;
    const long item = SubItemHitTest(point, &column, &flags);
    if (item >= 0 && column >= 0) {
        const bool onIcon = (flags & ListHitOnIcon) != 0;
        wxRect rect;
        GetSubItemRect(item, column, onIcon ? ListRectIcon : ListRectLabel, rect);
        // Moved by the cell's text margin, so the tip's rectangle starts where the text does.
        rect.x += column > 0 ? SubItemTextMargin : FirstColumnTextMargin;
        const wxPoint screen = ClientToScreen(rect.GetTopLeft());
        // A tip already on screen is not replaced; it must be hidden before another cell can show
        // its own.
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
