#pragma once
// The selection of a list of entries kept by entry number across a rebuild of its rows (a
// refresh of a filtered log): the selected runs, the focus, the Shift-selection anchor and the
// top row, and whether the view follows the end (the focus on the last row, no other row
// selected). The rows are placed again once the rebuild is complete; entries that are no rows
// any more drop out.

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

struct KeptRows {
    static constexpr std::uint32_t None = 0xFFFFFFFFu;

    // Runs of selected rows as the entries of their first and last row.
    std::vector<std::pair<std::uint32_t, std::uint32_t>> runs;
    std::uint32_t focus = None;
    std::uint32_t anchor = None;
    std::uint32_t top = None;
    bool followsEnd = false;
};

// The rows of a list, as one of these to keep or to be given back.
struct RowState {
    // Selected rows, first -> last, ascending and disjoint.
    std::vector<std::pair<long, long>> ranges;
    long focus = -1;
    long anchor = -1;
    long top = -1;
};

// entryOf: the entry shown by a row below count.
KeptRows KeepRows(const RowState& rows, long count, const std::function<std::uint32_t(long)>& entryOf);

// firstRowAtOrAfter: the first row whose entry is at or after the entry (count when none); rows
// hold ascending entries. A run keeps the rows between its two entries, those that came in
// between too; the focus and the anchor only their own entry's row; the top row the first row
// at or after its entry.
RowState PlaceRows(const KeptRows& kept, long count, const std::function<long(std::uint32_t)>& firstRowAtOrAfter);
