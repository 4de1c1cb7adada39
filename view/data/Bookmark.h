#pragma once
// A bookmark of the view: an entry number with a description, and the bookmarks of the open
// source ordered by entry number (compared unsigned). Several bookmarks may mark one entry; a
// new one goes after those already there, and erasing by entry removes all of them. Callers
// that want one bookmark per entry test before they insert.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <set>
#include <string>

struct Bookmark {
    std::string description;
    int entryNumber = 0;
};

struct BookmarkOrder {
    using is_transparent = void;
    static std::uint32_t Key(int entry) { return static_cast<std::uint32_t>(entry); }
    bool operator()(const Bookmark& a, const Bookmark& b) const { return Key(a.entryNumber) < Key(b.entryNumber); }
    bool operator()(const Bookmark& a, int b) const { return Key(a.entryNumber) < Key(b); }
    bool operator()(int a, const Bookmark& b) const { return Key(a) < Key(b.entryNumber); }
};

using BookmarkSet = std::multiset<Bookmark, BookmarkOrder>;

// The first bookmark of the entry, or null.
inline const Bookmark* FindFirstBookmark(const BookmarkSet& set, unsigned entry)
{
    const auto it = set.lower_bound(static_cast<int>(entry));
    return it != set.end() && static_cast<unsigned>(it->entryNumber) == entry ? &*it : nullptr;
}

inline bool HasBookmark(const BookmarkSet& set, unsigned entry)
{
    return FindFirstBookmark(set, entry) != nullptr;
}

// Removes every bookmark of the entry; answers how many went.
inline std::size_t EraseBookmarks(BookmarkSet& set, unsigned entry)
{
    const auto range = set.equal_range(static_cast<int>(entry));
    const auto count = static_cast<std::size_t>(std::distance(range.first, range.second));
    set.erase(range.first, range.second);
    return count;
}
