#pragma once
// Command ids of the main frame's menus, accelerators and toolbars: the program's historic
// numbers (through CommandId, which moves the large ones into wxWidgets' range); ranges hold
// the items that menus fill when they open.

#include "controls/CommandId.h"

// File
constexpr int ID_FILE_NEW_PROFILE = CommandId(57600);
constexpr int ID_FILE_OPEN = CommandId(57601);
constexpr int ID_FILE_CLOSE = CommandId(57602);
constexpr int ID_FILE_SAVE_SELECTION_AS = CommandId(57604);
constexpr int ID_FILE_OPEN_SOURCE = CommandId(33059);
constexpr int ID_FILE_PROPERTIES = CommandId(32768);
constexpr int ID_APP_EXIT = CommandId(57665);
constexpr int ID_FILE_MRU_FIRST = CommandId(57616);
constexpr int ID_FILE_MRU_LAST = CommandId(57631);
// Placeholders that the menu fillers replace.
constexpr int ID_PLACEHOLDER_NAMED_SOURCES = CommandId(33021);
constexpr int ID_PLACEHOLDER_RECENT_FILES = CommandId(33065);

// Edit
constexpr int ID_EDIT_COPY = CommandId(57634);
constexpr int ID_EDIT_CUT = CommandId(57635);
constexpr int ID_EDIT_PASTE = CommandId(57637);
constexpr int ID_EDIT_UNDO = CommandId(57643);
constexpr int ID_EDIT_REDO = CommandId(57644);
constexpr int ID_COPY_AS_TEXT = CommandId(33022);
constexpr int ID_COPY_AS_CSV = CommandId(32968);
constexpr int ID_COPY_AS_RTF = CommandId(32973);
constexpr int ID_COPY_AS_HTML = CommandId(32898);
constexpr int ID_COPY_AS_XML = CommandId(32969);
constexpr int ID_PLACEHOLDER_COPY_COLUMN = CommandId(34500);
constexpr int ID_EDIT_SELECT_ALL = CommandId(57642);
constexpr int ID_EDIT_FIND = CommandId(57636);
constexpr int ID_EDIT_FIND_BACKWARD = CommandId(33130);
constexpr int ID_FIND_NEXT = CommandId(32769);
constexpr int ID_FIND_PREVIOUS = CommandId(32770);
constexpr int ID_GOTO_ENTRY = CommandId(32767);
constexpr int ID_GOTO_TIME = 32766;
constexpr int ID_GOTO_BACKWARD = CommandId(32810);
constexpr int ID_GOTO_FORWARD = CommandId(32811);
constexpr int ID_BOOKMARK_SETTINGS = CommandId(32791);
constexpr int ID_BOOKMARK_TOGGLE = 147;
constexpr int ID_BOOKMARK_NEXT = CommandId(32792);
constexpr int ID_BOOKMARK_PREVIOUS = CommandId(32793);
constexpr int ID_BOOKMARK_CLEAR_ALL = 146;
constexpr int ID_CONTEXT_NEXT_SIBLING = CommandId(32805);
constexpr int ID_CONTEXT_PREV_SIBLING = CommandId(32806);
constexpr int ID_CONTEXT_CHILD = CommandId(32802);
constexpr int ID_CONTEXT_PARENT = CommandId(32803);
constexpr int ID_CONTEXT_NEXT_PARENT = CommandId(32980);
constexpr int ID_CONTEXT_PREV_PARENT = CommandId(32983);
// The same keeping the selection (keys only).
constexpr int ID_CONTEXT_NEXT_SIBLING_KEEP = CommandId(33138);
constexpr int ID_CONTEXT_PREV_SIBLING_KEEP = CommandId(33139);
constexpr int ID_CONTEXT_CHILD_KEEP = CommandId(33142);
constexpr int ID_CONTEXT_PARENT_KEEP = CommandId(33143);
constexpr int ID_CONTEXT_NEXT_PARENT_KEEP = CommandId(33144);
constexpr int ID_CONTEXT_PREV_PARENT_KEEP = CommandId(33145);
constexpr int ID_TYPE_FIRST = CommandId(32878);
constexpr int ID_TYPE_PREVIOUS = CommandId(32879);
constexpr int ID_TYPE_DROPDOWN = CommandId(32880);
constexpr int ID_TYPE_NEXT = CommandId(32881);
constexpr int ID_TYPE_LAST = CommandId(32882);
constexpr int ID_NEXT_PANE = CommandId(57680);
constexpr int ID_PREV_PANE = CommandId(57681);

// View
constexpr int ID_VIEW_REFRESH = CommandId(32797);
constexpr int ID_VIEW_AUTO_REFRESH = CommandId(32939);
constexpr int ID_VIEW_SYNCHRONIZE = CommandId(32886);
constexpr int ID_RANGE_SETTINGS = 206;
constexpr int ID_RANGE_SET_BEGIN = 107;
constexpr int ID_RANGE_CLEAR_BEGIN = CommandId(32958);
constexpr int ID_RANGE_SET_END = 108;
constexpr int ID_RANGE_CLEAR_END = CommandId(32959);
constexpr int ID_RANGE_CLEAR_ALL = 212;
constexpr int ID_VIEW_FULLSCREEN = CommandId(33069);
constexpr int ID_ENTRY_DETAILS = 110;
constexpr int ID_PLACEHOLDER_TOOLBARS = 150;
constexpr int ID_VIEW_STATUS_BAR = CommandId(59393);
constexpr int ID_VIEW_OPTIONS = CommandId(32963);
// The items of the "Tool Bars && Panes" submenu: the four toolbars, then the three panes.
constexpr int ID_VIEW_BAR_FIRST = CommandId(37000);
constexpr int ID_VIEW_BAR_LAST = CommandId(37006);

// Color
constexpr int ID_COLOR_NONE = CommandId(32786);
constexpr int ID_COLOR_TOGGLE = CommandId(33061);
constexpr int ID_PLACEHOLDER_COLOR_COLUMN = CommandId(33094);
constexpr int ID_COLOR_ALTERNATING = CommandId(33105);
constexpr int ID_COLOR_INDENT = CommandId(32942);
constexpr int ID_COLOR_REGEX = CommandId(33024);
constexpr int ID_COLOR_FILTER_RESULT = 211;
constexpr int ID_COLOR_BY_HOURS = CommandId(32954);
constexpr int ID_COLOR_BY_MINUTES = CommandId(32955);
constexpr int ID_COLOR_BY_SECONDS = CommandId(32956);
constexpr int ID_COLOR_BY_MILLISECONDS = CommandId(32957);

// Filter
constexpr int ID_FILTER_SETTINGS = CommandId(33125);
constexpr int ID_FILTER_SAVE = CommandId(32819);
constexpr int ID_FILTER_TOGGLE = CommandId(32796);
constexpr int ID_FILTER_TOGGLE_SHIFT = CommandId(33160);
constexpr int ID_PLACEHOLDER_FILTER_SETS = CommandId(33096);
constexpr int ID_PLACEHOLDER_FILTER_BY = CommandId(34300);
constexpr int ID_FILTER_INCLUDE_BOOKMARKS = CommandId(33134);
constexpr int ID_FILTER_NONE = CommandId(40026);
constexpr int ID_FILTER_FIRST = CommandId(40027);
constexpr int ID_FILTER_LAST = CommandId(40076);

// Tools
constexpr int ID_TOOL_HISTOGRAM = CommandId(32978);
constexpr int ID_TOOL_SUBTOTALS = CommandId(33032);
constexpr int ID_TOOL_STATISTICS = CommandId(33100);
constexpr int ID_TOOL_PROFILER = CommandId(33124);
constexpr int ID_TOOL_UNMATCHED_PAIRS = CommandId(33034);
constexpr int ID_TOOL_OPEN_SCOPES = CommandId(33033);
constexpr int ID_PLACEHOLDER_EXTERNAL_TOOLS = CommandId(33068);
constexpr int ID_TOOLS_CUSTOMIZE = 111;

// Help
constexpr int ID_HELP = CommandId(57670);
constexpr int ID_HELP_FINDER = CommandId(57667);
constexpr int ID_HELP_INDEX = CommandId(57671);
constexpr int ID_CONTEXT_HELP = CommandId(57669);
constexpr int ID_HOT_KEYS = 177;
constexpr int ID_PRODUCT_PAGE = CommandId(33031);
constexpr int ID_APP_ABOUT = CommandId(57664);
constexpr int ID_CHANGE_LOG = CommandId(32952);
constexpr int ID_FILE_ASSOCIATIONS = CommandId(32986);

// Drop-down placeholders of toolbar buttons.
constexpr int ID_PLACEHOLDER_HISTORY_BACK = CommandId(33091);
constexpr int ID_PLACEHOLDER_HISTORY_FORWARD = CommandId(33092);
constexpr int ID_PLACEHOLDER_BOOKMARKS = CommandId(33093);

// Ranges of run-time items.
constexpr int ID_HISTORY_BACK_FIRST = CommandId(34000);
constexpr int ID_HISTORY_BACK_LAST = CommandId(34099);
constexpr int ID_HISTORY_FORWARD_FIRST = CommandId(34100);
constexpr int ID_HISTORY_FORWARD_LAST = CommandId(34199);
constexpr int ID_GOTO_BOOKMARK_FIRST = CommandId(34200);
constexpr int ID_GOTO_BOOKMARK_LAST = CommandId(34299);
constexpr int ID_FILTER_BY_FIRST = CommandId(34300);
constexpr int ID_FILTER_BY_LAST = CommandId(34499);
constexpr int ID_COPY_COLUMN_FIRST = CommandId(34500);
constexpr int ID_COPY_COLUMN_LAST = CommandId(34999);
constexpr int ID_COLOR_COLUMN_FIRST = CommandId(35000);
constexpr int ID_COLOR_COLUMN_LAST = CommandId(35499);
constexpr int ID_NAMED_SOURCE_FIRST = CommandId(35500);
constexpr int ID_NAMED_SOURCE_LAST = CommandId(35999);
constexpr int ID_FIND_TYPE_FIRST = CommandId(36000);
constexpr int ID_FIND_TYPE_LAST = CommandId(36099);

// Toolbar resources, which name the drop-down menus of their buttons.
constexpr int IDR_TOOLBAR_STANDARD = 128;
constexpr int IDR_TOOLBAR_NAVIGATION = 148;
constexpr int IDR_TOOLBAR_FILTER = 149;
constexpr int IDR_TOOLBAR_FIND_TYPES = 199;
// Menus of the drop-down buttons.
constexpr int IDR_MENU_RECENT = 250;
constexpr int IDR_MENU_COPY_AS = 251;
constexpr int IDR_MENU_ARGUMENTS = 253;
constexpr int IDR_MENU_HISTORY_BACK = 254;
constexpr int IDR_MENU_HISTORY_FORWARD = 255;
constexpr int IDR_MENU_BOOKMARKS = 256;
constexpr int IDR_MENU_FILTER_SETS = 257;
constexpr int IDR_MENU_NAMED_SOURCES = 258;
constexpr int IDR_MENU_FIND_TYPES = 259;

// The argument menu of the external tools dialog: each item inserts its macro.
constexpr int ID_ARG_FILE = CommandId(33080);
constexpr int ID_ARG_FILE_NAME = CommandId(33081);
constexpr int ID_ARG_PATH = CommandId(33082);
constexpr int ID_ARG_EXTENSION = CommandId(33083);
constexpr int ID_ARG_FIRST_TIME = CommandId(33085);
constexpr int ID_ARG_LAST_TIME = CommandId(33086);
constexpr int ID_ARG_FIRST_ENTRY = CommandId(33089);
constexpr int ID_ARG_LAST_ENTRY = CommandId(33090);
