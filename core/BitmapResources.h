#pragma once
// The program's bitmap resources, drawn by its own code: image strips of 16x16 images in 24-bit
// colour whose magenta pixels (0xFF00FF) are transparent.

#include "platform/WinTypes.h"

#include <vector>

struct Bitmap {
    int width = 0;
    int height = 0;
    // Row by row, each a colour value (0x00BBGGRR).
    std::vector<COLORREF> pixels;
};

// The bitmaps the sources load by number.
enum BitmapResourceId : int {
    // Column images of the event log sources: nine columns, then the same in their second look.
    IDB_EVENTLOG_COLUMN_IMAGES = 240,
    // Entry-type images of the event log sources: success, error, warning, information, audit
    // success, audit failure, unknown, and a spare eighth.
    IDB_EVENTLOG_TYPE_IMAGES = 241,
    // Column images: 0 to 32 mark columns 1 to 33, 33 to 65 the same in their second look.
    IDB_COLUMN_IMAGES = 242,
    // Entry-type images of the text sources: one image, "Lines".
    IDB_LINE_TYPE_IMAGES = 243,
    // Field images of the W3C extended log: 0 to 16 one per kind of field, 17 to 33 the same in
    // their second look.
    IDB_W3C_FIELD_IMAGES = 247,
};

// False for a number the program has no bitmap for.
bool LoadBitmapResource(int id, Bitmap& bitmap);
