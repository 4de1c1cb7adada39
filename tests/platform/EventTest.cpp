/*
 * Checks events and the handing of calls from one thread to another, using real threads. In the
 * queue tests the test thread creates the queue and serves it, while a worker's Send blocks until
 * its call has run. The worker must therefore be served before it is joined, or both would wait
 * forever.
 */
#include "platform/Event.h"
#include "platform/SendQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(Event, ManualResetStaysSetAutoResetLetsOneThrough)
{
    Event manual(true);
    EXPECT_FALSE(manual.Poll());
    EXPECT_FALSE(manual.Wait(1));
    manual.Set();
    EXPECT_TRUE(manual.Wait());
    EXPECT_TRUE(manual.Poll());
    EXPECT_TRUE(manual.IsSet());
    manual.Reset();
    EXPECT_FALSE(manual.Poll());

    // The second argument makes it start set. One successful Poll or Wait uses the signal up.
    Event automatic(false, true);
    EXPECT_TRUE(automatic.IsSet());
    EXPECT_TRUE(automatic.Poll());
    EXPECT_FALSE(automatic.Poll());
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.IsSet());
}

TEST(Event, ASetFromAnotherThreadWakesTheWaiter)
{
    Event ready(false);
    std::thread setter([&] { ready.Set(); });
    EXPECT_TRUE(ready.Wait());
    setter.join();
}

TEST(SendQueue, SendsRunOnTheServingThread)
{
    Event woken(false);
    SendQueue queue([&] { woken.Set(); });
    const std::thread::id serving = std::this_thread::get_id();

    // On the serving thread a send runs at once.
    bool ranHere = false;
    queue.Send([&] { ranHere = true; });
    EXPECT_TRUE(ranHere);

    std::atomic<bool> ranOnServer{false};
    std::thread worker([&] {
        queue.Send([&] { ranOnServer = std::this_thread::get_id() == serving; });
        // Returns only once it has run.
        EXPECT_TRUE(ranOnServer);
    });
    // The wake comes after the call is queued.
    woken.Wait();
    EXPECT_EQ(queue.ServePending(), 1u);
    worker.join();
    EXPECT_TRUE(ranOnServer);
    EXPECT_EQ(queue.PendingCount(), 0u);
}

TEST(SendQueue, WaitServingServesUntilItsConditionHolds)
{
    SendQueue queue;
    std::atomic<bool> finished{false};
    // A plain int is enough, because the calls run on the serving thread.
    int served = 0;
    std::thread worker([&] {
        for (int i = 0; i < 3; ++i)
            queue.Send([&] { ++served; });
        finished = true;
        // The flag alone wakes nobody; without this, WaitServing could sleep on after the third
        // call.
        queue.Wake();
    });
    queue.WaitServing([&] { return finished.load(); });
    worker.join();
    EXPECT_EQ(served, 3);
}
