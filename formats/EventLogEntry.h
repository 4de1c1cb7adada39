#pragma once
// One record of a live event log or a backup file.

#include "formats/EventRecordEntry.h"

class EventLogEntry : public EventRecordEntry {
public:
    static constexpr std::size_t kInitialRecordRoom = 512;
    EventLogEntry();
};
