#pragma once
// A message queue between agents with no bound: Send never blocks, Receive waits until a
// message is there. Messages leave in the order they were sent.

#include <condition_variable>
#include <deque>
#include <mutex>
#include <utility>

template <class T>
class UnboundedBuffer {
public:
    UnboundedBuffer() = default;
    UnboundedBuffer(const UnboundedBuffer&) = delete;
    UnboundedBuffer& operator=(const UnboundedBuffer&) = delete;

    // Returns once the buffer holds the message.
    void Send(T message)
    {
        {
            std::lock_guard lock(mutex_);
            messages_.push_back(std::move(message));
        }
        arrived_.notify_one();
    }

    // Waits as long as it takes for a message.
    T Receive()
    {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return !messages_.empty(); });
        T message = std::move(messages_.front());
        messages_.pop_front();
        return message;
    }

    // A message when one is waiting; false at once otherwise.
    bool TryReceive(T& message)
    {
        std::lock_guard lock(mutex_);
        if (messages_.empty())
            return false;
        message = std::move(messages_.front());
        messages_.pop_front();
        return true;
    }

    std::size_t Size() const
    {
        std::lock_guard lock(mutex_);
        return messages_.size();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable arrived_;
    std::deque<T> messages_;
};
