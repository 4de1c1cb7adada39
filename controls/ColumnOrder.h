#pragma once
// The texts in which lists keep their columns, and the order arithmetic of hidden columns.
// No window is needed here: CListCtrlEx applies the results to its header.
//
// Column-order text: entries "Name(width)" joined by ","; a positive width is a visible column,
// a negative one a hidden column whose width on showing is the absolute value, for example
// Time(140),Type(60),Message(520),Thread(-80).
// Widths text: plain decimal widths in column-index order, for example 120,80,300.

#include <string>
#include <string_view>
#include <vector>

// Width that ParseColumnOrder gives an entry without a usable width: a hidden column that comes
// back 100 pixels wide.
constexpr int MissingColumnWidth = -100;

// Splits a column-order text into names and widths (appended; the widths are cleared first,
// callers pass empty lists). Widths lie between -INT_MAX and INT_MAX.
void ParseColumnOrder(const char* text, std::vector<std::string>& names, std::vector<int>& widths);

// The part of an entry or header text before its last "(" (the whole text without one).
std::string_view ColumnEntryName(std::string_view text);

// Two names match when they are equal after each is cut at its last "(", so header texts that
// hold parentheses themselves stay matchable.
bool ColumnNamesMatch(std::string_view a, std::string_view b);

// "Name(width)".
std::string FormatColumnOrderEntry(std::string_view name, int width);

// Merges the entries of the current list with the previously stored text: entries of columns
// the list does not have now keep their place after the entry they followed, so other
// configurations of the same source type survive a save.
std::vector<std::string> MergeColumnOrder(std::vector<std::string> entries, std::string_view previous);

// Joins entries with ",".
std::string JoinColumnOrder(const std::vector<std::string>& entries);

// The display order that a column-order text asks for, given the header texts by column index:
// the named columns in the text's order, then the others in index order.
std::vector<int> ColumnOrderFromText(const std::vector<std::string>& headerTexts, std::string_view text);

// Whether a stored column-order text and widths text (either may be empty) fit a list of these
// header texts: the order names each column once and no other, the widths give one width a
// column. A layout stored for another set of columns does not fit.
bool ColumnLayoutFits(const std::vector<std::string>& headerTexts, std::string_view order, std::string_view widths);

// Widths text.
std::string FormatColumnWidths(const std::vector<int>& widths);
// Each non-empty token read as a decimal integer (non-numeric gives 0).
std::vector<int> ParseColumnWidths(std::string_view text);

// Reads a decimal integer as the C library's atoi does (leading blanks, optional sign, digits up
// to the first other character, 0 without digits), saturating instead of overflowing.
int ReadDecimal(std::string_view text);

// Order arithmetic of hidden columns. A hidden column stands in the front block of the display
// order; visible columns follow.
//
// Display position of the first visible column (the size of the order when none is visible).
int FirstVisiblePosition(const std::vector<int>& order, const std::vector<bool>& visible);
// Hides: moves the column to position 0 and answers the position it had.
int MoveColumnToHiddenBlock(std::vector<int>& order, int column);
// Shows: takes the column out and puts it back at max(min(savedPosition, columns left), p - 1),
// p being the first visible position before the change.
void MoveColumnOutOfHiddenBlock(std::vector<int>& order, int column, int savedPosition, int firstVisible);
// Moves a column to a display position (clamped to the order).
void MoveColumnInOrder(std::vector<int>& order, int column, int position);
