// Navigation by entry type and along the nesting of one context: each command searches with
// settings of its own and leaves the view's search settings as they were.

#include "view/ViewLogFile.h"

#include "core/MessageBox.h"
#include "view/ViewHost.h"
#include "view/data/EntryNavigation.h"

#include <wx/utils.h>

namespace {

struct ContextCommand {
    int id;
    ContextStep step;
    bool up;
    bool clearSelection;
};

constexpr ContextCommand ContextCommands[] = {
    {ID_VIEW_NEXT_SIBLING, ContextStep::Sibling, false, true},
    {ID_VIEW_PREV_SIBLING, ContextStep::Sibling, true, true},
    {ID_VIEW_NEXT_CHILD, ContextStep::SiblingOrChild, false, true},
    {ID_VIEW_PREV_CHILD, ContextStep::SiblingOrChild, true, true},
    {ID_VIEW_NEXT_PARENT, ContextStep::Parent, false, true},
    {ID_VIEW_PREV_PARENT, ContextStep::Parent, true, true},
    {ID_VIEW_NEXT_SIBLING_KEEP, ContextStep::Sibling, false, false},
    {ID_VIEW_PREV_SIBLING_KEEP, ContextStep::Sibling, true, false},
    {ID_VIEW_NEXT_CHILD_KEEP, ContextStep::SiblingOrChild, false, false},
    {ID_VIEW_PREV_CHILD_KEEP, ContextStep::SiblingOrChild, true, false},
    {ID_VIEW_NEXT_PARENT_KEEP, ContextStep::Parent, false, false},
    {ID_VIEW_PREV_PARENT_KEEP, ContextStep::Parent, true, false},
};

} // namespace

void ViewLogFile::RunNavigation(const FindSettings& settings, bool clearSelection)
{
    lastNavigation_ = settings;
    // A found entry is only selected and shown: navigation puts no text in the status line.
    RunFind(settings, false, clearSelection);
}

void ViewLogFile::NavigateType(int command)
{
    TypeStep step = TypeStep::First;
    if (command == ID_VIEW_TYPE_PREVIOUS)
        step = TypeStep::Previous;
    else if (command == ID_VIEW_TYPE_NEXT)
        step = TypeStep::Next;
    else if (command == ID_VIEW_TYPE_LAST)
        step = TypeStep::Last;
    else if (command != ID_VIEW_TYPE_FIRST)
        return;
    const long first = GetNextItem(-1, ListNextSelected);
    // Without a selection Previous and Next start from the ends.
    if (first < 0 && step == TypeStep::Previous)
        step = TypeStep::Last;
    if (first < 0 && step == TypeStep::Next)
        step = TypeStep::First;
    if (step == TypeStep::First || step == TypeStep::Last) {
        ClearSelection();
        CListCtrlEx::Refresh();
    } else if (first >= GetItemCount()) {
        return;
    }
    const FindSettings kept = findSettings_;
    findSettings_ = TypeNavigationSettings(findSettings_, navigationType_, step);
    RunNavigation(findSettings_, true);
    findSettings_ = kept;
}

void ViewLogFile::NavigateContext(int command)
{
    const ContextCommand* found = nullptr;
    for (const ContextCommand& c : ContextCommands) {
        if (c.id == command)
            found = &c;
    }
    if (!found || !source_)
        return;
    const int contextColumn = source_->GetContextColumn();
    const long first = GetNextItem(-1, ListNextSelected);
    if (first < 0 || contextColumn < 0 || (!found->up && first >= GetItemCount()))
        return;
    const FindSettings kept = findSettings_;
    LogEntry* entry = nullptr;
    GetItemEntry(static_cast<int>(first), &entry);
    if (!entry)
        return;
    const int indent = entry->GetIndent();
    if (found->step == ContextStep::Parent && indent <= 0) {
        if (host_)
            host_->SetStatusText("At top level", false, MB_ICONINFORMATION);
        wxBell();
        return;
    }
    const char* text = entry->GetColumnText(contextColumn);
    findSettings_ =
        ContextNavigationSettings(findSettings_, found->step, contextColumn, text ? text : "", indent, found->up);
    RunNavigation(findSettings_, found->clearSelection);
    findSettings_ = kept;
}
