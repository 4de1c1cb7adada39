/*
 * Carries a list's selection across a rebuild by turning row numbers into entry numbers and back.
 * KeepRows has to run while entryOf still answers for the old rows, PlaceRows once the new ones
 * can be searched; in between only entry numbers are held.
 */
#include "view/data/KeptRows.h"

#include <algorithm>

KeptRows KeepRows(const RowState& rows, long count, const std::function<std::uint32_t(long)>& entryOf)
{
    KeptRows kept;
    if (count <= 0)
        return kept;
    for (const auto& [first, last] : rows.ranges) {
        const long from = std::max(0L, first);
        const long to = std::min(last, count - 1);
        if (from <= to)
            kept.runs.emplace_back(entryOf(from), entryOf(to));
    }
    const auto entry = [&](long row) { return row >= 0 && row < count ? entryOf(row) : KeptRows::None; };
    kept.focus = entry(rows.focus);
    kept.anchor = entry(rows.anchor);
    kept.top = entry(rows.top);
    // A lone last row follows the end; several rows selected stay as they are.
    const bool othersSelected = std::any_of(rows.ranges.begin(), rows.ranges.end(), [&](const auto& range) {
        return range.first != rows.focus || range.second != rows.focus;
    });
    // This also holds with nothing selected, as long as the focus is on the last row.
    kept.followsEnd = rows.focus == count - 1 && !othersSelected;
    return kept;
}

RowState PlaceRows(const KeptRows& kept, long count, const std::function<long(std::uint32_t)>& firstRowAtOrAfter)
{
    RowState rows;
    if (count <= 0)
        return rows;
    // None is tested first because None + 1 would wrap to 0 and find the first row.
    const auto rowAfter = [&](std::uint32_t entry) {
        return entry == KeptRows::None ? count : std::min(count, firstRowAtOrAfter(entry + 1));
    };
    for (const auto& [first, last] : kept.runs) {
        const long from = std::min(count, firstRowAtOrAfter(first));
        // With entries 10, 15, 30 now shown, run 10 to 20 gives from 0 and to 2 - 1 = 1; run 20 to
        // 20 gives from 2 and to 1, so it is dropped.
        const long to = rowAfter(last) - 1;
        if (from > to)
            continue;
        // Runs that now touch or overlap become one.
        if (!rows.ranges.empty() && rows.ranges.back().second + 1 >= from)
            rows.ranges.back().second = std::max(rows.ranges.back().second, to);
        else
            rows.ranges.emplace_back(from, to);
    }
    const auto exact = [&](std::uint32_t entry) -> long {
        if (entry == KeptRows::None)
            return -1;
        const long row = firstRowAtOrAfter(entry);
        // An entry still shown has the next entry number starting one row further; for a vanished
        // one both lookups give the same row.
        return row < count && rowAfter(entry) == row + 1 ? row : -1;
    };
    rows.focus = exact(kept.focus);
    rows.anchor = exact(kept.anchor);
    if (kept.top != KeptRows::None)
        rows.top = std::min(count - 1, firstRowAtOrAfter(kept.top));
    return rows;
}
