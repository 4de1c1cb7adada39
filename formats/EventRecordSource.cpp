#include "formats/EventRecordSource.h"

#include "core/ReturnedText.h"
#include "formats/EventRecordEntry.h"

#include <algorithm>

EventRecordSource::EventRecordSource()
    : columnImages_(IDB_EVENTLOG_COLUMN_IMAGES), typeImages_(IDB_EVENTLOG_TYPE_IMAGES)
{
}

const char* EventRecordSource::GetOptionValue(int i)
{
    ScopedLock lock(section_);
    return ReturnText(timeZone_.GetOptionValue(i));
}

void EventRecordSource::SetOptionValue(int i, const char* value)
{
    ScopedLock lock(section_);
    timeZone_.SetOptionValue(i, value);
}

const char* EventRecordSource::GetOptionChoice(int i, int k)
{
    ScopedLock lock(section_);
    return ReturnText(timeZone_.GetOptionChoice(i, k));
}

int EventRecordSource::GetColumnCount()
{
    return eventlog::kColumnCount;
}

const char* EventRecordSource::GetColumnName(int i)
{
    return eventlog::ColumnName(i);
}

int EventRecordSource::GetColumnWidth(int i)
{
    return eventlog::ColumnWidth(i);
}

int EventRecordSource::GetColumnOrder(int i)
{
    return eventlog::ColumnOrder(i);
}

int EventRecordSource::GetEntryTypeCount()
{
    return eventlog::kEntryTypeCount;
}

const char* EventRecordSource::GetEntryTypeName(int t)
{
    return eventlog::EntryTypeName(t);
}

Icon* EventRecordSource::GetEntryTypeIcon(int t)
{
    return typeImages_.GetIcon(std::min(t, 7));
}
