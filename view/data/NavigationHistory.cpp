/*
 * Holds a current entry between two rings: Back and Forward each push it on one ring and pop the
 * new current entry from the other.
 */
#include "view/data/NavigationHistory.h"

void NavigationHistory::Ring::Push(unsigned value)
{
    top = (top + 1) % Slots;
    slots[static_cast<std::size_t>(top)] = value;
    // Equal top and bottom mean an empty ring, so a push that catches up with bottom moves it on,
    // dropping the oldest entry.
    if (top == bottom)
        bottom = (bottom + 1) % Slots;
}

unsigned NavigationHistory::Ring::Pop()
{
    const unsigned value = slots[static_cast<std::size_t>(top)];
    top = top == 0 ? Slots - 1 : top - 1;
    return value;
}

std::vector<unsigned> NavigationHistory::Ring::List() const
{
    std::vector<unsigned> out;
    for (int i = top; i != bottom; i = i == 0 ? Slots - 1 : i - 1)
        out.push_back(slots[static_cast<std::size_t>(i)]);
    return out;
}

void NavigationHistory::Record(unsigned entry)
{
    if (current_ != None && current_ != entry)
        back_.Push(current_);
    // Recording the current entry again changes nothing, so the entry Back has just answered can
    // be recorded without emptying the forward ring.
    if (entry != current_)
        forward_.Clear();
    current_ = entry;
}

unsigned NavigationHistory::Back()
{
    forward_.Push(current_);
    current_ = back_.Pop();
    return current_;
}

unsigned NavigationHistory::Forward()
{
    back_.Push(current_);
    current_ = forward_.Pop();
    return current_;
}

void NavigationHistory::Reset()
{
    current_ = None;
    back_.Clear();
    forward_.Clear();
}
