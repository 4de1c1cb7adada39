#pragma once
// The plug-in's image strips, drawn by code: 16x16 images, magenta (0xFF00FF) transparent.

#include "core/BitmapResources.h"

// Bitmap 101: the vendor log's column images (0-6 the fixed columns, 7-14 the attribute
// columns, 16 any other column, 17-31 the same in their second look).
Bitmap DrawVendorColumnImages();
// Bitmap 102: one image per RarIvi entry type, in type order (26).
Bitmap DrawRarIviTypeImages();
// Bitmap 103: one image per vendor log entry type, in type order.
Bitmap DrawVendorTypeImages();
