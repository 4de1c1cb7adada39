/*
 * Copies or moves each text into the next of eight per-thread strings, used in turn, so a ninth
 * call on a thread overwrites the text of the first.
 */
#include "core/ReturnedText.h"

#include <array>

namespace {

std::string& NextSlot()
{
    thread_local std::array<std::string, 8> ring;
    thread_local unsigned next = 0;
    std::string& slot = ring[next];
    next = (next + 1) % ring.size();
    return slot;
}

} // namespace

const char* ReturnText(std::string_view text)
{
    std::string& slot = NextSlot();
    slot.assign(text.data(), text.size());
    return slot.c_str();
}

const char* ReturnText(std::string&& text)
{
    std::string& slot = NextSlot();
    slot = std::move(text);
    return slot.c_str();
}
