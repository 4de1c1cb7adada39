#pragma once
// What a user expects the program's view to show after a sequence of steps, computed from the
// log's bytes and the steps alone, whatever the moments the steps came at (ViewSequenceTest
// drives the running program through the same steps and compares). Plain C++: no window and
// no program code, so the rules stay readable and the model can be tested on its own.
//
// The model is logical: a filter run, a build or a refresh "ends" at the step that starts it.
// A step that targets what the program shows at its moment (a click, End, Ctrl+A, a Shift
// run, Find Next, a bookmark) is handed the entries the test read there. Where the rules do
// not say what follows, the model says it does not know, and that part is not compared until a
// move of the user's says it again.

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace viewmodel {

constexpr unsigned NoEntry = 0xFFFFFFFFu;
// Growth of more than this is indexed on the index thread (the text source's threshold).
constexpr std::uint64_t GrowthThreshold = 0x100000;
// The bytes of a digest the refresh takes of the log (core/LogFileDigest.h).
constexpr std::uint64_t DigestBytes = 4096;

// ---- Steps

// When a step comes: at once after the one before, after a few rounds of the events waiting,
// or once everything has settled (and been checked).
enum class Moment { AtOnce, FewEvents, Settled };

enum class StepKind {
    // The log file.
    AppendLines,
    AppendBurst,
    RewriteShorter,
    RewriteLonger,
    RewriteSameSize,
    ChangeLastEntry,
    // Words added to the log's last line, which has no line end (a new line begun when it has).
    GrowLastLine,
    Truncate,
    Empty,
    RenameOver,
    Delete,
    BringBack,
    // The program.
    Refresh,
    Tick,
    QuickFilter,
    NumberedFilter,
    FilterBy,
    FilterNone,
    ToggleFilter,
    RangeSetBegin,
    RangeSetEnd,
    RangeClear,
    ClickRow,
    End,
    CtrlEnd,
    SelectAll,
    ShiftDown,
    ShiftClick,
    GoTo,
    FindNext,
    NextBookmark,
    PreviousBookmark,
    // The Bookmarks dialog: one bookmark's row selected, then its Go To.
    BookmarksDialogGoTo,
    ToggleBookmark,
    ReceivedTime,
    PaneSelect,
    // A box of the Filter Settings pane ticked or unticked (F4 applies the ticked ones).
    TickBox,
    // The filter editor's text, the quick filter's, typed over (F4 applies it without a tick).
    TypeQuickText,
    GoToTime,
};

bool IsFileStep(StepKind kind);

struct Step {
    StepKind kind = StepKind::Refresh;
    Moment moment = Moment::AtOnce;
    // Rounds of events handled first (FewEvents).
    int dispatches = 1;
    // File steps: the new contents of a log written anew; the bytes appended, or written over
    // the file from offset (the last entry written again); the size a log is cut to (offset).
    std::string bytes;
    std::string appended;
    std::uint64_t offset = 0;
    // Entries of the file after the step (file steps), for the words.
    std::size_t entries = 0;
    // A filter, find text or notch count by number; an entry to go to.
    int number = 0;
    unsigned entry = 0;
    // Where in the rows shown (0 to 1), or in the Message pane.
    double at = 0;
    double at2 = 0;
};

std::string Describe(const Step& step);
// What a file step does to the file's bytes (exists: whether the file is there).
void ApplyFileStep(const Step& step, std::string& bytes, bool& exists);

// The log the sequence starts with and the steps that follow, all from the seed. The steps
// never depend on what the program does, so a prefix of them is the same steps again.
struct Sequence {
    std::uint64_t seed = 0;
    std::string initialBytes;
    std::vector<Step> steps;
    // The index builds are slowed, so that their reports reach the list.
    bool slowBuilds = false;
};
// version: of the generator; the first one's sequences are those of the divergences recorded
// with it, the second adds steps, shapes that come often, slowed builds and large bursts.
constexpr int GeneratorVersion = 2;
Sequence GenerateSequence(std::uint64_t seed, int stepCount, int version = GeneratorVersion);

// ---- Filters

// A filter as the test applies it. NumberedFilters() are those of the group file the test
// writes, numbered from 1 as Ctrl+1 ... applies them; 3 and 4 do not compile in a text log.
struct FilterDef {
    std::string key;
    // Matches an entry whose text holds any of these (case-sensitive).
    std::vector<std::string> anyOf;
    bool compiles = true;
    // The filter's text in the filter language.
    std::string text;
};
const std::vector<FilterDef>& NumberedFilters();
const std::vector<FilterDef>& QuickFilters();
// Filter By over these texts of the message column.
FilterDef FilterByTexts(const std::vector<std::string>& texts);
// The texts Find Next looks for (case-sensitive, in the message column, wrapping).
const std::vector<std::string>& FindTexts();
// The group file that holds NumberedFilters().
std::string FilterGroupFile();
extern const char* const QuickFilterKey;

// ---- Entries of a text log

// The entries of a text log's bytes: a line each, the last one without its line end too.
std::vector<std::string> SplitEntries(const std::string& bytes);
// Where each entry begins.
std::vector<std::uint64_t> EntryStarts(const std::string& bytes);

// ---- The refresh's look at the file (app/LogFileCheck.h, from bytes)

// The file at the path: its bytes, whether it is there, its inode.
struct FileNow {
    std::string bytes;
    bool exists = true;
    std::uint64_t inode = 0;
};
struct FileSeen {
    bool known = false;
    std::uint64_t inode = 0;
    std::uint64_t size = 0;
    enum class State { Unknown, Known, Lost } state = State::Unknown;
    // The ranges the digests were taken of, and the bytes they held.
    std::uint64_t headBegin = 0, tailBegin = 0;
    std::string head, tail;
};
enum class FileChange { Same, Replaced, Missing };
// The file as the refresh last saw it, after an open (its first bytes taken).
FileSeen SeenAtOpen(const FileNow& now);
FileChange CheckFile(const FileNow& now, FileSeen& seen);
// A build ended: the bytes its index rests on are taken (to the start of its last entry).
void NoteIndexed(const FileNow& now, FileSeen& seen);

// ---- What the program shows, as the test reads it

struct Shown {
    std::vector<unsigned> rows;
    // Texts of some rows (row, text).
    std::vector<std::pair<std::size_t, std::string>> texts;
    std::vector<unsigned> selected;
    std::optional<unsigned> focus;
    long top = -1;
    long anchor = -1;
    std::string status;
    std::string progress;
    std::string title;
    bool filterChecked = false;
    int filterIcon = 0;
    std::string filterTip;
    std::vector<bool> ticks;
    std::string paneText;
    std::size_t paneSelBegin = 0, paneSelEnd = 0;
    int paneScroll = 0;
    std::set<unsigned> bookmarks;
    // The rows drawn with a bookmark's mark (the rows looked at).
    std::set<unsigned> marked;
    std::vector<std::string> newBoxes;
    std::vector<std::string> newConsoleLines;
    // What the program's source has indexed: its entries, and its last entry's text as it reads.
    unsigned sourceEntries = 0;
    std::string sourceLastText;
};

struct Divergence {
    std::string kind;
    std::string expected;
    std::string seen;
};

// ---- The model

class ViewModel {
public:
    explicit ViewModel(std::string path);

    // The program opened the log; the first indexing has ended.
    void Open(const FileNow& file);
    // Before each step, with whether an indexing certainly ran at that moment.
    void BeginStep(bool indexing)
    {
        ++steps_;
        indexing_ = indexing;
    }

    // The file changed; the program does not know yet. duringBuild: an index build of the
    // program read the file as it changed.
    void FileChanged(const FileNow& file, bool duringBuild = false);
    // F5 or a tick of Auto Refresh; answers what the refresh found. foundAnew: whether the
    // program took the log for written anew, which decides only where the bytes its build read
    // while the file changed leave it open.
    FileChange Refresh(std::optional<bool> foundAnew = std::nullopt);

    // Filters: numbered (1 ...), quick, Filter By (over the entries the command reads; none:
    // nothing is applied), None, F4.
    void ApplyNumbered(int number);
    void ApplyQuick(int index);
    void ApplyFilterBy(const std::vector<unsigned>& entries);
    void FilterNone();
    void ToggleFilter();

    // Range commands on the first selected row as the program has it. duringBuild: Set End
    // stopped a build, which read a part of the log. entriesRead: the program's count of
    // entries, when no build runs.
    void RangeSetBegin(unsigned selected);
    void RangeSetEnd(unsigned selected, bool duringBuild = false, unsigned entriesRead = NoEntry);
    void RangeClear();
    // Filter Settings: a box ticked or unticked; the quick filter's text typed over.
    void TickBox(int number);
    void TypeQuick(int index);

    // Moves of the user's, with the entries the test read at the step's moment.
    void SelectOne(unsigned entry);
    // moved: as with SelectRun.
    void FocusOnly(unsigned entry, bool moved = true);
    void SelectShown(const std::vector<unsigned>& shown);
    // Shift+Down or Shift+click: the rows shown from the anchor's row to the target's.
    // moved: the key moved the focus (it moves nothing on the last row, which then stays
    // whatever a build's end makes of it).
    void SelectRun(const std::vector<unsigned>& shown, long anchor, long target, bool moved = true);
    // plainShown: the program shows the plain rows of a filter switched off for a build; it
    // runs again when the build ends and aims at the entry.
    void GoTo(unsigned entry, bool plainShown = false);
    // Find Next and Next Bookmark, as the program's moment decided them.
    void Found(unsigned entry, const std::string& text);
    void NotFound();
    // Next or Previous Bookmark to the entry: its row is selected, once the rows reach it, or
    // the status line says it is none.
    void BookmarkTo(unsigned entry);
    // The Bookmarks dialog's Go To on the entry: the row of the entry, or the next, within the
    // range.
    void BookmarksDialogTo(unsigned entry);
    void ToggleBookmarks(const std::vector<unsigned>& selected);
    // The user selected text in the Message pane and scrolled it, as read back.
    void PaneSet(const std::string& text, std::size_t begin, std::size_t end, int scroll);
    // A step that changes nothing the user sees (a disabled command, a file the program has
    // not looked at, a time no entry answers).
    void Nothing();
    // What the step led to is not decided by the rules (or by the moment the test saw).
    void SelectionUnknown();
    void StatusUnknown();

    // Whether the rows and the selection the program showed at a step's moment are those of
    // the model (else a step that acts on them acts on a moment the rules do not describe).
    bool Agrees(const std::vector<unsigned>& shownRows, const std::vector<unsigned>& shownSelected) const;

    // ---- Expectations

    // The rows: entries of the range, or the filter's matches and bookmarks.
    std::vector<unsigned> Rows() const;
    const std::vector<std::string>& Content() const { return content_; }
    // The entries of each version of the log the program's rows may show now (its last entry
    // maybe only in part); empty when written again in place since it was read.
    const std::vector<std::vector<std::string>>& Readable() const { return readable_; }
    const std::optional<FilterDef>& Filter() const { return filter_; }
    bool SourceFailed() const { return failed_; }

    // The model's selection, focus and anchor, and its filter, in words.
    std::string State() const;

    // Compares what the program shows at a settled point with what the steps since the last
    // one lead to (before: what was shown then; nullptr at the first). Then the model takes
    // what it did not know, and what it knew wrongly, from what was seen, so that one fault
    // is told once and the sequence goes on.
    std::vector<Divergence> Compare(const Shown& now, const Shown* before);

private:
    // What a step leaves on the status line.
    enum class Status { Keep, Note, NotePrefix, Indexed, Filtered, Selected, SelectedOrKeep, Prefix, Any };
    struct Pane {
        unsigned entry = 0;
        std::string text;
        std::size_t begin = 0, end = 0;
        // Taken from the first look when the step does not say it.
        std::optional<int> scroll;
    };

    // What is selected: the entries, the focus, and the anchor Shift runs extend from. A
    // filter's run that has not selected yet aims at an entry (nothing is selected until then);
    // a build from the start of a view that showed the last row, or a filter applied during a
    // build with nothing selected, is to select the last row when it ends.
    enum class Last { No, AtBuildEnd, AtFilterEnd };
    struct Selection {
        bool known = true;
        std::vector<unsigned> selected;
        bool focusKnown = true;
        std::optional<unsigned> focus;
        bool anchorKnown = true;
        std::optional<unsigned> anchor;
        std::optional<unsigned> aim;
        Last last = Last::No;
        bool Pending() const { return aim || last != Last::No; }
        bool operator==(const Selection&) const = default;
    };
    static Selection Unknown();
    static Selection None();
    static Selection Single(unsigned entry);
    Selection Resolved(unsigned entry) const;
    // The selection once every run and build has ended.
    Selection Ended(const Selection& s) const;

    // Each selection the steps may have led to becomes those f makes of it; duplicates go, and
    // past a few the model says it does not know.
    template <class F>
    void Fork(F f);
    template <class F>
    void Each(F f);

    bool Matches(unsigned entry) const;
    unsigned RangeLast() const;
    unsigned RangeCount() const;
    unsigned Resolve(unsigned entry) const;
    void Become(const Selection& selection);
    void Apply(const FilterDef& filter);
    void Follow();
    void KeepPaneOnFocus();
    // The program read the file as it is now.
    void Read();
    // At a look: what a build that read the file while it was appended to had read.
    void ReadPart(const Shown& now);
    void NoteMove(const std::vector<Selection>& before);
    void NoteStatus(Status status, std::string text = {});
    std::string StatusText(Status status, const std::vector<unsigned>& rows, std::size_t selected) const;
    bool StatusTrue(const std::string& text, const std::vector<unsigned>& rows, std::size_t selected) const;
    void CompareStatus(const Shown& now, const Shown* before, const std::vector<unsigned>& rows,
                       std::vector<Divergence>& out) const;
    void CompareUnchanged(const Shown& now, const Shown& before, const std::set<std::string>& wrong,
                          std::vector<Divergence>& out) const;
    std::string Selections() const;

    std::string path_;
    FileNow file_;
    FileSeen seen_;
    bool reopenPending_ = false;
    bool failed_ = false;
    // The bytes the program's index rests on, in the file it reads (its inode); stale: that
    // file was written again other than at its end, so that the program reads other texts
    // until a refresh.
    std::string readBytes_;
    std::uint64_t readInode_ = 0;
    bool stale_ = false;
    std::vector<std::vector<std::string>> readable_;
    // A build read the file while it changed: what it read lies between the bytes before and
    // the bytes now. Only appended to (the same file): a part of what was appended, which the
    // next look tells; else its index may rest on bytes of several versions (garbled) until a
    // refresh, which decides whether the log was written anew.
    bool readUnsure_ = false;
    bool appendsOnly_ = true;
    bool garbled_ = false;
    // How far the program read is known only roughly: the next refresh may read more or
    // nothing, in the foreground or the background.
    bool sizeUnsure_ = false;
    // The program's rows were not the model's at a look since the log was last followed: which
    // of them was its last row is not known.
    bool rowsUnsure_ = false;
    std::uint64_t sourceSize_ = 0;
    std::vector<std::string> content_;
    unsigned rangeBegin_ = 0;
    unsigned rangeEnd_ = NoEntry;
    std::optional<FilterDef> filter_;
    std::set<unsigned> bookmarks_;
    std::set<int> ticks_;
    // The numbered filter the Filter Settings pane's editor shows; 0: the quick filter.
    int shown_ = 0;
    // The text F4 applies when no box is ticked: the last quick filter or Filter By, or the text
    // typed over it.
    std::optional<FilterDef> lastQuick_;
    // What Set End during a build left unread, which only the next look tells: the rows of the
    // range are read at least.
    unsigned readAtLeast_ = 0;
    // The selections the steps may have led to: one, unless a step came while a filter's run
    // had not selected its entry yet, which the rules leave either way.
    std::vector<Selection> sels_{None()};
    std::optional<Pane> pane_;
    // Since the last settled point: steps, their status effects, boxes asked for, and whether
    // every step left everything as it was.
    int steps_ = 0;
    std::vector<std::pair<Status, std::string>> statuses_;
    int boxesExpected_ = 0;
    bool unchanged_ = true;
    // A build in the background may still run (the first indexing, the build from the start of
    // a log written anew, or a refresh's build of a burst; no settled point or refresh in the
    // foreground since), and the index thread ran at the step's moment.
    bool buildPending_ = false;
    bool indexing_ = false;
    // A filter's run may still go (no settled point since the filter was applied or resumed).
    bool runPending_ = false;
    // A filtered refresh moved the lone last row to the new last row (the new one, and the
    // selection before): until its run puts the rows back, the program still has that one.
    struct Followed {
        unsigned last = 0;
        Selection before;
    };
    std::optional<Followed> followedFrom_;
    // What was seen wrong at the last look (as the check of a step that changes nothing names it).
    std::set<std::string> wrongBefore_;
    // What each kind of divergence told last: the same again is not told again.
    std::map<std::string, std::string> told_;
};

// Grouped digits, as the status bar writes counts.
std::string Thousands(std::uint64_t n);

} // namespace viewmodel
