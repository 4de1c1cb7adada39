#pragma once
// Fitting text into a width: an ellipsis at the end of what does not fit, and word wrapping.
// Widths come from a measuring function, so this works (and is tested) without a window.

#include <functional>
#include <string>
#include <vector>

using TextMeasure = std::function<int(const std::wstring&)>;

// The text itself when it fits the width, else its longest prefix followed by "..." that does
// (just "..." when nothing else fits).
std::wstring EllipsizeEnd(const std::wstring& text, int width, const TextMeasure& measure);

// The lines of a text wrapped at blanks into the width (line breaks in the text start new
// lines; a word wider than the width stands alone and is cut with an ellipsis). At most
// maxLines lines; when the text needs more, the last line takes the rest and ends with an
// ellipsis.
std::vector<std::wstring> WrapText(const std::wstring& text, int width, int maxLines, const TextMeasure& measure);

// Tabs replaced by blanks up to the next multiple of tabSize characters of the line.
std::wstring ExpandTabs(const std::wstring& text, int tabSize = 8);

// "\r\n" and lone "\r" become "\n".
std::wstring NormaliseLineBreaks(const std::wstring& text);
