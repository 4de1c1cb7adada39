#pragma once
// Small images of the controls, drawn in code: the status bar's filter-state icons and the
// picker's dialog icon.

#include <wx/bitmap.h>
#include <wx/icon.h>

// 16 x 16: index 0 no filter in force (an empty funnel), index 1 a filter in force (filled).
wxBitmap FilterStateImage(int index);

// The information icon of the About command, 16 x 16.
wxBitmap AboutImage();
wxIcon AboutIcon();
