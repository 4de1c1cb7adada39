// The pace of a long walk's progress window: at once, then not again within 20 ms, then again
// once the time has passed (the clock is read every 256 calls).

#include "view/data/ProgressTicker.h"

#include <gtest/gtest.h>

#include <thread>

TEST(ProgressTicker, FirstCallThenAtMostEveryTwentyMilliseconds)
{
    ProgressTicker ticker;
    EXPECT_TRUE(ticker.Due());
    int due = 0;
    for (int i = 0; i < 1000; ++i)
        due += ticker.Due();
    EXPECT_EQ(due, 0) << "a thousand rows within a few microseconds";
    std::this_thread::sleep_for(std::chrono::milliseconds(25));
    for (int i = 0; i < 256; ++i)
        due += ticker.Due();
    EXPECT_EQ(due, 1) << "once within the next 256 calls";
}
