/*
 * Maps a command id and a snapshot of the frame's state to an enabled and a ticked flag, without
 * changing anything. Id ranges are tested first, then single commands in the switch; an id that
 * matches neither yields an empty optional, which is different from a disabled command.
 */
#include "app/FrameCommandRules.h"

#include "app/FrameMenus.h"

std::optional<CommandUi> FrameCommandUi(int id, const FrameCommandState& s)
{
    if (id >= ID_FILTER_FIRST && id <= ID_FILTER_LAST)
        return CommandUi{s.sourceOpen, false};
    if ((id >= ID_NAMED_SOURCE_FIRST && id <= ID_NAMED_SOURCE_LAST) || id == ID_OPEN_SOURCE)
        return CommandUi{s.namedSources, false};
    switch (id) {
    case ID_FIND:
        return CommandUi{s.listItems > 0, false};
    case ID_FILTER_SETTINGS:
        return CommandUi{true, s.filterPaneVisible};
    case ID_TOGGLE_FILTER:
    case ID_TOGGLE_FILTER_TICKED:
        // Without groups the tick is cleared too, even if filterActive is set.
        if (!s.filterGroupsExist)
            return CommandUi{false, false};
        return CommandUi{!s.indexing, s.filterActive};
    case ID_INCLUDE_BOOKMARKS:
        return CommandUi{true, s.includeBookmarks};
    case ID_SOURCE_PROPERTIES:
    case ID_FILE_CLOSE:
    case ID_SAVE_SELECTION_AS:
        return CommandUi{s.sourceOpen, false};
    case ID_REFRESH:
        // Refresh is also off while auto refresh runs, whereas the auto refresh command stays
        // enabled so that it can be switched off.
        return CommandUi{s.sourceOpen && !s.autoRefreshOn && !s.filtering && !s.indexing, false};
    case ID_AUTO_REFRESH:
        return CommandUi{s.sourceOpen && !s.filtering && !s.indexing, s.autoRefreshOn};
    case ID_SYNCHRONIZE:
        return CommandUi{s.sourceOpen && s.hasTimeColumn, s.synchronize};
    default:
        return std::nullopt;
    }
}
