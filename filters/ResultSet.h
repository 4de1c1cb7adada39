#pragma once
// The outcome of one filter over a range of the open source: the ascending numbers of the
// entries that matched, the part of the range examined so far, the expression text and the
// compiled expression. Shared by the cache, the manager, the running filter stage and the
// readers; everything that changes or reads the numbers and the range holds the set's lock.
//
// The examined part is the range from GetFirst() to GetLast() less one gap: when the range
// was moved to begin earlier than the entries examined before, the entries in front of them
// still have to be examined (the hole). A set is reused only for entries it has examined; the
// last one examined is examined again when it was the log's last at the time and the log grew
// since, as its end may have been written then.

#include "core/LogGrowthMark.h"
#include "platform/CriticalSection.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace bel {
class BoolExp;
}

class ResultSet {
public:
    // No entry: the open end of a range, or "nothing examined".
    static constexpr std::uint32_t None = 0xFFFFFFFFu;

    // An inclusive range of entry numbers.
    struct Segment {
        std::uint32_t first;
        std::uint32_t last;
        bool operator==(const Segment&) const = default;
    };

    // A new set: no entries, first = last = None.
    ResultSet(std::string text, std::shared_ptr<bel::BoolExp> expression);

    ResultSet(const ResultSet&) = delete;
    ResultSet& operator=(const ResultSet&) = delete;

    std::shared_ptr<bel::BoolExp> GetBoolExp() const { return expression; }
    std::string GetExpressionText() const { return text; }

    // Reads the set under its lock for as long as the reader lives.
    class Reader {
    public:
        explicit Reader(const ResultSet& set) : set(set), lock(set.lock) {}
        const std::vector<std::uint32_t>& Entries() const { return set.entries; }
        std::uint32_t First() const { return set.first; }
        std::uint32_t Last() const { return set.last; }

    private:
        const ResultSet& set;
        ScopedLock lock;
    };

    // Each of these takes the lock for its own moment.
    std::size_t Size() const;
    // Entry number of list item i, None beyond the end.
    std::uint32_t At(std::size_t i) const;
    bool Contains(std::uint32_t entry) const;
    std::uint32_t GetFirst() const;
    std::uint32_t GetLast() const;
    // The entries in front of the examined ones that are still to be examined; None, None when
    // there are none.
    Segment GetHole() const;
    std::vector<std::uint32_t> CopyEntries() const;

    // Evaluation errors met while the set was filled (the entries concerned did not match).
    unsigned GetErrorCount() const;
    bool HadErrors() const { return GetErrorCount() != 0; }
    std::string GetFirstError() const;

    // Empties the numbers; the range stays.
    void Clear();

    // The operations of the filter manager and the filter stage.

    // The first entry of the range of a new set, before any stage sees it.
    void SetFirst(std::uint32_t first);
    // Drops the numbers above last; when there were some, last becomes the set's last.
    void TrimAfter(std::uint32_t last);
    // Keeps only what lies in the range from first to last and makes first the set's first.
    // Entries in front of those examined become the hole.
    void ClipTo(std::uint32_t first, std::uint32_t last);
    // No numbers, nothing examined, first = last = None.
    void ResetRange();
    // Removes the number; false when the set did not hold it.
    bool Erase(std::uint32_t entry);
    // A resume over the range from first to last at now would read nothing and change nothing:
    // every entry of the range is examined, and the last examined one is not to be examined
    // again.
    bool ResumeReadsNothing(std::uint32_t first, std::uint32_t last, const LogGrowthMark& now) const;
    // What a run over the range from first to last still has to read: the hole (None, None
    // when there is none) and then the entries from start on (the larger of first and the
    // last entry examined plus one). A set that has examined nothing takes first as its first
    // entry; a range that begins in front of the entries examined makes that part the hole,
    // and one that begins after them (a gap between) starts the set over at its first entry.
    // now: how far the log has grown; the entry examined as the log's last is examined again
    // only when it differs from the mark of that examination (without it, always).
    struct ResumePlan {
        Segment hole;
        std::uint32_t start;
    };
    ResumePlan PrepareResume(std::uint32_t first, std::uint32_t last, std::optional<LogGrowthMark> now = {});
    // The entry examined as the log's last, or None when the last examined one had a successor
    // then (or nothing is examined).
    std::uint32_t GetLastMayGrow() const;
    // That entry reads otherwise than when it was examined, though the log kept its size: the
    // next resume examines it again.
    void ExamineLastAgain();
    // Takes the matches of one examined batch (ascending, inside the batch) and answers the
    // number of entries the set holds now. A batch of the hole is merged in front of the later
    // entries and shrinks the hole; any other batch is appended and becomes the set's last.
    // openEnd: the batch's last entry was the log's last when it was read, at mark; a resume
    // after the log grew examines it again.
    std::size_t AddBatch(std::uint32_t batchFirst, std::uint32_t batchLast, const std::vector<std::uint32_t>& matches,
                         bool openEnd = false, LogGrowthMark mark = {});
    // Counts an evaluation error; the first text is kept.
    void RecordError(const std::string& text);
    // Where matches came among the numbers the set held (a batch of the hole in front of later
    // entries), and how many, in the order they came. The list takes them to move what it
    // keeps by row with its entries; the set forgets them when they are taken, and when its
    // numbers are emptied or clipped.
    struct Insertion {
        std::size_t position;
        std::size_t count;
    };
    std::vector<Insertion> TakeInsertions();
    // Gives back the memory the numbers do not need, so a finished set costs 4 bytes a match.
    void Compact();
    // Merges the ascending numbers (duplicates allowed) into the set, each at its sorted place,
    // keeping only those of the examined part that the set does not hold yet; the unexamined
    // part gets them when it is filtered. Answers the set's size.
    std::size_t MergeEntries(const std::vector<std::uint32_t>& sorted);

    CriticalSection& GetLock() const { return lock; }

private:
    // Examined parts, ascending: none, one, or two around the hole.
    std::vector<Segment> ExaminedSegments() const;
    void Normalize();
    bool HasHole() const { return holeFirst != None; }

    mutable CriticalSection lock;
    std::vector<std::uint32_t> entries;
    std::uint32_t first = None;
    std::uint32_t last = None;
    std::uint32_t holeFirst = None;
    std::uint32_t holeLast = None;
    std::vector<Insertion> insertions;
    // The entry last was the log's last when it was examined, at lastMark.
    bool lastMayGrow = false;
    LogGrowthMark lastMark;
    const std::string text;
    const std::shared_ptr<bel::BoolExp> expression;
    unsigned errorCount = 0;
    std::string firstError;
};
