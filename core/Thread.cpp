#include "core/Thread.h"

#include "platform/DebugOut.h"
#include "platform/SendQueue.h"

#include <exception>

Thread::~Thread()
{
    Join(true, nullptr);
}

bool Thread::Start()
{
    std::lock_guard lock(mutex_);
    if (threadId_ != 0 && hasHandle_)
        return false;
    // A run that has ended but was not waited for: its thread is past its last use of the
    // lock and finishes at once.
    if (handle_.joinable())
        handle_.join();
    stopEvent_ = std::make_unique<Event>(true, false);
    static std::atomic<unsigned> lastId{0};
    unsigned id = ++lastId;
    if (id == 0)
        id = ++lastId;
    threadId_ = id;
    ended_ = false;
    try {
        handle_ = std::thread(&Thread::Procedure, this);
    } catch (const std::exception& e) {
        platform::DebugOut(std::string("Cannot start a thread: ") + e.what());
        threadId_ = 0;
        ended_ = true;
        stopEvent_.reset();
        return false;
    }
    hasHandle_ = true;
    return true;
}

void Thread::Procedure(Thread* self)
{
    try {
        self->Run();
    } catch (const std::exception& e) {
        platform::DebugOut(std::string("A worker thread ended with an exception: ") + e.what());
    } catch (...) {
        platform::DebugOut("A worker thread ended with an exception");
    }
    SendQueue* waiter = nullptr;
    bool autoDelete = false;
    {
        std::lock_guard lock(self->mutex_);
        self->threadId_ = 0;
        self->ended_ = true;
        waiter = self->waiter_;
        autoDelete = self->autoDelete_;
        if (autoDelete) {
            self->handle_.detach();
            self->hasHandle_ = false;
        }
    }
    if (autoDelete) {
        delete self;
        return;
    }
    // The waiter stays joined on this thread until it returns, so the queue is still there.
    if (waiter)
        waiter->Wake();
}

bool Thread::Stop(SendQueue* serving)
{
    return Join(true, serving);
}

bool Thread::Wait(SendQueue* serving)
{
    return Join(false, serving);
}

void Thread::RequestStop()
{
    std::lock_guard lock(mutex_);
    if (hasHandle_ && stopEvent_)
        stopEvent_->Set();
}

bool Thread::Join(bool signalStop, SendQueue* serving)
{
    {
        std::lock_guard lock(mutex_);
        if (!hasHandle_)
            return true;
        // The thread cannot wait for itself.
        if (handle_.get_id() == std::this_thread::get_id())
            return false;
        waiter_ = serving;
        if (signalStop && stopEvent_)
            stopEvent_->Set();
    }
    if (serving) {
        serving->WaitServing([this] {
            std::lock_guard lock(mutex_);
            return ended_;
        });
    }
    // Only this (the owning) thread touches the handle outside the lock.
    handle_.join();
    std::lock_guard lock(mutex_);
    waiter_ = nullptr;
    hasHandle_ = false;
    stopEvent_.reset();
    return true;
}

bool Thread::HasThreadHandle() const
{
    std::lock_guard lock(mutex_);
    return hasHandle_;
}

bool Thread::IsRunning() const
{
    std::lock_guard lock(mutex_);
    return threadId_ != 0 && hasHandle_;
}

bool Thread::IsStopSignalled() const
{
    const Event* event = stopEvent_.get();
    return event && event->IsSet();
}
