#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

// Calls that worker threads hand to one serving thread (the UI thread) and wait for: the
// "send" of a worker notification. The serving thread runs them when it is told to
// (ServePending, typically from an event the wake handler posted) and also while it waits
// for a worker (WaitServing), so that stopping a worker that is blocked in a send cannot
// deadlock.
class SendQueue {
public:
    // The thread that constructs the queue serves it.
    explicit SendQueue(std::function<void()> wake = {});
    SendQueue(const SendQueue&) = delete;
    SendQueue& operator=(const SendQueue&) = delete;

    // Called after each queued call, on the sending thread: tells the serving thread that
    // calls wait (for example by posting an event that calls ServePending).
    void SetWakeHandler(std::function<void()> wake);
    void SetServingThread(std::thread::id id);
    bool IsServingThread() const;

    // Runs call on the serving thread and returns when it has run. On the serving thread
    // itself the call runs at once.
    void Send(std::function<void()> call);

    // On the serving thread: runs every waiting call in order; answers how many ran.
    std::size_t ServePending();

    // On the serving thread: returns once done() is true, running waiting calls meanwhile.
    // Whatever makes done() true must call Wake afterwards.
    void WaitServing(const std::function<bool()>& done);

    // Wakes WaitServing to test its condition again.
    void Wake();

    // Number of calls waiting to be served.
    std::size_t PendingCount() const;

private:
    struct Request {
        std::function<void()> call;
        bool done = false;
    };

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Request*> pending_;
    std::function<void()> wake_;
    std::thread::id servingThread_;
};
