#include "formats/EvtLogEntry.h"

#include "formats/EventMessageFiles.h"
#include "formats/EvtLog.h"

namespace {

EventMessageFiles& LegacyFiles()
{
    return EventMessageFiles::ForLegacyFiles();
}

} // namespace

EvtLogEntry::EvtLogEntry() : EventRecordEntry(EventEntryContext{&LegacyFiles, &EvtLog::CurrentOffsetMinutes}, 0)
{
}
