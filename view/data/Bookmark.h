#pragma once
// A bookmark of the view: an entry number with a description, and the set of them ordered by
// entry number (one bookmark per entry). The tools insert into the set directly.

#include <set>
#include <string>

struct Bookmark {
    std::string description = "[Untitled]";
    int entryNumber = 0;
};

struct BookmarkOrder {
    using is_transparent = void;
    bool operator()(const Bookmark& a, const Bookmark& b) const { return a.entryNumber < b.entryNumber; }
    bool operator()(const Bookmark& a, int b) const { return a.entryNumber < b; }
    bool operator()(int a, const Bookmark& b) const { return a < b.entryNumber; }
};

using BookmarkSet = std::set<Bookmark, BookmarkOrder>;
