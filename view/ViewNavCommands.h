#pragma once
// Command numbers of the view's going-to, history, range, bookmark and colouring commands. The
// frame's menus and toolbars name the same numbers; the frame hands every command to the view
// first, so the view handles and enables these itself.

#include "controls/CommandId.h"

namespace viewcmd {

constexpr int GoToEntry = CommandId(32767);
constexpr int GoToTime = CommandId(32766);
constexpr int Backward = CommandId(32810);
constexpr int Forward = CommandId(32811);

constexpr int RangeSettings = 206;
constexpr int RangeSetBegin = 107;
constexpr int RangeClearBegin = CommandId(32958);
constexpr int RangeSetEnd = 108;
constexpr int RangeClearEnd = CommandId(32959);
constexpr int RangeClearAll = 212;

constexpr int BookmarkSettings = CommandId(32791);
constexpr int BookmarkToggle = 147;
constexpr int BookmarkNext = CommandId(32792);
constexpr int BookmarkPrevious = CommandId(32793);
constexpr int BookmarkClearAll = 146;

constexpr int ColorNone = CommandId(32786);
constexpr int ColorToggle = CommandId(33061);
constexpr int ColorAlternating = CommandId(33105);
constexpr int ColorIndent = CommandId(32942);
constexpr int ColorRegex = CommandId(33024);
constexpr int ColorFilterResult = 211;
constexpr int ColorHours = CommandId(32954);
constexpr int ColorMinutes = CommandId(32955);
constexpr int ColorSeconds = CommandId(32956);
constexpr int ColorMilliseconds = CommandId(32957);
constexpr int ColorColumnFirst = CommandId(35000);
constexpr int ColorColumnLast = CommandId(35499);

} // namespace viewcmd
