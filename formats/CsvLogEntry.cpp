/*
 * Entries keep no pointer to their source but ask the current CsvLog; without one, both methods
 * answer 0.
 */
#include "formats/CsvLogEntry.h"

#include "formats/CsvLog.h"

COLORREF CsvLogEntry::GetColumnColor(int i)
{
    CsvLog* source = CsvLog::Current();
    return source && i == source->GetMessageColumn() ? 0xFFFFFF : 0;
}

EntryTime CsvLogEntry::GetTime()
{
    CsvLog* source = CsvLog::Current();
    return source ? FileTimeToU64(source->GetLastWriteTime()) : 0;
}
