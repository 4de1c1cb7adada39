#pragma once
// How an index build in the background is getting on, for a reader that goes on over the
// entries it adds: whether a build runs, and a wake-up each time it adds entries or ends. The
// entries themselves are counted by the source; this only says when to look again.

#include <condition_variable>
#include <cstdint>
#include <mutex>

class IndexGrowth {
public:
    struct State {
        // Counts every report of growth and every end.
        std::uint64_t changes = 0;
        bool building = false;
        // The build's last report of how far it got through the log, in percent, and the
        // entries it had indexed by then.
        int percent = 0;
        std::uint64_t entries = 0;
    };

    void Begin()
    {
        {
            std::lock_guard lock(mutex_);
            state_.building = true;
            state_.percent = 0;
            state_.entries = 0;
            ++state_.changes;
        }
        changed_.notify_all();
    }

    void Grew(int percent = 0, std::uint64_t entries = 0)
    {
        {
            std::lock_guard lock(mutex_);
            state_.percent = percent;
            state_.entries = entries;
            ++state_.changes;
        }
        changed_.notify_all();
    }

    void End()
    {
        {
            std::lock_guard lock(mutex_);
            state_.building = false;
            ++state_.changes;
        }
        changed_.notify_all();
    }

    State Now() const
    {
        std::lock_guard lock(mutex_);
        return state_;
    }

    // Waits until something changed after seen, or until stop answers true. stop is asked
    // under the lock, so a waker that sets what it reads and then calls Wake is never missed.
    template <class Stop>
    State WaitForChange(const State& seen, Stop stop)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return state_.changes != seen.changes || stop(); });
        return state_;
    }

    void Wake()
    {
        {
            std::lock_guard lock(mutex_);
        }
        changed_.notify_all();
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    State state_;
};
