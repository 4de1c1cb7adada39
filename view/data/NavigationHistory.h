#pragma once
// The back and forward history of the entries selected in the view. For now it only keeps the
// entry recorded last; the rings of earlier and later entries come with the history commands.

#include <vector>

class NavigationHistory {
public:
    static constexpr unsigned None = 0xFFFFFFFFu;

    void Record(unsigned entry) { current_ = entry; }
    void Reset() { current_ = None; }
    unsigned GetCurrent() const { return current_; }
    bool CanGoBack() const { return false; }
    bool CanGoForward() const { return false; }
    // Newest first.
    std::vector<unsigned> GetBackEntries() const { return {}; }
    std::vector<unsigned> GetForwardEntries() const { return {}; }

private:
    unsigned current_ = None;
};
