#pragma once
// The back and forward history of the entries selected in the view: the entry recorded last
// and two rings of 32 slots (31 entries at most each; the oldest falls off).

#include <array>
#include <vector>

class NavigationHistory {
public:
    static constexpr unsigned None = 0xFFFFFFFFu;
    static constexpr int Slots = 32;

    // Pushes the previous entry on the back ring when it differs; a new entry empties the
    // forward ring.
    void Record(unsigned entry);
    // Only when CanGoBack / CanGoForward.
    unsigned Back();
    unsigned Forward();
    void Reset();
    unsigned GetCurrent() const { return current_; }
    bool CanGoBack() const { return back_.bottom != back_.top; }
    bool CanGoForward() const { return forward_.bottom != forward_.top; }
    // Newest first.
    std::vector<unsigned> GetBackEntries() const { return back_.List(); }
    std::vector<unsigned> GetForwardEntries() const { return forward_.List(); }

private:
    struct Ring {
        std::array<unsigned, Slots> slots{};
        int bottom = Slots - 1;
        int top = Slots - 1;
        void Push(unsigned value);
        unsigned Pop();
        void Clear() { bottom = top = Slots - 1; }
        std::vector<unsigned> List() const;
    };

    unsigned current_ = None;
    Ring back_;
    Ring forward_;
};
