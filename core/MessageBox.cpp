#include "core/MessageBox.h"

#include "platform/DebugOut.h"

#include <mutex>
#include <utility>

namespace {

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

struct Poster {
    std::mutex lock;
    PostedMessageBoxHandler handler;
};

Poster& PostedHandler()
{
    static Poster poster;
    return poster;
}

// The caption of the box being shown on this thread; empty for the program's title.
thread_local std::string currentCaption;

} // namespace

const std::string& MessageBoxCaption()
{
    return currentCaption;
}

int ShowMessageBox(const std::string& text, unsigned style)
{
    return ShowMessageBox(text, style, std::string());
}

int ShowMessageBox(const std::string& text, unsigned style, const std::string& caption)
{
    // Each box has its own caption, also one shown while another is up; restored on the way out.
    struct Restore {
        std::string previous;
        ~Restore() { currentCaption = std::move(previous); }
    } restore{std::exchange(currentCaption, caption)};
    if (const MessageBoxHandler& handler = Handler())
        return handler(text, style);
    platform::DebugOut(text);
    // Nobody can answer a question here: take the choice that changes nothing.
    switch (style & 0xF) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    default:
        return IDOK;
    }
}

MessageBoxHandler SetMessageBoxHandler(MessageBoxHandler handler)
{
    MessageBoxHandler previous = std::move(Handler());
    Handler() = std::move(handler);
    return previous;
}

void PostMessageBox(const std::string& text, unsigned style)
{
    Poster& poster = PostedHandler();
    std::lock_guard<std::mutex> guard(poster.lock);
    if (poster.handler)
        poster.handler(text, style);
    else
        platform::DebugOut(text);
}

PostedMessageBoxHandler SetPostedMessageBoxHandler(PostedMessageBoxHandler handler)
{
    Poster& poster = PostedHandler();
    std::lock_guard<std::mutex> guard(poster.lock);
    PostedMessageBoxHandler previous = std::move(poster.handler);
    poster.handler = std::move(handler);
    return previous;
}
