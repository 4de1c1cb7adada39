// The view's own walks over a large selection of a generated source, in a real window: with
// all 100,000,000 rows selected, the time from Copy to its question (the count, no walk); with
// 1,000,000 rows selected, Save Selection As in plain text (into a stream that only counts,
// with the progress window the view shows above 999 rows) and Copy Column of the message,
// each against reading the same entries (every column, or that column) through the view's
// entry cache in the same run.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/release/bench/SelectionViewBench

#include "BenchCommon.h"
#include "BenchWx.h"

#include "core/MessageBox.h"
#include "helpers/GeneratedLogSource.h"
#include "view/ViewCommandIds.h"
#include "view/ViewTestFrame.h"

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/evtloop.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <cstring>
#include <filesystem>
#include <ostream>

namespace {

using benchwx::PumpOnce;

using benchcommon::Clock;
using benchcommon::CountingBuffer;
using benchcommon::Figure;
using benchcommon::TimeRuns;

ViewTestFrame* OpenGenerated(GeneratedLogSource& source)
{
    auto* frame = new ViewTestFrame;
    frame->Open(&source);
    while (frame->indexDone == 0) {
        PumpOnce();
        wxMilliSleep(1);
    }
    frame->view->SelectAllItems();
    return frame;
}

void Close(ViewTestFrame* frame)
{
    frame->CloseSource();
    frame->Destroy();
    PumpOnce();
}

void CopyQuestion()
{
    constexpr unsigned Count = 100000000;
    GeneratedLogSource source(Count);
    ViewTestFrame* frame = OpenGenerated(source);
    Clock::time_point start;
    std::vector<double> asked;
    const MessageBoxHandler previous = SetMessageBoxHandler([&](const std::string& text, unsigned) {
        if (text.find("entries are selected") != std::string::npos)
            asked.push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        return IDNO;
    });
    for (int run = 0; run < 5; ++run) {
        start = Clock::now();
        wxCommandEvent event(wxEVT_MENU, ID_VIEW_COPY);
        event.SetEventObject(frame->view);
        frame->view->GetEventHandler()->ProcessEvent(event);
    }
    SetMessageBoxHandler(previous);
    std::printf("Copy with %ld of %u rows selected: the question after %.3f ms (median of %zu; limit 16 ms)\n",
                frame->view->GetSelectedCount(), Count, asked.empty() ? -1.0 : benchcommon::Median(asked),
                asked.size());
    Close(frame);
}

void MillionRows()
{
    constexpr unsigned Count = 1000000;
    GeneratedLogSource source(Count);
    ViewTestFrame* frame = OpenGenerated(source);
    ViewLogFile& view = *frame->view;
    const int columns = view.GetColumnCount();
    const int message = source.GetMessageColumn();
    std::size_t bytes = 0;
    const auto read = [&](int column) {
        return TimeRuns(3, [&](int) {
            for (unsigned i = 0; i < Count; ++i) {
                LogEntry* entry = view.GetEntryCache().GetEntry(view.ItemToEntry(static_cast<int>(i)), false, column);
                if (!entry)
                    continue;
                for (int c = column < 0 ? 0 : column; c < (column < 0 ? columns : column + 1); ++c)
                    bytes += std::strlen(entry->GetColumnText(c));
            }
        });
    };
    const Figure all = read(-1);
    std::uint64_t written = 0;
    const Figure save = TimeRuns(3, [&](int) {
        CountingBuffer counter;
        std::ostream out(&counter);
        view.WriteSelectionText(out, -1, "\n");
        written = counter.Count();
    });
    std::printf("Save Selection As text, %u rows with the progress window: %.0f ms, reading every column %.0f ms "
                "(%.2fx), %.1f MiB\n",
                Count, save.median, all.median, save.median / all.median, double(written) / (1 << 20));
    const Figure one = read(message);
    const Figure copy = TimeRuns(3, [&](int) { view.CopyColumn(message); });
    std::printf("Copy Column %d, %u rows: %.0f ms, reading that column %.0f ms (%.2fx, limit 1.5x)\n", message, Count,
                copy.median, one.median, copy.median / one.median);
    if (wxTheClipboard->Open()) {
        wxTheClipboard->Clear();
        wxTheClipboard->Close();
    }
    Close(frame);
    if (bytes == 0)
        std::printf("nothing read\n");
}

} // namespace

int main(int argc, char** argv)
{
    const std::string settings = std::filesystem::temp_directory_path() / "selection-view-bench-settings";
    ::setenv("XDG_CONFIG_HOME", settings.c_str(), 1);
    ::setenv("XDG_DATA_HOME", settings.c_str(), 1);
    if (!benchwx::Start(argv))
        return 1;
    {
        wxEventLoop loop;
        wxEventLoopActivator activator(&loop);
        CopyQuestion();
        MillionRows();
    }
    wxEntryCleanup();
    std::filesystem::remove_all(settings);
    return 0;
}
