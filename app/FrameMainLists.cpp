// The menus the frame fills each time they open (recent files, named sources, history,
// bookmarks, colour and filter columns, filter sets, entry types) and the commands on their
// items. What each menu holds is worked out in RunTimeMenus.h; here it becomes menu items.

#include "app/FrameMain.h"

#include "app/RecentFileList.h"
#include "app/RecentFileProbe.h"
#include "app/RunTimeMenus.h"
#include "controls/UiText.h"
#include "core/PluginMgr.h"
#include "filters/FilterMgr.h"
#include "view/ViewLogFile.h"

#include <wx/aui/auibar.h>
#include <wx/filename.h>
#include <wx/menu.h>
#include <wx/utils.h>

namespace {

// Removes the placeholder item of the menu; false when the menu has none (it is not this
// filler's menu).
bool TakePlaceholder(wxMenu* menu, int placeholder)
{
    // FindChildItem looks only at the menu's own items, not into submenus, so a placeholder deeper
    // down does not count. A null menu is treated like one without the placeholder.
    wxMenuItem* item = menu ? menu->FindChildItem(placeholder) : nullptr;
    if (!item)
        return false;
    // Destroy also deletes the item. A second call on the same menu then returns false and its
    // filler adds nothing twice, unless the filler put an item with the placeholder's id back.
    menu->Destroy(item);
    return true;
}

// Appends the rows in order. Without an image list the items are text only, and a checked row gets
// its tick instead of an image.
void AppendItems(wxMenu* menu, const std::vector<MenuItemSpec>& items, wxImageList* images)
{
    for (const MenuItemSpec& row : items) {
        if (row.separatorBefore)
            menu->AppendSeparator();
        auto* item =
            new wxMenuItem(menu, row.id, ToWxString(row.text), wxString(), row.checked ? wxITEM_CHECK : wxITEM_NORMAL);
        // An image index outside the list leaves the item without a bitmap. The bitmap is set
        // before Append so that the item already has it when the menu takes it over.
        if (!row.checked && images && row.image >= 0 && row.image < images->GetImageCount())
            item->SetBitmap(images->GetBitmap(row.image));
        menu->Append(item);
        // Ticked only after Append, since some wxWidgets ports need the native item that Append
        // creates.
        if (row.checked)
            item->Check(true);
    }
}

// One item per history entry, newest first: the entry's label and its type's image.
std::vector<MenuItemSpec> HistoryItems(ViewLogFile& view, const std::vector<unsigned>& entries, int firstId, int lastId)
{
    std::vector<MenuItemSpec> items;
    // Both ids belong to the range, so at most lastId - firstId + 1 items are made: with ids 100
    // to 109, k runs from 0 to 9 and an eleventh entry is left out rather than given an id beyond
    // the range.
    for (std::size_t k = 0; k < entries.size() && static_cast<int>(k) <= lastId - firstId; ++k) {
        MenuItemSpec row;
        row.id = firstId + static_cast<int>(k);
        view.FormatEntryLabel(row.text, entries[k], row.image);
        items.push_back(std::move(row));
    }
    return items;
}

// Goes to entry k of a history list, when there is one.
void GoToHistoryEntry(ViewLogFile& view, const std::vector<unsigned>& entries, int k)
{
    // The list is read again when the command runs, so k is checked against its present length; a
    // position outside it does nothing.
    if (k >= 0 && k < static_cast<int>(entries.size()))
        view.GoToEntry(entries[static_cast<std::size_t>(k)], true);
}

} // namespace

void FrameMain::FillRecentFilesMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_RECENT_FILES))
        return;
    wxBusyCursor busy;
    RecentFileList& list = RecentFileList::Instance();
    // Tested off this thread, all within one limit: an entry whose test does not end in time (a
    // mount that no longer answers) leaves the list; a missing file stays, disabled.
    const std::vector<std::string> entries = list.Entries();
    const std::vector<FileProbe> probes = ProbeFiles(entries);
    // Runs from the end because Remove works by position: taking out entry i moves only the
    // entries behind it, which are done already. With A, B, C where A and C timed out, C goes at 2
    // and then A at 0; going forward, C would have moved to 1 before its turn.
    for (std::size_t i = entries.size(); i-- > 0;) {
        if (probes[i] == FileProbe::TimedOut)
            list.Remove(static_cast<int>(i));
        else
            list.SetKnownMissing(entries[i], probes[i] == FileProbe::Missing);
    }
    // Size is read after the removals, so the ids follow the list's present positions and the
    // labels count from 1 without gaps.
    for (int index = 0; index < list.Size(); ++index) {
        wxFileName name(ToWxString(list.Get(index)));
        name.MakeAbsolute();
        menu->Append(ID_FILE_MRU_FIRST + index, ToWxString(RecentFileMenuLabel(index + 1, ToUtf8(name.GetFullPath()))));
    }
}

void FrameMain::FillNamedSourcesMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_NAMED_SOURCES))
        return;
    AppendItems(menu, NamedSourceMenuItems(PluginMgr::Instance().GetNamedSources()), nullptr);
}

// The menu reads the named sources each time it is filled, while this map stays as it is until the
// next call. Call it again after the named sources change, so that command ids and map keep
// agreeing.
void FrameMain::BuildNamedSourceMap()
{
    m_namedSources = NamedSourceMap(PluginMgr::Instance().GetNamedSources());
}

void FrameMain::FillHistoryBackMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_HISTORY_BACK))
        return;
    // An item's id is its position in this list, and OnHistoryBack fetches the list again to turn
    // the id back into an entry. Both must use the same order.
    std::vector<unsigned> entries;
    m_view->GetBackHistory(entries);
    AppendItems(menu, HistoryItems(*m_view, entries, ID_HISTORY_BACK_FIRST, ID_HISTORY_BACK_LAST), &m_userImages);
}

void FrameMain::FillHistoryForwardMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_HISTORY_FORWARD))
        return;
    std::vector<unsigned> entries;
    m_view->GetForwardHistory(entries);
    AppendItems(menu, HistoryItems(*m_view, entries, ID_HISTORY_FORWARD_FIRST, ID_HISTORY_FORWARD_LAST), &m_userImages);
}

void FrameMain::FillBookmarksMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_BOOKMARKS))
        return;
    const BookmarkSet& bookmarks = m_view->GetBookmarks();
    if (bookmarks.empty()) {
        // The "None" item carries the placeholder's id, so another fill of the same menu finds it
        // and replaces it.
        menu->Append(ID_PLACEHOLDER_BOOKMARKS, "None");
        return;
    }
    std::vector<MenuItemSpec> items;
    int k = 0;
    for (const Bookmark& bookmark : bookmarks) {
        // Stops once the id range is used up; bookmarks after that get no item.
        if (k > ID_GOTO_BOOKMARK_LAST - ID_GOTO_BOOKMARK_FIRST)
            break;
        MenuItemSpec row;
        row.id = ID_GOTO_BOOKMARK_FIRST + k++;
        m_view->FormatEntryLabel(row.text, static_cast<unsigned>(bookmark.entryNumber), row.image);
        row.text += " - " + bookmark.description;
        items.push_back(std::move(row));
    }
    AppendItems(menu, items, &m_userImages);
}

void FrameMain::FillColorColumnMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_COLOR_COLUMN))
        return;
    menu->AppendSeparator();
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const int columns = source->GetColumnCount();
    // UpdateSourceImages puts in one image even for a source with neither types nor columns, so an
    // empty list means that it has not been filled for a source.
    if (columns <= 0 || m_userImages.GetImageCount() == 0) {
        menu->Append(ID_PLACEHOLDER_COLOR_COLUMN, "No Columns");
        return;
    }
    // Column images stand behind the type images, so this count is their offset: with 4 types,
    // column 2 has image 6. A negative count is taken as 0, as in UpdateSourceImages, to keep the
    // offsets equal.
    const int types = std::max(0, source->GetEntryTypeCount());
    // The menu is made anew each time it opens, so the mark of the coloured column is current.
    const int colored = m_view && m_view->GetColoring() && m_view->GetColorMode() == 1 ? m_view->GetColorColumn() : -1;
    std::vector<MenuItemSpec> items;
    for (int i = 0; i < columns && i <= ID_COLOR_COLUMN_LAST - ID_COLOR_COLUMN_FIRST; ++i) {
        const char* name = source->GetColumnName(i);
        // A column without a name gets an empty label. When no column is coloured, colored is -1
        // and matches no i.
        items.push_back({ID_COLOR_COLUMN_FIRST + i, name ? name : "", false, types + i, i == colored});
    }
    AppendItems(menu, items, &m_userImages);
}

void FrameMain::FillFilterSetsMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_FILTER_SETS))
        return;
    std::vector<std::vector<std::string>> groups;
    for (const FilterMgr::FilterGroupInfo& group : FilterMgr::Instance().GetGroups()) {
        // The reference holds only until the next emplace_back, which may move the groups, so it
        // is used within this pass alone.
        std::vector<std::string>& labels = groups.emplace_back();
        for (const auto& filter : group.filters)
            labels.push_back(filter->label);
    }
    AppendItems(menu, FilterSetMenuItems(groups), nullptr);
}

void FrameMain::FillFilterByMenu(wxMenu* menu)
{
    if (!TakePlaceholder(menu, ID_PLACEHOLDER_FILTER_BY))
        return;
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const int columns = source->GetColumnCount();
    if (columns <= 0 || m_userImages.GetImageCount() == 0) {
        menu->Append(ID_PLACEHOLDER_COLOR_COLUMN, "No Columns");
        return;
    }
    std::vector<std::string> labels;
    m_view->GetColumnMenuLabels(labels);
    const int types = std::max(0, source->GetEntryTypeCount());
    std::vector<MenuItemSpec> items;
    for (int i = 0; i < columns && i <= ID_FILTER_BY_LAST - ID_FILTER_BY_FIRST; ++i) {
        std::string text;
        // The view's label wins when there is a non-empty one; otherwise the source's column name
        // is used, and without either the text stays empty. With the labels "Time" and "", column
        // 0 shows "Time" and column 1 the source's name.
        if (i < static_cast<int>(labels.size()) && !labels[static_cast<std::size_t>(i)].empty())
            text = labels[static_cast<std::size_t>(i)];
        else if (const char* name = source->GetColumnName(i))
            text = name;
        items.push_back({ID_FILTER_BY_FIRST + i, text, false, types + i});
    }
    AppendItems(menu, items, &m_userImages);
}

void FrameMain::FillFindTypesMenu(wxMenu* menu)
{
    // The placeholder has the same id as the toolbar's drop-down button.
    if (!TakePlaceholder(menu, ID_TYPE_DROPDOWN))
        return;
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const int types = source->GetEntryTypeCount();
    if (types <= 0) {
        menu->Append(ID_TYPE_DROPDOWN, "None");
        return;
    }
    std::vector<MenuItemSpec> items;
    for (int t = 0; t < types && t <= ID_FIND_TYPE_LAST - ID_FIND_TYPE_FIRST; ++t) {
        const char* name = source->GetEntryTypeName(t);
        // Type images come first in the list, so the type number serves as the image index without
        // an offset.
        items.push_back(
            {ID_FIND_TYPE_FIRST + t, FindTypeMenuLabel(name ? name : "", source->CountEntriesOfType(t)), false, t});
    }
    AppendItems(menu, items, &m_userImages);
}

void FrameMain::OnHistoryBack(wxCommandEvent& event)
{
    // Goes to the chosen entry of the backward history; the rings themselves move with the
    // history commands of the view.
    std::vector<unsigned> entries;
    m_view->GetBackHistory(entries);
    GoToHistoryEntry(*m_view, entries, event.GetId() - ID_HISTORY_BACK_FIRST);
}

void FrameMain::OnHistoryForward(wxCommandEvent& event)
{
    std::vector<unsigned> entries;
    m_view->GetForwardHistory(entries);
    GoToHistoryEntry(*m_view, entries, event.GetId() - ID_HISTORY_FORWARD_FIRST);
}

void FrameMain::OnGoToBookmark(wxCommandEvent& event)
{
    const BookmarkSet& bookmarks = m_view->GetBookmarks();
    const int k = event.GetId() - ID_GOTO_BOOKMARK_FIRST;
    if (k < 0 || k >= static_cast<int>(bookmarks.size()))
        return;
    // Counts forward in the order in which FillBookmarksMenu gave out the ids: the first id plus 2
    // leads to the third bookmark.
    auto it = bookmarks.begin();
    std::advance(it, k);
    m_view->GoToEntry(static_cast<unsigned>(it->entryNumber), true);
}

void FrameMain::OnSelectFindType(wxCommandEvent& event)
{
    const int type = event.GetId() - ID_FIND_TYPE_FIRST;
    if (m_view)
        m_view->SetNavigationType(type);
    // Type number and image index are the same here. UpdateSourceImages uses this value to set the
    // button again after the images were rebuilt, unless the view names a navigation type of its
    // own.
    m_findTypeImage = type;
    wxAuiToolBar* bar = m_toolbars[ToolbarFindTypes];
    // A type without an image leaves the button's picture as it was, though the view's navigation
    // type has changed already.
    if (bar && type < m_userImages.GetImageCount()) {
        bar->SetToolBitmap(ID_TYPE_DROPDOWN, m_userImages.GetBitmap(type));
        bar->Refresh();
    }
}
