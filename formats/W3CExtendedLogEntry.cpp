#include "formats/W3CExtendedLogEntry.h"

#include "core/SystemTimeText.h"
#include "formats/W3CExtendedLog.h"
#include "platform/Time.h"

COLORREF W3CExtendedLogEntry::GetColumnColor(int i)
{
    W3CExtendedLog* source = W3CExtendedLog::Current();
    return source && i == source->GetMessageColumn() ? 0xFFFFFF : 0;
}

EntryTime W3CExtendedLogEntry::GetTime()
{
    W3CExtendedLog* source = W3CExtendedLog::Current();
    if (!source)
        return 0;
    const W3CExtendedLog::TimeSource columns = source->GetTimeSource();
    if (columns.timeColumn < 0)
        return FileTimeToU64(columns.lastWrite);
    SYSTEMTIME time;
    if (!FileTimeToSystemTime(columns.lastWrite, time))
        return FileTimeToU64(columns.lastWrite);
    time.wHour = time.wMinute = time.wSecond = time.wMilliseconds = 0;

    // A field that does not parse leaves what it set before the failure, as long as that still
    // makes a valid time; no parse error leaves this call.
    FILETIME result;
    SystemTimeToFileTime(time, result);
    auto apply = [&](int column, const char* format) {
        const SYSTEMTIME before = time;
        try {
            ParseSystemTime(GetColumnText(column), format, time);
        } catch (const std::exception&) {
        }
        if (SystemTimeToFileTime(time, result))
            return;
        time = before;
        SystemTimeToFileTime(time, result);
    };
    if (columns.dateColumn >= 0)
        apply(columns.dateColumn, "%Y-%m-%d");
    // A "date" field without a "time" field is the time column too: it holds no time of day.
    if (columns.timeColumn != columns.dateColumn)
        apply(columns.timeColumn, "%H:%M:%OS");
    return FileTimeToU64(result);
}
