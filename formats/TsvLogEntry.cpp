#include "formats/TsvLogEntry.h"

#include "formats/TsvLog.h"

COLORREF TsvLogEntry::GetColumnColor(int i)
{
    TsvLog* source = TsvLog::Current();
    return source && i == source->GetMessageColumn() ? 0xFFFFFF : 0;
}

EntryTime TsvLogEntry::GetTime()
{
    TsvLog* source = TsvLog::Current();
    return source ? FileTimeToU64(source->GetLastWriteTime()) : 0;
}
