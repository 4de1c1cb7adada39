// What the program shows at a settled point against what the model says (ViewModel.h), each
// difference in words; and the status line's texts.

#include "ViewModel.h"

#include <algorithm>
#include <sstream>

namespace viewmodel {

namespace {

// Writes the count, then the entries as runs: {3, 4, 5, 9} gives "4 entries (3-5, 9)". An empty
// list gives "0 entries" with no brackets.
std::string Entries(const std::vector<unsigned>& entries)
{
    std::ostringstream out;
    out << entries.size() << (entries.size() == 1 ? " entry" : " entries");
    if (entries.empty())
        return out.str();
    out << " (";
    // Runs of consecutive entries, as a-b.
    std::size_t shown = 0;
    // shown counts runs, not entries, so one long run costs as little as a single entry, and a
    // divergence over thousands of rows stays one readable line of at most twelve runs.
    for (std::size_t i = 0; i < entries.size() && shown < 12; ++shown) {
        std::size_t j = i;
        // Only a step of exactly one upwards extends a run, so the order given is kept: {5, 4}
        // reads "5, 4", and an entry listed twice appears twice.
        while (j + 1 < entries.size() && entries[j + 1] == entries[j] + 1)
            ++j;
        out << (shown ? ", " : "") << entries[i];
        if (j > i)
            out << "-" << entries[j];
        i = j + 1;
    }
    if (shown == 12)
        out << ", ...";
    out << ")";
    return out.str();
}

std::string Entry(std::optional<unsigned> entry)
{
    return entry ? "entry " + std::to_string(*entry) : "none";
}

// Where two lists of rows part.
std::string FirstDifference(const std::vector<unsigned>& expected, const std::vector<unsigned>& seen)
{
    // When one list is the start of the other, i ends at the shorter length: {1, 2} against {1, 2,
    // 3} parts at row 2, "expected no row, seen entry 3".
    std::size_t i = 0;
    while (i < expected.size() && i < seen.size() && expected[i] == seen[i])
        ++i;
    std::ostringstream out;
    out << "; first difference at row " << i << ": expected "
        << (i < expected.size() ? "entry " + std::to_string(expected[i]) : "no row") << ", seen "
        << (i < seen.size() ? "entry " + std::to_string(seen[i]) : "no row");
    return out.str();
}

// Quotes a text whole up to 120 bytes. A longer one keeps its first 117 bytes and gets "..." and
// its full size, so two long texts that start alike can still be told apart when their lengths
// differ.
std::string Cut(const std::string& text)
{
    return text.size() <= 120 ? "\"" + text + "\""
                              : "\"" + text.substr(0, 117) + "...\" (" + std::to_string(text.size()) + " bytes)";
}

} // namespace

// Describes every selection the model still takes for possible, joined by "; or ". Used both for
// State and as the expected side of a selection or focus divergence.
std::string ViewModel::Selections() const
{
    std::vector<std::string> texts;
    for (const Selection& s : sels_) {
        std::string text = "selected " + (s.known ? Entries(s.selected) : "unknown") + ", focus " +
                           (s.focusKnown ? Entry(s.focus) : "unknown");
        // A selection still waiting for a run to end has no rows to name, so its text is replaced
        // by what it waits for. An aim at an entry comes before a wait for a last row.
        if (s.aim)
            text = "none yet, a filter's run aiming at entry " + std::to_string(*s.aim);
        else if (s.last == Last::AtFilterEnd)
            text = "none yet, the last row once the filter's run during the first indexing ends";
        else if (s.last == Last::AtBuildEnd)
            text = "none yet, the last row once the build from the start ends";
        // Selections can differ in what is not printed, such as the anchor, and then read the
        // same. Each text is listed once, in the order of sels_.
        if (std::find(texts.begin(), texts.end(), text) == texts.end())
            texts.push_back(text);
    }
    std::string joined;
    for (const std::string& text : texts)
        joined += (joined.empty() ? "" : "; or ") + text;
    return joined;
}

std::string ViewModel::State() const
{
    std::ostringstream out;
    out << "rows " << Rows().size() << ", " << Selections() << ", filter "
        << (filter_ ? "\"" + filter_->key + "\"" : "none");
    // The range is told only when it is narrower than the whole log, which is 0 to NoEntry; an
    // open end reads "end".
    if (rangeBegin_ != 0 || rangeEnd_ != NoEntry)
        out << ", range " << rangeBegin_ << "-"
            << (rangeEnd_ == NoEntry ? std::string("end") : std::to_string(rangeEnd_));
    if (!bookmarks_.empty())
        out << ", bookmarks " << Entries({bookmarks_.begin(), bookmarks_.end()});
    if (stale_)
        out << ", the log written again since it was read";
    return out.str();
}

// ---- The status line

void ViewModel::NoteStatus(Status status, std::string text)
{
    statuses_.emplace_back(status, std::move(text));
    // Any status but Keep means the step may have changed something, which turns off the check in
    // CompareUnchanged until the next settled point.
    if (status != Status::Keep)
        unchanged_ = false;
}

// Builds the texts that can be worked out from counts: with 60 rows in a range of 300 entries,
// Filtered gives "60 of 300 entries filtered." The other statuses give an empty text here, as
// theirs is noted with the step.
std::string ViewModel::StatusText(Status status, const std::vector<unsigned>& rows, std::size_t selected) const
{
    switch (status) {
    case Status::Indexed:
        return Thousands(content_.size()) + " entries indexed.";
    case Status::Filtered:
        return Thousands(rows.size()) + " of " + Thousands(RangeCount()) + " entries filtered.";
    case Status::Selected:
    case Status::SelectedOrKeep:
        return Thousands(selected) + " of " + Thousands(rows.size()) + " entries selected.";
    default:
        return {};
    }
}

// Tells whether a text is right for the present state, whichever step left it. The counts of
// entries indexed and of entries filtered exclude each other: which one may stand depends on
// whether a filter is on.
bool ViewModel::StatusTrue(const std::string& text, const std::vector<unsigned>& rows, std::size_t selected) const
{
    if (!filter_ && text == StatusText(Status::Indexed, rows, selected))
        return true;
    if (filter_ && text == StatusText(Status::Filtered, rows, selected))
        return true;
    // rfind from position 0 tests only the start, since the line may go on after the count of
    // selected entries.
    if (text.rfind(StatusText(Status::Selected, rows, selected), 0) == 0)
        return true;
    return failed_ && text.rfind("Error opening", 0) == 0;
}

void ViewModel::CompareStatus(const Shown& now, const Shown* before, const std::vector<unsigned>& rows,
                              std::vector<Divergence>& out) const
{
    const std::size_t selected = now.selected.size();
    // Without an earlier look kept is false, so the branches that accept an unchanged line have to
    // treat a missing before on their own.
    const bool kept = before && now.status == before->status;
    // The strict comparison needs exactly one step that noted exactly one text. A single step that
    // noted none or several goes to the looser check below.
    if (steps_ == 1 && statuses_.size() == 1) {
        // One step since the last settled point: its own text.
        const auto& [status, text] = statuses_.front();
        std::string expected;
        bool ok = true;
        switch (status) {
        case Status::Keep:
            // At the first look there is nothing the line could have been kept from, so any text
            // passes.
            ok = !before || kept;
            expected = before ? before->status : "";
            break;
        case Status::Note:
            ok = now.status == text;
            expected = text;
            break;
        case Status::NotePrefix:
        case Status::Prefix:
            ok = now.status.rfind(text, 0) == 0;
            expected = text + "...";
            break;
        case Status::Indexed:
        case Status::Filtered:
            expected = StatusText(status, rows, selected);
            ok = now.status == expected;
            break;
        case Status::Selected:
            expected = StatusText(status, rows, selected) + "...";
            ok = now.status.rfind(StatusText(status, rows, selected), 0) == 0;
            break;
        case Status::SelectedOrKeep:
            expected = StatusText(status, rows, selected) + "... or as it was";
            // Three ways to pass: the count of selected entries, no earlier look to compare with,
            // or the line as it was.
            ok = now.status.rfind(StatusText(status, rows, selected), 0) == 0 || !before || kept;
            break;
        case Status::Any:
            expected = "a true count, or as it was";
            // Unlike Keep, this does not pass merely because there was no earlier look: the text
            // must then be a true count.
            ok = StatusTrue(now.status, rows, selected) || kept;
            break;
        }
        if (!ok)
            out.push_back({"status line", Cut(expected), Cut(now.status)});
        return;
    }
    // Several steps: what any of them may have left last, as it was, or a true count.
    bool ok = kept || StatusTrue(now.status, rows, selected);
    std::string expected = "a true count, or as it was";
    for (const auto& [status, text] : statuses_) {
        // Only these statuses carry a text of their own. The counted ones are covered by
        // StatusTrue and Keep by kept, so they add nothing here.
        if (status == Status::Note || status == Status::NotePrefix || status == Status::Prefix) {
            // A Note must match in full; the two prefix kinds need only the start of the line.
            ok = ok || (status == Status::Note ? now.status == text : now.status.rfind(text, 0) == 0);
            expected += ", or " + text;
        }
    }
    if (!ok)
        out.push_back({"status line", Cut(expected), Cut(now.status)});
}

void ViewModel::CompareUnchanged(const Shown& now, const Shown& before, const std::set<std::string>& wrong,
                                 std::vector<Divergence>& out) const
{
    // What the model found wrong before the step and right now was put right, not changed.
    const auto same = [&](const char* what, const auto& expected, const auto& seen, const std::string& e,
                          const std::string& s) {
        // An item in wrong is passed over, and it is found by its exact wording. The names given
        // below must therefore stay the same as the second column of the table in Compare, or the
        // exception silently stops working.
        if (!(expected == seen) && !wrong.count(what))
            out.push_back({std::string("a step that changes nothing changed ") + what, e, s});
    };
    // The top row and the anchor have no counterpart in that table, so a change in either is
    // reported whatever was wrong before.
    same("the top row", before.top, now.top, std::to_string(before.top), std::to_string(now.top));
    same("the anchor", before.anchor, now.anchor, std::to_string(before.anchor), std::to_string(now.anchor));
    same("the selection", before.selected, now.selected, Entries(before.selected), Entries(now.selected));
    same("the focus", before.focus, now.focus, Entry(before.focus), Entry(now.focus));
    same("the status line", before.status, now.status, Cut(before.status), Cut(now.status));
    same("the progress pane", before.progress, now.progress, Cut(before.progress), Cut(now.progress));
    same("the title", before.title, now.title, Cut(before.title), Cut(now.title));
    same("the Toggle Filter check", before.filterChecked, now.filterChecked, std::to_string(before.filterChecked),
         std::to_string(now.filterChecked));
    same("the status bar's filter", before.filterTip, now.filterTip, Cut(before.filterTip), Cut(now.filterTip));
    same("the Filter Settings ticks", before.ticks, now.ticks, "as before", "other ticks");
    same("the Message pane's text", before.paneText, now.paneText, Cut(before.paneText), Cut(now.paneText));
    // Both ends are compared as one pair, so a moved selection gives one divergence and not two.
    same("the Message pane's selection", std::make_pair(before.paneSelBegin, before.paneSelEnd),
         std::make_pair(now.paneSelBegin, now.paneSelEnd),
         std::to_string(before.paneSelBegin) + ".." + std::to_string(before.paneSelEnd),
         std::to_string(now.paneSelBegin) + ".." + std::to_string(now.paneSelEnd));
    same("the Message pane's scroll", before.paneScroll, now.paneScroll, std::to_string(before.paneScroll),
         std::to_string(now.paneScroll));
}

// ---- Comparing

std::vector<Divergence> ViewModel::Compare(const Shown& now, const Shown* before)
{
    // Every divergence of this look is gathered here first. Those already told are dropped only at
    // the end, because wrongBefore_ must be built from all of them.
    std::vector<Divergence> out;
    // A build that read the log while it was appended to read a part of it: the source says how
    // much.
    if (readUnsure_)
        ReadPart(now);
    // Worked out after ReadPart, so that the rows expected rest on the part of the log the build
    // did read.
    const std::vector<unsigned> rows = Rows();
    // Every run has ended: a selection still aimed at an entry is that entry's row now.
    for (Selection& s : sels_)
        s = Ended(s);
    buildPending_ = false;
    runPending_ = false;
    followedFrom_.reset();

    // A log written again in place is read as it is now until a refresh: its texts are not the
    // model's, and nor are a filter's rows when its run read them.
    const bool rowsKnown = !(stale_ && filter_) && !garbled_;
    if (!rowsKnown)
        rowsUnsure_ = true;
    // Row texts are compared only when the rows themselves agree; with the rows shifted, each text
    // after the shift would differ for the same one reason.
    if (rowsKnown && now.rows != rows) {
        out.push_back({"rows", Entries(rows), Entries(now.rows) + FirstDifference(rows, now.rows)});
    } else if (rowsKnown && !stale_) {
        for (const auto& [row, text] : now.texts) {
            if (row < rows.size() && content_[rows[row]] != text) {
                out.push_back({"row text", "row " + std::to_string(row) + ": " + Cut(content_[rows[row]]), Cut(text)});
                // The first wrong text is enough; one cause often spoils many rows.
                break;
            }
        }
    }
    if (now.bookmarks != bookmarks_)
        out.push_back({"bookmarks", Entries({bookmarks_.begin(), bookmarks_.end()}),
                       Entries({now.bookmarks.begin(), now.bookmarks.end()})});
    if (rowsKnown) {
        // Each row looked at bears the bookmark's mark exactly when its entry has a bookmark.
        std::vector<unsigned> expected;
        // Both sides come from the program: its marks are held against its own bookmarks and rows,
        // not the model's, so a wrong set of bookmarks is not reported a second time here. With
        // rows {0, 5, 10}, rows 0 and 1 looked at and bookmarks {5, 10}, only entry 5 must be
        // marked.
        std::vector<unsigned> drawn(now.marked.begin(), now.marked.end());
        for (const auto& [row, text] : now.texts)
            if (row < now.rows.size() && now.bookmarks.count(now.rows[row]))
                expected.push_back(now.rows[row]);
        std::sort(expected.begin(), expected.end());
        expected.erase(std::unique(expected.begin(), expected.end()), expected.end());
        if (expected != drawn)
            out.push_back({"bookmarks' marks", Entries(expected), Entries(drawn)});
    }

    // The selection and the focus: one of the selections the steps may have led to.
    const auto selectionAs = [&now](const Selection& s) { return !s.known || s.selected == now.selected; };
    const auto focusAs = [&now](const Selection& s) { return !s.focusKnown || s.focus == now.focus; };
    const bool selectionOk = std::any_of(sels_.begin(), sels_.end(), selectionAs);
    // One and the same selection must fit both. If the model allows entry 3 selected and focused,
    // or entry 5 selected and focused, then 3 selected with the focus on 5 passes selectionOk but
    // fails here, and is reported as the focus.
    const bool focusOk =
        std::any_of(sels_.begin(), sels_.end(), [&](const Selection& s) { return selectionAs(s) && focusAs(s); });
    if (rowsKnown && !selectionOk)
        out.push_back({"selection", Selections(), "selected " + Entries(now.selected) + ", focus " + Entry(now.focus)});
    else if (rowsKnown && !focusOk)
        out.push_back({"focus", Selections(), "focus " + Entry(now.focus)});

    // The Message pane shows the focused entry; the text selected and the scroll stay where the
    // user left them while it shows the same entry. Rows that may be of several versions of the
    // log have texts that are not the model's.
    bool paneOff = false;
    // A wrong focus brings a wrong text with it, so the pane is judged only once selection and
    // focus are right.
    if (rowsKnown && selectionOk && focusOk && !stale_) {
        if (now.focus && *now.focus < content_.size() && now.paneText != content_[*now.focus]) {
            out.push_back({"Message pane text", Cut(content_[*now.focus]), Cut(now.paneText)});
            // Keeps the checks of the selected text and scroll below from reporting again a pane
            // that shows the wrong text, and makes the end of this method forget the place held.
            paneOff = true;
        } else if (!now.focus && rows.empty() && !now.paneText.empty()) {
            out.push_back({"Message pane text", "empty", Cut(now.paneText)});
            paneOff = true;
        }
    }
    // The place held counts only for the same entry with the same text; an entry whose text has
    // grown is not held to it.
    if (pane_ && !paneOff && !stale_ && now.focus == pane_->entry && now.paneText == pane_->text) {
        if (now.paneSelBegin != pane_->begin || now.paneSelEnd != pane_->end)
            out.push_back({"Message pane selection", std::to_string(pane_->begin) + ".." + std::to_string(pane_->end),
                           std::to_string(now.paneSelBegin) + ".." + std::to_string(now.paneSelEnd)});
        if (pane_->scroll && now.paneScroll != *pane_->scroll)
            out.push_back({"Message pane scroll", std::to_string(*pane_->scroll), std::to_string(now.paneScroll)});
    }

    if (rowsKnown) {
        // The selected count is passed as 0 because neither of these two texts uses it.
        const std::string progress = failed_   ? std::string()
                                     : filter_ ? StatusText(Status::Filtered, rows, 0)
                                               : StatusText(Status::Indexed, rows, 0);
        if (now.progress != progress)
            out.push_back({"progress pane", Cut(progress), Cut(now.progress)});
        CompareStatus(now, before, rows, out);
    }
    if (!failed_ && rowsKnown) {
        const bool on = filter_.has_value();
        const std::string key = on ? filter_->key : std::string();
        // Without a filter no filter part at all may stand in the title, whatever its key; with
        // one, the key must match in full.
        const bool titled = on ? now.title.find(" - Filter [" + key + "]") != std::string::npos
                               : now.title.find(" - Filter [") == std::string::npos;
        if (!titled || now.title.find(path_) == std::string::npos)
            out.push_back(
                {"title", on ? "the path and \" - Filter [" + key + "]\"" : "the path and no filter", Cut(now.title)});
        if (now.filterChecked != on)
            out.push_back({"Toggle Filter's check", on ? "checked" : "not checked",
                           now.filterChecked ? "checked" : "not checked"});
        if (now.filterIcon != (on ? 1 : 0) || now.filterTip != (on ? key : "Not Filtered"))
            out.push_back({"status bar's filter", on ? "filtered by " + Cut(key) : "not filtered",
                           (now.filterIcon ? "filtered by " : "not filtered, tip ") + Cut(now.filterTip)});
    }
    bool ticksOff = false;
    // ticks_ counts from 1 and the rows from 0. With rows 0 and 2 ticked and ticks_ {1, 2}, the
    // report reads "ticked: 1 2" against "ticked: 1 3".
    for (std::size_t row = 0; row < now.ticks.size(); ++row)
        ticksOff = ticksOff || now.ticks[row] != (ticks_.count(static_cast<int>(row) + 1) > 0);
    if (ticksOff) {
        std::string expected;
        std::string seen;
        for (std::size_t row = 0; row < now.ticks.size(); ++row) {
            expected += ticks_.count(static_cast<int>(row) + 1) ? " " + std::to_string(row + 1) : "";
            seen += now.ticks[row] ? " " + std::to_string(row + 1) : "";
        }
        out.push_back({"Filter Settings ticks", "ticked:" + (expected.empty() ? std::string(" none") : expected),
                       "ticked:" + (seen.empty() ? std::string(" none") : seen)});
    }
    // Only the number of boxes is checked; their texts go into the report to help find the cause.
    if (now.newBoxes.size() != static_cast<std::size_t>(boxesExpected_)) {
        std::string seen;
        for (const std::string& box : now.newBoxes)
            seen += (seen.empty() ? "" : "; ") + Cut(box);
        out.push_back({"message boxes", std::to_string(boxesExpected_) + " box(es)",
                       std::to_string(now.newBoxes.size()) + (seen.empty() ? "" : ": " + seen)});
    }
    if (!now.newConsoleLines.empty())
        out.push_back({"standard error", "nothing", Cut(now.newConsoleLines.front())});
    // Must run before wrongBefore_ is replaced below, as it needs what was wrong at the previous
    // look.
    if (unchanged_ && steps_ == 1 && before)
        CompareUnchanged(now, *before, wrongBefore_, out);

    // What was wrong at this look, by the items of the look-alike check.
    std::set<std::string> wrong;
    // The kinds CompareUnchanged adds are not in the table, so only differences from the model
    // itself excuse a later change.
    for (const Divergence& d : out) {
        static const std::pair<const char*, const char*> items[] = {
            {"selection", "the selection"},
            {"focus", "the focus"},
            {"status line", "the status line"},
            {"progress pane", "the progress pane"},
            {"title", "the title"},
            {"Toggle Filter's check", "the Toggle Filter check"},
            {"status bar's filter", "the status bar's filter"},
            {"Filter Settings ticks", "the Filter Settings ticks"},
            {"Message pane text", "the Message pane's text"},
            {"Message pane selection", "the Message pane's selection"},
            {"Message pane scroll", "the Message pane's scroll"},
        };
        for (const auto& [kind, item] : items)
            if (d.kind == kind)
                wrong.insert(item);
    }
    wrongBefore_ = std::move(wrong);

    // A divergence that stays as it was is told once. The log's path is named so, so that a
    // divergence reads the same in every run.
    std::map<std::string, std::string> told;
    std::vector<Divergence> fresh;
    for (Divergence& d : out) {
        for (std::string* text : {&d.expected, &d.seen})
            for (std::size_t at = text->find(path_); at != std::string::npos; at = text->find(path_, at))
                text->replace(at, path_.size(), "<the log>");
        const std::string what = d.expected + "\n" + d.seen;
        // An unknown kind yields an empty string here, which never equals what, since that holds
        // at least a line break. A new kind is therefore told.
        if (told_[d.kind] != what)
            fresh.push_back(d);
        told[d.kind] = what;
    }
    // Only the divergences of this look are carried over, so one that goes away and later returns
    // is told again.
    told_ = std::move(told);

    // From here on the model goes on from its own answer: of the selections it took for right,
    // those the program shows; where it did not know, it takes what is seen (the selection, the
    // focus, the anchor a Shift run extends from). After a divergence its answer stays its own.
    const std::optional<unsigned> anchor = now.anchor >= 0 && static_cast<std::size_t>(now.anchor) < now.rows.size()
                                               ? std::optional<unsigned>(now.rows[static_cast<std::size_t>(now.anchor)])
                                               : std::nullopt;
    std::vector<Selection> kept;
    for (Selection s : sels_) {
        // When the look agreed with the model, the selections not shown are ruled out. After a
        // divergence none is dropped, so the program's wrong answer does not become the model's.
        if (selectionOk && focusOk && !(selectionAs(s) && focusAs(s)))
            continue;
        if (!s.known) {
            s.known = true;
            s.selected = now.selected;
        }
        if (!s.focusKnown) {
            s.focusKnown = true;
            s.focus = now.focus;
        }
        // The anchor is never compared with the model's here. It is taken from the program when
        // unknown, or when selection and focus are exactly those seen.
        if (!s.anchorKnown || (s.known && s.selected == now.selected && s.focus == now.focus)) {
            s.anchorKnown = true;
            s.anchor = anchor;
        }
        // Filling in the unknown parts can make two selections equal; one of them is enough.
        if (std::find(kept.begin(), kept.end(), s) == kept.end())
            kept.push_back(s);
    }
    // sels_ must not become empty: the any_of tests above would then fail at every later look.
    sels_ = kept.empty() ? std::vector<Selection>{None()} : kept;
    if (pane_ && !paneOff && now.focus == pane_->entry && now.paneText == pane_->text) {
        // A scroll not known yet is taken from the program at the first look that shows the page,
        // and is held to from then on.
        if (!pane_->scroll)
            pane_->scroll = now.paneScroll;
        // A place that differs was reported above, unless the log is stale; it is forgotten so
        // that later looks do not measure against it.
        if (now.paneSelBegin != pane_->begin || now.paneSelEnd != pane_->end || now.paneScroll != *pane_->scroll)
            pane_.reset();
    } else {
        pane_.reset();
    }
    // The counts and notes cover the steps between two settled points. They are cleared only now,
    // as CompareStatus and CompareUnchanged read them; unchanged_ starts true and stands until a
    // step notes something other than Keep.
    steps_ = 0;
    statuses_.clear();
    boxesExpected_ = 0;
    unchanged_ = true;
    return fresh;
}

} // namespace viewmodel
