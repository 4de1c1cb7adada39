// Random sequences of steps, to the log file and in the program, at random moments, against a
// model of what the user expects (ViewModel.h): the rows, the selection and focus, the Message
// pane, the count panes, the title and the filter's buttons and ticks, boxes and the console.
// A fixed set of seeds runs in every tree; each divergence found by scripts/view-soak stays a
// case of the table below, its seed and the steps that show it.

#include "ViewSequence.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <random>
#include <set>
#include <string>

// The seeds every tree runs, chosen so that each tree spends about two minutes on this test:
// the sanitizer tree runs the program some four times slower, and leaves the table of
// divergences, whose steps the release tree checks, out.
#if defined(__SANITIZE_ADDRESS__)
#define VIEW_SEQUENCE_TABLE 0
constexpr std::uint64_t FixedSeedCount = 6;
#else
#define VIEW_SEQUENCE_TABLE 1
constexpr std::uint64_t FixedSeedCount = 24;
#endif

namespace {

using viewmodel::GenerateSequence;
using viewmodel::Sequence;
using viewsequence::Outcome;
using viewsequence::RunSequence;

// How many steps the sequence of a seed has: 30 to 60.
int StepCount(std::uint64_t seed)
{
    std::mt19937_64 mix(seed);
    return 30 + static_cast<int>(mix() % 31);
}

std::string Report(const Sequence& sequence, const Outcome& outcome)
{
    std::string text;
    for (const viewsequence::Found& found : outcome.found)
        text += viewsequence::Describe(sequence.seed, found) + "\n";
    return text + "The steps:\n" + outcome.words;
}

struct SequenceCase {
    std::uint64_t seed;
    // Steps run (0: all of the seed's).
    int steps = 0;
    // Runs until one diverges: a divergence that needs the threads to meet the steps just so.
    int tries = 1;
    // The generator's version the seed's steps came from.
    int version = 1;
};

void PrintTo(const SequenceCase& c, std::ostream* out)
{
    *out << "seed " << c.seed << ", " << (c.steps ? std::to_string(c.steps) : "all") << " steps, generator "
         << c.version;
}

class ViewSequence : public ::testing::TestWithParam<SequenceCase> {};

std::string CaseName(const ::testing::TestParamInfo<SequenceCase>& info)
{
    return "seed_" + std::to_string(info.param.seed) +
           (info.param.steps ? "_steps_" + std::to_string(info.param.steps) : "") +
           (info.param.version != viewmodel::GeneratorVersion ? "_v" + std::to_string(info.param.version) : "");
}

} // namespace

TEST_P(ViewSequence, TheProgramShowsWhatTheModelSays)
{
    const SequenceCase& c = GetParam();
    const Sequence sequence = GenerateSequence(c.seed, StepCount(c.seed), c.version);
    for (int attempt = 0; attempt < c.tries; ++attempt) {
        const Outcome outcome = RunSequence(sequence, c.steps ? c.steps : static_cast<int>(sequence.steps.size()));
        ASSERT_TRUE(outcome.found.empty()) << Report(sequence, outcome);
    }
}

std::vector<SequenceCase> FixedSeeds()
{
    std::vector<SequenceCase> cases;
    for (std::uint64_t seed = 1; seed <= FixedSeedCount; ++seed)
        cases.push_back({seed, 0, 1, viewmodel::GeneratorVersion});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Seeds, ViewSequence, ::testing::ValuesIn(FixedSeeds()), CaseName);

#if VIEW_SEQUENCE_TABLE
// Divergences the soak found, each as a short prefix of its seed's steps that shows it.
const SequenceCase FoundDivergences[] = {
    // F5 once the user selected text in a long message and scrolled it: the Message pane drops the
    // selection and jumps to its top.
    SequenceCase{16513, 4},
    // A filter applied at once after F5 found the log written anew misses the first entries (its run
    // takes the old contents' count); only when the threads meet so.
    SequenceCase{10317, 5, 20},
    // A filter that does not compile turns the filter that was on off.
    SequenceCase{2989, 2},
    // Go To Entry during a filter's run ends with nothing selected.
    SequenceCase{2099, 2},
    // A filter applied during the first indexing with nothing selected ends with nothing selected.
    SequenceCase{31, 1},
    // Ctrl+0 or F4 at once after a filter: the count panes say "Filtering" with no filter.
    SequenceCase{452, 2},
    // F5 that reads nothing replaces "1 of N entries selected." by "N entries indexed.".
    SequenceCase{153, 2},
    // A tick that reads nothing replaces "File written anew ..." by "N entries indexed.".
    SequenceCase{1212, 3},
    // Filter By on an entry longer than about 2 KiB finds no row.
    SequenceCase{1877, 5},
    // F5 at once after the open, nothing selected: the view ends on the last row (two builds' ends
    // handled in a row follow the end).
    SequenceCase{65, 1},
    // Set End of the range with a filter on: the count panes keep the counts of before.
    SequenceCase{8689, 4},
    // A filter applied before the run of the filter before it selected its entry ends with nothing
    // selected.
    SequenceCase{16524, 12},
    // Go To Entry during the first indexing, before rows are shown, is lost.
    SequenceCase{17, 1},
    // Ctrl+0 with nothing selected leaves the focus on its row, now another entry's.
    SequenceCase{703, 4},
    // A filter applied with the focused entry staying its row drops the text selected in the Message
    // pane (the rule as it reads keeps it).
    SequenceCase{7393, 17},
    // Ctrl+A, then F5 twice, the second before the first's end is handled: the selection of every row
    // shrinks to the last row.
    SequenceCase{556823718, 8},
    // F5 during the build from the start of a log written anew, with a 1 MiB burst appended: the end
    // of the build before, handled after the refresh's build started, stopped it short of the end.
    SequenceCase{291981611, 34},
    // A log emptied during its build from the start, then written: the paused filter is gone once the
    // next refresh reads it.
    SequenceCase{200200295, 44},
    // End, the log written anew, F5, and F5 again once the build from the start has read everything:
    // the view ends with nothing selected, not on the new last row.
    SequenceCase{973415168, 39},
    // Set End of the range without a filter: the status line keeps counting the rows before.
    SequenceCase{58767727, 5},
    // F5 with a lone row in the range and nothing selected selects it.
    SequenceCase{877412470, 25},
    // F5 during a filter's run during a build, then F4: the run's end handled within the refresh
    // selects its last row (the model's case: the refresh may end the run).
    SequenceCase{294919697, 12},
    // A filter applied at once after another, before the first selected the entry it aims at: the
    // second run selects nothing.
    SequenceCase{886540617, 48},
    // A refresh in the background of a filtered view on its last row: the Message pane shows the plain
    // last row on the way back to the filter's, and loses the text selected.
    SequenceCase{540899058, 27},
    // The log written anew while its build from the start read it, then again: the model cannot tell
    // which row was the program's last (the model's case).
    SequenceCase{954018475, 41},
    // Ctrl+End with nothing selected, then a tick that reads growth: the focused last row follows the
    // end (the model's case: it took a lone selected row alone for following).
    SequenceCase{610907940, 18},
    // Set Begin with a filter, Ctrl+End before its run selected, Clear Range: the focus is lost.
    SequenceCase{471677600, 24},
    // Shift+Down on the last row before a refresh's end: a key that moved nothing is no move of the
    // user's (the model's case).
    SequenceCase{30392882, 33},
    // A filter applied during a build from the start with nothing selected, its run ended, then
    // Ctrl+0: its last row stays selected (the model's case).
    SequenceCase{298548203, 40},
    // A refresh on the last row of a range with a set end, then Clear Range before the refresh's
    // end: the view jumps to the new last row.
    SequenceCase{840396673, 8},
    // A filter with bookmarks among its rows: the entry aimed at, found before the bookmarks joined,
    // is stood in for by a later match.
    SequenceCase{378627836, 14},
    // Two rows selected, a filter paused for a build in the background: the Message pane comes back to
    // the focused entry's page from its top.
    SequenceCase{967805459, 24},
    // Go To Entry during the build of a log written anew, then a filter at once: the entry gone
    // to is forgotten.
    SequenceCase{785115354, 60},
    // Ctrl+1 during a build, then Ctrl+End on the row already focused before the run's end: a
    // key that moved nothing is no move of the user's (the model's case).
    SequenceCase{25749003, 28},
    // A filter switched off before the run the written-anew note waited for ended: the next tick
    // that reads nothing shows the note over the count.
    SequenceCase{878185422, 24},
    // F5 on the last row reads a burst in the background; a filter applied at once ends on the
    // row that was last before the burst, not on its own last row.
    SequenceCase{89733222, 25},
    // A filter applied at once after a filtered refresh whose run had not put its rows back:
    // nothing is selected (one run in four or so).
    SequenceCase{19, 38, 8},
    // A filter applied during the first indexing with nothing selected, then Ctrl+0 before the
    // build ended: the build's end selects the last row (the model's case).
    SequenceCase{522984599, 2, 3},
    // The last entry, the only row of a Filter By, written again in place at the same size with its
    // write time put back: F5 keeps the row, which no longer matches.
    SequenceCase{730653643, 8},
    // A filter applied at once after a tick on the focused last row, before the end of the tick's
    // build was handled: nothing is selected, not the row the new last entry leads to.
    SequenceCase{428028946, 9},
    // Ctrl+A at once after a tick on the focused last row: the focus is where the program had it
    // before the tick's end (the model's case).
    SequenceCase{704205142, 16},
    // Go To over the plain rows of a filter switched off for a refresh's build, then a filter at
    // once: it aims at the row standing in for the entry, not at the entry.
    SequenceCase{972152273, 24},
    // A filtered refresh in the background puts its rows back at its run's end: the Message pane
    // goes on showing the row the run selected on its way, not the focused entry.
    SequenceCase{535078178, 21},
    // Set End on the last row with a filter on, later F4 with no row left: the entry of the
    // Set End is selected again.
    SequenceCase{627218920, 32},
    // A tick that reads a last line further, without a line end: the status line keeps "1 of N
    // entries selected." though the log grew.
    SequenceCase{556628814, 16},
    // F4 at once after F5 on a filter's last row, before the refresh's run put its rows back: the
    // row last before the refresh is selected among the plain rows (the model's case).
    SequenceCase{158069699, 21},
    // F5 on the filtered last row of a log written anew, its build's end handled by a second F5
    // after growth: the filter's run ends on the row of the entry that was last, not on its last row.
    SequenceCase{990710531, 37},
    // The log's last line written again at the same size with a bookmark among the filter's rows:
    // every F5 runs the filter again over it.
    SequenceCase{423313512, 44},
    // Ctrl+End with nothing selected on a filter's last row, F5 with growth and no new match: the
    // last row is selected (the model's case).
    SequenceCase{157789568, 24},
    // A refresh in the background paused a filter whose run was to end on its last row: the run
    // after the build selects nothing.
    SequenceCase{909004710, 48},
    // A filter applied during a refresh's build in the background on the last row: its run follows
    // the end (the model's case).
    SequenceCase{962712084, 31},
    // A tick that reads growth beyond a set range end, filtered: the status line stays (the model's
    // case).
    SequenceCase{818071362, 28},
    // Another filter at once after F5 on a filter's last row: it aims at the row selected then (the
    // model's case).
    SequenceCase{267340842, 15},
    // Ctrl+0 at once after F5 on a filter's last row whose re-examined last entry left the rows for
    // the run: nothing is selected among the plain rows.
    SequenceCase{510722734, 24},
    // A filter applied during the first indexing whose run ended without rows hands nothing on to
    // the next (the model's case).
    SequenceCase{743874107, 2},
    // End, or a click, on the lone selected last row moves nothing: a refresh's end still follows
    // the end (the model's case).
    SequenceCase{205530691, 13},
    SequenceCase{322984141, 25},
    SequenceCase{290317669, 10},
    // Go To during a run that finds no rows yet, then Ctrl+0: the entry gone to is selected (the
    // model's case).
    SequenceCase{862837997, 17},
    // Ctrl+End after a run that aimed at an entry may have selected it (the model's case).
    SequenceCase{786383589, 22},
    // A click on the plain rows of a filter switched off for a build: the filter, applied again,
    // aims at the entry clicked (the model's case).
    SequenceCase{478779762, 50},
    // Ctrl+End on a filter's last row, then bookmarks joining its rows at the run's end: the focus
    // stays on the row's number, another entry's.
    SequenceCase{374435203, 20},
    // Ctrl+0 at once after F5 with the focus alone on a filter's last row (the model's case).
    SequenceCase{936457747, 11},
    // Ctrl+0 during a refresh's build in the background on a filter's last row: the plain rows
    // follow the end (the model's case).
    SequenceCase{448922384, 21},
    // Go To past the last row, Ctrl+0 at once, then the log written anew: the view was on its last
    // row and follows the end (the model's case).
    SequenceCase{70805190, 44},
    // Growth beyond a set range end on a filter's focused last row selects nothing (the model's case).
    SequenceCase{87623628, 58},
    // A burst beyond a set range end, filtered, is read in the background and the filter runs
    // again: it counts on the status line (the model's case).
    SequenceCase{889362973, 29},
    // Clear Range without a filter after the range's end was set: the status line keeps counting
    // the rows before.
    SequenceCase{121958603, 23},
    // F5 at once while a filter's run shows its rows so far, its entry selected on the last of
    // them: the refresh took that row for the end and followed it to the new last row.
    SequenceCase{821688262, 30},
    // F4 brings back a filter's rows kept from before the last entry was written again in place
    // at the same size: the entry no longer matches, and its row goes.
    SequenceCase{976283943, 10},
    // Ctrl+A while a filter's run shows the rows it kept, then a bookmark joining its rows at the
    // run's end: the selected rows stay on their entries.
    SequenceCase{273266633, 19},
    // The log cut below what a build read, keeping its first bytes, and grown past its old size
    // before the build's end was handled: the refresh finds it written anew.
    SequenceCase{954107284, 21},
    SequenceCase{320677322, 44},
    SequenceCase{277188684, 32},
    // F5 with a filter whose range ends before the log's last entry, which grew: nothing in the
    // range to read again, and the status line stays.
    SequenceCase{630200023, 38},
    // F5 finds the log written anew while a filter's run, after Clear Range, shows only its rows so
    // far, the entry selected on the last of them: the new contents' build does not follow the end.
    SequenceCase{374515558, 20},
    // A tick during a filter's run that follows a build from the start, to end on its last row:
    // the tick handles the build's end first, so the run may end on the last row before the
    // growth; F4 then keeps that row (the model's case).
    SequenceCase{217032470, 34},
    // Ctrl+0 while a filter's run aims at an entry that is no match, after F5 read a burst: the
    // run may have selected the next match among the rows found by then, which stays (the
    // model's case).
    SequenceCase{185251221, 44},
    // Ctrl+A after F5 on a filter's last row, before the refresh's run moved the focus to the new
    // last row: the focus stays where it was (the model's case).
    SequenceCase{204306376, 43},
    // A filter applied while the log written anew is indexed, its run without a match yet when
    // a refresh of a burst comes: it ends with nothing selected, not on its last row.
    SequenceCase{39617663, 39},
    // Go To an entry during a filter's run that has no row for it, then F4: the entry gone to or
    // the row after it, depending on whether the run had found that row (settled: the entry).
    SequenceCase{544236244, 37},
    // Clear Range with a filter on, nothing selected and the focus on an entry: that entry is
    // selected (settled: nothing is, the focus stays on it).
    SequenceCase{277948886, 43},
    // Shift+F2 to a bookmark past the log's entries during a filtered refresh's run: aimed at
    // as if a build could bring it, the refresh's rows are not put back.
    SequenceCase{838140671, 28, 1, 2},
    // A build that read appended lines, then the last of them written again in place: the rows
    // show what the build read (the model's case).
    SequenceCase{302956177, 20, 1, 2},
    SequenceCase{349027662, 7, 1, 2},
    // A line longer than a list cell shows cut for display (the test's case).
    SequenceCase{296563578, 21, 1, 2},
    // Go To over a filter's rows that are none, and none to come, while its next run owes the
    // last row: the Go To moved nothing, so the run after F5 ends on its last row.
    SequenceCase{702190501, 45, 1, 2},
    // Go To past the rows during the first indexing, then F5 before the build reached the entry:
    // the refresh ended on the last row, which stood in for the entry.
    SequenceCase{230781355, 4, 1, 2},
    // Set End on an entry past those the model counted as read, after a build that read lines
    // appended as it ran: whether that entry was the last one read decides the end (the model's
    // case).
    SequenceCase{436180808, 27, 1, 2},
    // A log cut shorter than a build had read as it ran, then F5 during that build: the refresh
    // looked at the file before the build's end noted what it read, and kept rows past the end.
    SequenceCase{159692637, 40, 1, 2},
    // Go To during the build of a log written anew, before any row, then F5: the stopped build's
    // end came before its rows were set, and the refresh, which read nothing, took the entry
    // gone to for one still to come.
    SequenceCase{457749446, 16, 1, 2},
    // Shift+click on the lone selected row from itself during a filtered refresh's run that
    // follows the end: it moves nothing, and the run ends on the new last row (the test's case).
    SequenceCase{742115668, 25, 1, 2},
    // Another log renamed over the log as the build of the log written anew reads it: the rows
    // may be of either, and so is the Message pane's text (the model's case).
    SequenceCase{442605313, 25, 1, 2},
    // F4 with no box ticked and the editor showing a filter that does not compile: its box was
    // ticked though nothing was applied.
    SequenceCase{175540422, 20, 1, 2},
    // F2 during the build of a log written anew that followed the end, before any row, to a
    // bookmark the new contents lack: the view aimed at it, and no longer follows the end (the
    // model's case).
    SequenceCase{418204207, 13, 1, 2},
    // Clear Range with a filter on, its lone last row selected, then F5 before the run put the
    // row back: the run aimed at the entry, which the refresh keeps (the model's case).
    SequenceCase{490515315, 35, 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Divergences, ViewSequence, ::testing::ValuesIn(FoundDivergences), CaseName);
#endif

namespace {

bool Same(const viewmodel::Divergence& a, const viewmodel::Divergence& b)
{
    return a.kind == b.kind && a.expected == b.expected && a.seen == b.seen;
}

// Whether the first steps of the sequence end showing the divergence (a few tries, as the
// moments of the steps fall as the threads run).
bool Shows(const Sequence& sequence, int steps, const viewmodel::Divergence& divergence, Outcome& outcome)
{
    for (int attempt = 0; attempt < 3; ++attempt) {
        outcome = RunSequence(sequence, steps);
        for (const viewsequence::Found& found : outcome.found)
            if (found.steps == steps && Same(found.divergence, divergence))
                return true;
    }
    return false;
}

// The divergence with its numbers left out: divergences of one shape are searched down once.
std::string Shape(const viewmodel::Divergence& divergence)
{
    std::string shape = divergence.kind + ": " + divergence.expected + " / " + divergence.seen;
    std::string out;
    for (const char c : shape)
        if (!(c >= '0' && c <= '9') || out.empty() || out.back() != '#')
            out += c >= '0' && c <= '9' ? '#' : c;
    return out;
}

std::uint64_t EnvNumber(const char* name, std::uint64_t otherwise)
{
    const char* text = std::getenv(name);
    return text && *text ? std::strtoull(text, nullptr, 10) : otherwise;
}

} // namespace

// scripts/view-soak: random seeds for a while (VARNEX_VIEW_SOAK_SECONDS), or one seed
// (VARNEX_VIEW_SOAK_SEED, with VARNEX_VIEW_SOAK_STEPS steps when given). Each divergence of a
// shape not seen before is searched down to the shortest prefix of its steps that still ends
// showing it.
TEST(ViewSequenceSoak, RandomSeeds)
{
    const std::uint64_t seconds = EnvNumber("VARNEX_VIEW_SOAK_SECONDS", 0);
    const bool oneSeed = std::getenv("VARNEX_VIEW_SOAK_SEED") != nullptr;
    if (seconds == 0 && !oneSeed)
        GTEST_SKIP() << "scripts/view-soak runs this";
    const bool verbose = std::getenv("VARNEX_VIEW_SOAK_VERBOSE") != nullptr;
    // The generator of a recorded divergence's steps (VARNEX_VIEW_SOAK_GENERATOR=1), else today's.
    const int version = static_cast<int>(EnvNumber("VARNEX_VIEW_SOAK_GENERATOR", viewmodel::GeneratorVersion));
    const bool search = std::getenv("VARNEX_VIEW_SOAK_NO_SHORTEST") == nullptr;
    std::random_device random;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    int sequences = 0;
    int steps = 0;
    int divergences = 0;
    long moments = 0;
    std::set<std::string> shapes;
    do {
        const std::uint64_t seed =
            oneSeed ? EnvNumber("VARNEX_VIEW_SOAK_SEED", 0) : (std::uint64_t{random()} << 32 | random()) % 1000000000;
        const Sequence sequence = GenerateSequence(seed, StepCount(seed), version);
        const int count = static_cast<int>(EnvNumber("VARNEX_VIEW_SOAK_STEPS", sequence.steps.size()));
        std::cout << "seed " << seed << ": " << count << " steps" << std::endl;
        // The steps in words without running them (the script's words for a crash).
        if (std::getenv("VARNEX_VIEW_SOAK_DESCRIBE")) {
            for (int i = 0; i < count && i < static_cast<int>(sequence.steps.size()); ++i)
                std::cout << "step " << i + 1 << ", "
                          << viewmodel::Describe(sequence.steps[static_cast<std::size_t>(i)]) << std::endl;
            return;
        }
        const Outcome outcome = RunSequence(sequence, count);
        ++sequences;
        steps += outcome.stepsRun;
        moments += outcome.moments;
        if (verbose)
            std::cout << outcome.words;
        std::set<int> searched;
        for (const viewsequence::Found& found : outcome.found) {
            ++divergences;
            std::cout << "DIVERGENCE " << viewsequence::Describe(seed, found) << std::endl;
            // One search a check, for the first divergence of a new shape there.
            if (!search || !shapes.insert(Shape(found.divergence)).second || !searched.insert(found.steps).second)
                continue;
            // The shortest prefix that still ends showing it.
            int low = 0;
            int high = found.steps;
            Outcome shortest;
            if (!Shows(sequence, high, found.divergence, shortest)) {
                std::cout << "NOT SHOWN AGAIN in three runs of its " << high << " steps" << std::endl;
                continue;
            }
            while (low < high) {
                const int middle = (low + high) / 2;
                Outcome tried;
                if (Shows(sequence, middle, found.divergence, tried)) {
                    high = middle;
                    shortest = tried;
                } else {
                    low = middle + 1;
                }
            }
            viewsequence::Found at = found;
            at.steps = high;
            std::cout << "SHORTEST " << viewsequence::Describe(seed, at) << "\nThe steps:\n"
                      << shortest.words << std::endl;
        }
    } while (!oneSeed && std::chrono::steady_clock::now() < end);
    std::cout << sequences << " sequences, " << steps << " steps, " << divergences << " divergences, " << moments
              << " moments checked between settled points" << std::endl;
    EXPECT_EQ(divergences, 0);
}
