#pragma once
// The 16 x 16 images of the frame's commands (toolbar buttons, menu items, dialog icons),
// drawn by code. Every command has an image; commands without a drawing of their own get a
// plain tile, so a button never goes blank.

#include <wx/bitmap.h>
#include <wx/icon.h>

wxBitmap CommandImage(int command);
// The image as an icon (a dialog's big icon is the image of a command).
wxIcon CommandIcon(int command);
// The program's own icon (the frame's and the About box's), 32 x 32.
wxIcon ProgramIcon();
// The image shown when the source has neither entry types nor columns.
wxBitmap NoSourceImage();
