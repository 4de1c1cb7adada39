#pragma once
// Command ids of the main frame's menus, accelerators and toolbars. They keep the program's
// historic numbers (other windows, settings and tests name them); ranges hold the items that
// menus fill when they open.

// File
constexpr int ID_FILE_NEW_PROFILE = 57600;
constexpr int ID_FILE_OPEN = 57601;
constexpr int ID_FILE_CLOSE = 57602;
constexpr int ID_FILE_SAVE_SELECTION_AS = 57604;
constexpr int ID_FILE_OPEN_SOURCE = 33059;
constexpr int ID_FILE_PROPERTIES = 32768;
constexpr int ID_APP_EXIT = 57665;
constexpr int ID_FILE_MRU_FIRST = 57616;
constexpr int ID_FILE_MRU_LAST = 57631;
// Placeholders that the menu fillers replace.
constexpr int ID_PLACEHOLDER_NAMED_SOURCES = 33021;
constexpr int ID_PLACEHOLDER_RECENT_FILES = 33065;

// Edit
constexpr int ID_EDIT_COPY = 57634;
constexpr int ID_EDIT_CUT = 57635;
constexpr int ID_EDIT_PASTE = 57637;
constexpr int ID_EDIT_UNDO = 57643;
constexpr int ID_EDIT_REDO = 57644;
constexpr int ID_COPY_AS_TEXT = 33022;
constexpr int ID_COPY_AS_CSV = 32968;
constexpr int ID_COPY_AS_RTF = 32973;
constexpr int ID_COPY_AS_HTML = 32898;
constexpr int ID_COPY_AS_XML = 32969;
constexpr int ID_PLACEHOLDER_COPY_COLUMN = 34500;
constexpr int ID_EDIT_SELECT_ALL = 57642;
constexpr int ID_EDIT_FIND = 57636;
constexpr int ID_EDIT_FIND_BACKWARD = 33130;
constexpr int ID_FIND_NEXT = 32769;
constexpr int ID_FIND_PREVIOUS = 32770;
constexpr int ID_GOTO_ENTRY = 32767;
constexpr int ID_GOTO_TIME = 32766;
constexpr int ID_GOTO_BACKWARD = 32810;
constexpr int ID_GOTO_FORWARD = 32811;
constexpr int ID_BOOKMARK_SETTINGS = 32791;
constexpr int ID_BOOKMARK_TOGGLE = 147;
constexpr int ID_BOOKMARK_NEXT = 32792;
constexpr int ID_BOOKMARK_PREVIOUS = 32793;
constexpr int ID_BOOKMARK_CLEAR_ALL = 146;
constexpr int ID_CONTEXT_NEXT_SIBLING = 32805;
constexpr int ID_CONTEXT_PREV_SIBLING = 32806;
constexpr int ID_CONTEXT_CHILD = 32802;
constexpr int ID_CONTEXT_PARENT = 32803;
constexpr int ID_CONTEXT_NEXT_PARENT = 32980;
constexpr int ID_CONTEXT_PREV_PARENT = 32983;
// The same keeping the selection (keys only).
constexpr int ID_CONTEXT_NEXT_SIBLING_KEEP = 33138;
constexpr int ID_CONTEXT_PREV_SIBLING_KEEP = 33139;
constexpr int ID_CONTEXT_CHILD_KEEP = 33142;
constexpr int ID_CONTEXT_PARENT_KEEP = 33143;
constexpr int ID_CONTEXT_NEXT_PARENT_KEEP = 33144;
constexpr int ID_CONTEXT_PREV_PARENT_KEEP = 33145;
constexpr int ID_TYPE_FIRST = 32878;
constexpr int ID_TYPE_PREVIOUS = 32879;
constexpr int ID_TYPE_DROPDOWN = 32880;
constexpr int ID_TYPE_NEXT = 32881;
constexpr int ID_TYPE_LAST = 32882;
constexpr int ID_NEXT_PANE = 57680;
constexpr int ID_PREV_PANE = 57681;

// View
constexpr int ID_VIEW_REFRESH = 32797;
constexpr int ID_VIEW_AUTO_REFRESH = 32939;
constexpr int ID_VIEW_SYNCHRONIZE = 32886;
constexpr int ID_RANGE_SETTINGS = 206;
constexpr int ID_RANGE_SET_BEGIN = 107;
constexpr int ID_RANGE_CLEAR_BEGIN = 32958;
constexpr int ID_RANGE_SET_END = 108;
constexpr int ID_RANGE_CLEAR_END = 32959;
constexpr int ID_RANGE_CLEAR_ALL = 212;
constexpr int ID_VIEW_FULLSCREEN = 33069;
constexpr int ID_ENTRY_DETAILS = 110;
constexpr int ID_PLACEHOLDER_TOOLBARS = 150;
constexpr int ID_VIEW_STATUS_BAR = 59393;
constexpr int ID_VIEW_OPTIONS = 32963;
// The items of the "Tool Bars && Panes" submenu: the four toolbars, then the three panes.
constexpr int ID_VIEW_BAR_FIRST = 37000;
constexpr int ID_VIEW_BAR_LAST = 37006;

// Color
constexpr int ID_COLOR_NONE = 32786;
constexpr int ID_COLOR_TOGGLE = 33061;
constexpr int ID_PLACEHOLDER_COLOR_COLUMN = 33094;
constexpr int ID_COLOR_ALTERNATING = 33105;
constexpr int ID_COLOR_INDENT = 32942;
constexpr int ID_COLOR_REGEX = 33024;
constexpr int ID_COLOR_FILTER_RESULT = 211;

// Filter
constexpr int ID_FILTER_SETTINGS = 33125;
constexpr int ID_FILTER_SAVE = 32819;
constexpr int ID_FILTER_TOGGLE = 32796;
constexpr int ID_FILTER_TOGGLE_SHIFT = 33160;
constexpr int ID_PLACEHOLDER_FILTER_SETS = 33096;
constexpr int ID_PLACEHOLDER_FILTER_BY = 34300;
constexpr int ID_FILTER_INCLUDE_BOOKMARKS = 33134;
constexpr int ID_FILTER_NONE = 40026;
constexpr int ID_FILTER_FIRST = 40027;
constexpr int ID_FILTER_LAST = 40076;

// Tools
constexpr int ID_TOOL_HISTOGRAM = 32978;
constexpr int ID_TOOL_SUBTOTALS = 33032;
constexpr int ID_TOOL_STATISTICS = 33100;
constexpr int ID_TOOL_PROFILER = 33124;
constexpr int ID_TOOL_UNMATCHED_PAIRS = 33034;
constexpr int ID_TOOL_OPEN_SCOPES = 33033;
constexpr int ID_PLACEHOLDER_EXTERNAL_TOOLS = 33068;
constexpr int ID_TOOLS_CUSTOMIZE = 111;

// Help
constexpr int ID_HELP = 57670;
constexpr int ID_HELP_FINDER = 57667;
constexpr int ID_HELP_INDEX = 57671;
constexpr int ID_CONTEXT_HELP = 57669;
constexpr int ID_HOT_KEYS = 177;
constexpr int ID_PRODUCT_PAGE = 33031;
constexpr int ID_APP_ABOUT = 57664;
constexpr int ID_CHANGE_LOG = 32952;
constexpr int ID_FILE_ASSOCIATIONS = 32986;

// Drop-down placeholders of toolbar buttons.
constexpr int ID_PLACEHOLDER_HISTORY_BACK = 33091;
constexpr int ID_PLACEHOLDER_HISTORY_FORWARD = 33092;
constexpr int ID_PLACEHOLDER_BOOKMARKS = 33093;

// Ranges of run-time items.
constexpr int ID_HISTORY_BACK_FIRST = 34000;
constexpr int ID_HISTORY_BACK_LAST = 34099;
constexpr int ID_HISTORY_FORWARD_FIRST = 34100;
constexpr int ID_HISTORY_FORWARD_LAST = 34199;
constexpr int ID_GOTO_BOOKMARK_FIRST = 34200;
constexpr int ID_GOTO_BOOKMARK_LAST = 34299;
constexpr int ID_FILTER_BY_FIRST = 34300;
constexpr int ID_FILTER_BY_LAST = 34499;
constexpr int ID_COPY_COLUMN_FIRST = 34500;
constexpr int ID_COPY_COLUMN_LAST = 34999;
constexpr int ID_COLOR_COLUMN_FIRST = 35000;
constexpr int ID_COLOR_COLUMN_LAST = 35499;
constexpr int ID_NAMED_SOURCE_FIRST = 35500;
constexpr int ID_NAMED_SOURCE_LAST = 35999;
constexpr int ID_FIND_TYPE_FIRST = 36000;
constexpr int ID_FIND_TYPE_LAST = 36099;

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
constexpr int ID_ARG_FILE = 33080;
constexpr int ID_ARG_FILE_NAME = 33081;
constexpr int ID_ARG_PATH = 33082;
constexpr int ID_ARG_EXTENSION = 33083;
constexpr int ID_ARG_FIRST_TIME = 33085;
constexpr int ID_ARG_LAST_TIME = 33086;
constexpr int ID_ARG_FIRST_ENTRY = 33089;
constexpr int ID_ARG_LAST_ENTRY = 33090;
