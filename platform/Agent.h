#pragma once
// Agents as the pipelines use them: an object whose run() executes on a thread of its own once
// started and that reports when it has ended; others wait for that. The names follow the
// agents library of the original platform (start, run, done, wait, status).
//
// An owner must see the agent end (wait) before it destroys it; the destructors of derived
// agents call wait() themselves, so that their run() never outlives their members.

#include <condition_variable>
#include <mutex>
#include <thread>

enum class AgentStatus {
    Created,
    Runnable,
    Started,
    Done,
    Cancelled,
};

class Agent {
public:
    Agent() = default;
    // Joins the thread when it still exists.
    virtual ~Agent();
    Agent(const Agent&) = delete;
    Agent& operator=(const Agent&) = delete;

    // Starts run() on a new thread. False when the agent was started or cancelled before, or
    // no thread can be made (the agent is then cancelled).
    bool start();
    // Cancels an agent that has not started; false once it has.
    bool cancel();
    AgentStatus status() const;
    // Blocks until the agent is done or cancelled; at once for an agent never started.
    AgentStatus wait();

protected:
    // The body. It calls done() when it has finished its work; returning counts as done too.
    virtual void run() = 0;
    // Marks the agent done and wakes the waiters; false when it had ended before.
    bool done();

private:
    void Procedure();

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    AgentStatus status_ = AgentStatus::Created;
    std::mutex joinMutex_;
    std::thread thread_;
};

// Waits for the agent; the agents library's free form of wait().
inline AgentStatus WaitForAgent(Agent& agent)
{
    return agent.wait();
}
