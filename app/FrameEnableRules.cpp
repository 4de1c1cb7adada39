/*
 * Answers whether a command is enabled and ticked, purely from the facts passed in. Ranges of
 * run-time items are tested before the switch over single ids, and tool commands are delegated to
 * the shared tool rules. The result has three levels: no rule at all, a rule without a tick, and a
 * rule with one.
 */
#include "app/FrameEnableRules.h"

#include "app/FrameIds.h"
#include "tools/ToolRules.h"

namespace {

// The empty tick marks a command that shows none, which is not the same as Ticked with false.
CommandUiState Enabled(bool enabled)
{
    return CommandUiState{enabled, std::nullopt};
}

CommandUiState Ticked(bool enabled, bool checked)
{
    return CommandUiState{enabled, checked};
}

} // namespace

std::optional<CommandUiState> FrameCommandUi(int id, const FrameCommandFacts& f)
{
    if (id >= ID_FILTER_FIRST && id <= ID_FILTER_LAST)
        return Enabled(f.filterPaneReady && f.sourceOpen);
    if (id >= ID_NAMED_SOURCE_FIRST && id <= ID_NAMED_SOURCE_LAST)
        return Enabled(f.namedSourcesExist);

    // Case labels must be distinct constants, so two ids that end up with the same number cannot
    // both have a case here.
    switch (id) {
    case ID_FILE_NEW_PROFILE:
        return Enabled(true);
    case ID_EDIT_FIND:
    case ID_FIND_NEXT:
    case ID_FIND_PREVIOUS:
        return Enabled(f.listHasItems);
    case ID_FILTER_SETTINGS:
        return Ticked(true, f.filterPaneVisible);
    case ID_FILTER_TOGGLE:
    case ID_FILTER_TOGGLE_SHIFT:
        // Either missing fact clears the tick as well, even when filterActive is true.
        if (!f.filterPaneReady || !f.filterGroupsExist)
            return Ticked(false, false);
        return Ticked(!f.indexRunning, f.filterActive);
    case ID_FILTER_NONE:
    case ID_FILTER_SAVE:
        return Enabled(f.filterPaneReady);
    case ID_FILTER_INCLUDE_BOOKMARKS:
        return Ticked(true, f.includeBookmarks);
    case ID_FILE_PROPERTIES:
    case ID_FILE_CLOSE:
    case ID_FILE_SAVE_SELECTION_AS:
        return Enabled(f.sourceOpen);
    case ID_VIEW_REFRESH:
        return Enabled(f.sourceOpen && !f.autoRefreshOn && !f.loadStageRunning && !f.indexRunning);
    case ID_VIEW_AUTO_REFRESH:
        return Ticked(f.sourceOpen && !f.loadStageRunning && !f.indexRunning, f.autoRefreshOn);
    case ID_VIEW_SYNCHRONIZE:
        return Ticked(f.hasTimeColumn && f.sourceOpen, f.synchronize);
    case ID_FILE_OPEN_SOURCE:
        return Enabled(f.namedSourcesExist);
    case ID_VIEW_OPTIONS:
        return Enabled(true);
    case ID_TOOL_PROFILER:
    case ID_TOOL_UNMATCHED_PAIRS:
        // ToolFacts is filled by position, so the order of these four values must follow its
        // declaration.
        return Enabled(ToolRuleB(ToolFacts{f.entryCount, f.indexRunning, f.filterActive, f.contextColumn}));
    case ID_TOOL_SUBTOTALS:
    case ID_TOOL_STATISTICS:
        return Enabled(ToolRuleA(ToolFacts{f.entryCount, f.indexRunning, f.filterActive, f.contextColumn}));
    case ID_TOOL_HISTOGRAM:
        // Unlike the rules for the other tools, this one is given neither the index thread's state
        // nor the filter's.
        return Enabled(f.entryCount != 0 && f.hasTimeColumn);
    case ID_TOOL_OPEN_SCOPES:
        return Enabled(ToolRuleC(ToolFacts{f.entryCount, f.indexRunning, f.filterActive, f.contextColumn}));
    default:
        return std::nullopt;
    }
}
