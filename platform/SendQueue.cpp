#include "platform/SendQueue.h"

SendQueue::SendQueue(std::function<void()> wake) : wake_(std::move(wake)), servingThread_(std::this_thread::get_id())
{
}

void SendQueue::SetWakeHandler(std::function<void()> wake)
{
    std::lock_guard lock(mutex_);
    wake_ = std::move(wake);
}

void SendQueue::SetServingThread(std::thread::id id)
{
    std::lock_guard lock(mutex_);
    servingThread_ = id;
}

bool SendQueue::IsServingThread() const
{
    std::lock_guard lock(mutex_);
    return servingThread_ == std::this_thread::get_id();
}

void SendQueue::Send(std::function<void()> call)
{
    if (IsServingThread()) {
        call();
        return;
    }
    Request request{std::move(call)};
    std::function<void()> wake;
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(&request);
        wake = wake_;
    }
    // Both a serving thread that waits in WaitServing and one that idles must learn of it.
    changed_.notify_all();
    if (wake)
        wake();
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return request.done; });
}

std::size_t SendQueue::ServePending()
{
    std::size_t served = 0;
    std::unique_lock lock(mutex_);
    while (!pending_.empty()) {
        Request* request = pending_.front();
        pending_.pop_front();
        lock.unlock();
        // The call must not throw: its sender waits for it either way.
        try {
            request->call();
        } catch (...) {
        }
        ++served;
        lock.lock();
        request->done = true;
        changed_.notify_all();
    }
    return served;
}

void SendQueue::WaitServing(const std::function<bool()>& done)
{
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!pending_.empty()) {
            lock.unlock();
            ServePending();
            lock.lock();
            continue;
        }
        if (done())
            return;
        changed_.wait(lock);
    }
}

void SendQueue::Wake()
{
    {
        // Taken so that a waiter between its test and its wait cannot miss the wake.
        std::lock_guard lock(mutex_);
    }
    changed_.notify_all();
}

std::size_t SendQueue::PendingCount() const
{
    std::lock_guard lock(mutex_);
    return pending_.size();
}
