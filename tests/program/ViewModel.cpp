// The rules of the view as a user expects them, over the log's bytes and the steps (see
// ViewModel.h). Each step changes the logical state at once; ViewModelCompare.cpp checks a
// settled program against it.

#include "ViewModel.h"

#include <algorithm>

namespace viewmodel {

namespace {

bool Holds(const std::string& bytes, std::uint64_t begin, const std::string& held)
{
    return begin + held.size() <= bytes.size() && bytes.compare(begin, held.size(), held) == 0;
}

bool Contains(const std::vector<unsigned>& sorted, unsigned entry)
{
    return std::binary_search(sorted.begin(), sorted.end(), entry);
}

} // namespace

// ---- The refresh's look at the file

FileSeen SeenAtOpen(const FileNow& now)
{
    FileSeen seen;
    if (!now.exists)
        return seen;
    seen.known = true;
    seen.inode = now.inode;
    seen.size = now.bytes.size();
    seen.state = FileSeen::State::Known;
    seen.head = now.bytes.substr(0, std::min<std::uint64_t>(now.bytes.size(), DigestBytes));
    return seen;
}

FileChange CheckFile(const FileNow& now, FileSeen& seen)
{
    if (!now.exists)
        return FileChange::Missing;
    if (!seen.known) {
        seen.known = true;
        seen.inode = now.inode;
        seen.size = now.bytes.size();
        return FileChange::Same;
    }
    if (now.inode != seen.inode || now.bytes.size() < seen.size || seen.state == FileSeen::State::Lost)
        return FileChange::Replaced;
    if (seen.state == FileSeen::State::Known &&
        (!Holds(now.bytes, seen.headBegin, seen.head) || !Holds(now.bytes, seen.tailBegin, seen.tail)))
        return FileChange::Replaced;
    seen.size = now.bytes.size();
    return FileChange::Same;
}

void NoteIndexed(const FileNow& now, FileSeen& seen)
{
    if (seen.state == FileSeen::State::Lost)
        return;
    if (!now.exists) {
        seen.state = FileSeen::State::Unknown;
        seen.head.clear();
        seen.tail.clear();
        return;
    }
    const std::vector<std::uint64_t> starts = EntryStarts(now.bytes);
    // Without entries the index rests on the whole file.
    const std::uint64_t end = starts.empty() ? now.bytes.size() : starts.back();
    const std::uint64_t length = std::min(end, DigestBytes);
    if (seen.state == FileSeen::State::Known &&
        (!Holds(now.bytes, seen.headBegin, seen.head) || !Holds(now.bytes, seen.tailBegin, seen.tail))) {
        seen.state = FileSeen::State::Lost;
        return;
    }
    seen.state = FileSeen::State::Known;
    seen.headBegin = 0;
    seen.head = now.bytes.substr(0, length);
    seen.tailBegin = end - length;
    seen.tail = now.bytes.substr(end - length, length);
}

// ---- Selections

ViewModel::Selection ViewModel::Unknown()
{
    Selection s;
    s.known = s.focusKnown = s.anchorKnown = false;
    return s;
}

ViewModel::Selection ViewModel::None()
{
    return Selection();
}

ViewModel::Selection ViewModel::Single(unsigned entry)
{
    Selection s;
    s.selected = {entry};
    s.focus = s.anchor = entry;
    return s;
}

ViewModel::Selection ViewModel::Ended(const Selection& s) const
{
    if (s.aim)
        return Resolved(*s.aim);
    if (s.last != Last::No) {
        const std::vector<unsigned> rows = Rows();
        // A filter's run that found no rows to end on leaves its last row to the filter's next
        // run (a refresh's), unless the user moves first.
        if (rows.empty() && filter_) {
            Selection owed = s;
            owed.last = Last::AtFilterEnd;
            return owed;
        }
        return rows.empty() ? None() : Single(rows.back());
    }
    return s;
}

ViewModel::Selection ViewModel::Resolved(unsigned entry) const
{
    const unsigned row = Resolve(entry);
    return row == NoEntry ? None() : Single(row);
}

template <class F>
void ViewModel::Fork(F f)
{
    std::vector<Selection> next;
    for (const Selection& s : sels_)
        for (Selection& made : f(s))
            if (std::find(next.begin(), next.end(), made) == next.end())
                next.push_back(std::move(made));
    if (next.size() > 6 || next.empty())
        next = {Unknown()};
    sels_ = std::move(next);
    KeepPaneOnFocus();
    unchanged_ = false;
}

template <class F>
void ViewModel::Each(F f)
{
    Fork([&f](Selection s) {
        f(s);
        return std::vector<Selection>{s};
    });
}

void ViewModel::Become(const Selection& selection)
{
    Fork([&selection](const Selection&) { return std::vector<Selection>{selection}; });
}

void ViewModel::KeepPaneOnFocus()
{
    // The text selected in the Message pane and its scroll belong to the entry it showed.
    if (!pane_)
        return;
    const unsigned entry = pane_->entry;
    const bool kept = std::all_of(sels_.begin(), sels_.end(), [this, entry](const Selection& s) {
        return s.Pending() ? Ended(s).focus == entry : s.focusKnown && s.focus == entry;
    });
    if (!kept)
        pane_.reset();
}

void ViewModel::NoteMove(const std::vector<Selection>& before)
{
    NoteStatus(before == sels_ ? Status::SelectedOrKeep : Status::Selected);
}

// ---- The model

ViewModel::ViewModel(std::string path) : path_(std::move(path))
{
}

void ViewModel::Open(const FileNow& file)
{
    file_ = file;
    seen_ = SeenAtOpen(file);
    sourceSize_ = file.bytes.size();
    content_ = SplitEntries(file.bytes);
    NoteIndexed(file_, seen_);
    Read();
    // The first indexing leaves the selection as it is: nothing is selected.
    sels_ = {None()};
    buildPending_ = true;
    steps_ = 1;
    statuses_.clear();
    NoteStatus(Status::Indexed);
}

void ViewModel::FileChanged(const FileNow& file, bool duringBuild)
{
    const std::string before = file_.bytes;
    file_ = file;
    // Appending leaves the entries read as they are, unless the last one had no line end. A
    // build that read the file as it was appended to may have read all of it.
    const std::string& read = readUnsure_ && file.inode == readInode_ ? before : readBytes_;
    const bool appended = file.bytes.size() >= read.size() && file.bytes.compare(0, read.size(), read) == 0 &&
                          (read.empty() || read.back() == '\n' || file.bytes.size() == read.size());
    const bool sameFile = file.exists && file.inode == readInode_;
    if (sameFile && !appended)
        stale_ = true;
    // The rows show the bytes read, or what was appended since (a last line read in part).
    const bool grown = sameFile && file.bytes.size() >= read.size() && file.bytes.compare(0, read.size(), read) == 0;
    if (!sameFile) {
        // The program goes on reading the file it has open; a build reads the file at the path,
        // so one replaced or deleted as a build ran leaves rows of either, or none, until a
        // refresh finds the change.
        if (duringBuild && readInode_ != 0) {
            garbled_ = true;
            if (file.exists)
                readable_.clear();
        }
    } else if (grown && !readable_.empty()) {
        readable_.resize(1);
        readable_.push_back(SplitEntries(file.bytes));
    } else {
        readable_.clear();
    }
    if (duringBuild && readInode_ != 0 && file.inode == readInode_) {
        // A build reads the file as it changes: it reads at least what was there before.
        readAtLeast_ = std::min(readUnsure_ ? readAtLeast_ : static_cast<unsigned>(content_.size()),
                                static_cast<unsigned>(content_.size()));
        readUnsure_ = true;
        appendsOnly_ =
            appendsOnly_ && file.bytes.size() >= before.size() && file.bytes.compare(0, before.size(), before) == 0;
        if (!appendsOnly_)
            garbled_ = true;
        // A view that followed the end goes on to the last row of what the build read.
        Each([this](Selection& s) {
            const std::vector<unsigned> rows = Rows();
            if (!s.Pending() && s.known && s.focusKnown && s.focus && !rows.empty() && *s.focus == rows.back() &&
                s.selected == std::vector<unsigned>{rows.back()}) {
                s = None();
                s.focusKnown = s.anchorKnown = false;
                s.last = Last::AtBuildEnd;
            }
        });
    }
    Nothing();
}

void ViewModel::Read()
{
    readBytes_ = file_.bytes;
    readInode_ = file_.inode;
    stale_ = false;
    readUnsure_ = false;
    appendsOnly_ = true;
    garbled_ = false;
    readable_ = {SplitEntries(readBytes_)};
}

void ViewModel::ReadPart(const Shown& now)
{
    // What the build read of the bytes appended while it ran: its entries, the last maybe in
    // part; a part that does not fit leaves the rows unknown until a refresh.
    readUnsure_ = false;
    const std::vector<std::string> entries = SplitEntries(file_.bytes);
    const unsigned n = now.sourceEntries;
    const bool fits = appendsOnly_ && n >= readAtLeast_ && n <= entries.size() &&
                      (n == 0 || entries[n - 1].compare(0, now.sourceLastText.size(), now.sourceLastText) == 0);
    appendsOnly_ = true;
    if (!fits) {
        garbled_ = true;
        return;
    }
    content_.assign(entries.begin(), entries.begin() + n);
    // The bytes its index rests on: up to the last entry as read, with its line end if read.
    std::uint64_t end = 0;
    if (n > 0) {
        content_.back() = now.sourceLastText;
        end = EntryStarts(file_.bytes)[n - 1] + now.sourceLastText.size();
        if (end < file_.bytes.size() && file_.bytes[end] == '\n')
            ++end;
    }
    readBytes_ = file_.bytes.substr(0, end);
    readable_ = {SplitEntries(readBytes_), entries};
    sizeUnsure_ = true;
}

FileChange ViewModel::Refresh(std::optional<bool> foundAnew)
{
    // A refresh builds in the foreground what a build before had not read, or builds anew, or
    // builds a burst in the background. A build before it ends first: one from the start that
    // was to end on its last row hands that to the filter's run, when a filter is on.
    if (filter_ &&
        std::any_of(sels_.begin(), sels_.end(), [](const Selection& s) { return s.last == Last::AtBuildEnd; }))
        Each([](Selection& s) {
            if (s.last == Last::AtBuildEnd)
                s.last = Last::AtFilterEnd;
        });
    buildPending_ = false;
    FileChange change = CheckFile(file_, seen_);
    if (change == FileChange::Same && reopenPending_)
        change = FileChange::Replaced;
    // A build read the file while it was written other than at its end: the bytes its index
    // rests on decide (a log cut below what it had read is written anew, one it had not read
    // that far is the same file).
    const bool garbled = garbled_ || (readUnsure_ && !appendsOnly_);
    if (garbled && foundAnew && change != FileChange::Missing) {
        change = *foundAnew ? FileChange::Replaced : FileChange::Same;
        rowsUnsure_ = true;
    }
    if (change == FileChange::Missing) {
        // The rows stay as they were read; the file may come back.
        NoteStatus(Status::Note, "File does not exist: " + path_);
        return change;
    }
    if (change == FileChange::Replaced) {
        Follow();
        return change;
    }
    if (garbled) {
        // Its rows were of several versions: which selection they led to is not known.
        sels_ = {Unknown()};
        pane_.reset();
    }
    // How far the program had read is known only roughly: the refresh may read nothing, or a
    // burst in the background.
    const bool unsure = sizeUnsure_ || readUnsure_ || garbled;
    sizeUnsure_ = false;
    std::vector<std::string> fresh = SplitEntries(file_.bytes);
    const std::uint64_t size = file_.bytes.size();
    const bool readsNothing = size == sourceSize_ && fresh == content_;
    const bool grew = size > sourceSize_;
    const bool burst = size > sourceSize_ + GrowthThreshold;
    if (burst || unsure)
        buildPending_ = true;
    if (filter_ && !readsNothing)
        runPending_ = true;
    sourceSize_ = size;
    const std::vector<unsigned> before = Rows();
    content_ = std::move(fresh);
    NoteIndexed(file_, seen_);
    Read();
    if (readsNothing) {
        // A filtered refresh stops the run and handles its end at once when the run read
        // everything there is: the selection the run's end makes may be made now.
        if (filter_ && runPending_)
            Fork([this](const Selection& s) {
                return s.Pending() ? std::vector<Selection>{s, Ended(s)} : std::vector<Selection>{s};
            });
        Nothing();
        return change;
    }
    const std::vector<unsigned> after = Rows();
    // A run to end on its last row may end as the refresh starts, which handles the end of the
    // build the run followed: its row is the last before the growth, followed from there.
    if (filter_ && !before.empty())
        Fork([&](const Selection& s) {
            if (s.last != Last::AtFilterEnd)
                return std::vector<Selection>{s};
            return std::vector<Selection>{s, Single(before.back())};
        });
    Each([&](Selection& s) {
        // A filter just applied goes on aiming at its entry through the refresh; a build or run
        // that is to end on the last row still does.
        if (s.Pending())
            return;
        // A focused last row, selected alone or with nothing selected, follows the end.
        const bool loneLast = s.known && s.focusKnown && s.focus && !before.empty() && *s.focus == before.back() &&
                              (s.selected.empty() || (s.selected.size() == 1 && s.selected.front() == *s.focus));
        // Filtered, the log's growth puts the rows back following the end, also when no match
        // came: the last row is selected then (a range with a set end gains nothing).
        const bool filteredGrowth = filter_ && grew && rangeEnd_ == NoEntry;
        if (loneLast && !after.empty() && (after.back() != before.back() || filteredGrowth)) {
            if (filter_)
                followedFrom_ = Followed{after.back(), s};
            s = Single(after.back());
            return;
        }
        // Entries that are no longer rows (a last entry written again) lose their selection.
        if (s.known) {
            std::vector<unsigned> kept;
            std::set_intersection(s.selected.begin(), s.selected.end(), after.begin(), after.end(),
                                  std::back_inserter(kept));
            s.selected = kept;
        }
        if (s.focusKnown && s.focus && !Contains(after, *s.focus))
            s.focusKnown = s.anchorKnown = false;
    });
    // The place read in the Message pane belongs to the entry: its text read further keeps it
    // while the entry stays focused.
    if (pane_ && pane_->entry < content_.size() && content_[pane_->entry] != pane_->text) {
        const unsigned entry = pane_->entry;
        const bool focused = std::all_of(sels_.begin(), sels_.end(), [entry](const Selection& s) {
            return !s.Pending() && s.focusKnown && s.focus == entry;
        });
        if (focused && content_[entry].compare(0, pane_->text.size(), pane_->text) == 0)
            pane_->text = content_[entry];
        else
            pane_.reset();
    } else if (pane_ && pane_->entry >= content_.size()) {
        pane_.reset();
    }
    // A last entry written again in place at the same size: the texts are read anew, and the
    // rules say nothing of the status line then.
    // Filtered rows of a range with a set end gain nothing: the status line stays (a burst read
    // in the background runs the filter again, which counts).
    if (unsure)
        NoteStatus(Status::Any);
    else if (grew && filter_ && rangeEnd_ != NoEntry && after == before && !burst)
        NoteStatus(Status::Keep);
    else
        NoteStatus(grew ? (filter_ ? Status::Filtered : Status::Indexed) : Status::Any);
    return change;
}

void ViewModel::Follow()
{
    const std::vector<unsigned> before = Rows();
    rangeBegin_ = 0;
    rangeEnd_ = NoEntry;
    pane_.reset();
    seen_ = FileSeen();
    seen_.known = file_.exists;
    seen_.inode = file_.inode;
    seen_.size = file_.bytes.size();
    if (file_.bytes.empty()) {
        // A text log without bytes does not open; the next refresh tries again.
        failed_ = reopenPending_ = true;
        content_.clear();
        sourceSize_ = 0;
        Read();
        Become(None());
        NoteStatus(Status::NotePrefix, "Error opening");
        return;
    }
    failed_ = reopenPending_ = false;
    buildPending_ = true;
    if (filter_)
        runPending_ = true;
    seen_ = SeenAtOpen(file_);
    sourceSize_ = file_.bytes.size();
    content_ = SplitEntries(file_.bytes);
    NoteIndexed(file_, seen_);
    Read();
    // Nothing of the old contents stays selected; a view that showed the last row shows the
    // new last row when the build from the start ends (a filter the user applies meanwhile with
    // nothing selected may leave nothing selected).
    Selection building = None();
    building.focusKnown = building.anchorKnown = false;
    building.last = Last::AtBuildEnd;
    const Selection last = Ended(building);
    const bool unsure = rowsUnsure_;
    rowsUnsure_ = false;
    Fork([&](const Selection& s) {
        if (!s.focusKnown || s.Pending() || unsure)
            return std::vector<Selection>{None(), last, building};
        const bool following = s.focus && !before.empty() && *s.focus == before.back();
        return following ? std::vector<Selection>{last, building} : std::vector<Selection>{None()};
    });
    NoteStatus(Status::Note, "File written anew, indexed from its start: " + path_);
}

void ViewModel::ApplyNumbered(int number)
{
    const FilterDef& filter = NumberedFilters()[static_cast<std::size_t>(number - 1)];
    if (!filter.compiles) {
        // Its box, and nothing else.
        ++boxesExpected_;
        Nothing();
        return;
    }
    // Its box alone is ticked; the editor shows it when it showed the quick filter.
    ticks_ = {number};
    if (shown_ == 0)
        shown_ = number;
    Apply(filter);
}

void ViewModel::ApplyQuick(int index)
{
    const FilterDef& filter = QuickFilters()[static_cast<std::size_t>(index)];
    if (!filter.compiles) {
        // Its box, and nothing else.
        ++boxesExpected_;
        Nothing();
        return;
    }
    ticks_.clear();
    shown_ = 0;
    lastQuick_ = filter;
    Apply(*lastQuick_);
}

void ViewModel::TickBox(int number)
{
    // A box ticked or unticked switches the filter off; one ticked while the editor showed the
    // quick filter is shown there.
    FilterNone();
    const bool ticked = !ticks_.erase(number);
    if (ticked)
        ticks_.insert(number);
    if (ticked && shown_ == 0)
        shown_ = number;
    unchanged_ = false;
}

void ViewModel::TypeQuick(int index)
{
    shown_ = 0;
    lastQuick_ = QuickFilters()[static_cast<std::size_t>(index)];
    Nothing();
}

void ViewModel::ApplyFilterBy(const std::vector<unsigned>& entries)
{
    std::vector<std::string> texts;
    for (const unsigned entry : entries) {
        if (entry >= content_.size()) {
            SelectionUnknown();
            StatusUnknown();
            return;
        }
        if (std::find(texts.begin(), texts.end(), content_[entry]) == texts.end())
            texts.push_back(content_[entry]);
    }
    if (texts.empty()) {
        Nothing();
        return;
    }
    ticks_.clear();
    shown_ = 0;
    lastQuick_ = FilterByTexts(texts);
    Apply(*lastQuick_);
}

void ViewModel::Apply(const FilterDef& filter)
{
    // The rows of the filter before: a run of it that was to end on its last row may have.
    const std::vector<unsigned> before = Rows();
    const std::optional<unsigned> lastBefore =
        filter_ && !before.empty() ? std::optional<unsigned>(before.back()) : std::nullopt;
    filter_ = filter;
    // The first entry selected, or the one a run before still aims at: when the run ends, its
    // row or the next row after it, or the last row; nothing selected stays so. Until the run
    // ends nothing is selected and the run aims at the entry.
    Fork([this, &lastBefore, &before](const Selection& s) {
        // A build from the start that is to end on the last row may or may not still do so.
        if (s.last == Last::AtBuildEnd) {
            Selection none = None();
            none.focusKnown = none.anchorKnown = false;
            return std::vector<Selection>{s, none};
        }
        if (s.last == Last::AtFilterEnd) {
            // A run before that ended without rows selected nothing, and hands nothing on.
            if (!lastBefore) {
                Selection none = None();
                none.focusKnown = none.anchorKnown = false;
                return std::vector<Selection>{s, none};
            }
            // Else the run before selected its last row, which this run aims at.
            Selection pending = None();
            pending.focusKnown = pending.anchorKnown = false;
            pending.aim = *lastBefore;
            return std::vector<Selection>{s, Resolved(*lastBefore), pending};
        }
        if (!s.known && !s.aim)
            return std::vector<Selection>{Unknown()};
        const std::optional<unsigned> entry = s.aim                ? s.aim
                                              : s.selected.empty() ? std::nullopt
                                                                   : std::optional<unsigned>(s.selected.front());
        Selection none = None();
        none.focusKnown = none.anchorKnown = false;
        if (!entry) {
            // Nothing selected stays so, but one applied during a build ends on its last row.
            // Whether the build's end was handled before is certain only while its thread runs.
            Selection last = none;
            last.last = Last::AtFilterEnd;
            if (buildPending_ && indexing_)
                return std::vector<Selection>{last};
            if (buildPending_)
                return std::vector<Selection>{last, none};
            return std::vector<Selection>{none};
        }
        Selection pending = none;
        pending.aim = entry;
        std::vector<Selection> made{Resolved(*entry), pending};
        const bool lone = s.focusKnown && s.focus == entry && s.selected == std::vector<unsigned>{*entry};
        // The lone last row followed through a build in the background: the filter's run may
        // follow the end in its place.
        if (lone && buildPending_ && !before.empty() && *entry == before.back()) {
            Selection last = none;
            last.last = Last::AtFilterEnd;
            made.push_back(last);
        }
        // A filtered refresh's run that has not put its rows back: the row last before it is
        // the one selected.
        if (lone && runPending_ && followedFrom_ && *entry == followedFrom_->last) {
            const Selection& was = followedFrom_->before;
            if (!was.selected.empty()) {
                Selection old = none;
                old.aim = was.selected.front();
                made.push_back(Resolved(was.selected.front()));
                made.push_back(old);
            } else {
                made.push_back(none);
            }
        }
        return made;
    });
    followedFrom_.reset();
    runPending_ = true;
    NoteStatus(Status::Filtered);
}

void ViewModel::FilterNone()
{
    if (!filter_) {
        Nothing();
        return;
    }
    // A run to end on its last row may have ended before, its row selected.
    const std::vector<unsigned> filtered = Rows();
    const unsigned lastFiltered = filtered.empty() ? NoEntry : filtered.back();
    Fork([&](const Selection& s) {
        if (s.last != Last::AtFilterEnd || lastFiltered == NoEntry)
            return std::vector<Selection>{s};
        return std::vector<Selection>{s, Single(lastFiltered)};
    });
    // A run aiming at an entry may have selected its row, or the next one, among the rows it
    // found by now, over growth too: that row is kept.
    Fork([&](const Selection& s) {
        if (!s.aim || filtered.empty())
            return std::vector<Selection>{s};
        return std::vector<Selection>{s, Resolved(*s.aim)};
    });
    // A filtered refresh on the last row whose run has not put its rows back yet: the row that
    // was last before it is still the one selected.
    if (runPending_ && followedFrom_)
        Fork([&](const Selection& s) {
            const bool followed = !s.Pending() && s.known && s.focusKnown && s.focus == followedFrom_->last &&
                                  s.selected == std::vector<unsigned>{followedFrom_->last};
            if (!followed)
                return std::vector<Selection>{s};
            // Its build in the background shows the plain rows, which follow the end through it.
            Selection building = None();
            building.focusKnown = building.anchorKnown = false;
            building.last = Last::AtBuildEnd;
            if (buildPending_)
                return std::vector<Selection>{s, followedFrom_->before, building};
            return std::vector<Selection>{s, followedFrom_->before};
        });
    followedFrom_.reset();
    filter_.reset();
    // A filter applied during a build with nothing selected hands the last row on to the build's
    // end, when that is still to come.
    Fork([this](const Selection& s) {
        if (s.last != Last::AtFilterEnd)
            return std::vector<Selection>{s};
        Selection none = None();
        none.focusKnown = none.anchorKnown = false;
        Selection last = none;
        last.last = Last::AtBuildEnd;
        if (buildPending_ && indexing_)
            return std::vector<Selection>{last};
        if (buildPending_)
            return std::vector<Selection>{last, none};
        return std::vector<Selection>{none};
    });
    // The first selected entry is selected again among the plain rows (also the one a run
    // still aimed at).
    Each([this](Selection& s) {
        if (s.last == Last::AtBuildEnd) {
            // The build from the start still ends on the last row, a plain one now.
        } else if (s.aim) {
            // An entry the rows do not reach: it stays aimed at while a build may add it, else
            // the last row stands in.
            const unsigned aim = *s.aim;
            if (aim <= RangeLast() || !buildPending_)
                s = Resolved(aim);
            else {
                s = None();
                s.focusKnown = s.anchorKnown = false;
                s.aim = aim;
            }
        } else if (!s.known)
            s = Unknown();
        else if (!s.selected.empty())
            s = Single(s.selected.front());
        // Nothing selected: the focus stays with its entry, a plain row too.
    });
    NoteStatus(Status::Indexed);
}

void ViewModel::ToggleFilter()
{
    if (filter_) {
        FilterNone();
        return;
    }
    // The ticked filters, joined by OR, else the filter the editor shows (ticked then), else the
    // quick filter's text. One that does not compile shows its box and changes nothing but it.
    std::optional<FilterDef> chosen = lastQuick_;
    if (ticks_.empty() && shown_ != 0) {
        ApplyNumbered(shown_);
        return;
    }
    if (!ticks_.empty()) {
        FilterDef joined;
        for (const int number : ticks_) {
            const FilterDef& ticked = NumberedFilters()[static_cast<std::size_t>(number - 1)];
            joined.key += (joined.key.empty() ? "" : " OR ") + ticked.key;
            joined.anyOf.insert(joined.anyOf.end(), ticked.anyOf.begin(), ticked.anyOf.end());
            joined.compiles = number == *ticks_.begin() ? ticked.compiles : joined.compiles && ticked.compiles;
        }
        chosen = joined;
    }
    if (!chosen) {
        Nothing();
        return;
    }
    if (!chosen->compiles) {
        ++boxesExpected_;
        Nothing();
        return;
    }
    Apply(*chosen);
}

void ViewModel::RangeSetBegin(unsigned selected)
{
    if (selected == NoEntry || selected == rangeBegin_) {
        Nothing();
        return;
    }
    rangeBegin_ = selected;
    if (filter_)
        runPending_ = true;
    // Filtered, the run that the new range resumes selects the entry when it ends.
    Selection pending = None();
    pending.focusKnown = pending.anchorKnown = false;
    pending.aim = selected;
    Fork([&](const Selection&) {
        return filter_ ? std::vector<Selection>{Single(selected), pending} : std::vector<Selection>{Single(selected)};
    });
    NoteStatus(Status::Any);
}

void ViewModel::RangeSetEnd(unsigned selected, bool duringBuild, unsigned entriesRead)
{
    if (selected == NoEntry) {
        Nothing();
        return;
    }
    if (duringBuild) {
        // The build stops where it got to, past the entry: how far only the next look tells.
        readAtLeast_ = std::min(readUnsure_ ? readAtLeast_ : static_cast<unsigned>(content_.size()), selected + 1);
        readUnsure_ = true;
        sizeUnsure_ = true;
    }
    unchanged_ = false;
    NoteStatus(Status::Any);
    if (selected == RangeLast())
        return;
    // A build that ended read a part of what was appended as it ran, which the model learns only
    // at a look: how far decides whether the entry is the last, and the end open.
    const std::size_t entries = readUnsure_ && !duringBuild && entriesRead != NoEntry ? entriesRead : content_.size();
    rangeEnd_ = selected + 1 < entries ? selected : NoEntry;
    // The rows after the new end go, and their selection with them.
    Each([selected](Selection& s) {
        const bool focused = s.focusKnown && s.focus == selected;
        s = Single(selected);
        if (!focused)
            s.focusKnown = s.anchorKnown = false;
    });
}

void ViewModel::RangeClear()
{
    const bool beginMoved = rangeBegin_ != 0;
    rangeBegin_ = 0;
    rangeEnd_ = NoEntry;
    unchanged_ = false;
    NoteStatus(Status::Any);
    if (!beginMoved)
        return;
    // Filtered, the filter runs again over the wider range.
    if (filter_)
        runPending_ = true;
    // The rows before move in front: the first selected entry stays selected alone (its row, or
    // the next, once the filter's run reaches it; until then the run aims at it, which a refresh
    // meanwhile keeps); with nothing selected, nothing is, and the focus stays on its entry.
    Fork([this](const Selection& before) {
        if (before.Pending() || !before.known || before.selected.empty())
            return std::vector<Selection>{before};
        const unsigned entry = before.selected.front();
        if (filter_) {
            Selection pending = None();
            pending.focusKnown = pending.anchorKnown = false;
            pending.aim = entry;
            return std::vector<Selection>{Resolved(entry), pending};
        }
        Selection s = Single(entry);
        if (!(before.focusKnown && before.focus == entry))
            s.focusKnown = s.anchorKnown = false;
        return std::vector<Selection>{s};
    });
}

void ViewModel::SelectOne(unsigned entry)
{
    const std::vector<Selection> before = sels_;
    Become(Resolved(entry));
    NoteMove(before);
}

void ViewModel::FocusOnly(unsigned entry, bool moved)
{
    if (!Contains(Rows(), entry)) {
        SelectionUnknown();
        StatusUnknown();
        return;
    }
    const std::vector<Selection> before = sels_;
    // A run that aimed at an entry gives way; the selection stays. A key that moved nothing is no
    // move of the user's: what a run's or a build's end means to do still holds.
    Fork([this, entry, moved](const Selection& s) {
        Selection focused = s;
        focused.aim.reset();
        focused.last = Last::No;
        focused.focus = entry;
        focused.focusKnown = true;
        std::vector<Selection> made{focused};
        // The run may have selected its entry before the key came.
        if (s.aim) {
            Selection selected = Resolved(*s.aim);
            selected.focus = entry;
            made.push_back(selected);
        }
        if (!moved)
            made.push_back(s);
        return made;
    });
    NoteMove(before);
}

void ViewModel::SelectShown(const std::vector<unsigned>& shown)
{
    const std::vector<unsigned> rows = Rows();
    for (const unsigned entry : shown) {
        if (!Contains(rows, entry)) {
            SelectionUnknown();
            StatusUnknown();
            return;
        }
    }
    std::vector<unsigned> all = shown;
    std::sort(all.begin(), all.end());
    // A filtered refresh that follows the end moves the focus when its run ends: before that,
    // the focus is where it was.
    if (runPending_ && followedFrom_ && followedFrom_->before.focusKnown)
        Fork([this](const Selection& s) {
            const Selection& was = followedFrom_->before;
            const bool followed = s.known && s.focusKnown && s.focus == followedFrom_->last &&
                                  s.selected == std::vector<unsigned>{followedFrom_->last};
            if (!followed)
                return std::vector<Selection>{s};
            Selection before = s;
            before.focus = was.focus;
            return std::vector<Selection>{s, before};
        });
    Each([&all](Selection& s) {
        // A focus the model moved to a row not shown yet (a build's end still queued) is where
        // the program had it then.
        if (s.focusKnown && s.focus && !Contains(all, *s.focus))
            s.focusKnown = s.anchorKnown = false;
        s.aim.reset();
        s.last = Last::No;
        s.selected = all;
        s.known = true;
    });
    NoteStatus(Status::SelectedOrKeep);
}

void ViewModel::SelectRun(const std::vector<unsigned>& shown, long anchor, long target, bool moved)
{
    if (shown.empty()) {
        Nothing();
        return;
    }
    const std::vector<unsigned> rows = Rows();
    std::vector<unsigned> run(shown.begin() + std::min(anchor, target), shown.begin() + std::max(anchor, target) + 1);
    for (const unsigned entry : run) {
        if (!Contains(rows, entry)) {
            SelectionUnknown();
            StatusUnknown();
            return;
        }
    }
    std::sort(run.begin(), run.end());
    Selection s;
    s.selected = run;
    s.focus = shown[static_cast<std::size_t>(target)];
    s.anchor = shown[static_cast<std::size_t>(anchor)];
    if (moved || anchor != target) {
        Become(s);
    } else {
        // A key that moved nothing is no move of the user's: what a build's end means to do
        // still holds.
        Fork([&s](const Selection& before) { return std::vector<Selection>{s, before}; });
    }
    NoteStatus(Status::SelectedOrKeep);
}

void ViewModel::GoTo(unsigned entry, bool plainShown)
{
    // A filter's run still going may find rows yet: the entry is aimed at.
    if (Rows().empty() && !(filter_ && runPending_) && (!plainShown || RangeCount() == 0)) {
        Nothing();
        return;
    }
    if (!filter_ || (!runPending_ && !plainShown)) {
        SelectOne(entry);
        return;
    }
    // The filter's run may not have reached the entry yet: it is selected when it does, unless
    // the filter goes off first, which selects the entry itself among the plain rows.
    const std::vector<Selection> before = sels_;
    Selection aimed = None();
    aimed.focusKnown = aimed.anchorKnown = false;
    aimed.aim = entry;
    Fork([&](const Selection&) { return std::vector<Selection>{Resolved(entry), aimed}; });
    NoteMove(before);
}

void ViewModel::Found(unsigned entry, const std::string& text)
{
    Become(Resolved(entry));
    // The Message pane marks the text found; where it scrolls to is taken from the first look.
    pane_.reset();
    if (Resolve(entry) == entry && entry < content_.size()) {
        const std::size_t at = content_[entry].find(text);
        if (at != std::string::npos)
            pane_ = Pane{entry, content_[entry], at, at + text.size(), std::nullopt};
    }
    NoteStatus(Status::Prefix, "Found \"" + text + " \"");
}

void ViewModel::NotFound()
{
    NoteStatus(Status::Prefix, "Match not found");
}

void ViewModel::BookmarkTo(unsigned entry)
{
    // Its own row, at once or once the rows reach it (a bookmark in the range joins a filter's
    // rows); none: the status line says so.
    if (Contains(Rows(), entry)) {
        SelectOne(entry);
        return;
    }
    // With rows still to come when the key came, the view aimed at the bookmark, which is a move
    // of the user's: it no longer goes to the last row by itself when the build or the run ends,
    // whose complete rows lack the bookmark. Whether the key came before that end was handled,
    // only the moment tells.
    if (buildPending_ || runPending_)
        Fork([](const Selection& s) {
            if (s.last == Last::No)
                return std::vector<Selection>{s};
            Selection stays = s;
            stays.last = Last::No;
            return std::vector<Selection>{s, stays};
        });
    NoteStatus(Status::Prefix, "Book marked entry " + Thousands(entry) + " is not visible");
}

void ViewModel::BookmarksDialogTo(unsigned entry)
{
    if (RangeCount() == 0 || entry < rangeBegin_ || entry > RangeLast()) {
        Nothing();
        return;
    }
    SelectOne(entry);
}

void ViewModel::ToggleBookmarks(const std::vector<unsigned>& selected)
{
    if (selected.empty()) {
        Nothing();
        return;
    }
    // A selection that holds an entry without a bookmark only gains bookmarks.
    const bool add = std::any_of(selected.begin(), selected.end(), [this](unsigned e) { return !bookmarks_.count(e); });
    for (const unsigned entry : selected) {
        if (add)
            bookmarks_.insert(entry);
        else
            bookmarks_.erase(entry);
    }
    // A filter's row that only its bookmark kept goes, with its selection.
    const std::vector<unsigned> rows = Rows();
    Each([&rows](Selection& s) {
        if (s.known) {
            std::vector<unsigned> kept;
            std::set_intersection(s.selected.begin(), s.selected.end(), rows.begin(), rows.end(),
                                  std::back_inserter(kept));
            s.selected = kept;
        }
        if (s.focusKnown && s.focus && !Contains(rows, *s.focus))
            s.focusKnown = s.anchorKnown = false;
    });
    NoteStatus(filter_ ? Status::Filtered : Status::Keep);
}

void ViewModel::PaneSet(const std::string& text, std::size_t begin, std::size_t end, int scroll)
{
    unchanged_ = false;
    NoteStatus(Status::Keep);
    pane_.reset();
    for (const Selection& s : sels_)
        if (s.focusKnown && s.focus && *s.focus < content_.size() && content_[*s.focus] == text)
            pane_ = Pane{*s.focus, text, begin, end, scroll};
    KeepPaneOnFocus();
}

void ViewModel::Nothing()
{
    NoteStatus(Status::Keep);
}

void ViewModel::SelectionUnknown()
{
    sels_ = {Unknown()};
    pane_.reset();
    unchanged_ = false;
}

void ViewModel::StatusUnknown()
{
    NoteStatus(Status::Any);
}

bool ViewModel::Agrees(const std::vector<unsigned>& shownRows, const std::vector<unsigned>& shownSelected) const
{
    return shownRows == Rows() && std::any_of(sels_.begin(), sels_.end(), [&](const Selection& s) {
               return !s.known || s.selected == shownSelected;
           });
}

// ---- Rows

bool ViewModel::Matches(unsigned entry) const
{
    const std::string& text = content_[entry];
    return std::any_of(filter_->anyOf.begin(), filter_->anyOf.end(),
                       [&text](const std::string& word) { return text.find(word) != std::string::npos; });
}

unsigned ViewModel::RangeLast() const
{
    if (content_.empty())
        return NoEntry;
    return std::min<unsigned>(rangeEnd_, static_cast<unsigned>(content_.size() - 1));
}

unsigned ViewModel::RangeCount() const
{
    const unsigned last = RangeLast();
    return last == NoEntry || last < rangeBegin_ ? 0 : last - rangeBegin_ + 1;
}

std::vector<unsigned> ViewModel::Rows() const
{
    std::vector<unsigned> rows;
    const unsigned last = RangeLast();
    if (last == NoEntry)
        return rows;
    for (unsigned entry = rangeBegin_; entry <= last; ++entry) {
        // Bookmarked entries of the range join a filter's rows ("Filters Include Bookmarks").
        if (!filter_ || Matches(entry) || bookmarks_.count(entry))
            rows.push_back(entry);
    }
    return rows;
}

unsigned ViewModel::Resolve(unsigned entry) const
{
    const std::vector<unsigned> rows = Rows();
    if (rows.empty())
        return NoEntry;
    const auto it = std::lower_bound(rows.begin(), rows.end(), entry);
    return it == rows.end() ? rows.back() : *it;
}

} // namespace viewmodel
