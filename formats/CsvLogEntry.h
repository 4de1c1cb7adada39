#pragma once
// One row of a comma-separated file.

#include "formats/FieldsLogEntry.h"

class CsvLogEntry : public FieldsLogEntry {
public:
    // White for the current source's message column.
    COLORREF GetColumnColor(int i) override;
    // Every row carries the file's modification time.
    EntryTime GetTime() override;
};
