// The rules that hold at every moment (see ViewWatch.h).

#include "ViewWatch.h"

#include "app/FrameIds.h"
#include "app/FrameMain.h"
#include "controls/StatusBar.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "filters/FilterMgr.h"
#include "filters/ResultSet.h"
#include "view/EntryText.h"
#include "view/ViewLogFile.h"

#include <wx/window.h>

#include <algorithm>

namespace viewsequence {

namespace {

// Asks the frame as wxWidgets does before it shows a menu item: the event goes through the
// handlers, and the answer is read back from it. If no handler sets a check, the result is false.
bool Checked(FrameMain& frame, int id)
{
    wxUpdateUIEvent ui(id);
    ui.SetEventObject(&frame);
    frame.ProcessWindowEvent(ui);
    return ui.GetSetChecked() && ui.GetChecked();
}

// Climbs through the parents, so a window inside the list is also named as the list. Other
// controls get their name and class, and a null window its own words.
std::string Named(const wxWindow* window, FrameMain& frame)
{
    if (!window)
        return "no control";
    ViewLogFile* view = frame.GetView();
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == view)
            return "the list";
    return window->GetName().utf8_string() + " (" + wxString(window->GetClassInfo()->GetClassName()).utf8_string() +
           ")";
}

// Whether a row shows the text, cut for display as the list cuts long ones; read before its end
// was written, a last entry may show a part of it.
bool ShowsText(const std::string& shown, const std::string& whole, bool mayBePart)
{
    // Either the whole text, or the same cut that the list itself would make of a text over the
    // limit.
    if (shown == whole || (whole.size() > MaxCellBytes && shown == CutForDisplay(whole, MaxCellBytes)))
        return true;
    if (!mayBePart)
        return false;
    // What stands before the mark of a cut must be the beginning of the entry: "abc" passes for
    // "abcdef", "abd" does not. Text longer than the entry fails as well.
    const std::size_t cut = shown.find(" [... shown are ");
    const std::size_t head = cut == std::string::npos ? shown.size() : cut;
    return whole.compare(0, head, shown, 0, head) == 0;
}

// The control itself counts as within. A null window, which means no focus, gives false.
bool Within(const wxWindow* window, const wxWindow* control)
{
    for (const wxWindow* w = window; w; w = w->GetParent())
        if (w == control)
            return true;
    return false;
}

} // namespace

// Tests the rules one by one and returns those broken, so an empty result means that all held.
// Some rules compare with the look before, kept in last_, and step_ tells what work was begun in
// between; both are renewed at the end, so looks must come in the order of events.
std::vector<viewmodel::Divergence> MomentWatch::Look(FrameMain& frame, const Known& known)
{
    ++moments_;
    std::vector<viewmodel::Divergence> out;
    const auto broken = [&out](const std::string& what, const std::string& expected, const std::string& seen) {
        out.push_back({"at every moment: " + what, expected, seen});
    };
    ViewLogFile* view = frame.GetView();
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    FilterMgr& filters = FilterMgr::Instance();
    // Held for the whole look, so the set stays alive while its size and rows are compared.
    const std::shared_ptr<ResultSet> set = filters.GetCurrentResultSet();
    const unsigned indexed = source ? source->GetEntryCount() : 0;
    const unsigned begin = view->GetRangeBegin();
    const unsigned end = view->GetRangeEnd();
    const long count = view->GetItemCount();

    // The rows: within the range and the entries indexed.
    const unsigned within = end == ViewLogFile::NoEntry ? indexed : std::min(indexed, end + 1);
    // With 100 entries indexed and a range of 20 to 49, within is 50 and at most 30 rows may show.
    // A range that begins past the indexed entries allows none. Fewer rows are accepted, as the
    // list may still be catching up.
    const long most = set ? static_cast<long>(set->Size()) : (within > begin ? static_cast<long>(within - begin) : 0);
    if (count > most)
        broken("rows",
               "at most " + std::to_string(most) + (set ? " (the filter's matches)" : " (the range's entries indexed)"),
               std::to_string(count) + " rows, " + std::to_string(indexed) + " entries indexed, range " +
                   std::to_string(begin) + "-" + (end == ViewLogFile::NoEntry ? "end" : std::to_string(end)));
    std::vector<long> sample;
    // About a dozen rows spread over the list: for 100 rows, each eighth. The step is at least 1,
    // or a list under 12 rows would keep the loop on row 0.
    for (long row = 0; row < count; row += std::max<long>(1, count / 12))
        sample.push_back(row);
    if (count > 0)
        sample.push_back(count - 1);
    const auto& ranges = view->GetSelection().Ranges();
    // The first row of each selected range, until the sample holds 24; the focused row is added in
    // any case.
    for (auto it = ranges.begin(); it != ranges.end() && sample.size() < 24; ++it)
        sample.push_back(it->first);
    const long focus = view->GetNextItem(-1, ListNextFocused);
    if (focus >= 0)
        sample.push_back(focus);
    for (const long row : sample) {
        // Selected or focused rows past the end have no text to read; the rules on the selection
        // and the focus below report them.
        if (row >= count)
            continue;
        const unsigned entry = view->ItemToEntry(static_cast<int>(row));
        // Without a filter, rows follow the entries one for one from the range's begin. With one,
        // the entry need only lie in the range and be indexed. The first bad row ends the
        // sampling, so one cause is not reported many times.
        if (entry < begin || entry >= within || (!set && entry != begin + static_cast<unsigned>(row))) {
            broken("row's entry", "an entry of the range indexed",
                   "row " + std::to_string(row) + ": entry " + std::to_string(entry));
            break;
        }
        // A log cut or written again in place under the program reads as it is until a refresh.
        if (known.readable.empty())
            continue;
        const std::string text = view->GetItemText(row, 0).utf8_string();
        if (text.empty()) {
            broken("blank row", "the text of entry " + std::to_string(entry),
                   "row " + std::to_string(row) + " blank (" + std::to_string(count) + " rows, " +
                       std::to_string(indexed) + " entries indexed, " + (set ? "filtered" : "plain") + ")");
            break;
        }
        // The last entry indexed may have been read while its line was still being written, so the
        // beginning of its text is enough.
        const bool lastIndexed = entry + 1 == indexed;
        // Matching one of the versions the program may have read is enough. An entry missing from
        // a version does not match there.
        const bool read = std::any_of(known.readable.begin(), known.readable.end(), [&](const auto* version) {
            const std::vector<std::string>& entries = *version;
            return entry < entries.size() &&
                   ShowsText(text, entries[entry], lastIndexed || entry + 1 == entries.size());
        });
        if (!read) {
            std::string lengths;
            for (const auto* version : known.readable)
                lengths += " " + (entry < version->size() ? std::to_string((*version)[entry].size()) : "-");
            broken("row text", "entry " + std::to_string(entry) + "'s text in the bytes read (of" + lengths + " bytes)",
                   "row " + std::to_string(row) + ": \"" + text.substr(0, 80) + "\" (" + std::to_string(text.size()) +
                       " bytes, " + std::to_string(indexed) + " entries indexed)");
            break;
        }
    }

    // The selection and the focus lie on rows.
    if (!ranges.empty() && ranges.rbegin()->second >= count)
        broken("selection", "rows below " + std::to_string(count), "row " + std::to_string(ranges.rbegin()->second));
    // Without a focused row, focus is -1 and passes.
    if (focus >= count)
        broken("focus", "a row below " + std::to_string(count), "row " + std::to_string(focus));

    // The filter that is on, everywhere it is named.
    const std::string key = set ? filters.GetCurrentKey() : std::string();
    const std::string title = frame.GetTitle().utf8_string();
    // Without a filter, no filter at all may be named in the title, whatever its key.
    const bool titled = set ? title.find(" - Filter [" + key + "]") != std::string::npos
                            : title.find(" - Filter [") == std::string::npos;
    if (!titled)
        broken("title", set ? "\" - Filter [" + key + "]\"" : "no filter", "\"" + title + "\"");
    if (Checked(frame, ID_FILTER_TOGGLE) != (set != nullptr))
        broken("Toggle Filter's check", set ? "checked" : "not checked", set ? "not checked" : "checked");
    StatusBar* bar = frame.GetStatusBarEx();
    const std::string tip = bar->GetTipText(StatusBar::PaneFilter);
    // Icon and tip must agree with the result set: icon 1 and the key with a filter, icon 0 and
    // "Not Filtered" without.
    if (bar->GetFilterIcon() != (set ? 1 : 0) || tip != (set ? key : std::string("Not Filtered")))
        broken("status bar's filter", set ? "filtered by \"" + key + "\"" : "not filtered", "\"" + tip + "\"");

    // Within one piece of work the bar and the rows' count only grow.
    Seen now;
    now.barShown = bar->IsPaneProgressEnabled(StatusBar::PaneProgress);
    now.bar = bar->GetPaneProgress(StatusBar::PaneProgress);
    now.rows = count;
    now.filtered = set != nullptr;
    now.runId = filters.GetRunId();
    now.rangeBegin = begin;
    now.rangeEnd = end;
    const ThreadBuildIndex* thread = view->GetIndexThread();
    now.indexing = thread && thread->IsRunning();
    // The first look has nothing to compare with.
    if (last_) {
        const Seen& was = *last_;
        // The bar of one piece of work only grows: a filter applied goes on from where it stands,
        // one switched off leaves a build's; between steps, a paused filter run again as a build
        // ends (a new run) starts a bar of its own.
        bool samePiece = false;
        switch (step_) {
        case Work::None:
            samePiece = was.runId == now.runId;
            break;
        case Work::Filter:
            samePiece = true;
            break;
        case Work::FilterOff:
            // The bar belongs to the build only if indexing ran at both looks.
            samePiece = was.indexing && now.indexing;
            break;
        case Work::Restart:
            break;
        }
        // Compared only if the bar was shown both times, since a hidden one has no progress to
        // hold to.
        if (samePiece && was.barShown && now.barShown && now.bar < was.bar)
            broken("progress bar", "at least " + std::to_string(was.bar), std::to_string(now.bar));
        // The count may fall for good reason after a step, a new run, a changed range or a filter
        // switched on or off, so those looks are left out.
        const bool sameRows = step_ == Work::None && was.filtered == now.filtered && was.runId == now.runId &&
                              was.rangeBegin == now.rangeBegin && was.rangeEnd == now.rangeEnd;
        if (sameRows && now.rows < was.rows)
            broken("rows' count", "at least " + std::to_string(was.rows), std::to_string(now.rows));
    }
    // Kept even when a rule was broken, so the next look compares with what was seen now.
    last_ = now;
    // Work announced covers one look; the next counts as having no step before it unless told
    // otherwise.
    step_ = Work::None;

    // The keyboard, while the window is the active one.
    if (known.keyboard && frame.IsActive()) {
        // With no focus at all this is null, which is reported as "no control".
        const wxWindow* focus = wxWindow::FindFocus();
        if (!Within(focus, known.keyboard))
            broken("keyboard", "in " + Named(known.keyboard, frame), "in " + Named(focus, frame));
    }
    return out;
}

} // namespace viewsequence
