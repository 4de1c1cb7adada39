#include "filters/ResultSet.h"

#include <algorithm>
#include <iterator>

ResultSet::ResultSet(std::string text, std::shared_ptr<bel::BoolExp> expression)
    : text(std::move(text)), expression(std::move(expression))
{
}

std::size_t ResultSet::Size() const
{
    ScopedLock guard(lock);
    return entries.size();
}

std::uint32_t ResultSet::At(std::size_t i) const
{
    ScopedLock guard(lock);
    return i < entries.size() ? entries[i] : None;
}

bool ResultSet::Contains(std::uint32_t entry) const
{
    ScopedLock guard(lock);
    return std::binary_search(entries.begin(), entries.end(), entry);
}

std::uint32_t ResultSet::GetFirst() const
{
    ScopedLock guard(lock);
    return first;
}

std::uint32_t ResultSet::GetLast() const
{
    ScopedLock guard(lock);
    return last;
}

ResultSet::Segment ResultSet::GetHole() const
{
    ScopedLock guard(lock);
    return {holeFirst, holeLast};
}

std::vector<std::uint32_t> ResultSet::CopyEntries() const
{
    ScopedLock guard(lock);
    return entries;
}

unsigned ResultSet::GetErrorCount() const
{
    ScopedLock guard(lock);
    return errorCount;
}

std::string ResultSet::GetFirstError() const
{
    ScopedLock guard(lock);
    return firstError;
}

void ResultSet::Clear()
{
    ScopedLock guard(lock);
    entries.clear();
    insertions.clear();
}

void ResultSet::SetFirst(std::uint32_t first_)
{
    ScopedLock guard(lock);
    first = first_;
}

std::vector<ResultSet::Segment> ResultSet::ExaminedSegments() const
{
    std::vector<Segment> segments;
    if (first == None || last == None || last < first)
        return segments;
    if (!HasHole()) {
        segments.push_back({first, last});
        return segments;
    }
    if (holeFirst > first)
        segments.push_back({first, holeFirst - 1});
    if (holeLast < last)
        segments.push_back({holeLast + 1, last});
    return segments;
}

// A hole that reaches the last entry examined leaves nothing examined behind it: the examined
// part ends in front of the hole, or where it ended when that lies further in front still. A
// last entry in front of the first means nothing was examined at all.
void ResultSet::Normalize()
{
    if (HasHole() && (holeLast >= last || last == None)) {
        if (last == None || last >= holeFirst)
            last = holeFirst - 1;
        holeFirst = holeLast = None;
    }
    if (HasHole() && holeFirst > holeLast)
        holeFirst = holeLast = None;
    if (first != None && last != None && last < first)
        last = first - 1;
}

void ResultSet::TrimAfter(std::uint32_t newLast)
{
    ScopedLock guard(lock);
    auto above = std::upper_bound(entries.begin(), entries.end(), newLast);
    if (above != entries.end()) {
        entries.erase(above, entries.end());
        last = newLast;
        lastMayGrow = false;
    }
    Normalize();
}

void ResultSet::ClipTo(std::uint32_t newFirst, std::uint32_t newLast)
{
    ScopedLock guard(lock);
    insertions.clear();
    std::vector<Segment> kept;
    for (const Segment& s : ExaminedSegments()) {
        const std::uint32_t from = std::max(s.first, newFirst);
        if (from <= s.last)
            kept.push_back({from, s.last});
    }
    holeFirst = holeLast = None;
    const std::uint32_t oldLast = last;
    if (kept.empty()) {
        entries.clear();
        first = newFirst;
        last = newFirst - 1;
        lastMayGrow = false;
        return;
    }
    // Two gaps cannot be kept apart: the part in front of the second one is examined again.
    if (kept.size() == 2 && kept[0].first > newFirst) {
        entries.erase(std::lower_bound(entries.begin(), entries.end(), kept[0].first),
                      std::upper_bound(entries.begin(), entries.end(), kept[0].last));
        kept.erase(kept.begin());
    }
    if (kept[0].first > newFirst) {
        holeFirst = newFirst;
        holeLast = kept[0].first - 1;
    } else if (kept.size() == 2) {
        holeFirst = kept[0].last + 1;
        holeLast = kept[1].first - 1;
    }
    entries.erase(entries.begin(), std::lower_bound(entries.begin(), entries.end(), newFirst));
    first = newFirst;
    last = kept.back().last;
    auto above = std::upper_bound(entries.begin(), entries.end(), newLast);
    if (above != entries.end()) {
        entries.erase(above, entries.end());
        last = newLast;
    }
    if (last != oldLast)
        lastMayGrow = false;
    Normalize();
}

void ResultSet::ResetRange()
{
    ScopedLock guard(lock);
    entries.clear();
    insertions.clear();
    first = last = None;
    holeFirst = holeLast = None;
    lastMayGrow = false;
}

bool ResultSet::Erase(std::uint32_t entry)
{
    ScopedLock guard(lock);
    auto it = std::lower_bound(entries.begin(), entries.end(), entry);
    if (it == entries.end() || *it != entry)
        return false;
    entries.erase(it);
    return true;
}

bool ResultSet::ResumeReadsNothing(std::uint32_t rangeFirst, std::uint32_t rangeLast, const LogGrowthMark& now) const
{
    ScopedLock guard(lock);
    if (HasHole() || first == None || last == None || first > rangeFirst || last + 1 < rangeFirst)
        return false;
    // The last entry, if it may have grown, counts only inside the range.
    if (lastMayGrow && now != lastMark && (rangeLast == None || last <= rangeLast))
        return false;
    return rangeLast == None || last >= rangeLast;
}

ResultSet::ResumePlan ResultSet::PrepareResume(std::uint32_t rangeFirst, std::uint32_t rangeLast,
                                               std::optional<LogGrowthMark> now)
{
    ScopedLock guard(lock);
    // A log that did not grow holds the entry as it was read: nothing to examine again, but a
    // later resume after growth still must.
    const bool grown = !now || *now != lastMark;
    if (lastMayGrow && grown && !ExaminedSegments().empty()) {
        // The log's last entry when it was examined may have been cut short (a line whose end
        // was not written yet): it counts as not examined, so the run looks at it again.
        const auto it = std::lower_bound(entries.begin(), entries.end(), last);
        if (it != entries.end() && *it == last)
            entries.erase(it);
        --last;
        Normalize();
    }
    if (grown)
        lastMayGrow = false;
    if (ExaminedSegments().empty()) {
        entries.clear();
        first = rangeFirst;
        last = rangeFirst - 1;
        holeFirst = holeLast = None;
    } else if (rangeFirst < first || rangeFirst > last + 1 || (HasHole() && rangeFirst > holeFirst)) {
        // Entries in front of the examined ones have never been looked at, nor have those
        // between the examined ones and a range that begins after them; a hole that begins in
        // front of the range is cut at the range's first entry. (The lock is re-entrant.)
        ClipTo(rangeFirst, None);
    }
    ResumePlan plan{{None, None}, std::max(rangeFirst, last + 1)};
    if (HasHole() && holeFirst <= rangeLast)
        plan.hole = {holeFirst, std::min(holeLast, rangeLast)};
    return plan;
}

std::uint32_t ResultSet::GetLastMayGrow() const
{
    ScopedLock guard(lock);
    return lastMayGrow && !ExaminedSegments().empty() ? last : None;
}

void ResultSet::ExamineLastAgain()
{
    ScopedLock guard(lock);
    // No log's growth has this mark.
    if (lastMayGrow)
        lastMark = LogGrowthMark{~std::uint64_t(0), ~std::uint64_t(0)};
}

std::size_t ResultSet::AddBatch(std::uint32_t batchFirst, std::uint32_t batchLast,
                                const std::vector<std::uint32_t>& matches, bool openEnd, LogGrowthMark mark)
{
    ScopedLock guard(lock);
    if (HasHole() && batchFirst >= holeFirst && batchLast <= holeLast) {
        const auto at = std::lower_bound(entries.begin(), entries.end(), batchFirst);
        if (!matches.empty() && at != entries.end())
            insertions.push_back({static_cast<std::size_t>(at - entries.begin()), matches.size()});
        entries.insert(at, matches.begin(), matches.end());
        if (batchLast >= holeLast)
            holeFirst = holeLast = None;
        else
            holeFirst = batchLast + 1;
    } else {
        entries.insert(entries.end(), matches.begin(), matches.end());
        last = batchLast;
        lastMayGrow = openEnd;
        lastMark = mark;
    }
    return entries.size();
}

std::vector<ResultSet::Insertion> ResultSet::TakeInsertions()
{
    ScopedLock guard(lock);
    std::vector<Insertion> taken;
    taken.swap(insertions);
    return taken;
}

void ResultSet::RecordError(const std::string& message)
{
    ScopedLock guard(lock);
    if (errorCount++ == 0)
        firstError = message;
}

void ResultSet::Compact()
{
    ScopedLock guard(lock);
    if (entries.capacity() - entries.size() > entries.size() / 64 + 256)
        entries.shrink_to_fit();
}

std::size_t ResultSet::MergeEntries(const std::vector<std::uint32_t>& sorted)
{
    ScopedLock guard(lock);
    const std::vector<Segment> examined = ExaminedSegments();
    std::vector<std::uint32_t> added;
    added.reserve(sorted.size());
    for (const std::uint32_t entry : sorted) {
        const bool inside = std::any_of(examined.begin(), examined.end(),
                                        [entry](const Segment& s) { return entry >= s.first && entry <= s.last; });
        if (inside && (added.empty() || added.back() != entry))
            added.push_back(entry);
    }
    if (added.empty())
        return entries.size();
    std::vector<std::uint32_t> merged;
    merged.reserve(entries.size() + added.size());
    // Each run of new numbers in front of numbers held is an insertion, at its place in the
    // merged set: the list moves its rows by them in that order.
    std::vector<Insertion> runs;
    auto held = entries.begin();
    for (const std::uint32_t entry : added) {
        const auto at = std::lower_bound(held, entries.end(), entry);
        merged.insert(merged.end(), held, at);
        held = at;
        if (held != entries.end() && *held == entry)
            continue;
        if (held != entries.end()) {
            if (!runs.empty() && runs.back().position + runs.back().count == merged.size())
                ++runs.back().count;
            else
                runs.push_back({merged.size(), 1});
        }
        merged.push_back(entry);
    }
    merged.insert(merged.end(), held, entries.end());
    insertions.insert(insertions.end(), runs.begin(), runs.end());
    entries.swap(merged);
    return entries.size();
}
