// The view's own commands and their enable rules: fonts and indentation, Filter By, the copy
// commands, type and context navigation, Select All, Entry Details and the context menu.

#include "view/ViewLogFile.h"

#include "controls/UiText.h"
#include "core/MessageBox.h"
#include "view/ViewHost.h"
#include "view/data/ColumnMenuText.h"

#include <wx/menu.h>
#include <wx/utils.h>

#include <set>

namespace {

// Rows whose texts decide whether a column's submenu item is enabled.
constexpr long EnableProbeRows = 16;

// Both ends belong to the range, so the FIRST and LAST ids of a command block are accepted
// themselves.
bool InRange(int id, int first, int last)
{
    return id >= first && id <= last;
}

// Builds the Copy As submenu on the heap; it has no owner until the caller hands it to a parent
// menu with AppendSubMenu. Each id here also needs an entry in the Copy As loop of BindCommands,
// or the item would do nothing.
wxMenu* CopyAsItems()
{
    auto* menu = new wxMenu;
    menu->Append(ID_VIEW_COPY_AS_TEXT, "Simple &Text\tAlt+C");
    menu->Append(ID_VIEW_COPY_AS_CSV, "&Csv Text\tCtrl+Shift+C");
    menu->Append(ID_VIEW_COPY_AS_RTF, "&Rich Text\tAlt+Insert");
    menu->Append(ID_VIEW_COPY_AS_HTML, "&Html\tCtrl+Insert");
    menu->Append(ID_VIEW_COPY_AS_XML, "&Xml\tCtrl+Shift+Insert");
    return menu;
}

} // namespace

void ViewLogFile::BindCommands()
{
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { ShowFontDialog(); }, ID_VIEW_FORMAT_FONT);
    Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { SetIndenting(!indent_); }, ID_VIEW_INDENTING);
    // The id carries the column: ID_VIEW_FILTER_BY_FIRST + 3 filters by column 3.
    // ShowListContextMenu numbers its items the same way.
    Bind(
        wxEVT_MENU, [this](wxCommandEvent& e) { FilterByColumn(e.GetId() - ID_VIEW_FILTER_BY_FIRST); },
        ID_VIEW_FILTER_BY_FIRST, ID_VIEW_FILTER_BY_LAST);
    // The frame's accelerators send Copy and Copy As whatever their menu items show: each runs
    // only while the rule the menus show enables it (Ctrl+C with nothing selected would copy
    // the headers alone).
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent& e) {
            if (IsCommandEnabled(e.GetId()))
                CopySelection();
        },
        ID_VIEW_COPY);
    // Bound one id at a time, so these ids need not be consecutive.
    for (int id :
         {ID_VIEW_COPY_AS_TEXT, ID_VIEW_COPY_AS_CSV, ID_VIEW_COPY_AS_RTF, ID_VIEW_COPY_AS_HTML, ID_VIEW_COPY_AS_XML}) {
        Bind(
            wxEVT_MENU,
            [this](wxCommandEvent& e) {
                if (IsCommandEnabled(e.GetId()))
                    CopySelectionAs(e.GetId());
            },
            id);
    }
    Bind(
        wxEVT_MENU,
        // The first column's item takes the placeholder's id, which the filled menu no longer holds.
        [this](wxCommandEvent& e) { CopyColumn(e.GetId() - ID_VIEW_COPY_COLUMN_FIRST); }, ID_VIEW_COPY_COLUMN_FIRST,
        ID_VIEW_COPY_COLUMN_LAST);
    Bind(
        wxEVT_MENU, [](wxCommandEvent&) {}, ID_VIEW_SORT_FILTER);
    for (int id : {ID_VIEW_TYPE_FIRST, ID_VIEW_TYPE_PREVIOUS, ID_VIEW_TYPE_NEXT, ID_VIEW_TYPE_LAST}) {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { NavigateType(e.GetId()); }, id);
    }
    for (int id :
         {ID_VIEW_NEXT_SIBLING, ID_VIEW_PREV_SIBLING, ID_VIEW_NEXT_CHILD, ID_VIEW_PREV_CHILD, ID_VIEW_NEXT_PARENT,
          ID_VIEW_PREV_PARENT, ID_VIEW_NEXT_SIBLING_KEEP, ID_VIEW_PREV_SIBLING_KEEP, ID_VIEW_NEXT_CHILD_KEEP,
          ID_VIEW_PREV_CHILD_KEEP, ID_VIEW_NEXT_PARENT_KEEP, ID_VIEW_PREV_PARENT_KEEP}) {
        Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { NavigateContext(e.GetId()); }, id);
    }
    // Bound without an id, so update events of other commands arrive here too. OnCommandUpdate
    // skips the ids it has no rule for, which leaves them to other handlers.
    Bind(wxEVT_UPDATE_UI, &ViewLogFile::OnCommandUpdate, this);
    // A click that carries no row has a negative item and opens no menu here.
    Bind(wxEVT_LISTEX_RCLICK, [this](ListCtrlExEvent& e) {
        if (e.item >= 0)
            ShowListContextMenu(e.point);
    });
    // The context-menu key, when it is let go: the same menu near the list's centre.
    if (wxWindow* canvas = GetCanvas()) {
        // Every key other than the two menu keys is skipped, so that the canvas's other key
        // handling still gets it.
        canvas->Bind(wxEVT_KEY_UP, [this](wxKeyEvent& e) {
            if (e.GetKeyCode() == WXK_MENU || e.GetKeyCode() == WXK_WINDOWS_MENU)
                OnContextMenu(wxDefaultPosition);
            else
                e.Skip();
        });
    }
}

// Returns the focused row only when rows are selected and the focus lies outside them; -1 tells
// the caller to use the selection. With rows 2 to 4 selected, a focus on row 7 gives 7, a focus on
// row 3 gives -1.
long ViewLogFile::FilterByFocusItem() const
{
    if (GetSelectedCount() == 0)
        return -1;
    const long focus = GetNextItem(-1, ListNextFocused);
    return focus >= 0 && !GetItemState(focus, ListStateSelected) ? focus : -1;
}

// Looks for one non-empty text of the column among the rows the command would use. The search
// stops after EnableProbeRows selected rows, so that a large selection does not slow down menu
// updates; a column whose first 16 selected rows are empty counts as empty even if the 17th has
// text.
bool ViewLogFile::ColumnHasSelectedText(int column, bool filterBy)
{
    const long focus = filterBy ? FilterByFocusItem() : -1;
    long item = -1;
    for (long k = 0; k < (focus >= 0 ? 1 : EnableProbeRows); ++k) {
        // The previous hit is the starting point of the next search, and -1 starts before the
        // first row.
        item = focus >= 0 ? focus : GetNextItem(item, ListNextSelected);
        if (item < 0)
            return false;
        LogEntry* entry = nullptr;
        GetItemEntry(static_cast<int>(item), &entry);
        // A row whose entry cannot be had counts as empty and the search goes on.
        const char* text = entry ? entry->GetColumnText(column) : nullptr;
        if (text && *text)
            return true;
    }
    return false;
}

// Answers the update events for the view's commands. Id ranges are tested before the switch
// because they stand for columns or entry types, and each branch returns once it has answered.
void ViewLogFile::OnCommandUpdate(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    const bool items = GetItemCount() > 0;
    const bool selection = items && GetSelectedCount() > 0;
    // Each flag includes the one before: context navigation needs a selected row, and a selected
    // row needs a list that is not empty.
    const bool context = selection && source_ && source_->GetContextColumn() >= 0;
    if (InRange(id, ID_VIEW_FILTER_BY_FIRST, ID_VIEW_FILTER_BY_LAST)) {
        event.Enable(selection && ColumnHasSelectedText(id - ID_VIEW_FILTER_BY_FIRST, true));
        return;
    }
    if (InRange(id, ID_VIEW_COPY_COLUMN_FIRST, ID_VIEW_COPY_COLUMN_LAST)) {
        // This id is both column 0 and the placeholder that ShowListContextMenu puts into the
        // submenu, so the selection alone decides and the text of column 0 is not looked at.
        if (id == ID_VIEW_COPY_COLUMN_FIRST) {
            event.Enable(selection);
            event.Check(false);
        } else {
            event.Enable(selection && ColumnHasSelectedText(id - ID_VIEW_COPY_COLUMN_FIRST, false));
        }
        return;
    }
    if (InRange(id, ID_VIEW_FIND_TYPE_FIRST, ID_VIEW_FIND_TYPE_LAST)) {
        const int type = id - ID_VIEW_FIND_TYPE_FIRST;
        // The type is compared with the source's count first, so that entries are counted only for
        // a type the source has.
        event.Enable(source_ && type < source_->GetEntryTypeCount() && source_->CountEntriesOfType(type) != 0);
        event.Check(type == navigationType_);
        return;
    }
    switch (id) {
    case ID_VIEW_SELECT_ALL:
        event.Enable(items);
        return;
    case ID_VIEW_COPY:
    case ID_VIEW_COPY_AS_TEXT:
    case ID_VIEW_COPY_AS_CSV:
    case ID_VIEW_COPY_AS_RTF:
    case ID_VIEW_COPY_AS_HTML:
    case ID_VIEW_COPY_AS_XML:
    case ID_VIEW_ENTRY_DETAILS:
        event.Enable(selection);
        return;
    case ID_VIEW_INDENTING:
        event.Check(indent_);
        return;
    case ID_VIEW_SORT_FILTER:
        event.Enable(false);
        return;
    case ID_VIEW_TYPE_FIRST:
    case ID_VIEW_TYPE_PREVIOUS:
    case ID_VIEW_TYPE_DROPDOWN:
    case ID_VIEW_TYPE_NEXT:
    case ID_VIEW_TYPE_LAST:
        // The range's begin must lie inside the log before its size counts. In an empty log the
        // test 0 < 0 already disables the type commands.
        event.Enable(source_ && rangeBegin_ < source_->GetEntryCount() && GetRangeCount() != 0);
        return;
    case ID_VIEW_NEXT_SIBLING:
    case ID_VIEW_PREV_SIBLING:
    case ID_VIEW_NEXT_CHILD:
    case ID_VIEW_PREV_CHILD:
    case ID_VIEW_NEXT_PARENT:
    case ID_VIEW_PREV_PARENT:
        event.Enable(context);
        return;
    default:
        // Without Skip the event would count as handled here, and rules bound elsewhere could not
        // answer it.
        event.Skip();
    }
}

// Asks the enable rules directly by sending them an update event made for this id, so that a
// command and its menu item follow the same rule.
bool ViewLogFile::IsCommandEnabled(int id)
{
    // The view's own update handlers, as for its menu items, but not its parents'.
    wxUpdateUIEvent update(id);
    update.SetEventObject(this);
    GetEventHandler()->ProcessEventLocally(update);
    // An id for which no handler called Enable counts as enabled; only an explicit Enable(false)
    // holds the command back.
    return !update.GetSetEnabled() || update.GetEnabled();
}

// Gathers the distinct texts of one column from the chosen rows and gives the host a filter made
// from them. Texts A, B, A yield the values A and B in that order; an empty text is a value like
// any other.
void ViewLogFile::FilterByColumn(int column)
{
    if (!source_ || column < 0 || column >= static_cast<int>(columnCount_))
        return;
    const char* name = source_->GetColumnName(column);
    const std::string columnName = name ? name : "";
    const bool message = column == source_->GetMessageColumn();
    // The message column is exempt from the name check; MakeFilterByText is told about it by the
    // flag.
    if (!message && !CanReferenceColumn(columnName)) {
        if (host_)
            host_->SetStatusText("Filter By cannot name the column \"" + columnName + "\": its name holds \")\".",
                                 false, MB_ICONINFORMATION);
        return;
    }
    wxBusyCursor wait;
    std::vector<std::string> values;
    std::set<std::string> seen;
    const long focus = FilterByFocusItem();
    // A focused row outside the selection is used alone: the step then yields -1 and the loop ends
    // after one pass. Otherwise the loop walks through the selected rows.
    for (long item = focus >= 0 ? focus : GetNextItem(-1, ListNextSelected); item >= 0;
         item = focus >= 0 ? -1 : GetNextItem(item, ListNextSelected)) {
        LogEntry* entry = nullptr;
        try {
            // A row that cannot be read is left out, and the other rows still contribute their
            // values.
            entry = entryCache_.GetEntry(ItemToEntry(static_cast<int>(item)), false, column);
        } catch (const std::exception&) {
            continue;
        }
        const char* text = entry ? entry->GetColumnText(column) : nullptr;
        std::string value = text ? text : "";
        // The set only tells whether the text is new, while the vector keeps the order of first
        // appearance. insert copies the string, so it can be moved afterwards.
        if (seen.insert(value).second)
            values.push_back(std::move(value));
    }
    if (host_)
        host_->ApplyQuickFilter(MakeFilterByText(columnName, message, values));
}

// Builds the menu anew for each call, with the current column labels. The submenus belong to the
// menu once appended and are deleted with it when the method returns.
void ViewLogFile::ShowListContextMenu(const wxPoint& point)
{
    wxMenu menu;
    menu.Append(ID_VIEW_COPY, "&Copy\tCtrl+C");
    menu.AppendSubMenu(CopyAsItems(), "Copy A&s");
    auto* columns = new wxMenu;
    columns->Append(ID_VIEW_COPY_COLUMN_FIRST, "Column");
    FillCopyColumnMenu(columns);
    menu.AppendSubMenu(columns, "Copy Co&lumn");
    menu.Append(ID_VIEW_SELECT_ALL, "Select &All\tCtrl+A");
    menu.AppendSeparator();
    auto* filterBy = new wxMenu;
    std::vector<std::string> labels;
    GetColumnMenuLabels(labels);
    // The label's index is the column number, which the command handler gets back by subtracting
    // the first id.
    for (std::size_t i = 0; i < labels.size(); ++i)
        filterBy->Append(ID_VIEW_FILTER_BY_FIRST + static_cast<int>(i), ToWxString(labels[i]));
    menu.AppendSubMenu(filterBy, "Filter &By");
    menu.AppendSeparator();
    menu.Append(ID_VIEW_SET_BEGIN, "Set &Begin Range");
    menu.Append(ID_VIEW_SET_END, "Set &End Range");
    menu.Append(ID_VIEW_TOGGLE_BOOKMARK, "&Toggle Bookmark");
    menu.AppendSeparator();
    menu.Append(ID_VIEW_ENTRY_DETAILS, "Entry &Details");
    ShowMenu(menu, point);
}

// wxDefaultPosition stands for a call from the keyboard. Only that way opens the row menu here,
// and only with a selection, since no clicked row says what the menu is for.
void ViewLogFile::OnContextMenu(const wxPoint& screenPoint)
{
    if (screenPoint != wxDefaultPosition) {
        // The header's column menu; a click over the rows brought its menu already.
        CListCtrlEx::OnContextMenu(screenPoint);
        return;
    }
    if (GetSelectedCount() == 0)
        return;
    const wxSize size = GetClientSize();
    // Shifted left and up from the centre: a client area of 400 by 300 gives the point (130, 85).
    ShowListContextMenu(wxPoint(size.x / 2 - 70, size.y / 2 - 65));
}
