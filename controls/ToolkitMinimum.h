#pragma once
// The least size the window system lays a window out at without complaint. Under GTK that is
// the widget's own minimum (its scroll bars' least length, a notebook's tabs), apart from the
// size that wx asks of the widget: a widget given less prints a critical on the console.

#include <wx/gdicmn.h>

class wxWindow;

// The window's toolkit minimum; 0x0 where the toolkit cannot tell. Asking makes GTK lay the
// window out again, so it is asked once, when the window is made.
wxSize ToolkitMinimumSize(wxWindow* window);
