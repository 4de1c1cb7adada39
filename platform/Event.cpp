/*
 * Implements the event as a flag guarded by a mutex, with a condition variable that wakes the
 * waiters.
 */
#include "platform/Event.h"

#include <chrono>

void Event::Set()
{
    {
        std::lock_guard lock(mutex_);
        set_ = true;
    }
    if (manualReset_)
        changed_.notify_all();
    else
        changed_.notify_one();
}

void Event::Reset()
{
    std::lock_guard lock(mutex_);
    set_ = false;
}

bool Event::Wait(unsigned timeoutMs)
{
    std::unique_lock lock(mutex_);
    auto isSet = [this] { return set_; };
    if (timeoutMs == Infinite)
        changed_.wait(lock, isSet);
    else if (!changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), isSet))
        return false;
    // The lock is still held here, so no second waiter can see the flag before an auto-reset event
    // clears it.
    if (!manualReset_)
        set_ = false;
    return true;
}

bool Event::IsSet() const
{
    std::lock_guard lock(mutex_);
    return set_;
}
