#pragma once
// When a long walk over the list moves its progress window and lets waiting events run: the
// first time, then at most every 20 ms. Moving the bar and running events for every row would
// cost far more than the rows (a million rows: seconds instead of a fraction of one), and the
// window looks the same at this pace; a Cancel is seen within 20 ms.

#include <chrono>

// Clock: the steady clock, or a test's clock that moves only when the test moves it.
template <class Clock = std::chrono::steady_clock>
class BasicProgressTicker {
public:
    bool Due()
    {
        // The clock is read once every 256 calls.
        if (started_ && (++calls_ & 255) != 0)
            return false;
        const auto now = Clock::now();
        if (started_ && now - last_ < std::chrono::milliseconds(20))
            return false;
        started_ = true;
        last_ = now;
        return true;
    }

private:
    bool started_ = false;
    unsigned calls_ = 0;
    typename Clock::time_point last_;
};

using ProgressTicker = BasicProgressTicker<>;
