#pragma once
// The toolkit binds F10 to the menu bar; the program uses F10 (and Shift+F10) for its own
// commands. Clearing the toolkit's setting lets the program's accelerators have the keys.

// Call once before the main window is made; harmless without a toolkit that has the setting.
void ClearToolkitMenuKeys();

// The digit (0 to 9) that the key with this hardware code carries on the keyboard's first layout
// without or with Shift, or -1. With Shift held the toolkit reports the shifted character ("!"
// for the 1 of a US layout), so accelerators of Shift and a digit need the key itself.
int DigitOfHardwareKey(unsigned hardwareCode);
