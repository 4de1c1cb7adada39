#pragma once

#include <condition_variable>
#include <mutex>

// An event object as the workers use them: a manual-reset event stays signalled until Reset;
// an auto-reset event lets exactly one waiter through and then clears itself.
class Event {
public:
    static constexpr unsigned Infinite = 0xFFFFFFFFu;

    explicit Event(bool manualReset, bool initiallySet = false) : manualReset_(manualReset), set_(initiallySet) {}
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // Waits until the event is signalled or timeoutMs have passed (Infinite: no time-out).
    // True when signalled; an auto-reset event is cleared by the wait that saw it.
    bool Wait(unsigned timeoutMs = Infinite);
    // Tests without waiting; an auto-reset event that is set is consumed, as a zero wait would.
    bool Poll() { return Wait(0); }
    // Tests without waiting and without consuming.
    bool IsSet() const;
    bool IsManualReset() const { return manualReset_; }

private:
    const bool manualReset_;
    bool set_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
};
