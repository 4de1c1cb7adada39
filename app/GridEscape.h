#pragma once
// Escape in a dialog that holds property grids: the dialog sees the key first and would take
// it for Cancel, losing every change made. Escape closes an open drop-down list, and in a grid
// cell's editor it goes to the grid, which puts that cell back as it was and leaves the
// editor; only a further Escape reaches the dialog.

class wxKeyEvent;
class wxWindow;

// For the dialog's char hook: true when an Escape was taken by a drop-down list or a cell's
// editor among window and its children (the event is then done with).
bool TakeEscapeInGrids(wxWindow* window, const wxKeyEvent& event);

// A drop-down list that closes (Escape in it, a choice made) gives the keyboard back to its
// box: the toolkit leaves it nowhere when the list had it, and then no key reaches the dialog.
void KeepKeyboardAfterDropDowns(wxWindow* dialog);
