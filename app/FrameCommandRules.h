#pragma once
// When the frame's own commands are enabled and ticked, worked out from a snapshot of the
// frame's state; the frame's update handlers fill the snapshot and apply the answer.

#include <optional>

// Command ids of the frame's own commands.
constexpr int ID_RANGE_SETTINGS = 206;
constexpr int ID_SOURCE_PROPERTIES = 32768;
constexpr int ID_TOGGLE_FILTER = 32796;
constexpr int ID_REFRESH = 32797;
constexpr int ID_SAVE_FILTERS = 32819;
constexpr int ID_SYNCHRONIZE = 32886;
constexpr int ID_AUTO_REFRESH = 32939;
constexpr int ID_OPTIONS = 32963;
constexpr int ID_OPEN_SOURCE = 33059;
constexpr int ID_FILTER_SETTINGS = 33125;
constexpr int ID_FIND_BACKWARD = 33130;
constexpr int ID_INCLUDE_BOOKMARKS = 33134;
constexpr int ID_TOGGLE_FILTER_TICKED = 33160;
constexpr int ID_NEW_PROFILE = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_SAVE_SELECTION_AS = 57604;
constexpr int ID_FIND = 57636;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_HELP = 57670;
constexpr int ID_HOT_KEYS = 177;
constexpr int ID_WEB_SITE = 33031;

struct FrameCommandState {
    bool sourceOpen = false;
    bool autoRefreshOn = false;
    // The filter pipeline's load stage runs.
    bool filtering = false;
    // The view's index thread runs.
    bool indexing = false;
    bool hasTimeColumn = false;
    bool synchronize = false;
    bool includeBookmarks = false;
    bool filterGroupsExist = false;
    bool filterActive = false;
    bool filterPaneVisible = false;
    bool namedSources = false;
    int listItems = 0;
};

struct CommandUi {
    bool enabled = false;
    bool checked = false;
    bool operator==(const CommandUi&) const = default;
};

// The rule of one of the frame's commands; nothing for a command the frame does not rule.
std::optional<CommandUi> FrameCommandUi(int id, const FrameCommandState& state);
