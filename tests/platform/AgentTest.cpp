/*
 * Runs an agent whose work goes on beside the calling thread, and the buffers that carry its
 * messages. The tests follow its status from Created to Done or Cancelled, then check message
 * order between plain threads.
 */
#include "platform/Agent.h"
#include "platform/UnboundedBuffer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Doubles what it receives until it meets 0, then reports done.
class Doubler : public Agent {
public:
    UnboundedBuffer<int> in;
    UnboundedBuffer<int> out;
    std::atomic<bool> ran{false};

    // Waits here because run() uses in and out, which are destroyed right after this body. A
    // started agent must be sent a 0, or this wait does not end.
    ~Doubler() override { wait(); }

protected:
    void run() override
    {
        ran = true;
        for (int v = in.Receive(); v != 0; v = in.Receive())
            out.Send(2 * v);
        done();
    }
};

TEST(Agent, RunsOnItsOwnThreadUntilDone)
{
    Doubler agent;
    EXPECT_EQ(agent.status(), AgentStatus::Created);
    EXPECT_EQ(agent.wait(), AgentStatus::Created) << "never started: no wait";
    ASSERT_TRUE(agent.start());
    EXPECT_FALSE(agent.start());
    // All numbers go in before an answer is read, so a Send that waited for room could hang the
    // test.
    for (int i = 1; i <= 1000; ++i)
        agent.in.Send(i);
    for (int i = 1; i <= 1000; ++i)
        ASSERT_EQ(agent.out.Receive(), 2 * i);
    agent.in.Send(0);
    EXPECT_EQ(WaitForAgent(agent), AgentStatus::Done);
    EXPECT_EQ(agent.status(), AgentStatus::Done);
    EXPECT_EQ(agent.wait(), AgentStatus::Done);
    EXPECT_FALSE(agent.cancel());
}

TEST(Agent, ACancelledAgentNeverRuns)
{
    Doubler agent;
    EXPECT_TRUE(agent.cancel());
    EXPECT_FALSE(agent.start());
    EXPECT_EQ(agent.wait(), AgentStatus::Cancelled);
    EXPECT_FALSE(agent.ran);
}

TEST(Agent, ManyWaitersSeeTheEnd)
{
    Doubler agent;
    ASSERT_TRUE(agent.start());
    std::vector<std::thread> waiters;
    std::atomic<int> seen{0};
    for (int i = 0; i < 4; ++i)
        waiters.emplace_back([&] {
            if (agent.wait() == AgentStatus::Done)
                ++seen;
        });
    agent.in.Send(0);
    for (auto& t : waiters)
        t.join();
    EXPECT_EQ(seen, 4);
}

TEST(UnboundedBuffer, KeepsOrderAcrossThreadsAndTryReceiveNeverWaits)
{
    UnboundedBuffer<std::unique_ptr<int>> buffer;
    std::unique_ptr<int> message;
    EXPECT_FALSE(buffer.TryReceive(message));
    std::thread producer([&] {
        for (int i = 0; i < 10000; ++i)
            buffer.Send(std::make_unique<int>(i));
        buffer.Send(nullptr);
    });
    int expected = 0;
    // The null message is the end mark. It is received too, which leaves the buffer empty.
    for (auto m = buffer.Receive(); m; m = buffer.Receive())
        ASSERT_EQ(*m, expected++);
    producer.join();
    EXPECT_EQ(expected, 10000);
    EXPECT_EQ(buffer.Size(), 0u);
}

} // namespace
