#pragma once
// A most-recently-used list of texts kept in the settings: the find texts, the colour
// expressions, the regular expressions of the tools and the values typed for user variables.
// Each list is one section; its entries are the values "String1" to "String16", most recent
// first.

#include <string>
#include <string_view>
#include <vector>

class RecentFindList {
public:
    static constexpr std::size_t Capacity = 16;
    // Characters of a display name at most.
    static constexpr std::size_t DisplayNameMax = 256;

    explicit RecentFindList(std::string section, std::size_t capacity = Capacity);

    // Puts the text in front; an equal entry further down is removed, the oldest falls off.
    void Add(std::string_view text);
    void ReadList();
    // Writes the non-empty entries; the values of empty positions are removed.
    void WriteList() const;

    std::size_t GetSize() const { return entries_.size(); }
    const std::string& operator[](std::size_t i) const { return entries_[i]; }
    // The entry cut to DisplayNameMax characters; empty beyond the list.
    std::string GetDisplayName(std::size_t i) const;
    const std::string& GetSection() const { return section_; }

private:
    std::string section_;
    std::size_t capacity_;
    std::vector<std::string> entries_; // exactly capacity_ entries, empty ones at the end
};
