/*
 * Push tests for emptiness and appends under one lock, so of two simultaneous pushes into an empty
 * queue just one returns true and wakes the UI thread.
 */
#include "app/WorkerNotifyQueue.h"

bool WorkerNotifyQueue::Push(WorkerNotice notice)
{
    std::lock_guard lock(mutex_);
    const bool wasEmpty = notices_.empty();
    notices_.push_back(std::move(notice));
    return wasEmpty;
}

std::vector<WorkerNotice> WorkerNotifyQueue::TakeAll()
{
    std::lock_guard lock(mutex_);
    std::vector<WorkerNotice> taken(std::make_move_iterator(notices_.begin()), std::make_move_iterator(notices_.end()));
    notices_.clear();
    return taken;
}

std::size_t WorkerNotifyQueue::Size() const
{
    std::lock_guard lock(mutex_);
    return notices_.size();
}
