#pragma once
// Command ids of the commands the view handles itself (menus, accelerators and its context
// menu), through CommandId as the frame names them.

#include "controls/CommandId.h"

constexpr int ID_VIEW_COPY = CommandId(57634);
constexpr int ID_VIEW_COPY_AS_TEXT = CommandId(33022);
constexpr int ID_VIEW_COPY_AS_CSV = CommandId(32968);
constexpr int ID_VIEW_COPY_AS_RTF = CommandId(32973);
constexpr int ID_VIEW_COPY_AS_HTML = CommandId(32898);
constexpr int ID_VIEW_COPY_AS_XML = CommandId(32969);
constexpr int ID_VIEW_SELECT_ALL = CommandId(57642);
// The Copy Column submenu: its placeholder, then one item per column from the placeholder's id.
constexpr int ID_VIEW_COPY_COLUMN_FIRST = CommandId(34500);
constexpr int ID_VIEW_COPY_COLUMN_LAST = CommandId(34999);
constexpr int ID_VIEW_NO_COLUMNS = 125;
constexpr int ID_VIEW_FILTER_BY_FIRST = CommandId(34300);
constexpr int ID_VIEW_FILTER_BY_LAST = CommandId(34499);
constexpr int ID_VIEW_FORMAT_FONT = CommandId(57696);
constexpr int ID_VIEW_INDENTING = CommandId(32788);
constexpr int ID_VIEW_HISTOGRAM = CommandId(32978);
constexpr int ID_VIEW_SORT_FILTER = CommandId(32948);
constexpr int ID_VIEW_SET_BEGIN = 107;
constexpr int ID_VIEW_SET_END = 108;
constexpr int ID_VIEW_TOGGLE_BOOKMARK = 147;

// Type navigation.
constexpr int ID_VIEW_TYPE_FIRST = CommandId(32878);
constexpr int ID_VIEW_TYPE_PREVIOUS = CommandId(32879);
constexpr int ID_VIEW_TYPE_DROPDOWN = CommandId(32880);
constexpr int ID_VIEW_TYPE_NEXT = CommandId(32881);
constexpr int ID_VIEW_TYPE_LAST = CommandId(32882);
constexpr int ID_VIEW_FIND_TYPE_FIRST = CommandId(36000);
constexpr int ID_VIEW_FIND_TYPE_LAST = CommandId(36099);

// Context navigation; the _KEEP commands add the found entry to the selection (keys only).
constexpr int ID_VIEW_NEXT_SIBLING = CommandId(32805);
constexpr int ID_VIEW_PREV_SIBLING = CommandId(32806);
constexpr int ID_VIEW_NEXT_CHILD = CommandId(32802);
constexpr int ID_VIEW_PREV_CHILD = CommandId(32803);
constexpr int ID_VIEW_NEXT_PARENT = CommandId(32980);
constexpr int ID_VIEW_PREV_PARENT = CommandId(32983);
constexpr int ID_VIEW_NEXT_SIBLING_KEEP = CommandId(33138);
constexpr int ID_VIEW_PREV_SIBLING_KEEP = CommandId(33139);
constexpr int ID_VIEW_NEXT_CHILD_KEEP = CommandId(33142);
constexpr int ID_VIEW_PREV_CHILD_KEEP = CommandId(33143);
constexpr int ID_VIEW_NEXT_PARENT_KEEP = CommandId(33144);
constexpr int ID_VIEW_PREV_PARENT_KEEP = CommandId(33145);
