/*
 * Keeps selection, focus and anchor and reports their changes. Selected items live as index ranges
 * in m_selection, the focus in m_focus, and the fixed end of a range selection in m_anchor;
 * overlay and state image bits are stored per item, or asked of the owner in a virtual list.
 * MoveFocusTo turns a target row and modifier keys into one of the selection methods. These read
 * the old state bits, change the fields and then pass both states to NotifyItemChanged, and that
 * order matters because ItemStateBits reads the live fields. Virtual lists report bulk changes
 * once, with item -1 or as a range, where other lists report item by item.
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
// States and selection

unsigned CListCtrlEx::ItemStateBits(long item) const
{
    // Puts the state together from what the list itself holds and never asks the owner, so in a
    // virtual list the overlay and state image bits are missing. The range test lets callers pass
    // an old focus of -1.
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
    // The owner is queried only if the mask asks for overlay or state image bits; a test for
    // selection or focus stays cheap.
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
    // A real item whose bits did not change is not reported. Item -1 stands for the whole list and
    // is passed on even with equal states.
    if (change.changed == 0 && item >= 0)
        return;
    OnItemChanged(change);
}

void CListCtrlEx::OnItemChanged(const ListItemChange&)
{
    // A changed item may no longer match the tip on screen. An override that does not call this
    // one leaves the tip up.
    HideDataTip();
}

void CListCtrlEx::OnStateRangeChanged(long, long, unsigned, unsigned)
{
    HideDataTip();
}

// Only bits in mask change, to the values they have in state. Item -1 addresses all items; any
// other index outside the list returns false and changes nothing.
bool CListCtrlEx::SetItemState(long item, unsigned state, unsigned mask)
{
    const long count = GetItemCount();
    if (item >= count || item < -1)
        return false;
    const unsigned selectionMask = mask & (ListStateSelected | ListStateFocused);
    const unsigned otherMask = mask & (ListStateOverlayMask | ListStateImageMask);

    if (item == -1) {
        // Overlay and state image bits are set item by item through this same method. A virtual
        // list stores none of them, so for item -1 it skips this step.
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
            // For a virtual list, selecting everything is one range from 0 to count - 1 and one
            // notification, whatever the number of items. Focus can only be taken away here, since
            // it belongs to a single item.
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
                // The other item's state is read before the selection is cleared; afterwards its
                // selected bit would be gone and the change would go unreported.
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
                // The focus moves before the old item is reported, so its new state is computed
                // without the focus bit.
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
    // The owner is told before the redraw. In a virtual list the redraw queries the item again, so
    // a new check mark shows only if the owner has taken it over by then.
    NotifyItemChanged(item, oldState, newState);
    RedrawItems(item, item);
    return true;
}

bool CListCtrlEx::GetCheck(long item) const
{
    // The state image number sits in the four bits from bit 12: 0x2000 gives 2, checked, and
    // 0x1000 gives 1, unchecked. An index outside the list has state 0 and counts as unchecked.
    return ((GetItemState(item, ListStateImageMask) >> 12) & 0xF) == 2;
}

bool CListCtrlEx::SetCheck(long item, bool check)
{
    return SetItemState(item, ListStateImage(check ? 2 : 1), ListStateImageMask);
}

// The search begins after start, so a loop passes -1 first and then each result until -1 comes
// back. With ListNextFocused the one focused item is returned only if it lies after start and,
// when ListNextSelected is also given, is selected.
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

// Puts back a saved state of a virtual list; other lists are left alone. No item change is
// reported, which is why the tip is hidden here directly.
void CListCtrlEx::SetSelectionState(const std::vector<std::pair<long, long>>& ranges, long focus, long anchor, long top)
{
    if (!IsVirtual())
        return;
    HideDataTip();
    const long count = GetItemCount();
    m_selection.Clear();
    for (const auto& [first, last] : ranges) {
        // Ranges are cut to the present item count: with 10 items, 8 to 15 becomes 8 to 9, while
        // 12 to 15 is dropped. Focus and anchor beyond the end become -1, and a negative top
        // leaves the scroll position alone.
        const long to = std::min(last, count - 1);
        if (first >= 0 && first <= to)
            m_selection.Add(first, to);
    }
    m_focus = focus >= 0 && focus < count ? focus : -1;
    m_anchor = anchor >= 0 && anchor < count ? anchor : -1;
    if (top >= 0)
        SetTop(top);
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::ClearSelection()
{
    // Takes away the focus as well as the selection, but leaves the anchor.
    SetItemState(-1, 0, ListStateSelected | ListStateFocused);
    if (m_body)
        m_body->Refresh(false);
}

void CListCtrlEx::SetFocusItem(long item)
{
    if (item == m_focus)
        return;
    const long old = m_focus;
    // Both old states are read before m_focus changes. Selection and anchor stay as they are, so a
    // later range selection still starts from the earlier anchor.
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
    // True if anything besides item is selected: with 2 and 5 selected and item 5, the count 2
    // exceeds 1; with 5 alone it does not, and nothing is deselected.
    const bool others = m_selection.Count() > (m_selection.Contains(item) ? 1 : 0);
    if (others) {
        if (IsVirtual()) {
            // This clears item as well, and the owner hears that nothing is selected. oldState
            // below is read after this, so item is then reported as newly selected.
            m_selection.Clear();
            NotifyItemChanged(-1, ListStateSelected, 0);
        } else {
            // The indexes are collected first because Remove changes the very ranges being walked.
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
    // Without a usable anchor the range starts at the focus, or at item itself. The anchor then
    // stays put, so further calls pivot on it: from anchor 5, item 8 selects 5 to 8 and item 3
    // afterwards selects 3 to 5.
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
                // The old selection has to be cleared only if part of it lies outside the new
                // range. Growing 5 to 8 into 5 to 9 clears nothing, so the whole-list notification
                // is spared.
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
        // The range is reported as a whole with an old state of 0, even where some items were
        // selected already, so a handler must not count them all as new.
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
        // The first loop finds items that lose the selection, the second those that gain it, so no
        // index appears twice. With 2 and 5 to 8 selected and 3 to 5 wanted, they give 2, 6, 7, 8
        // and 3, 4, which are then sorted.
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
        // The old states must be saved before m_selection is replaced below.
        for (long i : changed)
            before.emplace_back(i, ItemStateBits(i));
        const unsigned itemOld = ItemStateBits(item);
        m_selection = wanted;
        m_focus = item;
        // The item itself is left out here and reported last, so that its selection and focus
        // changes arrive in one notification.
        for (const auto& [i, old] : before) {
            if (i != item)
                NotifyItemChanged(i, old, ItemStateBits(i));
        }
        // An old focus that also changed its selection was reported in the loop above, with the
        // lost focus included; only one missing from that list still needs its own notification.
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
    // Focus and anchor move to the item even when it has just been deselected, so a following
    // range selection starts from it.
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
    // An item with no state image counts as unchecked and so becomes checked.
    SetCheck(item, !GetCheck(item));
}

void CListCtrlEx::MoveFocusTo(long item, int modifiers)
{
    const long count = GetItemCount();
    // An empty list must leave here: std::clamp needs a lower bound no greater than the upper one,
    // and count - 1 would be -1.
    if (count == 0)
        return;
    item = std::clamp(item, 0L, count - 1);
    const bool multi = !HasFlag(wxLC_SINGLE_SEL);
    // Shift selects from the anchor, and with Control keeps the other selected items; Control
    // alone moves only the focus. In a single-selection list both keys are ignored and the item
    // becomes the selected one.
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
