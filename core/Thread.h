#pragma once
// A worker thread with a manual-reset stop event. Start, Stop and Wait are called on the UI
// thread; Run is the body of the thread.

#include "platform/Event.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>

class SendQueue;

class Thread {
public:
    Thread() = default;
    // A derived class stops its thread in its own destructor; this one only makes sure no
    // thread is left behind.
    virtual ~Thread();
    // The thread's body; its result is the thread's exit code.
    virtual unsigned Run() = 0;

    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when a thread is already running or none can be made.
    virtual bool Start();
    // Signals the stop event and waits without time-out until the thread has ended; true at
    // once when none runs. serving: the queue through which the thread's sends reach this
    // (the UI) thread; they are served while it waits, so a worker blocked in a send ends.
    bool Stop(SendQueue* serving = nullptr);
    // Waits without time-out until the thread has ended.
    bool Wait(SendQueue* serving = nullptr);
    // Signals the stop event without waiting (Stop is this and Wait).
    void RequestStop();

    // A thread counts as running while it has both an id and a handle.
    unsigned GetThreadId() const { return threadId_.load(); }
    bool HasThreadHandle() const;
    bool IsRunning() const;

    // When set, the object deletes itself when its thread ends.
    void SetAutoDelete(bool autoDelete) { autoDelete_ = autoDelete; }

protected:
    // Whether the stop event is signalled; false when there is none (a body run directly).
    // Never waits.
    bool IsStopSignalled() const;

private:
    static void Procedure(Thread* self);
    bool Join(bool signalStop, SendQueue* serving);

    mutable std::mutex mutex_;
    // Released only after it has been joined, so no wait ever uses a handle that is gone.
    std::thread handle_;
    bool hasHandle_ = false;
    std::atomic<unsigned> threadId_{0};
    bool ended_ = true;
    SendQueue* waiter_ = nullptr;
    std::unique_ptr<Event> stopEvent_;
    std::atomic<bool> autoDelete_{false};
};
