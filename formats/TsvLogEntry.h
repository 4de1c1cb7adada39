#pragma once
// One row of a tab-separated file.

#include "formats/FieldsLogEntry.h"

class TsvLogEntry : public FieldsLogEntry {
public:
    // White for the current source's message column.
    COLORREF GetColumnColor(int i) override;
    // Every row carries the file's modification time.
    EntryTime GetTime() override;
};
