// The log view opening the 1 GiB text log in a real window: the time to the first page drawn
// while indexing goes on, and to the fully indexed list scrolled to its last row, each against
// a memchr scan of the same file in the same run. Then a page of a generated source of
// 100,000,000 entries drawn at the top, the middle and the end, next to plain DrawText calls of
// the same page (the reference of ListCtrlBench), with the hit rates of the view's row texts
// and of the entry cache; the same with messages beyond ASCII (Latin-1 and UTF-8 rows).
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/release/bench/ViewBench [data folder]
//       [--screenshot FILE | --pages]
//
// With --pages it only draws the pages of the generated sources.
// With --screenshot it only saves a picture of the screen with the view, its two panes and an
// entry details dialog open on a generated source, as PNG.

#include "BenchCommon.h"
#include "BenchWx.h"
#include "MixedTextSource.h"
#include "TxtLogGenerator.h"

#include "formats/TxtLog.h"
#include "helpers/GeneratedLogSource.h"
#include "view/DlgMsgProperties.h"
#include "view/ViewTestFrame.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <filesystem>

namespace {

using benchwx::PumpOnce;

using benchcommon::Clock;
using benchcommon::Figure;
using benchcommon::Median;
using benchcommon::Seconds;
using benchcommon::TimeRuns;

struct OpenTimes {
    double firstPage = 0;
    double allRows = 0;
    double fullyIndexed = 0;
    unsigned entries = 0;
};

// Opens the log in the view and waits, pumping events as the program's loop does. lines: what
// the scan found, so the moment every line is a row can be told.
OpenTimes OpenLog(const std::string& path, std::size_t lines)
{
    OpenTimes times;
    auto* frame = new ViewTestFrame;
    PumpOnce();
    auto source = std::make_unique<TxtLog>();
    const auto start = Clock::now();
    source->Open(path.c_str());
    frame->Open(source.get());
    ViewLogFile& view = *frame->view;
    bool firstDrawn = false;
    bool allRows = false;
    while (frame->indexDone == 0) {
        PumpOnce();
        if (!firstDrawn && view.GetItemCount() >= view.GetCountPerPage()) {
            view.Refresh();
            view.Update();
            times.firstPage = Seconds(start);
            firstDrawn = true;
        }
        if (!allRows && static_cast<std::size_t>(view.GetItemCount()) >= lines) {
            // Every line is a row: the last one can be scrolled to.
            view.EnsureVisible(view.GetItemCount() - 1, false);
            view.Refresh();
            view.Update();
            times.allRows = Seconds(start);
            allRows = true;
        }
        wxMilliSleep(1);
    }
    view.GoToEntry(view.GetRangeLast(), true);
    view.Refresh();
    view.Update();
    times.fullyIndexed = Seconds(start);
    if (!firstDrawn)
        times.firstPage = times.fullyIndexed;
    if (!allRows)
        times.allRows = times.fullyIndexed;
    times.entries = source->GetEntryCount();
    frame->CloseSource();
    frame->Destroy();
    PumpOnce();
    return times;
}

double Rate(std::uint64_t hits, std::uint64_t misses)
{
    return hits + misses ? 100.0 * static_cast<double>(hits) / static_cast<double>(hits + misses) : 0.0;
}

constexpr unsigned GeneratedCount = 100000000;

void GeneratedPages(GeneratedLogSource& source, const char* what)
{
    constexpr unsigned Count = GeneratedCount;
    auto* frame = new ViewTestFrame;
    frame->Open(&source);
    while (frame->indexDone == 0) {
        PumpOnce();
        wxMilliSleep(1);
    }
    ViewLogFile& view = *frame->view;
    const wxSize canvas = view.GetCanvas()->GetClientSize();
    wxBitmap bitmap(canvas);
    const long page = view.GetCountPerPage();
    std::printf("generated source, %s: %u entries; page %d x %d pixels, %ld rows, %d columns\n", what, Count, canvas.x,
                canvas.y, page, view.GetColumnCount());
    const int runs = 40;
    const struct {
        const char* name;
        long item;
    } places[] = {{"top", 0}, {"middle", Count / 2}, {"end", Count - 1 - runs * (page + 1)}};
    for (const auto& place : places) {
        wxMemoryDC dc(bitmap);
        view.ResetDisplayStats();
        // A new page each run: every row is read from the source.
        const Figure cold = TimeRuns(runs, [&](int i) {
            const long first = place.item + i * (page + 1);
            view.EnsureVisible(first + page, false);
            view.EnsureVisible(first, false);
            view.DrawVisibleRows(dc);
        });
        const ViewLogFile::DisplayStats coldStats = view.GetDisplayStats();
        // The same page again, as a repaint draws it.
        view.ResetDisplayStats();
        const Figure warm = TimeRuns(runs, [&](int) { view.DrawVisibleRows(dc); });
        const ViewLogFile::DisplayStats warmStats = view.GetDisplayStats();
        // Reference: the same texts of the page, drawn with plain DrawText calls.
        const long top = view.GetTopIndex();
        dc.SetFont(view.GetFont());
        const Figure plain = TimeRuns(runs, [&](int) {
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            for (long row = 0; row <= page; ++row) {
                int x = 0;
                for (int column = 0; column < view.GetColumnCount(); ++column) {
                    dc.DrawText(view.GetItemText(top + row, column), x + 6, row * view.GetRowHeight() + 2);
                    x += view.GetColumnWidth(column);
                }
            }
        });
        std::printf(
            "page at the %-6s: new page median %6.2f ms, worst %6.2f ms (row texts hit %5.1f%%, entry cache "
            "hit %5.1f%% of %llu reads) | repaint median %6.2f ms, worst %6.2f ms (row texts hit %5.1f%%) | "
            "plain DrawText median %6.2f ms, worst %6.2f ms\n",
            place.name, cold.median, cold.worst, Rate(coldStats.rowHits, coldStats.entryHits + coldStats.entryReads),
            Rate(coldStats.entryHits, coldStats.entryReads),
            static_cast<unsigned long long>(coldStats.entryHits + coldStats.entryReads), warm.median, warm.worst,
            Rate(warmStats.rowHits, warmStats.entryHits + warmStats.entryReads), plain.median, plain.worst);
    }
    frame->CloseSource();
    frame->Destroy();
    PumpOnce();
}

void GeneratedPages()
{
    GeneratedLogSource ascii(GeneratedCount);
    GeneratedPages(ascii, "ASCII messages");
    MixedTextSource mixed(GeneratedCount);
    GeneratedPages(mixed, "messages beyond ASCII");
}

// Waits while pumping events, for the browser's pages to load and windows to paint.
void PumpFor(int milliseconds)
{
    const auto until = Clock::now() + std::chrono::milliseconds(milliseconds);
    while (Clock::now() < until) {
        PumpOnce();
        wxMilliSleep(5);
    }
}

void Screenshot(const char* path)
{
    auto* frame = new ViewTestFrame;
    GeneratedLogSource source(5000);
    frame->Open(&source);
    while (frame->indexDone == 0)
        PumpOnce();
    ViewLogFile& view = *frame->view;
    view.GetBookmarks().insert(Bookmark{"look here", 1203});
    view.GoToEntry(1200, true);
    view.ShowEntryDetails();
    view.GoToEntry(1203, true);
    if (!view.GetEntryDetailsDialogs().empty())
        view.GetEntryDetailsDialogs()[0]->Move(420, 380);
    PumpFor(3000);
    wxScreenDC screen;
    const wxSize size = screen.GetSize();
    wxBitmap shot(size);
    {
        wxMemoryDC dc(shot);
        dc.Blit(0, 0, size.x, size.y, &screen, 0, 0);
    }
    shot.SaveFile(path, wxBITMAP_TYPE_PNG);
    std::printf("screenshot: %s\n", path);
    frame->CloseSource();
    frame->Destroy();
    PumpOnce();
}

} // namespace

int main(int argc, char** argv)
{
    const char* screenshot = nullptr;
    bool pagesOnly = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0 && i + 1 < argc)
            screenshot = argv[i + 1];
        pagesOnly = pagesOnly || std::strcmp(argv[i], "--pages") == 0;
    }
    if (pagesOnly) {
        const std::string settings = std::filesystem::temp_directory_path() / "view-bench-settings";
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        if (!benchwx::Start(argv))
            return 1;
        wxEventLoop loop;
        wxEventLoopActivator activator(&loop);
        GeneratedPages();
        wxEntryCleanup();
        std::filesystem::remove_all(settings);
        return 0;
    }
    if (screenshot) {
        const std::string settings = std::filesystem::temp_directory_path() / "view-bench-settings";
        ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
        if (!benchwx::Start(argv))
            return 1;
        wxInitAllImageHandlers();
        wxEventLoop loop;
        wxEventLoopActivator activator(&loop);
        Screenshot(screenshot);
        wxEntryCleanup();
        std::filesystem::remove_all(settings);
        return 0;
    }
    const std::string folder = benchcommon::DataFolder(argc > 1 && argv[1][0] != '-' ? 2 : 1, argv);
    const std::string log = folder + "/" + benchdata::kLogName;
    if (!benchcommon::EnsureLog(log, benchdata::kLogSize, benchdata::GenerateLog))
        return 1;
    // No index stream of an earlier run: every open indexes the file.
    std::string streams = folder + "/view-bench-streams.XXXXXX";
    if (!::mkdtemp(streams.data()))
        return 1;
    ::setenv("XDG_DATA_HOME", streams.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", streams.c_str(), 1);

    if (!benchwx::Start(argv))
        return 1;
    wxEventLoop loop;
    wxEventLoopActivator activator(&loop);

    benchcommon::WarmPageCache(log);
    std::vector<double> scans;
    std::size_t lines = 0;
    for (int i = 0; i < 3; ++i) {
        const auto start = Clock::now();
        lines = benchcommon::MemchrScan(log);
        scans.push_back(Seconds(start));
    }
    const double scan = Median(scans);
    std::vector<double> firstPages;
    std::vector<double> fullyIndexed;
    std::vector<double> allRows;
    unsigned entries = 0;
    for (int i = 0; i < 3; ++i) {
        const OpenTimes times = OpenLog(log, lines);
        firstPages.push_back(times.firstPage);
        allRows.push_back(times.allRows);
        fullyIndexed.push_back(times.fullyIndexed);
        entries = times.entries;
        std::filesystem::remove_all(streams + "/Varnex");
    }
    std::printf("1 GiB text log, %u entries (the scan finds %zu lines):\n", entries, lines);
    std::printf("  memchr scan                 : median %.3f s\n", scan);
    std::printf("  first page drawn            : median %.3f s = %.2fx the scan (goal <= 1.0x)\n", Median(firstPages),
                Median(firstPages) / scan);
    std::printf("  every line a row, at the end: median %.3f s = %.2fx the scan (goal <= 1.5x)\n", Median(allRows),
                Median(allRows) / scan);
    std::printf("  index done (stream saved),\n"
                "  last entry selected         : median %.3f s = %.2fx the scan\n",
                Median(fullyIndexed), Median(fullyIndexed) / scan);

    GeneratedPages();
    std::filesystem::remove_all(streams);
    wxEntryCleanup();
    return 0;
}
