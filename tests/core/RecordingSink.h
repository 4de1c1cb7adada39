#pragma once
// A notification sink for the tests: it records what the worker posts and sends; sends are
// handed to the thread that made the sink through its SendQueue, as the UI's sink does.

#include "core/WorkerNotify.h"
#include "platform/SendQueue.h"

#include <condition_variable>
#include <mutex>
#include <vector>

class RecordingSink : public WorkerNotifySink {
public:
    struct Note {
        WorkerNotifyCode code;
        long value;
        bool sent;
        bool operator==(const Note&) const = default;
    };

    // Its wake handler runs once a send is queued, as the UI's posts an event.
    SendQueue queue{[this] {
        std::lock_guard lock(mutex_);
        ++sendsQueued_;
        changed_.notify_all();
    }};

    void PostNotify(WorkerNotifyCode code, long value) override
    {
        std::lock_guard lock(mutex_);
        notes_.push_back({code, value, false});
        changed_.notify_all();
    }

    void SendNotify(WorkerNotifyCode code, long value) override
    {
        queue.Send([this, code, value] {
            std::lock_guard lock(mutex_);
            notes_.push_back({code, value, true});
        });
    }

    std::vector<Note> Notes() const
    {
        std::lock_guard lock(mutex_);
        return notes_;
    }

    // Blocks until a worker's send waits in the queue.
    void WaitForSend()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return sendsQueued_ > 0; });
    }

    // Blocks until the worker has posted code.
    void WaitForPost(WorkerNotifyCode code)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] {
            for (const Note& note : notes_)
                if (note.code == code)
                    return true;
            return false;
        });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Note> notes_;
    int sendsQueued_ = 0;
};

inline std::ostream& operator<<(std::ostream& out, const RecordingSink::Note& note)
{
    return out << "{" << note.code << ", " << note.value << (note.sent ? ", sent}" : "}");
}
