#include "app/CommandNames.h"

#include "app/FrameIds.h"

#include <string>

namespace {

struct NamedCommand {
    int number; // the historic command number (CommandId maps it)
    const char* name;
    const char* prompt;
};

// Every command of the frame's accelerator table that has a name. The keys of the pane
// switch (Ctrl+Tab), the backward Find (Ctrl+Shift+F) and the prompting Toggle Filter
// (Shift+F4) have none and are not listed.
constexpr NamedCommand Names[] = {
    // Application and frame
    {57600, "New Profile...", "New text log profile."},
    {57601, "Open File...", "Opens a log file."},
    {57665, "Exit", ""},
    {57670, "Help", ""},
    {32797, "Refresh", ""},
    {32939, "Auto Refresh", ""},
    {33069, "Full Screen", ""},
    {57636, "Find", ""},
    {33125, "Filter Settings", ""},
    {32796, "Toggle Filter", "Activate / Deactive current filter. "},
    {33134, "Include Bookmarks", ""},
    // Copying
    {57634, "Copy", ""},
    {33022, "Copy As Simple Text", ""},
    {32968, "Copy As CSV", ""},
    {32973, "Copy As RTF", ""},
    {32898, "Copy As HTML", ""},
    {32969, "Copy As XML", ""},
    {57642, "Select All", ""},
    // The filter editor's edit commands
    {57635, "Cut", ""},
    {57637, "Paste", ""},
    {57643, "Undo", ""},
    {57644, "Redo", ""},
    // Searching
    {32769, "Find Next", "Continue search downward."},
    {32770, "Find Previous", "Continue search upward."},
    // Going to entries and times, ranges
    {32767, "Go To Entry...", ""},
    {32766, "Go To Time...", ""},
    {32810, "Backward", ""},
    {32811, "Forward", ""},
    {206, "Range Settings...", ""},
    {107, "Set Begin", ""},
    {32958, "Clear Begin", ""},
    {108, "Set End", ""},
    {32959, "Clear End", ""},
    {212, "Clear All Ranges", ""},
    // Bookmarks
    {32791, "Bookmark Settings...", ""},
    {147, "Toggle Bookmark", ""},
    {32792, "Next Bookmark", ""},
    {32793, "Previous Bookmark", ""},
    {146, "Clear All Bookmarks", ""},
    // Colouring
    {33024, "Regular Expression...", ""},
    {211, "Filter Result Set", ""},
    // Navigation by type and context
    {32878, "First Type", ""},
    {32879, "Previous Type", ""},
    {32881, "Next Type", ""},
    {32882, "Last Type", ""},
    {32805, "Next Sibling", ""},
    {32806, "Previous Sibling", ""},
    {32802, "Next Sibling or Child", ""},
    {32803, "Previous Sibling or Child", ""},
    {32980, "Next Parent", ""},
    {32983, "Previous Parent", ""},
    {33138, "Next Sibling, keeping the selection", ""},
    {33139, "Previous Sibling, keeping the selection", ""},
    {33142, "Next Sibling or Child, keeping the selection", ""},
    {33143, "Previous Sibling or Child, keeping the selection", ""},
    {33144, "Next Parent, keeping the selection", ""},
    {33145, "Previous Parent, keeping the selection", ""},
};

} // namespace

CommandText FrameCommandText(int id)
{
    if (id == ID_FILTER_NONE)
        return {"No Filter", ""};
    if (id >= ID_FILTER_FIRST && id <= ID_FILTER_LAST)
        return {"Filter " + std::to_string(id - ID_FILTER_FIRST + 1), ""};
    for (const NamedCommand& command : Names) {
        if (CommandId(command.number) == id)
            return {command.name, command.prompt};
    }
    return {};
}
