#pragma once
// One entry of a W3C extended log.

#include "formats/FieldsLogEntry.h"

class W3CExtendedLogEntry : public FieldsLogEntry {
public:
    // White for the current source's message column.
    COLORREF GetColumnColor(int i) override;
    // The file's last-write day with the entry's date and time fields read into it (UTC).
    // Without a time column, the file's last-write time. A field that cannot be read adds
    // what could be read of it, and nothing that makes no valid time.
    EntryTime GetTime() override;
};
