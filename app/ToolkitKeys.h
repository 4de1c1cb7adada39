#pragma once
// The toolkit binds F10 to the menu bar; the program uses F10 (and Shift+F10) for its own
// commands. Clearing the toolkit's setting lets the program's accelerators have the keys.

// Call once before the main window is made; harmless without a toolkit that has the setting.
void ClearToolkitMenuKeys();
