/*
 * Keeps the selected rows as a map from the first to the last number of each range, with their
 * total held beside it in m_count. Add clears its own stretch through Remove and then merges with
 * neighbours, so ranges neither overlap nor touch, and a lookup needs to examine just one
 * candidate. InsertAt and RemoveAt renumber by rebuilding the map, at a cost that grows with the
 * number of ranges, not of items.
 */
#include "controls/ListSelection.h"

#include <iterator>
#include <utility>
#include <vector>

bool ListSelection::Contains(long item) const
{
    // Finds the first range that starts after item, so only the one before it can hold item: with
    // 3-5 and 9-12, item 10 steps back to 9-12.
    auto it = m_ranges.upper_bound(item);
    if (it == m_ranges.begin())
        return false;
    --it;
    return item <= it->second;
}

void ListSelection::Clear()
{
    m_ranges.clear();
    m_count = 0;
}

void ListSelection::Add(long first, long last)
{
    if (last < first)
        return;
    // Emptying the stretch first keeps items already selected from being counted twice. Adding 6-8
    // between 3-5 and 9-12 then joins both into 3-12.
    Remove(first, last);
    // Join neighbours that touch the new range.
    auto next = m_ranges.find(last + 1);
    if (next != m_ranges.end()) {
        last = next->second;
        m_count -= next->second - next->first + 1;
        m_ranges.erase(next);
    }
    auto it = m_ranges.lower_bound(first);
    if (it != m_ranges.begin()) {
        auto prev = std::prev(it);
        if (prev->second == first - 1) {
            first = prev->first;
            m_count -= prev->second - prev->first + 1;
            m_ranges.erase(prev);
        }
    }
    m_ranges[first] = last;
    m_count += last - first + 1;
}

void ListSelection::Remove(long first, long last)
{
    if (last < first || m_ranges.empty())
        return;
    // The search passes over a range that starts at or before first, so the step back picks it up
    // when it reaches into the stretch.
    auto it = m_ranges.upper_bound(first);
    if (it != m_ranges.begin()) {
        auto prev = std::prev(it);
        if (prev->second >= first)
            it = prev;
    }
    // Holds what sticks out on either side: removing 5-6 from 3-9 takes 7 off the count, then puts
    // back 3-4 and 7-9, which add 5.
    std::vector<std::pair<long, long>> keep;
    while (it != m_ranges.end() && it->first <= last) {
        const long a = it->first;
        const long b = it->second;
        m_count -= b - a + 1;
        it = m_ranges.erase(it);
        if (a < first)
            keep.emplace_back(a, first - 1);
        if (b > last)
            keep.emplace_back(last + 1, b);
    }
    for (const auto& [a, b] : keep) {
        m_ranges[a] = b;
        m_count += b - a + 1;
    }
}

void ListSelection::Set(long item, bool selected)
{
    if (selected)
        Add(item, item);
    else
        Remove(item, item);
}

long ListSelection::First() const
{
    return m_ranges.empty() ? -1 : m_ranges.begin()->first;
}

long ListSelection::Last() const
{
    return m_ranges.empty() ? -1 : m_ranges.rbegin()->second;
}

long ListSelection::NextAfter(long item) const
{
    const long from = item + 1;
    auto it = m_ranges.upper_bound(from);
    if (it != m_ranges.begin()) {
        auto prev = std::prev(it);
        if (prev->second >= from)
            return from;
    }
    return it == m_ranges.end() ? -1 : it->first;
}

void ListSelection::Truncate(long count)
{
    if (count <= 0) {
        Clear();
        return;
    }
    // On an empty selection Last() is -1, below count, so Remove does nothing.
    Remove(count, Last());
}

void ListSelection::InsertAt(long index, long inserted)
{
    if (inserted <= 0)
        return;
    std::map<long, long> shifted;
    long count = 0;
    for (const auto& [a, b] : m_ranges) {
        // The second part starts as an empty range (1 to 0), skipped below unless index splits the
        // range: inserting 2 at 5 turns 3-8 into 3-4 and 7-10.
        std::pair<long, long> parts[2] = {{a, b}, {1, 0}};
        if (a < index && b >= index)
            parts[0] = {a, index - 1}, parts[1] = {index + inserted, b + inserted};
        else if (a >= index)
            parts[0] = {a + inserted, b + inserted};
        for (const auto& [x, y] : parts) {
            if (y >= x) {
                shifted[x] = y;
                count += y - x + 1;
            }
        }
    }
    m_ranges = std::move(shifted);
    m_count = count;
}

void ListSelection::RemoveAt(long index)
{
    // After this no range holds index, so each lies wholly before or after it.
    Remove(index, index);
    std::map<long, long> shifted;
    for (const auto& [a, b] : m_ranges) {
        if (a > index)
            shifted[a - 1] = b - 1;
        else
            shifted[a] = b;
    }
    m_ranges.clear();
    m_count = 0;
    // Ranges on both sides of the removed item may now touch.
    for (const auto& [a, b] : shifted)
        Add(a, b);
}
