#pragma once
// A list's data tip under the real pointer and keyboard, in a dialog that runs modally: the tip
// shows when the pointer rests on a cell whose text is cut, and never keeps a click or a key
// from the dialog.

#include "controls/CListCtrlEx.h"
#include "ui/UiTest.h"

#include <gtest/gtest.h>
#include <wx/gdicmn.h>
#include <wx/uiaction.h>

#include <algorithm>

namespace uitest {

// A point of a cell's text on the screen, a little way in from its left.
inline wxPoint CellOnScreen(CListCtrlEx& list, long item, int column)
{
    wxRect rect;
    list.GetSubItemRect(item, column, ListRectLabel, rect);
    return list.ClientToScreen(wxPoint(rect.x + std::min(12, rect.width / 2), rect.y + rect.height / 2));
}

// Moves the pointer onto the cell and rests there until its tip shows.
inline bool RestOnCell(CListCtrlEx& list, long item, int column)
{
    wxUIActionSimulator pointer;
    const wxPoint at = CellOnScreen(list, item, column);
    // Two steps, so the list sees a move even when the pointer was there already.
    pointer.MouseMove(at + wxPoint(2, 0));
    PumpEvents();
    pointer.MouseMove(at);
    return PumpUntil([&] { return list.GetDataTip().IsShown(); });
}

// Moves the pointer onto the list's header: the tip goes.
inline bool LeaveForTheHeader(CListCtrlEx& list)
{
    wxUIActionSimulator pointer;
    pointer.MouseMove(list.ClientToScreen(wxPoint(8, std::max(2, list.GetHeaderCtrl()->GetSize().y / 2))));
    return PumpUntil([&] { return !list.GetDataTip().IsShown(); });
}

// Clicks a row with the pointer (a cell whose text fits): it becomes the selection.
inline bool ClickRow(CListCtrlEx& list, long item, int column)
{
    wxUIActionSimulator pointer;
    pointer.MouseMove(CellOnScreen(list, item, column));
    PumpEvents();
    pointer.MouseClick();
    return PumpUntil([&] {
        return list.GetNextItem(-1, ListNextSelected) == item && list.GetSelectedCount() == 1 &&
               !list.GetDataTip().IsShown();
    });
}

// Moves the pointer out of the way (the bottom right corner of the screen), so that no later
// test finds it resting on its windows.
inline void ParkPointer()
{
    wxUIActionSimulator pointer;
    const wxSize screen = wxGetDisplaySize();
    pointer.MouseMove(screen.x - 1, screen.y - 1);
    PumpEvents();
}

} // namespace uitest
