/*
 * Turns the keys, mouse actions and focus changes that the canvas hands over into focus moves,
 * selection, scrolling, check toggles and events sent in the list's name. Key and button handlers
 * first stop the hover timer and hide the data tip, then act on the row concerned. A drag spans
 * several calls: a press arms it, a motion beyond the system's threshold starts it, and a release
 * disarms it. Events reach their handlers synchronously, so a handler may change the list while
 * the method that sent the event is still running.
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

namespace {

// Counts a handler of the user's input while it runs.
class UserInputScope {
public:
    // A depth rather than a flag, so that a handler entered while another still runs does not end
    // the outer one's count. The destructor lowers it on every early return.
    explicit UserInputScope(int& depth) : depth_(depth) { ++depth_; }
    ~UserInputScope() { --depth_; }
    // A copy would lower the counter a second time without having raised it.
    UserInputScope(const UserInputScope&) = delete;
    UserInputScope& operator=(const UserInputScope&) = delete;

private:
    int& depth_;
};

} // namespace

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
    // Runs the handlers before returning; its result is dropped, so handling the event does not
    // stop the list's own action.
    HandleWindowEvent(event);
}

void CListCtrlEx::HandleKeyDown(wxKeyEvent& event)
{
    const UserInputScope input(m_userInput);
    m_hoverTimer.Stop();
    RelayToTip(event);
    HideDataTip();
    const int key = event.GetKeyCode();
    const int modifiers = event.GetModifiers();
    SendListEvent(wxEVT_LISTEX_KEYDOWN, m_focus, -1, wxDefaultPosition, modifiers, key);

    // Ctrl with the keypad's plus sizes every column to its contents.
    if (key == WXK_NUMPAD_ADD && event.ControlDown()) {
        m_fillColumn = -1;
        for (int column = 0; column < GetColumnCount(); ++column)
            SetColumnWidth(column, ListAutoSize);
        return;
    }
    // Rows and focus are read only after the key event above, so changes made by its handlers are
    // taken into account.
    const long count = GetItemCount();
    const long page = std::max(1L, GetCountPerPage());
    const long focus = m_focus;
    switch (key) {
    case WXK_UP:
    case WXK_NUMPAD_UP:
        // No range check here: Up on row 0 asks for row -1, and Down on the last row asks for the
        // row count. Without a focus both keys start at row 0.
        MoveFocusTo(focus < 0 ? 0 : focus - 1, modifiers);
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        MoveFocusTo(focus < 0 ? 0 : focus + 1, modifiers);
        return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        // The first press goes to the top visible row, further ones a page less one row, at least
        // one. With top row 20, a page of 10 and focus on 25, the focus goes to 20, then to 11.
        if (focus < 0)
            MoveFocusTo(0, modifiers);
        else
            MoveFocusTo(focus > m_top ? m_top : focus - (page - 1 > 0 ? page - 1 : 1), modifiers);
        return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN: {
        // The last page may be partly empty, so the bottom is capped at the last row.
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
            // Ctrl turns Space from the check box to the selection. In a single selection list
            // Ctrl with Space falls to the last case, which selects the row but never deselects
            // it.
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
        // Without a focused row Enter is skipped below, so it goes on to HandleChar, which lets it
        // pass too.
        break;
    default:
        break;
    }
    event.Skip();
}

void CListCtrlEx::HandleChar(wxKeyEvent& event)
{
    // Typed characters are swallowed: no type-ahead selection. Navigation keys go on, and so
    // does Alt with a key, which opens the menu whose title has that underlined letter.
    const int key = event.GetKeyCode();
    // On Windows AltGr is reported as Ctrl with Alt; such a key types a character and must not
    // count as a menu key.
    const bool menuKey = event.AltDown() && !event.ControlDown();
    if (key == WXK_TAB || key == WXK_ESCAPE || key == WXK_RETURN || key == WXK_NUMPAD_ENTER || menuKey)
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
            // Each motion restarts the wait, so only a mouse at rest for the full time lets the
            // timer fire.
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
                // Disarmed before sending, so that one press starts one drag even if the handler
                // processes further motions. The event carries the pressed row and point, not the
                // current ones.
                m_dragArmed = false;
                SendListEvent(wxEVT_LISTEX_BEGIN_DRAG, m_dragItem, -1, m_dragStart, modifiers);
            }
        }
        event.Skip();
        return;
    }
    if (type == wxEVT_LEAVE_WINDOW) {
        m_hoverTimer.Stop();
        HideDataTip();
        event.Skip();
        return;
    }

    // Motion and leaving have returned by now, so they, and the begin-drag event, are not counted
    // as user input here.
    const UserInputScope input(m_userInput);
    // A click ends the rest that shows a tip; the next move starts one again.
    m_hoverTimer.Stop();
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
            // The check box is tested before the modifiers, so Ctrl or Shift with a click on it
            // still toggles the check and leaves the selection to ToggleCheck.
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
            // Without full row selection this also covers a press on a row's other columns, since
            // item was set to -1 above.
            if (!m_selection.Empty())
                SetItemState(-1, 0, ListStateSelected);
        }
        return;
    }
    if (type == wxEVT_LEFT_UP) {
        // Only a plain release on the pressed row, with no drag started, reduces the selection.
        // With rows 2, 3 and 4 selected, a click on 3 leaves 3 alone; after a drag all three stay.
        if (m_dragArmed && item >= 0 && item == m_dragItem && !event.ControlDown() && !event.ShiftDown() &&
            m_selection.Count() > 1 && !((m_exStyle & ListExCheckBoxes) && (flags & ListHitOnStateIcon)))
            SelectOnly(item);
        m_dragArmed = false;
        // Sent after the selection is settled. The column stays as hit even where item was reset
        // to -1.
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
        // A right click inside the selection keeps it whole, so that a menu can act on all
        // selected rows.
        if (item >= 0 && !m_selection.Contains(item))
            SelectOnly(item);
        SendListEvent(wxEVT_LISTEX_RCLICK, item, column, point, modifiers);
        // The context menu follows (nothing over the rows in the base).
        event.Skip();
        return;
    }
    // The right button's release and the middle button's press come here, having only ended the
    // tip.
    event.Skip();
}

void CListCtrlEx::HandleFocus(bool gained, wxWindow* other)
{
    // The tip stays when it takes the focus itself, or when the window gaining the focus is
    // unknown (null).
    if (!gained && other && other != &m_tip)
        HideDataTip();
    if (m_body)
        m_body->Refresh(false);
}
