#include "platform/Agent.h"

#include <system_error>

Agent::~Agent()
{
    std::lock_guard join(joinMutex_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    else if (thread_.joinable())
        thread_.detach();
}

bool Agent::start()
{
    {
        std::lock_guard lock(mutex_);
        if (status_ != AgentStatus::Created)
            return false;
        status_ = AgentStatus::Runnable;
    }
    std::lock_guard join(joinMutex_);
    try {
        thread_ = std::thread(&Agent::Procedure, this);
    } catch (const std::system_error&) {
        std::lock_guard lock(mutex_);
        status_ = AgentStatus::Cancelled;
        changed_.notify_all();
        return false;
    }
    return true;
}

bool Agent::cancel()
{
    std::lock_guard lock(mutex_);
    if (status_ != AgentStatus::Created && status_ != AgentStatus::Runnable)
        return false;
    // A runnable agent whose thread exists will see this before it calls run().
    status_ = AgentStatus::Cancelled;
    changed_.notify_all();
    return true;
}

AgentStatus Agent::status() const
{
    std::lock_guard lock(mutex_);
    return status_;
}

AgentStatus Agent::wait()
{
    AgentStatus result;
    {
        std::unique_lock lock(mutex_);
        if (status_ == AgentStatus::Created)
            return status_;
        changed_.wait(lock, [this] { return status_ == AgentStatus::Done || status_ == AgentStatus::Cancelled; });
        result = status_;
    }
    // The thread has nothing left to do but return: join it, so nothing of it outlives the
    // wait. The agent's own thread cannot join itself.
    std::lock_guard join(joinMutex_);
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id())
        thread_.join();
    return result;
}

bool Agent::done()
{
    std::lock_guard lock(mutex_);
    if (status_ == AgentStatus::Done || status_ == AgentStatus::Cancelled)
        return false;
    status_ = AgentStatus::Done;
    changed_.notify_all();
    return true;
}

void Agent::Procedure()
{
    {
        std::lock_guard lock(mutex_);
        if (status_ == AgentStatus::Cancelled)
            return;
        status_ = AgentStatus::Started;
    }
    run();
    done();
}
