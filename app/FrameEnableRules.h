#pragma once
// When the frame's own commands are enabled and ticked: plain rules over what the frame knows
// of its source, view, panes and workers, so they are tested without windows. The frame's
// update handlers gather the facts and apply the answer.

#include <optional>

struct FrameCommandFacts {
    bool sourceOpen = false;
    bool autoRefreshOn = false;
    // The filter pipeline's load stage runs.
    bool loadStageRunning = false;
    bool indexRunning = false;
    bool hasTimeColumn = false;
    bool synchronize = false;
    bool includeBookmarks = false;
    bool listHasItems = false;
    bool filterPaneVisible = false;
    // The Filter Settings pane can apply filters (it is more than its placeholder).
    bool filterPaneReady = false;
    bool filterGroupsExist = false;
    bool filterActive = false;
    bool namedSourcesExist = false;
    // The view's source: its entries and its context column (-1: none).
    unsigned entryCount = 0;
    int contextColumn = -1;
};

struct CommandUiState {
    bool enabled = true;
    // Set for commands that show a tick.
    std::optional<bool> checked;
};

// The frame's rule for a command; none when the frame has no rule for it (whoever handles the
// command decides).
std::optional<CommandUiState> FrameCommandUi(int id, const FrameCommandFacts& facts);
