// The view's row colours: GetRowColor over every entry of the generated 1 GiB text log in the
// regular-expression mode (one group) and the filter-result mode (three conditions joined by
// OR), each next to the bare work in the same run (the read, then the regex_search or the
// evaluation); the time-unit column mode over a generated source of the same order of entries,
// next to the read. Then a page in each mode at the top, the middle and the end of 100,000,000
// rows (the filter-result mode also while a filter runs), and 100,000 bookmarks merged into
// 5,000,000 results next to std::merge.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/release/bench/ViewColorBench [data folder]

#include "BenchCommon.h"
#include "BenchWx.h"
#include "TxtLogGenerator.h"

#include "core/LogEntryPtr.h"
#include "filterlang/BoolExp.h"
#include "filterlang/LogEntrySymbolTable.h"
#include "filters/FilterMgr.h"
#include "formats/TxtLog.h"
#include "helpers/GeneratedLogSource.h"
#include "view/ViewTestFrame.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <random>
#include <regex>

namespace {

using benchwx::PumpOnce;

using benchcommon::Clock;
using benchcommon::Figure;
using benchcommon::Seconds;
using benchcommon::TimeRuns;

// Returns once the frame's counter has left zero, so it suits the first source opened in a fresh
// frame. Events are pumped between the sleeps, as the handlers that report progress need the event
// loop to run.
void WaitIndexed(ViewTestFrame* frame)
{
    while (frame->indexDone == 0) {
        PumpOnce();
        wxMilliSleep(1);
    }
}

// The caller takes runs as the size of filterDoneRuns before it starts the filter. With 0 taken,
// the loop ends when the size reaches 1. A size taken after the filter had finished would make it
// wait for another run.
void WaitFiltered(ViewTestFrame* frame, std::size_t runs)
{
    while (frame->filterDoneRuns.size() <= runs) {
        PumpOnce();
        wxMilliSleep(1);
    }
    FilterMgr::Instance().StopPipeline();
    PumpOnce();
}

// Seconds of one pass over every entry: the read and, with it, what work does.
template <typename Work>
double Pass(LogSource& source, Work&& work)
{
    // One entry serves the whole pass, so it is cleared before each read to keep nothing of the
    // one before.
    LogEntryPtr entry(&source);
    const unsigned count = source.GetEntryCount();
    unsigned sink = 0;
    const auto start = Clock::now();
    for (unsigned i = 0; i < count; ++i) {
        entry->Clear();
        source.ReadEntry(i, entry.get(), -1);
        sink += work(entry.get(), i);
    }
    const double seconds = Seconds(start);
    // Reading the sum after the clock has stopped gives work's results a use, so the optimiser
    // cannot drop the calls being timed.
    if (sink == 1)
        std::printf(" ");
    return seconds;
}

// Both times contain the read, so the ratio compares whole passes: 6.5 s against 5.0 s prints
// 1.30x.
void Report(const char* mode, double colour, double bare)
{
    std::printf("%-34s GetRowColor pass %7.2f s, bare work %7.2f s: %.2fx (target <= 1.3x)\n", mode, colour, bare,
                colour / bare);
}

// The filter run and the bare evaluation in WholeTextLog parse this same text, so both sides judge
// the same three conditions.
const char* const FilterText = "$Text contains \"GET\" OR $Text contains \"Worker\" OR $Text contains \"reloaded\"\n";

// Times each bare pass beside its GetRowColor pass on the same open source. The source is a local
// that the frame is given by pointer, so the frame must let go of it before the function returns.
void WholeTextLog(const std::string& path)
{
    auto* frame = new ViewTestFrame;
    PumpOnce();
    TxtLog source;
    source.Open(path.c_str());
    frame->Open(&source);
    WaitIndexed(frame);
    ViewLogFile& view = *frame->view;
    std::printf("text log: %u entries\n", source.GetEntryCount());

    const std::string expression = "took (\\d+) ms";
    view.ColorByRegex(expression, 0, true);
    const std::regex bare(expression, std::regex::ECMAScript);
    // The same expression is searched in column 0 without the view, with a match object filled as
    // well, which gives the cost that the colouring is held against.
    const double regexBare = Pass(source, [&](LogEntry* e, unsigned) {
        std::cmatch m;
        return std::regex_search(e->GetColumnText(0), m, bare) ? 1u : 0u;
    });
    // The low bit gives Pass something to add up; the colour itself is not checked.
    const double regexColour = Pass(source, [&](LogEntry* e, unsigned i) { return view.GetRowColor(e, i) & 1u; });
    Report("regular expression (one group):", regexColour, regexBare);

    // Taken before ApplyFilter, so that WaitFiltered can tell the new run from earlier ones.
    const std::size_t runs = frame->filterDoneRuns.size();
    FilterMgr::Instance().ApplyFilter("three", FilterText, &source, frame, &view, 0, source.GetEntryCount() - 1);
    WaitFiltered(frame, runs);
    // Emptied so that the filter-result pass does not start with colours from the
    // regular-expression pass.
    view.ClearColorCache();
    view.SetColorMode(2);
    auto table = bel::MakeLogEntrySymbolTable(&source, FilterMgr::Instance().GetUserVariables());
    bel::BoolExp own(table);
    bel::ParseErrors errors;
    own.Parse(FilterText, errors);
    const double filterBare = Pass(source, [&](LogEntry* e, unsigned) {
        // The expression was built on this table, so the entry has to be set here before each
        // Evaluate.
        table->SetEntry(e);
        int steps = 0;
        return own.Evaluate(steps) ? 1u : 0u;
    });
    const double filterColour = Pass(source, [&](LogEntry* e, unsigned i) { return view.GetRowColor(e, i) & 1u; });
    Report("filter result set (three ORs):", filterColour, filterBare);
    view.ResetFilterState();
    frame->CloseSource();
    // A wxWidgets frame is not deleted inside Destroy but later, from event processing, hence the
    // pump that follows.
    frame->Destroy();
    PumpOnce();
}

void TimeColumn(unsigned count)
{
    auto* frame = new ViewTestFrame;
    GeneratedLogSource source(count);
    frame->Open(&source);
    WaitIndexed(frame);
    ViewLogFile& view = *frame->view;
    view.SetTimeColorUnit(3);
    view.ColorByColumn(1);
    // The bare work only reads the time, so here the ratio shows nearly the whole cost of choosing
    // a colour.
    const double bare = Pass(source, [](LogEntry* e, unsigned) { return static_cast<unsigned>(e->GetTime() & 1); });
    const double colour = Pass(source, [&](LogEntry* e, unsigned i) { return view.GetRowColor(e, i) & 1u; });
    std::printf("generated source: %u entries\n", count);
    Report("column, time in seconds:", colour, bare);
    frame->CloseSource();
    frame->Destroy();
    PumpOnce();
}

void Pages()
{
    constexpr unsigned Count = 100000000;
    auto* frame = new ViewTestFrame;
    GeneratedLogSource source(Count);
    frame->Open(&source);
    WaitIndexed(frame);
    ViewLogFile& view = *frame->view;
    wxBitmap bitmap(view.GetCanvas()->GetClientSize());
    const long page = view.GetCountPerPage();
    const int runs = 20;
    auto measure = [&](const char* mode) {
        // The end place leaves room for all runs. With page = 49 it is 99,998,999; run 19 then
        // starts at 99,999,949 and its last row is 99,999,998, still below the row count.
        const long places[] = {0, Count / 2, Count - 1 - runs * (page + 1)};
        const char* names[] = {"top", "middle", "end"};
        for (int p = 0; p < 3; ++p) {
            wxMemoryDC dc(bitmap);
            const Figure figure = TimeRuns(runs, [&](int i) {
                // Steps by page + 1, so no run draws a row that the run before it asked for.
                const long first = places[p] + i * (page + 1);
                // The last row is asked for before the first, so that the first row is the request
                // that holds when the page is drawn.
                view.EnsureVisible(first + page, false);
                view.EnsureVisible(first, false);
                view.DrawVisibleRows(dc);
            });
            std::printf("%-28s page at the %-6s median %6.2f ms, worst %6.2f ms (target < 16 ms)\n", mode, names[p],
                        figure.median, figure.worst);
        }
    };
    view.SetTimeColorUnit(2);
    view.ColorByColumn(1);
    measure("column (time in minutes):");
    view.ColorByRegex("Worker (\\d+)", 4, true);
    measure("regular expression:");
    // Every entry matches, so the rows stay the source's 100,000,000.
    const char* text = "$Type == \"Info\" OR $Type == \"Warning\" OR $Type == \"Error\"\n";
    const std::size_t done = frame->filterDoneRuns.size();
    FilterMgr::Instance().ApplyFilter("all", text, &source, frame, &view, 0, Count - 1);
    view.ClearColorCache();
    view.SetColorMode(2);
    // Waits for far more rows than the pages below touch: with page = 49 it asks for 50,001,000,
    // while the last row drawn is 25,000,998. The second condition ends the wait if the filter
    // finishes first.
    while (view.GetItemCount() < Count / 2 + runs * (page + 1) && frame->filterDoneRuns.size() == done) {
        PumpOnce();
        wxMilliSleep(1);
    }
    std::printf("filter running: %s, %ld rows so far\n", FilterMgr::Instance().IsPipelineRunning() ? "yes" : "no",
                view.GetItemCount());
    {
        // A bitmap can be selected into only one memory DC at a time, so this one lives in its own
        // block and is gone before measure selects the bitmap again.
        wxMemoryDC dc(bitmap);
        const long places[] = {0, Count / 4};
        for (const long place : places) {
            const Figure figure = TimeRuns(runs, [&](int i) {
                const long first = place + i * (page + 1);
                view.EnsureVisible(first + page, false);
                view.EnsureVisible(first, false);
                view.DrawVisibleRows(dc);
            });
            std::printf("filter result set, filter running: page at %9ld median %6.2f ms, worst %6.2f ms\n", place,
                        figure.median, figure.worst);
        }
    }
    // Returns without a wait for another run if the filter has already finished, since done was
    // taken before it began.
    WaitFiltered(frame, done);
    view.SetColorMode(2);
    measure("filter result set:");
    view.ResetFilterState();
    frame->CloseSource();
    frame->Destroy();
    PumpOnce();
}

void Merge()
{
    std::vector<std::uint32_t> results;
    // Ascending multiples of 20 from 0 to 99,999,980, which lie within the range given to the
    // result set below.
    for (std::uint32_t i = 0; i < 5000000; ++i)
        results.push_back(i * 20);
    // The fixed seed gives the same bookmarks in every run, so figures can be compared.
    std::mt19937 random(7);
    std::vector<std::uint32_t> bookmarks;
    for (int i = 0; i < 100000; ++i)
        bookmarks.push_back(random() % 100000000u);
    // std::merge needs both inputs sorted; the results are so by construction.
    std::sort(bookmarks.begin(), bookmarks.end());
    const Figure reference = TimeRuns(9, [&](int) {
        std::vector<std::uint32_t> merged(results.size() + bookmarks.size());
        std::merge(results.begin(), results.end(), bookmarks.begin(), bookmarks.end(), merged.begin());
    });
    const Figure merge = TimeRuns(9, [&](int) {
        ResultSet set("x\n", nullptr);
        set.SetFirst(0);
        set.PrepareResume(0, 99999999);
        set.AddBatch(0, 99999999, results);
        set.MergeEntries(bookmarks);
    });
    // The set's own filling is timed apart and taken off.
    const Figure fill = TimeRuns(9, [&](int) {
        ResultSet set("x\n", nullptr);
        set.SetFirst(0);
        set.PrepareResume(0, 99999999);
        set.AddBatch(0, 99999999, results);
    });
    // Example: medians of 30 ms with the merge and 18 ms for filling alone leave 12 ms, which
    // against 8 ms for std::merge prints 1.50x.
    const double mergeOnly = merge.median - fill.median;
    std::printf("100,000 bookmarks into 5,000,000 results: merge %.2f ms, std::merge %.2f ms: %.2fx (target <= 2x)\n",
                mergeOnly, reference.median, mergeOnly / reference.median);
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = benchcommon::DataFolder(argc, argv);
    const std::string log = folder + "/" + benchdata::kLogName;
    if (!benchcommon::EnsureLog(log, benchdata::kLogSize, benchdata::GenerateLog))
        return 1;
    // mkdtemp writes the final name over the X's in place, so it needs a writable string. Both XDG
    // variables point there before wxWidgets starts, which keeps the run out of the user's own
    // folders.
    std::string streams = folder + "/view-color-bench.XXXXXX";
    if (!::mkdtemp(streams.data()))
        return 1;
    ::setenv("XDG_DATA_HOME", streams.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", streams.c_str(), 1);

    Merge();
    if (!benchwx::Start(argv))
        return 1;
    {
        // The activator makes this loop the current one for the block, and both are gone before
        // wxEntryCleanup.
        wxEventLoop loop;
        wxEventLoopActivator activator(&loop);
        benchcommon::WarmPageCache(log);
        WholeTextLog(log);
        TimeColumn(20000000);
        Pages();
    }
    wxEntryCleanup();
    std::filesystem::remove_all(streams);
    return 0;
}
