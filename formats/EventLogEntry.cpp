#include "formats/EventLogEntry.h"

#include "formats/EventLogSource.h"
#include "formats/EventMessageFiles.h"

namespace {

EventMessageFiles& LiveFiles()
{
    return EventMessageFiles::ForLiveLogs();
}

} // namespace

EventLogEntry::EventLogEntry()
    : EventRecordEntry(EventEntryContext{&LiveFiles, &EventLogSource::CurrentOffsetMinutes}, kInitialRecordRoom)
{
}
