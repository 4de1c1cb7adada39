#pragma once
// The key under which the pair tools open and close pairs: the identifier (group 1 of the
// match) and the context column's text, compared byte by byte.

#include <cstdint>
#include <map>
#include <string>

struct PairKey {
    std::string identifier;
    std::string context;

    friend bool operator<(const PairKey& a, const PairKey& b)
    {
        // One comparison of each text (a tuple's order compares each twice).
        if (const int c = a.identifier.compare(b.identifier))
            return c < 0;
        return a.context.compare(b.context) < 0;
    }
    friend bool operator==(const PairKey& a, const PairKey& b)
    {
        return a.identifier == b.identifier && a.context == b.context;
    }
};

// Equal keys keep their arrival order (a multimap inserts behind equal keys), so the first
// element of a key is the oldest open one. Takes that element out; false when none is open.
template <class Map>
bool TakeOldest(Map& open, const PairKey& key, typename Map::mapped_type* value = nullptr)
{
    const auto it = open.lower_bound(key);
    if (it == open.end() || !(it->first == key))
        return false;
    if (value)
        *value = it->second;
    open.erase(it);
    return true;
}
