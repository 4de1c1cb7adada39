#pragma once
// The done event of a tool's load agent: an auto-reset event that can be closed and made
// again, as the tools' waits expect of it.

#include "platform/Event.h"

#include <memory>

class Win32Event {
public:
    Win32Event() { Create(); }

    // A new auto-reset event, not signalled.
    void Create() { event_ = std::make_unique<Event>(false); }
    void Close() { event_.reset(); }
    bool Recreate()
    {
        Close();
        Create();
        return IsValid();
    }
    bool IsValid() const { return event_ != nullptr; }
    // Null once closed.
    Event* Handle() const { return event_.get(); }
    void Set()
    {
        if (event_)
            event_->Set();
    }

private:
    std::unique_ptr<Event> event_;
};
