/*
 * Gives the frame's menus, accelerators, toolbars and enable rules one shared set of compile-time
 * numbers. Some constants pass through CommandId, some are aliases of the view's ids so that both
 * sides mean the same command, and some are plain literals. FrameCommandUi uses many of them as
 * case labels and range bounds, so ids with their own case must stay distinct and a range must not
 * take in a foreign id.
 */
#pragma once
// Command ids of the main frame's menus, accelerators and toolbars: the program's historic
// numbers (through CommandId, which moves the large ones into wxWidgets' range); ranges hold
// the items that menus fill when they open.

#include "controls/CommandId.h"
#include "view/ViewCommandIds.h"
#include "view/ViewNavCommands.h"

// File
constexpr int ID_FILE_NEW_PROFILE = CommandId(57600);
constexpr int ID_FILE_OPEN = CommandId(57601);
constexpr int ID_FILE_CLOSE = CommandId(57602);
constexpr int ID_FILE_SAVE_SELECTION_AS = CommandId(57604);
constexpr int ID_FILE_OPEN_SOURCE = CommandId(33059);
constexpr int ID_FILE_PROPERTIES = CommandId(32768);
constexpr int ID_APP_EXIT = CommandId(57665);
constexpr int ID_FILE_MRU_FIRST = CommandId(57616);
// Both ends belong to the range: 57631 - 57616 + 1 gives 16 recent files.
constexpr int ID_FILE_MRU_LAST = CommandId(57631);
// Placeholders that the menu fillers replace.
constexpr int ID_PLACEHOLDER_NAMED_SOURCES = CommandId(33021);
constexpr int ID_PLACEHOLDER_RECENT_FILES = CommandId(33065);

// Edit
constexpr int ID_EDIT_COPY = ID_VIEW_COPY;
constexpr int ID_EDIT_CUT = CommandId(57635);
constexpr int ID_EDIT_PASTE = CommandId(57637);
constexpr int ID_EDIT_UNDO = CommandId(57643);
constexpr int ID_EDIT_REDO = CommandId(57644);
constexpr int ID_COPY_AS_TEXT = ID_VIEW_COPY_AS_TEXT;
constexpr int ID_COPY_AS_CSV = ID_VIEW_COPY_AS_CSV;
constexpr int ID_COPY_AS_RTF = ID_VIEW_COPY_AS_RTF;
constexpr int ID_COPY_AS_HTML = ID_VIEW_COPY_AS_HTML;
constexpr int ID_COPY_AS_XML = ID_VIEW_COPY_AS_XML;
// Has the same number as ID_COPY_COLUMN_FIRST, so the placeholder is also the first item of the
// range that replaces it. The two cannot be separate cases of one switch.
constexpr int ID_PLACEHOLDER_COPY_COLUMN = ID_VIEW_COPY_COLUMN_FIRST;
constexpr int ID_EDIT_SELECT_ALL = ID_VIEW_SELECT_ALL;
// Lies between Cut (57635) and Paste (57637), so those editing commands cannot be tested as one
// range without including Find.
constexpr int ID_EDIT_FIND = CommandId(57636);
constexpr int ID_EDIT_FIND_BACKWARD = CommandId(33130);
constexpr int ID_FIND_NEXT = CommandId(32769);
constexpr int ID_FIND_PREVIOUS = CommandId(32770);
constexpr int ID_GOTO_ENTRY = viewcmd::GoToEntry;
// A plain literal that does not pass through CommandId, as with the small ids 110, 111, 150 and
// 177 below.
constexpr int ID_GOTO_TIME = 32766;
constexpr int ID_GOTO_BACKWARD = viewcmd::Backward;
constexpr int ID_GOTO_FORWARD = viewcmd::Forward;
constexpr int ID_BOOKMARK_SETTINGS = viewcmd::BookmarkSettings;
constexpr int ID_BOOKMARK_TOGGLE = viewcmd::BookmarkToggle;
constexpr int ID_BOOKMARK_NEXT = viewcmd::BookmarkNext;
constexpr int ID_BOOKMARK_PREVIOUS = viewcmd::BookmarkPrevious;
constexpr int ID_BOOKMARK_CLEAR_ALL = viewcmd::BookmarkClearAll;
constexpr int ID_CONTEXT_NEXT_SIBLING = ID_VIEW_NEXT_SIBLING;
constexpr int ID_CONTEXT_PREV_SIBLING = ID_VIEW_PREV_SIBLING;
constexpr int ID_CONTEXT_CHILD = ID_VIEW_NEXT_CHILD;
// The view calls this direction "previous child" and the one above "next child". Match the
// commands by these aliases, not by similar names.
constexpr int ID_CONTEXT_PARENT = ID_VIEW_PREV_CHILD;
constexpr int ID_CONTEXT_NEXT_PARENT = ID_VIEW_NEXT_PARENT;
constexpr int ID_CONTEXT_PREV_PARENT = ID_VIEW_PREV_PARENT;
// The same keeping the selection (keys only).
constexpr int ID_CONTEXT_NEXT_SIBLING_KEEP = ID_VIEW_NEXT_SIBLING_KEEP;
constexpr int ID_CONTEXT_PREV_SIBLING_KEEP = ID_VIEW_PREV_SIBLING_KEEP;
constexpr int ID_CONTEXT_CHILD_KEEP = ID_VIEW_NEXT_CHILD_KEEP;
// Follows the same pairing as ID_CONTEXT_PARENT; the two have to change together.
constexpr int ID_CONTEXT_PARENT_KEEP = ID_VIEW_PREV_CHILD_KEEP;
constexpr int ID_CONTEXT_NEXT_PARENT_KEEP = ID_VIEW_NEXT_PARENT_KEEP;
constexpr int ID_CONTEXT_PREV_PARENT_KEEP = ID_VIEW_PREV_PARENT_KEEP;
constexpr int ID_TYPE_FIRST = ID_VIEW_TYPE_FIRST;
constexpr int ID_TYPE_PREVIOUS = ID_VIEW_TYPE_PREVIOUS;
constexpr int ID_TYPE_DROPDOWN = ID_VIEW_TYPE_DROPDOWN;
constexpr int ID_TYPE_NEXT = ID_VIEW_TYPE_NEXT;
constexpr int ID_TYPE_LAST = ID_VIEW_TYPE_LAST;
constexpr int ID_NEXT_PANE = CommandId(57680);
constexpr int ID_PREV_PANE = CommandId(57681);

// View
constexpr int ID_VIEW_REFRESH = CommandId(32797);
constexpr int ID_VIEW_AUTO_REFRESH = CommandId(32939);
constexpr int ID_VIEW_SYNCHRONIZE = CommandId(32886);
constexpr int ID_RANGE_SETTINGS = viewcmd::RangeSettings;
constexpr int ID_RANGE_SET_BEGIN = viewcmd::RangeSetBegin;
constexpr int ID_RANGE_CLEAR_BEGIN = viewcmd::RangeClearBegin;
constexpr int ID_RANGE_SET_END = viewcmd::RangeSetEnd;
constexpr int ID_RANGE_CLEAR_END = viewcmd::RangeClearEnd;
constexpr int ID_RANGE_CLEAR_ALL = viewcmd::RangeClearAll;
constexpr int ID_VIEW_FULLSCREEN = CommandId(33069);
constexpr int ID_ENTRY_DETAILS = 110;
constexpr int ID_PLACEHOLDER_TOOLBARS = 150;
constexpr int ID_VIEW_STATUS_BAR = CommandId(59393);
constexpr int ID_VIEW_OPTIONS = CommandId(32963);
// The items of the "Tool Bars && Panes" submenu: the four toolbars, then the three panes.
constexpr int ID_VIEW_BAR_FIRST = CommandId(37000);
// Seven ids, 37000 to 37006: offsets 0 to 3 are the toolbars and 4 to 6 the panes. Another bar or
// pane needs a larger last id.
constexpr int ID_VIEW_BAR_LAST = CommandId(37006);

// Color
constexpr int ID_COLOR_NONE = viewcmd::ColorNone;
constexpr int ID_COLOR_TOGGLE = viewcmd::ColorToggle;
constexpr int ID_PLACEHOLDER_COLOR_COLUMN = CommandId(33094);
constexpr int ID_COLOR_ALTERNATING = viewcmd::ColorAlternating;
constexpr int ID_COLOR_INDENT = viewcmd::ColorIndent;
constexpr int ID_COLOR_REGEX = viewcmd::ColorRegex;
constexpr int ID_COLOR_FILTER_RESULT = viewcmd::ColorFilterResult;
constexpr int ID_COLOR_BY_HOURS = viewcmd::ColorHours;
constexpr int ID_COLOR_BY_MINUTES = viewcmd::ColorMinutes;
constexpr int ID_COLOR_BY_SECONDS = viewcmd::ColorSeconds;
constexpr int ID_COLOR_BY_MILLISECONDS = viewcmd::ColorMilliseconds;

// Filter
constexpr int ID_FILTER_SETTINGS = CommandId(33125);
constexpr int ID_FILTER_SAVE = CommandId(32819);
constexpr int ID_FILTER_TOGGLE = CommandId(32796);
// Shares its enable rule with ID_FILTER_TOGGLE, so both are enabled and ticked alike.
constexpr int ID_FILTER_TOGGLE_SHIFT = CommandId(33160);
constexpr int ID_PLACEHOLDER_FILTER_SETS = CommandId(33096);
// The same number as ID_FILTER_BY_FIRST further down, again a placeholder that doubles as the
// first item of its range.
constexpr int ID_PLACEHOLDER_FILTER_BY = ID_VIEW_FILTER_BY_FIRST;
constexpr int ID_FILTER_INCLUDE_BOOKMARKS = CommandId(33134);
// One below ID_FILTER_FIRST, so the range test for filters leaves it out and it gets a rule of its
// own.
constexpr int ID_FILTER_NONE = CommandId(40026);
constexpr int ID_FILTER_FIRST = CommandId(40027);
// Room for 50 filters, 40027 to 40076.
constexpr int ID_FILTER_LAST = CommandId(40076);

// Tools
constexpr int ID_TOOL_HISTOGRAM = ID_VIEW_HISTOGRAM;
constexpr int ID_TOOL_SUBTOTALS = CommandId(33032);
constexpr int ID_TOOL_STATISTICS = CommandId(33100);
constexpr int ID_TOOL_PROFILER = CommandId(33124);
constexpr int ID_TOOL_UNMATCHED_PAIRS = CommandId(33034);
// Subtotals, open scopes and unmatched pairs have neighbouring numbers, 33032 to 33034, but each
// follows a different tool rule, so they must not be treated as a range.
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
// A hundred entries, 34000 to 34099. The forward list starts at the very next number and the
// bookmarks follow it at 34200, so none of these ranges can grow without running into the next
// one.
constexpr int ID_HISTORY_BACK_LAST = CommandId(34099);
constexpr int ID_HISTORY_FORWARD_FIRST = CommandId(34100);
constexpr int ID_HISTORY_FORWARD_LAST = CommandId(34199);
constexpr int ID_GOTO_BOOKMARK_FIRST = CommandId(34200);
constexpr int ID_GOTO_BOOKMARK_LAST = CommandId(34299);
// Aliases of the view's bounds, so a change to the range there carries over to the frame's menus.
constexpr int ID_FILTER_BY_FIRST = ID_VIEW_FILTER_BY_FIRST;
constexpr int ID_FILTER_BY_LAST = ID_VIEW_FILTER_BY_LAST;
constexpr int ID_COPY_COLUMN_FIRST = ID_VIEW_COPY_COLUMN_FIRST;
constexpr int ID_COPY_COLUMN_LAST = ID_VIEW_COPY_COLUMN_LAST;
constexpr int ID_COLOR_COLUMN_FIRST = viewcmd::ColorColumnFirst;
constexpr int ID_COLOR_COLUMN_LAST = viewcmd::ColorColumnLast;
constexpr int ID_NAMED_SOURCE_FIRST = CommandId(35500);
// Room for 500 named sources. FrameCommandUi enables the whole range by one fact, whether named
// sources exist.
constexpr int ID_NAMED_SOURCE_LAST = CommandId(35999);
constexpr int ID_FIND_TYPE_FIRST = ID_VIEW_FIND_TYPE_FIRST;
constexpr int ID_FIND_TYPE_LAST = ID_VIEW_FIND_TYPE_LAST;

// Toolbar resources, which name the drop-down menus of their buttons.
constexpr int IDR_TOOLBAR_STANDARD = 128;
// These resource numbers bypass CommandId, as do the drop-down menu numbers below: they name
// resources, not commands.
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
// The argument ids have gaps at 33084, 33087 and 33088, so an item's macro cannot be found by its
// distance from ID_ARG_FILE alone.
constexpr int ID_ARG_LAST_ENTRY = CommandId(33090);
