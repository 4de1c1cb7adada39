// The frame's menu bar, accelerators, drop-down menus of toolbar buttons and the external tools
// of the Tools menu.

#include "app/FrameMain.h"

#include "app/RecentFolders.h"
#include "controls/UiText.h"
#include "core/PluginMgr.h"
#include "view/ViewLogFile.h"

#include <wx/accel.h>
#include <wx/aui/auibar.h>
#include <wx/menu.h>

#include <memory>
#include <vector>

namespace {

// A submenu whose items are made when it opens: it holds only its placeholder until then.
wxMenu* PlaceholderMenu(int placeholder, const wxString& text)
{
    auto* menu = new wxMenu;
    // The placeholder's id stays in the menu as the mark by which its contents are chosen when it
    // is filled, as the test for Copy Column in FillPopupMenu shows.
    menu->Append(placeholder, text);
    return menu;
}

// The five Copy As items (Edit menu and the Copy button's drop-down).
wxMenu* CopyAsMenu()
{
    // Each call makes a new menu, because a menu can have only one owner: the Edit menu keeps one,
    // and each drop-down of the Copy button gets its own. The key after the tab is more than a
    // label, since BuildAccelerators reads it from the items of the menu bar.
    auto* menu = new wxMenu;
    menu->Append(ID_COPY_AS_TEXT, "Simple &Text\tAlt+C");
    menu->Append(ID_COPY_AS_CSV, "&Csv Text\tCtrl+Shift+C");
    menu->Append(ID_COPY_AS_RTF, "&Rich Text\tAlt+Insert");
    menu->Append(ID_COPY_AS_HTML, "&Html\tCtrl+Insert");
    menu->Append(ID_COPY_AS_XML, "&Xml\tCtrl+Shift+Insert");
    return menu;
}

} // namespace

// Makes the whole menu bar and returns it for the caller to attach. It also sets up what the later
// menu work relies on: m_placeholderMenus for RefillPlaceholderMenu and m_toolsMenu for
// RebuildToolsMenu. The bar must be attached before BuildAccelerators runs, since that reads the
// keys from the frame's current bar.
wxMenuBar* FrameMain::BuildMenuBar()
{
    // The keys are the addresses of the last bar's menus. Left in, they would be stale, and a new
    // menu made at the same address could be taken for an old one.
    m_placeholderMenus.clear();
    const auto placeholder = [this](int id, const wxString& text) {
        wxMenu* menu = PlaceholderMenu(id, text);
        // Remembers the id and the text, so that RefillPlaceholderMenu can put the placeholder
        // back before each filling.
        m_placeholderMenus[menu] = {id, text};
        return menu;
    };

    auto* file = new wxMenu;
    file->Append(ID_FILE_NEW_PROFILE, "&New Profile...\tCtrl+N", "New text log profile.");
    file->Append(ID_FILE_OPEN, "&Open File...\tCtrl+O", "Opens a log file.");
    file->AppendSubMenu(placeholder(ID_PLACEHOLDER_NAMED_SOURCES, "Named Sources"), "Open &Source");
    file->Append(ID_FILE_CLOSE, "&Close", "Closes log file or source.");
    file->Append(ID_FILE_SAVE_SELECTION_AS, "Save Selection &As...", "Saves current selection to a file.");
    file->AppendSeparator();
    file->Append(ID_FILE_PROPERTIES, "&Properties...", "Shows the properties of the open log source.");
    file->AppendSeparator();
    file->AppendSubMenu(placeholder(ID_PLACEHOLDER_RECENT_FILES, "Recent File"), "Recent &Files");
    file->AppendSeparator();
    file->Append(ID_APP_EXIT, "E&xit\tAlt+F4", "Quits the application.");

    auto* goTo = new wxMenu;
    goTo->Append(ID_GOTO_ENTRY, "&Entry...\tCtrl+G");
    goTo->Append(ID_GOTO_TIME, "&Time...\tCtrl+T");
    goTo->Append(ID_GOTO_BACKWARD, "&Backward\tAlt+Left");
    goTo->Append(ID_GOTO_FORWARD, "&Forward\tAlt+Right");
    auto* bookmarks = new wxMenu;
    bookmarks->Append(ID_BOOKMARK_SETTINGS, "&Settings...\tAlt+F2");
    bookmarks->Append(ID_BOOKMARK_TOGGLE, "&Toggle\tCtrl+F2");
    bookmarks->Append(ID_BOOKMARK_NEXT, "&Next\tF2");
    bookmarks->Append(ID_BOOKMARK_PREVIOUS, "&Previous\tShift+F2");
    bookmarks->Append(ID_BOOKMARK_CLEAR_ALL, "&Clear All\tCtrl+Shift+F2");
    auto* context = new wxMenu;
    context->Append(ID_CONTEXT_NEXT_SIBLING, "N&ext Sibling\tF10");
    context->Append(ID_CONTEXT_PREV_SIBLING, "P&revious Sibling\tShift+F10");
    context->Append(ID_CONTEXT_CHILD, "&Next Sibling or Child\tF11");
    context->Append(ID_CONTEXT_PARENT, "&Previous Sibling or Child\tShift+F11");
    context->Append(ID_CONTEXT_NEXT_PARENT, "Nex&t Parent\tF12");
    context->Append(ID_CONTEXT_PREV_PARENT, "Previou&s Parent\tShift+F12");
    auto* types = new wxMenu;
    types->Append(ID_TYPE_FIRST, "&First Type\tShift+F7");
    types->Append(ID_TYPE_PREVIOUS, "&Previous Type\tF7");
    types->Append(ID_TYPE_NEXT, "&Next Type\tF8");
    types->Append(ID_TYPE_LAST, "&Last Type\tShift+F8");
    auto* edit = new wxMenu;
    edit->Append(ID_EDIT_COPY, "&Copy\tCtrl+C");
    edit->AppendSubMenu(CopyAsMenu(), "Copy A&s");
    edit->AppendSubMenu(placeholder(ID_PLACEHOLDER_COPY_COLUMN, "Column"), "Copy Co&lumn");
    edit->AppendSeparator();
    edit->Append(ID_EDIT_SELECT_ALL, "Select &All\tCtrl+A");
    edit->AppendSeparator();
    edit->Append(ID_EDIT_FIND, "&Find...\tCtrl+F");
    edit->Append(ID_FIND_NEXT, "Find &Next\tF3");
    edit->Append(ID_FIND_PREVIOUS, "Find &Previous\tShift+F3");
    edit->AppendSeparator();
    edit->AppendSubMenu(goTo, "&Go To");
    edit->AppendSubMenu(bookmarks, "&Bookmarks");
    edit->AppendSubMenu(context, "Navigate C&ontext");
    edit->AppendSubMenu(types, "Navigate T&ypes");

    auto* range = new wxMenu;
    range->Append(ID_RANGE_SETTINGS, "Range &Settings...\tCtrl+R");
    range->Append(ID_RANGE_SET_BEGIN, "Set &Begin\tCtrl+B");
    range->Append(ID_RANGE_CLEAR_BEGIN, "Clear B&egin\tCtrl+Shift+B");
    range->Append(ID_RANGE_SET_END, "Set E&nd\tCtrl+E");
    range->Append(ID_RANGE_CLEAR_END, "Clear En&d\tCtrl+Shift+E");
    range->Append(ID_RANGE_CLEAR_ALL, "Clear &All\tCtrl+Shift+X");
    auto* bars = new wxMenu;
    const char* const barNames[] = {"&Standard", "&Filter",     "Find &Types",     "&Navigation",
                                    "&Message",  "&Attributes", "Filter S&ettings"};
    // Bar i takes the id ID_VIEW_BAR_FIRST + i and the name at index i, so the names must stand in
    // the order of the ids, and the id range must not be longer than the list of names.
    for (int i = 0; i <= ID_VIEW_BAR_LAST - ID_VIEW_BAR_FIRST; ++i) {
        // The separator goes in before item ToolbarCount and so parts the tool bars from the panes
        // that follow them.
        if (i == ToolbarCount)
            bars->AppendSeparator();
        bars->AppendCheckItem(ID_VIEW_BAR_FIRST + i, barNames[i]);
    }
    bars->AppendSeparator();
    bars->Append(ID_TOOLS_CUSTOMIZE, "&Customize...");
    auto* view = new wxMenu;
    view->Append(ID_VIEW_REFRESH, "&Refresh\tF5");
    view->AppendCheckItem(ID_VIEW_AUTO_REFRESH, "&Auto Refresh\tCtrl+F5");
    view->AppendCheckItem(ID_VIEW_SYNCHRONIZE, "S&ynchronize");
    view->AppendSubMenu(range, "Ra&nge");
    view->AppendSeparator();
    view->Append(ID_VIEW_FULLSCREEN, "F&ull Screen\tShift+Alt+Enter");
    view->Append(ID_ENTRY_DETAILS, "Entry &Details");
    view->AppendSeparator();
    // The doubled sign shows as one "&"; a single one would mark an access key.
    view->AppendSubMenu(bars, "&Tool Bars && Panes");
    view->AppendCheckItem(ID_VIEW_STATUS_BAR, "Status &Bar");
    view->AppendSeparator();
    view->Append(ID_VIEW_OPTIONS, "&Options...");

    auto* color = new wxMenu;
    color->AppendCheckItem(ID_COLOR_NONE, "&None");
    color->AppendSubMenu(placeholder(ID_PLACEHOLDER_COLOR_COLUMN, "Column"), "&Column");
    color->AppendCheckItem(ID_COLOR_ALTERNATING, "&Alternating Rows");
    color->AppendCheckItem(ID_COLOR_INDENT, "&Indention Level");
    color->AppendCheckItem(ID_COLOR_REGEX, "&Regular Expression...\tCtrl+Shift+R");
    color->AppendCheckItem(ID_COLOR_FILTER_RESULT, "&Filter Result Set\tCtrl+Shift+S");
    color->AppendSeparator();
    color->AppendCheckItem(ID_COLOR_BY_HOURS, "Color by &hours");
    color->AppendCheckItem(ID_COLOR_BY_MINUTES, "Color by m&inutes");
    color->AppendCheckItem(ID_COLOR_BY_SECONDS, "Color by &seconds");
    color->AppendCheckItem(ID_COLOR_BY_MILLISECONDS, "Color by mi&lliseconds");

    auto* filter = new wxMenu;
    filter->AppendCheckItem(ID_FILTER_SETTINGS, "&Settings...\tCtrl+F4");
    filter->Append(ID_FILTER_SAVE, "S&ave");
    filter->AppendCheckItem(ID_FILTER_TOGGLE, "Toggle &Filter\tF4");
    filter->AppendSubMenu(placeholder(ID_PLACEHOLDER_FILTER_SETS, "Filters"), "Fil&ters");
    filter->AppendSubMenu(placeholder(ID_PLACEHOLDER_FILTER_BY, "Column"), "Filter &By");
    filter->AppendCheckItem(ID_FILTER_INCLUDE_BOOKMARKS, "Include &Bookmarks\tCtrl+M");

    // The bar owns this menu once it is appended below. The member only points to it, for
    // RebuildToolsMenu.
    m_toolsMenu = new wxMenu;
    m_toolsMenu->Append(ID_TOOL_HISTOGRAM, "&Histogram");
    m_toolsMenu->Append(ID_TOOL_SUBTOTALS, "&Subtotals...");
    m_toolsMenu->Append(ID_TOOL_STATISTICS, "S&tatistics...");
    m_toolsMenu->Append(ID_TOOL_PROFILER, "&Profiler...");
    m_toolsMenu->Append(ID_TOOL_UNMATCHED_PAIRS, "&Unmatched Pairs...");
    m_toolsMenu->Append(ID_TOOL_OPEN_SCOPES, "&Open Scopes");
    m_toolsMenu->AppendSeparator();
    // Marks where the user's tools go. RebuildToolsMenu looks for this id and does nothing if it
    // finds neither it nor a tool.
    m_toolsMenu->Append(ID_PLACEHOLDER_EXTERNAL_TOOLS, "<External Tools>", "User external tools.");
    m_toolsMenu->AppendSeparator();
    m_toolsMenu->Append(ID_TOOLS_CUSTOMIZE, "&Customize...");

    auto* help = new wxMenu;
    help->Append(ID_HELP, "&Help\tF1");
    help->Append(ID_HOT_KEYS, "Hot &Keys", "Displays list of hot keys.");
    help->Append(ID_PRODUCT_PAGE, "Varnex on the &Web");
    help->AppendSeparator();
    help->Append(ID_APP_ABOUT, "&About Varnex...", "Display program information, version number and copyright");

    // Append hands each menu over to the bar, which deletes them along with itself.
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(color, "&Color");
    bar->Append(filter, "F&ilter");
    bar->Append(m_toolsMenu, "&Tools");
    bar->Append(help, "&Help");
    return bar;
}

// Collects all keys of the frame in one table: first those of commands that have no item in the
// menu bar, then those written in the menu items. It reads the menus as they stand at the time of
// the call, so it has to run again when their keys change.
void FrameMain::BuildAccelerators()
{
    std::vector<wxAcceleratorEntry> keys;
    const auto add = [&keys](int flags, int key, int command) { keys.emplace_back(flags, key, command); };
    // Filters by number: Ctrl+0 none; Ctrl, Ctrl+Shift, Alt and Shift+Alt with 1..9 or 0.
    add(wxACCEL_CTRL, '0', ID_FILTER_NONE);
    // Ctrl+1 gives ID_FILTER_FIRST and Ctrl+9 gives ID_FILTER_FIRST + 8.
    for (int digit = 1; digit <= 9; ++digit)
        add(wxACCEL_CTRL, '0' + digit, ID_FILTER_FIRST + digit - 1);
    const int groups[] = {wxACCEL_CTRL | wxACCEL_SHIFT, wxACCEL_ALT, wxACCEL_ALT | wxACCEL_SHIFT};
    // Goes on where Ctrl+9 stopped and is counted up through all three groups, so the order of the
    // groups decides which filter a key selects. Ctrl+Shift+0 to 9 give ID_FILTER_FIRST + 9 to +
    // 18, Alt gives + 19 to + 28, and Shift+Alt gives + 29 to + 38.
    int command = ID_FILTER_FIRST + 9;
    for (const int flags : groups) {
        // In these groups 0 is the first filter of the ten; only Ctrl+0 stands for no filter.
        for (int digit = 0; digit <= 9; ++digit)
            add(flags, '0' + digit, command++);
    }
    add(wxACCEL_CTRL | wxACCEL_SHIFT, 'F', ID_EDIT_FIND_BACKWARD);
    add(wxACCEL_SHIFT, WXK_F4, ID_FILTER_TOGGLE_SHIFT);
    add(wxACCEL_CTRL, 'X', ID_EDIT_CUT);
    add(wxACCEL_CTRL, 'V', ID_EDIT_PASTE);
    add(wxACCEL_CTRL, 'Z', ID_EDIT_UNDO);
    add(wxACCEL_CTRL, 'Y', ID_EDIT_REDO);
    add(wxACCEL_CTRL, WXK_TAB, ID_NEXT_PANE);
    add(wxACCEL_CTRL | wxACCEL_SHIFT, WXK_TAB, ID_PREV_PANE);
    // The context keys of the Edit menu with Ctrl added: F10 moves to the next sibling, and
    // Ctrl+F10 sends the KEEP form of the same command. Shift picks the opposite direction in
    // both.
    add(wxACCEL_CTRL, WXK_F10, ID_CONTEXT_NEXT_SIBLING_KEEP);
    add(wxACCEL_CTRL | wxACCEL_SHIFT, WXK_F10, ID_CONTEXT_PREV_SIBLING_KEEP);
    add(wxACCEL_CTRL, WXK_F11, ID_CONTEXT_CHILD_KEEP);
    add(wxACCEL_CTRL | wxACCEL_SHIFT, WXK_F11, ID_CONTEXT_PARENT_KEEP);
    add(wxACCEL_CTRL, WXK_F12, ID_CONTEXT_NEXT_PARENT_KEEP);
    add(wxACCEL_CTRL | wxACCEL_SHIFT, WXK_F12, ID_CONTEXT_PREV_PARENT_KEEP);
    // The menus' own keys join the table. The toolkit would handle them only after the focused
    // window passed on the key (the list takes every character) and gives F10 to the menu bar
    // and Shift+F10 to context menus; the frame's table comes before all of that.
    if (wxMenuBar* bar = GetMenuBar()) {
        // A list of menus still to be read takes the place of recursion. Submenus are added as
        // they are met, so a key at any depth is found.
        std::vector<wxMenu*> menus;
        for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
            menus.push_back(bar->GetMenu(i));
        while (!menus.empty()) {
            wxMenu* menu = menus.back();
            menus.pop_back();
            for (wxMenuItem* item : menu->GetMenuItems()) {
                if (item->IsSubMenu()) {
                    menus.push_back(item->GetSubMenu());
                } else if (std::unique_ptr<wxAcceleratorEntry> accel{item->GetAccel()}) {
                    // GetAccel makes a new entry that the caller must delete, hence the
                    // unique_ptr. For an item without a key, such as a separator, it gives null
                    // and nothing is added.
                    add(accel->GetFlags(), accel->GetKeyCode(), item->GetId());
                }
            }
        }
    }
    // The table makes its own copy of the entries, so the vector can be moved away afterwards. The
    // move must stay behind this line, or the table would be built from an emptied vector.
    SetAcceleratorTable(wxAcceleratorTable(static_cast<int>(keys.size()), keys.data()));
    m_accelerators = std::move(keys);
}

// Makes the menu for a toolbar button's arrow. The caller owns the result, which is null for an
// unknown resource. These menus are not entered in m_placeholderMenus, so opening them does not
// refill them; OnToolDropDown fills them once before it shows them.
wxMenu* FrameMain::MakeDropDownMenu(int menuResource) const
{
    switch (menuResource) {
    case IDR_MENU_RECENT:
        return PlaceholderMenu(ID_PLACEHOLDER_RECENT_FILES, "Recent File");
    case IDR_MENU_NAMED_SOURCES:
        return PlaceholderMenu(ID_PLACEHOLDER_NAMED_SOURCES, "Named Sources");
    case IDR_MENU_COPY_AS:
        return CopyAsMenu();
    case IDR_MENU_HISTORY_BACK:
        return PlaceholderMenu(ID_PLACEHOLDER_HISTORY_BACK, "Back");
    case IDR_MENU_HISTORY_FORWARD:
        return PlaceholderMenu(ID_PLACEHOLDER_HISTORY_FORWARD, "Forward");
    case IDR_MENU_BOOKMARKS:
        return PlaceholderMenu(ID_PLACEHOLDER_BOOKMARKS, "Bookmarks");
    case IDR_MENU_FILTER_SETS:
        return PlaceholderMenu(ID_PLACEHOLDER_FILTER_SETS, "Filters");
    case IDR_MENU_FIND_TYPES:
        // Here the toolbar button's own id also serves as the placeholder.
        return PlaceholderMenu(ID_TYPE_DROPDOWN, "Entry Types");
    default:
        return nullptr;
    }
}

// Offers the menu to each filler in turn instead of choosing one. OnToolDropDown sends the fixed
// Copy As menu through here as well, so a filler must leave a menu alone that does not hold its
// placeholder.
void FrameMain::FillPopupMenu(wxMenu* menu)
{
    if (!menu)
        return;
    FillRecentFilesMenu(menu);
    FillNamedSourcesMenu(menu);
    if (m_view && menu->FindItem(ID_PLACEHOLDER_COPY_COLUMN))
        m_view->FillCopyColumnMenu(menu);
    FillHistoryBackMenu(menu);
    FillHistoryForwardMenu(menu);
    FillBookmarksMenu(menu);
    FillColorColumnMenu(menu);
    FillFilterSetsMenu(menu);
    FillFilterByMenu(menu);
    FillFindTypesMenu(menu);
}

void FrameMain::OnMenuOpen(wxMenuEvent& event)
{
    // Skipped first, so that other handlers get the event on every way out of this method.
    event.Skip();
    if (event.IsPopup())
        m_popupMenuShown = true;
    wxMenu* menu = event.GetMenu();
    if (!menu)
        return;
    // GTK shows a submenu of the menu bar before its own open event arrives, and a submenu
    // changed while it shows stays an empty sliver; so the submenus are made when the menu
    // holding them opens, and never while they show. Nothing is made while the list moves.
    for (wxMenuItem* item : menu->GetMenuItems()) {
        // Looks one level down only. That is enough for the bar, where each placeholder menu hangs
        // directly in a top menu: Recent Files is made when File opens, and Copy Column when Edit
        // opens.
        if (item->IsSubMenu())
            RefillPlaceholderMenu(item->GetSubMenu());
    }
}

void FrameMain::RefillPlaceholderMenu(wxMenu* menu)
{
    // Submenus with fixed items, such as Go To, are not in the map and stay as they are.
    const auto found = m_placeholderMenus.find(menu);
    if (found == m_placeholderMenus.end())
        return;
    // Made afresh each time: back to the placeholder, then the fillers.
    while (menu->GetMenuItemCount() > 0)
        menu->Destroy(menu->FindItemByPosition(0));
    // Only the items are replaced. The menu object stays the same, so its key in the map remains
    // valid for the next opening.
    menu->Append(found->second.first, found->second.second);
    FillPopupMenu(menu);
}

// Shows the menu that belongs to a toolbar button. The button's id picks a menu resource,
// MakeDropDownMenu makes the menu, FillPopupMenu fills it, and it opens below the button.
void FrameMain::OnToolDropDown(wxAuiToolBarEvent& event)
{
    auto* bar = dynamic_cast<wxAuiToolBar*>(event.GetEventObject());
    const int id = event.GetId();
    // Buttons without a command of their own open their menu however they are pressed.
    const bool menuOnly = id == ID_FILE_OPEN_SOURCE || id == ID_TYPE_DROPDOWN;
    // A press on the button itself, not its arrow, is passed on, so that the button's ordinary
    // command still runs.
    if (!bar || (!event.IsDropDownClicked() && !menuOnly)) {
        event.Skip();
        return;
    }
    int resource = 0;
    switch (id) {
    case ID_FILE_OPEN:
        resource = IDR_MENU_RECENT;
        break;
    case ID_FILE_OPEN_SOURCE:
        resource = IDR_MENU_NAMED_SOURCES;
        break;
    case ID_EDIT_COPY:
        resource = IDR_MENU_COPY_AS;
        break;
    case ID_GOTO_BACKWARD:
        resource = IDR_MENU_HISTORY_BACK;
        break;
    case ID_GOTO_FORWARD:
        resource = IDR_MENU_HISTORY_FORWARD;
        break;
    case ID_BOOKMARK_SETTINGS:
        resource = IDR_MENU_BOOKMARKS;
        break;
    case ID_FILTER_TOGGLE:
        resource = IDR_MENU_FILTER_SETS;
        break;
    case ID_TYPE_DROPDOWN:
        resource = IDR_MENU_FIND_TYPES;
        break;
    default:
        event.Skip();
        return;
    }
    // PopupMenu does not take the menu over and returns only after it has closed, so the menu can
    // be deleted at the end of this method.
    std::unique_ptr<wxMenu> menu(MakeDropDownMenu(resource));
    FillPopupMenu(menu.get());
    // The rectangle is in the tool bar's own coordinates, which PopupMenu expects; its lower left
    // corner puts the menu right under the button.
    const wxRect rect = bar->GetToolRect(id);
    bar->PopupMenu(menu.get(), rect.GetBottomLeft());
}

// Replaces the external tools in the Tools menu with the present list. It finds the place, removes
// the old items, then inserts the tools or the placeholder there, so that the next call has
// something to find. In the menu as BuildMenuBar makes it, the placeholder is at position 7, so
// three tools go to 7, 8 and 9, ahead of the separator and Customize.
void FrameMain::RebuildToolsMenu()
{
    if (!m_toolsMenu)
        return;
    std::size_t position = 0;
    bool found = false;
    // The tools stand where the placeholder or the first tool stands.
    for (std::size_t i = 0; i < m_toolsMenu->GetMenuItemCount(); ++i) {
        const int id = m_toolsMenu->FindItemByPosition(i)->GetId();
        if (id == ID_PLACEHOLDER_EXTERNAL_TOOLS ||
            (id >= ExternalTool::FirstCommand && id <= ExternalTool::LastCommand)) {
            // Taken before anything is removed. It stays right because the items removed below
            // stand at this position or after it.
            position = i;
            found = true;
            break;
        }
    }
    if (!found)
        return;
    // Goes through the whole id range and not the present list, which may be shorter than the one
    // the menu was made from.
    for (int id = ExternalTool::FirstCommand; id <= ExternalTool::LastCommand; ++id) {
        if (wxMenuItem* item = m_toolsMenu->FindChildItem(id))
            m_toolsMenu->Destroy(item);
    }
    if (wxMenuItem* item = m_toolsMenu->FindChildItem(ID_PLACEHOLDER_EXTERNAL_TOOLS))
        m_toolsMenu->Destroy(item);
    const std::vector<ExternalTool>& tools = m_tools.GetTools();
    if (tools.empty()) {
        m_toolsMenu->Insert(position, ID_PLACEHOLDER_EXTERNAL_TOOLS, "<External Tools>", "User external tools.");
        // With no tools the entry is only a mark for the place, so it cannot be chosen.
        m_toolsMenu->Enable(ID_PLACEHOLDER_EXTERNAL_TOOLS, false);
        return;
    }
    // The id follows from the tool's index, and InvokeExternalTool looks the tool up by that id.
    // The list must fit between FirstCommand and LastCommand, or the removal above would miss the
    // items beyond the range.
    for (std::size_t i = 0; i < tools.size(); ++i)
        m_toolsMenu->Insert(position + i, ExternalTool::FirstCommand + static_cast<int>(i), ToWxString(tools[i].label));
}

// Runs the tool behind a menu command with values from the open source and the selection. The
// result is false when no tool has this command, and otherwise what Invoke returns.
bool FrameMain::InvokeExternalTool(int command)
{
    const ExternalTool* tool = m_tools.FindByCommand(command);
    if (!tool)
        return false;
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const char* path = source->GetPath();
    std::string firstTime;
    std::string lastTime;
    // Without a view or a selection both numbers stay 0 and both times stay empty, and the tool is
    // still run.
    unsigned firstEntry = 0;
    unsigned lastEntry = 0;
    if (m_view) {
        // Starting from -1 makes the search begin at row 0; a negative result means that no row is
        // selected.
        const long first = m_view->GetNextItem(-1, ListNextSelected);
        if (first >= 0) {
            LogEntry* entry = nullptr;
            // A row's position in the list is turned into the number of its entry, which is what
            // the tool gets. The entry pointer is only there because the call asks for one.
            firstEntry = m_view->GetItemEntry(static_cast<int>(first), &entry);
            const int last = m_view->GetLastSelectedItem();
            // If no last row is reported, the range ends at the first entry. With a single row
            // selected both ends are the same entry.
            lastEntry = last >= 0 ? m_view->GetItemEntry(last, &entry) : firstEntry;
            firstTime = m_view->GetFirstSelectedTime();
            lastTime = m_view->GetLastSelectedTime();
        }
    }
    // A source may have no path; it is then passed as an empty string, since a std::string must
    // not be made from null.
    const ToolMacroValues values =
        MakeToolMacroValues(path ? path : "", GetRecentDirectory(), firstTime, lastTime, firstEntry, lastEntry);
    return tool->Invoke(values);
}

void FrameMain::OnToolCommand(wxCommandEvent& event)
{
    // The result is dropped here; a command without a tool simply does nothing.
    InvokeExternalTool(event.GetId());
}
