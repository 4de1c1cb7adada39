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
    // Nobody can answer a question here: take the choice that changes nothing.
    switch (style & 0xF) {
    case MB_YESNO:
        return IDNO;
    case MB_OKCANCEL:
    case MB_YESNOCANCEL:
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
