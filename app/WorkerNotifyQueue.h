#pragma once
// The frame's queue of notifications posted by the index thread and the filter pipeline.
// Workers push from any thread; the UI thread takes what is waiting and handles it in order.
// Only the push that finds the queue empty asks for a wake-up, so a burst of posts costs one
// event, and a close can handle just what was posted before it.

#include "core/WorkerNotify.h"

#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

struct WorkerNotice {
    WorkerNotifyCode code = IndexStarted;
    long value = 0;
    // Reports of a filter run carry its id; those of the index thread do not.
    bool fromFilterRun = false;
    unsigned runId = 0;
    // A filter run's first evaluation error (code unused).
    bool isFilterError = false;
    std::string errorText;
};

class WorkerNotifyQueue {
public:
    // True when the queue was empty: the caller wakes the UI thread.
    bool Push(WorkerNotice notice);
    // Everything waiting, oldest first; the queue is empty afterwards.
    std::vector<WorkerNotice> TakeAll();
    std::size_t Size() const;

private:
    mutable std::mutex mutex_;
    std::deque<WorkerNotice> notices_;
};
