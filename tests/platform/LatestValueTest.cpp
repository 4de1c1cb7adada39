#include "platform/LatestValue.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

using platform::LatestValue;

TEST(LatestValueTest, OnlyThePutIntoAnEmptySlotWakesAndTheNewestIsTaken)
{
    LatestValue<std::uint64_t> slot;
    EXPECT_FALSE(slot.Take().has_value());
    EXPECT_TRUE(slot.Put(1));
    EXPECT_FALSE(slot.Put(2));
    EXPECT_FALSE(slot.Put(3));
    EXPECT_EQ(slot.Take(), std::optional<std::uint64_t>(3));
    EXPECT_FALSE(slot.Take().has_value());
    // Taken, the slot wakes again.
    EXPECT_TRUE(slot.Put(4));
    EXPECT_EQ(slot.Take(), std::optional<std::uint64_t>(4));
}

// A receiving thread puts a stream of rising values and posts a wake-up when asked to; the
// taking thread handles the wake-ups in order, as a window handles its events. Every wake-up
// finds a value, the values taken only rise, the last one put is taken, and a wake-up never
// waits behind another.
TEST(LatestValueTest, AStreamFromAnotherThreadReachesTheTakerAsItsNewestValues)
{
    LatestValue<std::uint64_t> slot;
    std::mutex mutex;
    std::condition_variable posted;
    std::deque<bool> wakes; // false: a wake-up; true: the stream has ended
    std::size_t mostWaiting = 0;
    const auto post = [&](bool end) {
        std::lock_guard lock(mutex);
        wakes.push_back(end);
        mostWaiting = std::max(mostWaiting, wakes.size());
        posted.notify_one();
    };

    constexpr std::uint64_t count = 200000;
    std::thread receiver([&] {
        for (std::uint64_t value = 1; value <= count; ++value) {
            if (slot.Put(value))
                post(false);
        }
        post(true);
    });

    std::vector<std::uint64_t> taken;
    std::size_t emptyWakes = 0;
    for (;;) {
        bool end = false;
        {
            std::unique_lock lock(mutex);
            posted.wait(lock, [&] { return !wakes.empty(); });
            end = wakes.front();
            wakes.pop_front();
        }
        if (end)
            break;
        if (const std::optional<std::uint64_t> value = slot.Take())
            taken.push_back(*value);
        else
            ++emptyWakes;
    }
    receiver.join();

    EXPECT_EQ(emptyWakes, 0u);
    ASSERT_FALSE(taken.empty());
    for (std::size_t i = 1; i < taken.size(); ++i)
        ASSERT_LT(taken[i - 1], taken[i]) << i;
    // The end is posted after the last put: its value was taken by the wake-up before it.
    EXPECT_EQ(taken.back(), count);
    EXPECT_FALSE(slot.Take().has_value());
    // One wake-up at a time (the end may come behind it).
    EXPECT_LE(mostWaiting, 2u);
}
