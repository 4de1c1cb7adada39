#pragma once
// Small images of the controls, drawn in code: the status bar's filter-state icons and the
// picker's dialog icon.

#include <wx/bitmap.h>
#include <wx/icon.h>

struct Icon;

// 16 x 16: index 0 no filter in force (an empty funnel), index 1 a filter in force (filled).
wxBitmap FilterStateImage(int index);

// A source's icon (column or entry type) as a bitmap of size x size (an empty or null icon
// gives a transparent one); the icon stays the caller's.
wxBitmap IconToBitmap(const Icon* icon, int size = 16);

// The information icon of the About command, 16 x 16.
wxBitmap AboutImage();
wxIcon AboutIcon();
