#pragma once
// One record of a legacy event log file.

#include "formats/EventRecordEntry.h"

class EvtLogEntry : public EventRecordEntry {
public:
    EvtLogEntry();
};
