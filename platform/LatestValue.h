#pragma once
// A value one thread hands to another where only the newest counts, such as the time another
// instance announced: a put replaces the value that waits. Only the put into an empty slot asks
// its caller to wake the taker, so a burst of puts costs the taker one wake-up and one value.

#include <mutex>
#include <optional>
#include <utility>

namespace platform {

template <typename T>
class LatestValue {
public:
    // True when the slot was empty: the caller wakes the taker.
    bool Put(T value)
    {
        std::lock_guard lock(mutex_);
        const bool wasEmpty = !value_.has_value();
        value_ = std::move(value);
        return wasEmpty;
    }

    // The value that waits, if any; the slot is empty afterwards.
    std::optional<T> Take()
    {
        std::lock_guard lock(mutex_);
        return std::exchange(value_, std::nullopt);
    }

private:
    std::mutex mutex_;
    std::optional<T> value_;
};

} // namespace platform
