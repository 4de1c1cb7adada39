#pragma once
// What the filter pipeline reports to the user interface, which implements these sinks (the
// main frame and the view's list). Every report is posted: queued and returned from at once,
// never waited for. Each carries the id of the run that made it (FilterMgr::GetRunId), so a
// report of a stopped run that arrives late is told apart from the next run's and dropped.
// The stages hold the sinks they were given until they finish, and the filter stage may still
// post its item count after the load stage's FilterDone: a sink must stay alive until the
// manager has stopped the run (FilterMgr::StopPipeline, or the manager's own end).

#include "core/WorkerNotify.h"

#include <string>

class FilterNotifySink {
public:
    virtual ~FilterNotifySink() = default;
    // FilterStarted (value 0), FilterProgress (percent), FilterDone (value 0).
    virtual void PostFilterNotify(unsigned runId, WorkerNotifyCode code, long value) = 0;
    // The first evaluation error of a run, as a text for the status line.
    virtual void PostFilterError(unsigned runId, const std::string& text) = 0;
};

class ItemCountSink {
public:
    virtual ~ItemCountSink() = default;
    // The number of entries in the run's result set: the list's new item count, set without
    // scrolling and without repainting the rows already shown.
    virtual void PostItemCount(unsigned runId, unsigned count) = 0;
};
