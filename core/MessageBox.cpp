#include "core/MessageBox.h"

#include "platform/DebugOut.h"

namespace {

MessageBoxHandler& Handler()
{
    static MessageBoxHandler handler;
    return handler;
}

} // namespace

int ShowMessageBox(const std::string& text, unsigned style)
{
    if (const MessageBoxHandler& handler = Handler())
        return handler(text, style);
    platform::DebugOut(text);
    switch (style & 0xF) {
    case MB_YESNO:
    case MB_YESNOCANCEL:
        return IDYES;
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
