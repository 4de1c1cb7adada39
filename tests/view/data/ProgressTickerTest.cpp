// The pace of a long walk's progress window: at once, then not again within 20 ms, then again
// once the time has passed (the clock is read every 256 calls).

#include "view/data/ProgressTicker.h"

#include <gtest/gtest.h>

#include <chrono>

namespace {

// A clock that moves only when the test moves it, so that a busy machine changes nothing.
struct TestClock {
    using duration = std::chrono::nanoseconds;
    using rep = duration::rep;
    using period = duration::period;
    using time_point = std::chrono::time_point<TestClock, duration>;
    static constexpr bool is_steady = true;
    static time_point now() { return time_point(elapsed); }
    static inline duration elapsed{};
};

} // namespace

TEST(ProgressTicker, FirstCallThenAtMostEveryTwentyMilliseconds)
{
    BasicProgressTicker<TestClock> ticker;
    EXPECT_TRUE(ticker.Due());
    int due = 0;
    TestClock::elapsed += std::chrono::milliseconds(19);
    for (int i = 0; i < 1000; ++i)
        due += ticker.Due();
    EXPECT_EQ(due, 0) << "a thousand rows within 20 ms";
    TestClock::elapsed += std::chrono::milliseconds(6);
    for (int i = 0; i < 256; ++i)
        due += ticker.Due();
    EXPECT_EQ(due, 1) << "once within the next 256 calls";
}
