#pragma once
// The selected items of a list as sorted, disjoint ranges: selecting, testing and counting cost
// nothing per item, so selecting all of 100,000,000 rows is one range.

#include <map>

class ListSelection {
public:
    bool Contains(long item) const;
    // Number of selected items.
    long Count() const { return m_count; }
    bool Empty() const { return m_count == 0; }

    void Clear();
    // Selects or deselects the items first to last (inclusive; nothing when last < first).
    void Add(long first, long last);
    void Remove(long first, long last);
    void Set(long item, bool selected);

    // First and last selected item, -1 when none.
    long First() const;
    long Last() const;
    // First selected item after item (item -1: the first), -1 when none.
    long NextAfter(long item) const;

    // Drops every item at or after count.
    void Truncate(long count);
    // Items were inserted at index: later items move up by count (the new ones are not
    // selected).
    void InsertAt(long index, long count = 1);
    // The item at index was removed: later items move down by one.
    void RemoveAt(long index);

    // The ranges, first -> last.
    const std::map<long, long>& Ranges() const { return m_ranges; }

private:
    std::map<long, long> m_ranges;
    long m_count = 0;
};
