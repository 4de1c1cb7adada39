// The steps of a random sequence done to the running program and its log file, and what the
// program shows read back at each settled point (see ViewSequence.h).

#include "ViewSequence.h"

#include "ProgramTestSupport.h"
#include "ViewWatch.h"

#include "app/FrameIds.h"
#include "app/PaneFilters.h"
#include "controls/CtrlHtml.h"
#include "controls/StatusBar.h"
#include "core/LogEntryPtr.h"
#include "view/DlgBookmarks.h"
#include "view/EntryText.h"
#include "view/PanePreview.h"

#include "ui/ConsoleCapture.h"

#include <wx/evtloop.h>
#include <wx/timer.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <sstream>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace viewsequence {

namespace {

using viewmodel::Moment;
using viewmodel::StepKind;

// What a step does to the work whose progress the bar shows.
MomentWatch::Work WorkOf(StepKind kind)
{
    switch (kind) {
    case StepKind::QuickFilter:
    case StepKind::NumberedFilter:
    case StepKind::FilterBy:
        return MomentWatch::Work::Filter;
    case StepKind::FilterNone:
    case StepKind::TickBox:
        return MomentWatch::Work::FilterOff;
    // F4 applies or switches off; either way the bar of a build that goes on stays.
    case StepKind::ToggleFilter:
        return MomentWatch::Work::FilterOff;
    case StepKind::Refresh:
    case StepKind::Tick:
    case StepKind::RangeSetBegin:
    case StepKind::RangeSetEnd:
    case StepKind::RangeClear:
    case StepKind::ToggleBookmark:
        return MomentWatch::Work::Restart;
    default:
        return MomentWatch::Work::None;
    }
}

// How long a wait for the program may take before the test takes it for a hang.
constexpr auto HangGuard = std::chrono::milliseconds(uitest::HangGuardMilliseconds);

class Runner {
public:
    explicit Runner(const viewmodel::Sequence& sequence) : sequence_(sequence), path_(folder_ / "soak.log") {}

    ~Runner()
    {
        if (frameAlive_)
            frameAlive_->Close(true);
        uitest::PumpUntil([this] { return !frameAlive_; });
        SetMessageBoxHandler(previousBoxes_);
    }

    Outcome Run(int steps)
    {
        if (!Start())
            return outcome_;
        for (int i = 0; i < steps && i < static_cast<int>(sequence_.steps.size()) && !stopped_; ++i)
            Do(sequence_.steps[static_cast<std::size_t>(i)], i);
        if (!stopped_)
            Check();
        outcome_.words = words_.str();
        return outcome_;
    }

private:
    ViewLogFile* View() const { return frame_->GetView(); }

    // ---- Starting

    bool Start()
    {
        WriteProfileString("Settings", "Splash Screen", "N");
        WriteProfileString("Settings", "Confirm Exit", "N");
        // The filters Ctrl+1 ... applies: the test's group alone.
        const std::string filters = FilterMgr::Instance().GetFiltersFolder();
        std::remove((filters + "Sample Filters.fltx").c_str());
        std::ofstream(filters + "Soak.fltx") << viewmodel::FilterGroupFile();
        fileBytes_ = sequence_.initialBytes;
        std::ofstream(path_, std::ios::binary) << fileBytes_;

        AppVarnex* app = AppVarnex::Get();
        if (!app || !app->Start({}) || !app->GetMainFrame())
            return Fail("the program did not start");
        frame_ = app->GetMainFrame();
        frameAlive_ = frame_;
        frame_->Move(600, 500);
        previousBoxes_ = SetMessageBoxHandler([this](const std::string& text, unsigned) {
            boxes_.push_back(text);
            return static_cast<int>(IDOK);
        });
        uitest::PumpEvents();
        if (frame_->GetFiltersPane()->GetRowCount() != static_cast<int>(viewmodel::NumberedFilters().size()))
            return Fail("the Filter Settings pane does not list the test's filters");
        // Times from another window are taken (a text log has no time column to go to).
        View()->SetSynchronize(true);
        // Slowed, a build's reports reach the list while it reads.
        if (sequence_.slowBuilds)
            View()->SetIndexProgressHook([](unsigned) { std::this_thread::sleep_for(std::chrono::milliseconds(30)); });
        frame_->Bind(wxEVT_ACTIVATE, [this](wxActivateEvent& event) {
            activations_ += event.GetActive() ? 1 : 0;
            event.Skip();
        });
        // The window is the active one, its list with the keyboard (as its activation leaves it).
        frame_->Raise();
        if (uitest::PumpUntil([this] { return frame_->IsActive(); })) {
            uitest::PumpEvents();
            KeyboardToList();
        }
        words_ << "seed " << sequence_.seed << ": open the log as a text log ("
               << viewmodel::Thousands(viewmodel::SplitEntries(fileBytes_).size()) << " entries)\n";
        // The model first, so that the first step comes right after the open, while the first
        // indexing may still run.
        model_.Open(FileNow());
        if (!frame_->OpenFile(path_, -1, "Text Log"))
            return Fail("the log did not open");
        return true;
    }

    bool Fail(const std::string& why)
    {
        outcome_.found.push_back({done_, {"test", "", why}});
        stopped_ = true;
        outcome_.words = words_.str();
        return false;
    }

    viewmodel::FileNow FileNow() const
    {
        viewmodel::FileNow now;
        struct stat st {};
        now.exists = ::stat(path_.c_str(), &st) == 0;
        now.inode = now.exists ? static_cast<std::uint64_t>(st.st_ino) : 0;
        now.bytes = now.exists ? fileBytes_ : std::string();
        return now;
    }

    // ---- Events and threads

    static void PumpOnce()
    {
        wxTheApp->ProcessPendingEvents();
        if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
            loop->YieldFor(wxEVT_CATEGORY_ALL);
        wxTheApp->ProcessIdle();
    }

    bool Indexing() const
    {
        const ThreadBuildIndex* index = View()->GetIndexThread();
        return index && index->IsRunning();
    }

    // Whether the refresh just made took the log for written anew: the view builds from the
    // log's start then.
    bool FoundAnew() const { return View()->IndexingShownOnStatusLine(); }

    bool ThreadsBusy() const
    {
        const ThreadBuildIndex* index = View()->GetIndexThread();
        return (index && index->IsRunning()) || FilterMgr::Instance().IsPipelineRunning();
    }

    // Everything has settled: no thread runs, no event waits.
    bool Settle()
    {
        const auto end = std::chrono::steady_clock::now() + HangGuard;
        int quiet = 0;
        while (quiet < 3) {
            PumpOnce();
            Watch();
            const bool idle = !ThreadsBusy() && !wxTheApp->HasPendingEvents();
            quiet = idle ? quiet + 1 : 0;
            if (!idle)
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (std::chrono::steady_clock::now() > end)
                return false;
        }
        return true;
    }

    // ---- What the program shows

    std::vector<unsigned> ShownRows() const
    {
        std::vector<unsigned> rows;
        const long count = View()->GetItemCount();
        rows.reserve(static_cast<std::size_t>(count));
        for (long item = 0; item < count; ++item)
            rows.push_back(View()->ItemToEntry(static_cast<int>(item)));
        return rows;
    }

    std::vector<unsigned> ShownSelected() const
    {
        std::vector<unsigned> selected;
        for (const auto& [first, last] : View()->GetSelection().Ranges())
            for (long item = first; item <= last; ++item)
                selected.push_back(View()->ItemToEntry(static_cast<int>(item)));
        std::sort(selected.begin(), selected.end());
        return selected;
    }

    long FocusRow() const { return View()->GetNextItem(-1, ListNextFocused); }

    // The row a Shift run extends from, as the list takes it: its anchor, else the row given.
    long Anchor(long otherwise) const
    {
        const long anchor = View()->GetSelectionMark();
        return anchor >= 0 && anchor < View()->GetItemCount() ? anchor : otherwise;
    }

    bool Enabled(int id) const
    {
        wxUpdateUIEvent ui(id);
        ui.SetEventObject(frame_);
        frame_->ProcessWindowEvent(ui);
        return !ui.GetSetEnabled() || ui.GetEnabled();
    }

    bool Checked(int id) const
    {
        wxUpdateUIEvent ui(id);
        ui.SetEventObject(frame_);
        frame_->ProcessWindowEvent(ui);
        return ui.GetSetChecked() && ui.GetChecked();
    }

    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        event.SetEventObject(frame_);
        frame_->ProcessWindowEvent(event);
    }

    // The keyboard in the list, as Ctrl+Tab brings it back from a pane.
    void KeyboardToList()
    {
        if (wxWindow::FindFocus() != View()->GetCanvas())
            View()->SetFocus();
        KeyboardIn(View()->GetCanvas());
    }

    // The keyboard is followed from a control the test put it in, once it is there; a command of
    // the user's that may move it (Go To, F4, a click, a dialog) leaves it unfollowed until then.
    void KeyboardIn(wxWindow* control) { keyboard_ = wxWindow::FindFocus() == control ? control : nullptr; }

    CtrlHtml* Html() const { return frame_->GetPreviewPane()->GetHtmlView(); }

    viewmodel::Shown Look()
    {
        viewmodel::Shown shown;
        shown.rows = ShownRows();
        const std::size_t count = shown.rows.size();
        // Every row, or a large sample with the first and the last.
        std::vector<std::size_t> sample;
        for (std::size_t i = 0; i < count; i += std::max<std::size_t>(1, count / 2000))
            sample.push_back(i);
        if (count > 0)
            sample.push_back(count - 1);
        const auto& ranges = View()->GetSelection().Ranges();
        for (auto it = ranges.begin(); it != ranges.end() && sample.size() < 2100; ++it)
            sample.push_back(static_cast<std::size_t>(it->first));
        std::sort(sample.begin(), sample.end());
        sample.erase(std::unique(sample.begin(), sample.end()), sample.end());
        for (const std::size_t row : sample) {
            // A long text the list cuts for display counts as its entry's whole text.
            std::string text = View()->GetItemText(static_cast<long>(row), 0).utf8_string();
            LogEntry* entry = nullptr;
            View()->GetItemEntry(static_cast<int>(row), &entry);
            const char* whole = entry ? entry->GetColumnText(0) : nullptr;
            if (whole && std::strlen(whole) > MaxCellBytes && text == CutForDisplay(whole, MaxCellBytes))
                text = whole;
            shown.texts.emplace_back(row, std::move(text));
            if (View()->GetItemState(static_cast<long>(row), ListStateOverlayMask) != 0)
                shown.marked.insert(shown.rows[row]);
        }
        shown.selected = ShownSelected();
        const long focus = FocusRow();
        if (focus >= 0 && static_cast<std::size_t>(focus) < count)
            shown.focus = shown.rows[static_cast<std::size_t>(focus)];
        shown.top = View()->GetTopIndex();
        shown.anchor = View()->GetSelectionMark();
        shown.status = frame_->GetStatusText();
        StatusBar* bar = frame_->GetStatusBarEx();
        shown.progress = bar->GetPaneText(StatusBar::PaneProgress);
        shown.title = frame_->GetTitle().utf8_string();
        shown.filterChecked = Checked(ID_FILTER_TOGGLE);
        shown.filterIcon = bar->GetFilterIcon();
        shown.filterTip = bar->GetTipText(StatusBar::PaneFilter);
        PaneFilters* pane = frame_->GetFiltersPane();
        for (int row = 0; row < pane->GetRowCount(); ++row)
            shown.ticks.push_back(pane->IsRowChecked(row));
        CtrlHtml* html = Html();
        shown.paneText = html->GetText(false);
        shown.paneSelBegin = html->SelectionBegin();
        shown.paneSelEnd = html->SelectionEnd();
        shown.paneScroll = html->GetScrollOffsetY();
        for (const Bookmark& bookmark : View()->GetBookmarks())
            shown.bookmarks.insert(static_cast<unsigned>(bookmark.entryNumber));
        shown.newBoxes.assign(boxes_.begin() + static_cast<std::ptrdiff_t>(boxesSeen_), boxes_.end());
        boxesSeen_ = boxes_.size();
        const std::vector<std::string> lines = console_.ToolkitLines();
        for (std::size_t i = consoleSeen_; i < lines.size(); ++i)
            shown.newConsoleLines.push_back(lines[i]);
        consoleSeen_ = lines.size();
        // What the source indexed, and its last entry as it reads it.
        LogSource* source = PluginMgr::Instance().GetCurrentSource();
        shown.sourceEntries = source->GetEntryCount();
        if (shown.sourceEntries > 0) {
            LogEntryPtr last(source);
            if (last && source->ReadEntry(shown.sourceEntries - 1, last.get(), -1)) {
                const char* text = last->GetColumnText(0);
                shown.sourceLastText = text ? text : "";
            }
        }
        return shown;
    }

    // The rules of every moment, after a round of events (or a step): each broken one is told
    // once a sequence.
    void Watch()
    {
        if (!frameAlive_ || stopped_)
            return;
        // The window activated again gives the list the keyboard, as the program does then.
        if (activations_ != activationsSeen_) {
            activationsSeen_ = activations_;
            keyboard_ = nullptr;
        }
        MomentWatch::Known known;
        for (const std::vector<std::string>& version : model_.Readable())
            known.readable.push_back(&version);
        known.keyboard = keyboard_;
        for (const viewmodel::Divergence& d : watch_.Look(*frame_, known)) {
            if (!watchTold_.insert(d.kind).second)
                continue;
            outcome_.found.push_back({done_, d});
            words_ << "  DIVERGES: " << d.kind << ": expected " << d.expected << "; seen " << d.seen << "\n";
        }
    }

    void Check()
    {
        if (!Settle()) {
            viewsequence::Found found{done_, {"settle", "no thread running and no event waiting",
                                "still busy after a minute (index thread running: " +
                                    std::to_string(View()->GetIndexThread() && View()->GetIndexThread()->IsRunning()) +
                                    ", filter running: " + std::to_string(FilterMgr::Instance().IsPipelineRunning()) +
                                    ")"}};
            outcome_.found.push_back(found);
            words_ << "  DIVERGES: " << found.divergence.kind << ": " << found.divergence.seen << "\n";
            stopped_ = true;
            return;
        }
        viewmodel::Shown shown = Look();
        outcome_.moments += watch_.Moments();
        words_ << "  moments looked at since: " << watch_.Moments() << "\n";
        watch_.ResetMoments();
        for (const viewmodel::Divergence& d : model_.Compare(shown, before_ ? &*before_ : nullptr)) {
            outcome_.found.push_back({done_, d});
            words_ << "  DIVERGES: " << d.kind << ": expected " << d.expected << "; seen " << d.seen << "\n";
            if (d.kind == "rows")
                stopped_ = true;
        }
        words_ << "  settled and checked: " << shown.rows.size() << " rows, status \"" << shown.status << "\"\n";
        before_ = std::move(shown);
    }

    // ---- Steps

    void Do(const viewmodel::Step& step, int index)
    {
        switch (step.moment) {
        case Moment::AtOnce:
            break;
        case Moment::FewEvents:
            eventsHandled_ = true;
            for (int i = 0; i < step.dispatches; ++i) {
                wxTheApp->ProcessPendingEvents();
                Watch();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            break;
        case Moment::Settled:
            eventsHandled_ = true;
            Check();
            if (stopped_)
                return;
            break;
        }
        words_ << "step " << index + 1 << ", " << viewmodel::Describe(step);
        // An indexing runs for the user until its end has been handled: while its thread runs,
        // and as long as no event was handled since the open.
        const ThreadBuildIndex* indexThread = View()->GetIndexThread();
        model_.BeginStep((indexThread && indexThread->IsRunning()) || !eventsHandled_);
        watch_.StepCame(WorkOf(step.kind));
        const std::string note = Act(step);
        words_ << (note.empty() ? "" : " [" + note + "]") << "\n    model: " << model_.State() << "\n";
        done_ = index + 1;
        Watch();
    }

    std::string Act(const viewmodel::Step& step)
    {
        if (viewmodel::IsFileStep(step.kind))
            return ChangeFile(step);
        switch (step.kind) {
        case StepKind::Refresh:
            Command(ID_VIEW_REFRESH);
            return FoundWords(model_.Refresh(FoundAnew()));
        case StepKind::Tick: {
            // The program skips a tick while a thread runs (no thread starts by itself, so the
            // tick sees what the test sees).
            if (ThreadsBusy()) {
                model_.Nothing();
                return "skipped: a thread runs";
            }
            wxTimer timer(frame_, FrameMain::AutoRefreshTimer);
            wxTimerEvent tick(timer);
            frame_->ProcessWindowEvent(tick);
            return FoundWords(model_.Refresh(FoundAnew()));
        }
        case StepKind::QuickFilter:
            frame_->GetFiltersPane()->ApplyQuickFilter(
                wxString::FromUTF8(viewmodel::QuickFilters()[static_cast<std::size_t>(step.number)].text).ToStdWstring());
            model_.ApplyQuick(step.number);
            return {};
        case StepKind::TickBox: {
            PaneFilters* pane = frame_->GetFiltersPane();
            const int row = step.number - 1;
            pane->SetRowChecked(row, !pane->IsRowChecked(row));
            model_.TickBox(step.number);
            return pane->IsRowChecked(row) ? "ticked" : "unticked";
        }
        case StepKind::TypeQuickText: {
            // The pane's editor shows the quick filter; the user clicks into it and types.
            PaneFilters* pane = frame_->GetFiltersPane();
            pane->SelectRow(-1);
            CtrlBelEdit* editor = pane->GetEditor();
            editor->SetFocus();
            KeyboardIn(editor);
            editor->SetText(wxString::FromUTF8(viewmodel::QuickFilters()[static_cast<std::size_t>(step.number)].text));
            model_.TypeQuick(step.number);
            return {};
        }
        case StepKind::GoToTime:
            // A text log has no time to go to: the command is off.
            if (!Enabled(ID_GOTO_TIME))
                return Disabled();
            model_.SelectionUnknown();
            model_.StatusUnknown();
            return "not expected in a text log";
        case StepKind::NumberedFilter:
            if (!Enabled(ID_FILTER_FIRST + step.number - 1))
                return Disabled();
            Command(ID_FILTER_FIRST + step.number - 1);
            model_.ApplyNumbered(step.number);
            return {};
        case StepKind::FilterBy:
            return FilterBy();
        case StepKind::FilterNone:
            if (!Enabled(ID_FILTER_NONE))
                return Disabled();
            Command(ID_FILTER_NONE);
            model_.FilterNone();
            return {};
        case StepKind::ToggleFilter:
            if (!Enabled(ID_FILTER_TOGGLE))
                return Disabled();
            // While a build runs without the filter (to run it again when it ends), the user
            // sees no filter and F4 would mean the opposite of what the model toggles.
            if (Checked(ID_FILTER_TOGGLE) != model_.Filter().has_value()) {
                model_.Nothing();
                return "skipped: the filter shown is not the filter on";
            }
            Command(ID_FILTER_TOGGLE);
            model_.ToggleFilter();
            // With no filter to apply F4 opens the editor, a move of the user's.
            keyboard_ = nullptr;
            return {};
        case StepKind::RangeSetBegin:
        case StepKind::RangeSetEnd:
        case StepKind::RangeClear:
            return Range(step.kind);
        case StepKind::ClickRow:
        case StepKind::ShiftClick:
            return Click(step);
        case StepKind::End:
        case StepKind::CtrlEnd: {
            const long count = View()->GetItemCount();
            if (count == 0) {
                model_.Nothing();
                return "no rows";
            }
            KeyboardToList();
            const unsigned last = View()->ItemToEntry(static_cast<int>(count - 1));
            const bool moved = FocusRow() != count - 1;
            // End on the lone selected last row moves nothing: no move of the user's, so what a
            // refresh's end was to select still holds.
            const bool selects = moved || ShownSelected() != std::vector<unsigned>{last};
            uitest::SendKey(View()->GetCanvas(), WXK_END, step.kind == StepKind::CtrlEnd ? wxMOD_CONTROL : 0);
            if (step.kind == StepKind::End && selects)
                model_.SelectOne(last);
            else if (step.kind == StepKind::End)
                model_.Nothing();
            else
                model_.FocusOnly(last, moved);
            return "the last row shown: entry " + std::to_string(last);
        }
        case StepKind::SelectAll: {
            KeyboardToList();
            if (!Enabled(ID_EDIT_SELECT_ALL))
                return Disabled();
            const std::vector<unsigned> shown = ShownRows();
            Command(ID_EDIT_SELECT_ALL);
            model_.SelectShown(shown);
            return std::to_string(shown.size()) + " rows shown";
        }
        case StepKind::ShiftDown: {
            const std::vector<unsigned> shown = ShownRows();
            if (shown.empty()) {
                model_.Nothing();
                return "no rows";
            }
            KeyboardToList();
            const long focus = FocusRow();
            const long target = std::min(focus < 0 ? 0L : focus + 1, static_cast<long>(shown.size()) - 1);
            const long anchor = Anchor(focus >= 0 ? focus : target);
            uitest::SendKey(View()->GetCanvas(), WXK_DOWN, wxMOD_SHIFT);
            model_.SelectRun(shown, anchor, target, focus < 0 || target != focus);
            return "from row " + std::to_string(anchor) + " to row " + std::to_string(target);
        }
        case StepKind::GoTo: {
            const bool plainShown = model_.Filter() && !Checked(ID_FILTER_TOGGLE);
            View()->GoToEntry(step.entry, true);
            // Go To takes the keyboard to the list.
            keyboard_ = nullptr;
            model_.GoTo(step.entry, plainShown);
            return plainShown ? "the plain rows shown" : std::string();
        }
        case StepKind::FindNext:
            return FindNext(viewmodel::FindTexts()[static_cast<std::size_t>(step.number)]);
        case StepKind::NextBookmark:
        case StepKind::PreviousBookmark:
            return GoToBookmark(step.kind == StepKind::NextBookmark);
        case StepKind::BookmarksDialogGoTo:
            return BookmarksDialogGoTo(step);
        case StepKind::ToggleBookmark: {
            if (!Enabled(ID_BOOKMARK_TOGGLE))
                return Disabled();
            const bool agrees = model_.Agrees(ShownRows(), ShownSelected());
            const std::vector<unsigned> selected = ShownSelected();
            Command(ID_BOOKMARK_TOGGLE);
            model_.ToggleBookmarks(selected);
            if (!agrees)
                model_.StatusUnknown();
            return "on " + std::to_string(selected.size()) + " rows";
        }
        case StepKind::ReceivedTime: {
            // A FILETIME of 2024-05-01 10:00 plus the step's seconds.
            const std::uint64_t time = 133589880000000000ull + static_cast<std::uint64_t>(step.number) * 10000000ull;
            frame_->OnViewSync(static_cast<std::uint32_t>(time >> 32), static_cast<std::uint32_t>(time));
            model_.Nothing();
            return {};
        }
        case StepKind::PaneSelect:
            return PaneSelect(step);
        default:
            break;
        }
        return "not done";
    }

    std::string FoundWords(viewmodel::FileChange change)
    {
        switch (change) {
        case viewmodel::FileChange::Same:
            return "the model: the same file";
        case viewmodel::FileChange::Replaced:
            return model_.SourceFailed() ? "the model: written anew, empty" : "the model: written anew";
        case viewmodel::FileChange::Missing:
            return "the model: gone";
        }
        return {};
    }

    std::string Disabled()
    {
        model_.Nothing();
        return "disabled";
    }

    std::string ChangeFile(const viewmodel::Step& step)
    {
        // At any moment: a build may read the file as it changes.
        const bool building = Indexing();
        bool exists = ::access(path_.c_str(), F_OK) == 0;
        std::string bytes = fileBytes_;
        viewmodel::ApplyFileStep(step, bytes, exists);
        // Every file that leaves the path keeps its inode, so that no new file gets it.
        const auto keep = [this] {
            const std::string kept = folder_ / ("kept-" + std::to_string(kept_++));
            return ::link(path_.c_str(), kept.c_str()) == 0;
        };
        bool ok = true;
        switch (step.kind) {
        case StepKind::AppendLines:
        case StepKind::AppendBurst:
        case StepKind::GrowLastLine: {
            std::ofstream out(path_, std::ios::binary | std::ios::app);
            out << step.appended;
            ok = out.good();
            break;
        }
        case StepKind::RewriteShorter:
        case StepKind::RewriteLonger:
        case StepKind::RewriteSameSize:
        case StepKind::BringBack: {
            std::ofstream out(path_, std::ios::binary | std::ios::trunc);
            out << bytes;
            ok = out.good();
            break;
        }
        case StepKind::ChangeLastEntry: {
            struct stat before {};
            ok = ::stat(path_.c_str(), &before) == 0;
            const int fd = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);
            ok = ok && fd >= 0 &&
                 ::pwrite(fd, step.appended.data(), step.appended.size(), static_cast<off_t>(step.offset)) ==
                     static_cast<ssize_t>(step.appended.size());
            if (fd >= 0)
                ::close(fd);
            // The write time put back, as a tool that copies times does.
            const struct timespec times[2] = {before.st_atim, before.st_mtim};
            ok = ok && ::utimensat(AT_FDCWD, path_.c_str(), times, 0) == 0;
            break;
        }
        case StepKind::Truncate:
        case StepKind::Empty:
            ok = ::truncate(path_.c_str(), static_cast<off_t>(bytes.size())) == 0;
            break;
        case StepKind::RenameOver: {
            const std::string other = folder_ / "other.tmp";
            std::ofstream(other, std::ios::binary) << bytes;
            ok = keep() && ::rename(other.c_str(), path_.c_str()) == 0;
            break;
        }
        case StepKind::Delete:
            ok = keep() && ::unlink(path_.c_str()) == 0;
            break;
        default:
            break;
        }
        if (!ok) {
            Fail("the test could not change the log file");
            return "failed";
        }
        fileBytes_ = bytes;
        model_.FileChanged(FileNow(), building);
        return building ? "while a build reads it" : "";
    }

    std::string FilterBy()
    {
        // Filter By reads the focused row alone when the focus was moved off the selection.
        const std::vector<unsigned> selected = ShownSelected();
        const long focus = FocusRow();
        std::vector<unsigned> entries = selected;
        if (!selected.empty() && focus >= 0 && !View()->GetSelection().Contains(focus))
            entries = {View()->ItemToEntry(static_cast<int>(focus))};
        // A filter of thousands of whole lines is no filter a user types.
        if (entries.size() > 40) {
            model_.Nothing();
            return "skipped: " + std::to_string(entries.size()) + " rows selected";
        }
        View()->FilterByColumn(0);
        model_.ApplyFilterBy(entries);
        return "over " + std::to_string(entries.size()) + " rows";
    }

    std::string Range(StepKind kind)
    {
        // Set End stops a build that runs: the rows it would add lie behind the end.
        const bool building = Indexing();
        const int id = kind == StepKind::RangeSetBegin ? ID_RANGE_SET_BEGIN
                       : kind == StepKind::RangeSetEnd ? ID_RANGE_SET_END
                                                        : ID_RANGE_CLEAR_ALL;
        if (!Enabled(id))
            return Disabled();
        const long first = View()->GetNextItem(-1, ListNextSelected);
        const unsigned entry = first < 0 ? viewmodel::NoEntry : View()->ItemToEntry(static_cast<int>(first));
        const unsigned entriesRead = building ? viewmodel::NoEntry : View()->GetSource()->GetEntryCount();
        Command(id);
        if (kind == StepKind::RangeSetBegin)
            model_.RangeSetBegin(entry);
        else if (kind == StepKind::RangeSetEnd)
            model_.RangeSetEnd(entry, building && first >= 0, entriesRead);
        else
            model_.RangeClear();
        return first < 0 ? std::string() : "the first selected: entry " + std::to_string(entry);
    }

    std::string Click(const viewmodel::Step& step)
    {
        const std::vector<unsigned> shown = ShownRows();
        if (shown.empty()) {
            model_.Nothing();
            return "no rows";
        }
        const long row = std::min(static_cast<long>(shown.size()) - 1, static_cast<long>(step.at * shown.size()));
        // The user scrolls the row into sight with the scroll bar, then clicks it.
        wxWindow* canvas = View()->GetCanvas();
        wxRect rect;
        const auto inSight = [&] {
            return View()->GetItemRect(row, rect, ListRectBounds) && rect.y >= canvas->GetPosition().y &&
                   rect.GetBottom() < canvas->GetPosition().y + canvas->GetSize().y;
        };
        if (!inSight())
            uitest::SendScroll(canvas, wxEVT_SCROLLWIN_THUMBTRACK,
                               static_cast<int>(std::max(0L, row - View()->GetCountPerPage() / 2)));
        if (!inSight()) {
            Fail("row " + std::to_string(row) + " could not be scrolled into sight");
            return "failed";
        }
        const bool shift = step.kind == StepKind::ShiftClick;
        const long focus = FocusRow();
        const long anchor = Anchor(focus >= 0 ? focus : row);
        // A click on the lone selected row moves nothing, nor does a Shift+click there from itself:
        // no move of the user's.
        const bool moves = (shift && anchor != row) || focus != row ||
                           ShownSelected() != std::vector<unsigned>{shown[static_cast<std::size_t>(row)]};
        uitest::Click(canvas, wxPoint(40, rect.y + rect.height / 2 - canvas->GetPosition().y), shift ? wxMOD_SHIFT : 0);
        KeyboardIn(canvas);
        if (FocusRow() != row) {
            Fail("the click on row " + std::to_string(row) + " did not reach it");
            return "failed";
        }
        const unsigned entry = shown[static_cast<std::size_t>(row)];
        // The plain rows of a filter switched off for a build: the filter runs again after it
        // and aims at the entry clicked.
        const bool plainShown = model_.Filter() && !Checked(ID_FILTER_TOGGLE);
        if (!moves)
            model_.Nothing();
        else if (plainShown && shift)
            model_.SelectionUnknown();
        else if (plainShown)
            model_.GoTo(entry, true);
        else if (shift)
            model_.SelectRun(shown, anchor, row);
        else
            model_.SelectOne(entry);
        return "row " + std::to_string(row) + ", entry " + std::to_string(entry);
    }

    std::string FindNext(const std::string& text)
    {
        // The search reads the rows as they stand at its moment.
        FindSettings& find = View()->GetFindSettings();
        find.text = text;
        find.column = 0;
        find.entryType = -1;
        find.maximumIndent = -1;
        find.matchCase = true;
        find.wholeWord = false;
        find.wrapSearch = true;
        find.regularExpression = false;
        find.booleanExpression = false;
        KeyboardToList();
        if (!Enabled(ID_FIND_NEXT))
            return Disabled();
        const std::vector<unsigned> shown = ShownRows();
        const bool agrees = model_.Agrees(shown, ShownSelected());
        // Down from the first selected row, then from the top to it.
        const long from = View()->GetNextItem(-1, ListNextSelected);
        const long count = static_cast<long>(shown.size());
        std::optional<unsigned> found;
        const auto test = [&](long row) {
            const std::vector<std::string>& content = model_.Content();
            const unsigned entry = shown[static_cast<std::size_t>(row)];
            if (!found && entry < content.size() && content[entry].find(text) != std::string::npos)
                found = entry;
        };
        for (long row = from + 1; row < count; ++row)
            test(row);
        for (long row = 0; from > 0 && row < from; ++row)
            test(row);
        Command(ID_FIND_NEXT);
        if (found)
            model_.Found(*found, text);
        else
            model_.NotFound();
        if (!agrees) {
            model_.SelectionUnknown();
            model_.StatusUnknown();
        }
        return found ? "finds entry " + std::to_string(*found) : "finds nothing";
    }

    std::string GoToBookmark(bool next)
    {
        KeyboardToList();
        const int id = next ? ID_BOOKMARK_NEXT : ID_BOOKMARK_PREVIOUS;
        if (!Enabled(id))
            return Disabled();
        // From the entry the view is on, as the program takes it (an entry gone to whose row the
        // rows do not hold yet, else the first selected).
        const unsigned start = View()->BookmarkSearchStart();
        std::set<unsigned> marks;
        for (const Bookmark& bookmark : View()->GetBookmarks())
            marks.insert(static_cast<unsigned>(bookmark.entryNumber));
        auto target = next ? marks.upper_bound(start) : marks.lower_bound(start);
        if (next && target == marks.end())
            target = marks.begin();
        if (!next && target == marks.begin())
            target = marks.end();
        if (!next)
            --target;
        const unsigned entry = *target;
        Command(id);
        model_.BookmarkTo(entry);
        return "to entry " + std::to_string(entry);
    }

    std::string BookmarksDialogGoTo(const viewmodel::Step& step)
    {
        if (!Enabled(ID_BOOKMARK_SETTINGS))
            return Disabled();
        if (View()->GetBookmarks().empty()) {
            model_.Nothing();
            return "no bookmarks";
        }
        // The user selects one row of the dialog's list and presses Go To.
        std::optional<unsigned> chosen;
        struct Chooser : wxModalDialogHook {
            int row = 0;
            std::optional<unsigned>* chosen = nullptr;
            int Enter(wxDialog* dialog) override
            {
                if (auto* bookmarks = dynamic_cast<DlgBookmarks*>(dialog))
                    bookmarks->CallAfter([this, bookmarks] {
                        CListCtrlEx* list = bookmarks->GetList();
                        const long at = row % std::max(1L, list->GetItemCount());
                        list->ClearSelection();
                        list->SetItemState(at, ListStateSelected, ListStateSelected);
                        *chosen = static_cast<unsigned>(list->GetItemData(at));
                        bookmarks->GoTo();
                    });
                return wxID_NONE;
            }
            void Exit(wxDialog*) override {}
        } chooser;
        chooser.row = step.number;
        chooser.chosen = &chosen;
        dialogs_.Stop();
        chooser.Register();
        Command(ID_BOOKMARK_SETTINGS);
        chooser.Unregister();
        dialogs_.Start(50);
        // The dialog gave the keyboard back to the window, whose activation gives it to the list.
        keyboard_ = nullptr;
        if (!chosen) {
            Fail("the Bookmarks dialog did not go to a bookmark");
            return "failed";
        }
        model_.BookmarksDialogTo(*chosen);
        return "to entry " + std::to_string(*chosen);
    }

    std::string PaneSelect(const viewmodel::Step& step)
    {
        CtrlHtml* html = Html();
        const std::string text = html->GetText(false);
        if (text.empty()) {
            model_.Nothing();
            return "the pane is empty";
        }
        // The click gives the pane the keyboard.
        html->SetFocus();
        KeyboardIn(html);
        uitest::SendWheel(html, -120 * step.number);
        const wxSize size = html->GetClientSize();
        const int width = std::max(20, size.x - 20);
        uitest::Click(html, wxPoint(10 + static_cast<int>(step.at * width), 6));
        uitest::Click(html, wxPoint(10 + static_cast<int>(step.at2 * width), std::max(6, size.y * 2 / 3)),
                      wxMOD_SHIFT);
        model_.PaneSet(text, html->SelectionBegin(), html->SelectionEnd(), html->GetScrollOffsetY());
        return "selected " + std::to_string(html->SelectionBegin()) + ".." + std::to_string(html->SelectionEnd()) +
               ", scrolled to " + std::to_string(html->GetScrollOffsetY());
    }

    const viewmodel::Sequence& sequence_;
    programtest::FreshUser user_;
    testhelpers::TempFolder folder_;
    std::string path_;
    std::string fileBytes_;
    int kept_ = 0;
    uitest::ConsoleCapture console_;
    std::size_t consoleSeen_ = 0;
    FrameMain* frame_ = nullptr;
    wxWeakRef<FrameMain> frameAlive_;
    programtest::ModalDialogs dialogs_;
    std::vector<std::string> boxes_;
    std::size_t boxesSeen_ = 0;
    MessageBoxHandler previousBoxes_;
    viewmodel::ViewModel model_{path_};
    std::optional<viewmodel::Shown> before_;
    MomentWatch watch_;
    std::set<std::string> watchTold_;
    // The control the user put the keyboard in (null: not followed yet).
    wxWindow* keyboard_ = nullptr;
    int activations_ = 0;
    int activationsSeen_ = 0;
    std::ostringstream words_;
    Outcome outcome_;
    int done_ = 0;
    bool stopped_ = false;
    bool eventsHandled_ = false;
};

} // namespace

Outcome RunSequence(const viewmodel::Sequence& sequence, int steps)
{
    Runner runner(sequence);
    Outcome outcome = runner.Run(steps);
    outcome.stepsRun = std::min(steps, static_cast<int>(sequence.steps.size()));
    return outcome;
}

std::string Describe(std::uint64_t seed, const Found& found)
{
    std::ostringstream out;
    out << "seed " << seed << ", after " << found.steps << " step" << (found.steps == 1 ? "" : "s") << ": "
        << found.divergence.kind;
    if (!found.divergence.expected.empty())
        out << ": expected " << found.divergence.expected << "; seen " << found.divergence.seen;
    else
        out << ": " << found.divergence.seen;
    return out.str();
}

} // namespace viewsequence
