// The program opening the generated 1 GiB text log as a user starts it: its own application
// object starts with the log's path; measured are the time until the first page of rows is
// drawn, the time until indexing ends, and the program's resident memory then next to the
// index's own size. A second start opens the log again with the index stream the first saved.
// Needs a display (run it under xvfb-run).

#include "BenchCommon.h"
#include "TxtLogGenerator.h"

#include "app/AppVarnex.h"
#include "app/FrameMain.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "view/ViewLogFile.h"

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

using benchcommon::Clock;
using benchcommon::Seconds;

class BenchApp : public AppVarnex {
public:
    bool OnInit() override { return true; }
};

long ResidentKiB()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return -1;
}

void Pump()
{
    wxTheApp->ProcessPendingEvents();
    if (wxEventLoopBase* loop = wxEventLoopBase::GetActive())
        loop->YieldFor(wxEVT_CATEGORY_ALL);
    wxTheApp->ProcessIdle();
}

// One start of the program with the log; prints its figures.
bool OpenOnce(const std::string& log, const char* label)
{
    AppVarnex* app = AppVarnex::Get();
    const long before = ResidentKiB();
    const Clock::time_point start = Clock::now();
    if (!app->Start({log}))
        return false;
    FrameMain* frame = app->GetMainFrame();
    ViewLogFile* view = frame->GetView();
    while (view->GetItemCount() == 0)
        Pump();
    view->Update(); // the first page drawn
    const double firstPage = Seconds(start);
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    for (;;) {
        Pump();
        ThreadBuildIndex* thread = view->GetIndexThread();
        if (thread && !thread->IsRunning() && view->GetItemCount() == static_cast<int>(source->GetEntryCount()))
            break;
    }
    const double indexed = Seconds(start);
    const long resident = ResidentKiB();
    const unsigned entries = source->GetEntryCount();
    std::printf("%s: first page %.3f s, indexing ended %.3f s, %u entries\n", label, firstPage, indexed, entries);
    std::printf("  resident memory %.1f MiB (%.1f MiB before the open), index %.1f MiB (4 bytes an entry); %s\n",
                resident / 1024.0, before / 1024.0, entries * 4.0 / (1 << 20),
                source->GetPropertyValue(4) ? source->GetPropertyValue(4) : "");
    frame->Close(true);
    for (int i = 0; i < 20; ++i)
        Pump();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string folder = benchcommon::DataFolder(argc, argv);
    ::setenv("XDG_CONFIG_HOME", (folder + "/xdg-config").c_str(), 1);
    // The documents folder (filter groups) too, so the benchmark leaves the user's home alone.
    ::setenv("HOME", (folder + "/home").c_str(), 1);
    std::filesystem::remove_all(folder + "/xdg-data");
    const std::string log = folder + "/txtlog-1g-v2.txt";
    if (!benchcommon::EnsureLog(log, benchdata::kLogSize, benchdata::GenerateLog))
        return 1;
    benchcommon::WarmPageCache(log);

    wxApp::SetInstance(new BenchApp);
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    if (!wxEntryStart(wxArgc, wxArgv)) {
        std::fprintf(stderr, "ProgramOpenBench needs a display (run it under xvfb-run)\n");
        return 1;
    }
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        wxEventLoop loop;
        wxEventLoopActivator activator(&loop);
        const Clock::time_point scanStart = Clock::now();
        const std::size_t lines = benchcommon::MemchrScan(log);
        std::printf("reference: pread + memchr of every line start %.3f s, %zu lines\n", Seconds(scanStart), lines);
        result = OpenOnce(log, "first open (scan)") && OpenOnce(log, "second open (saved index)") ? 0 : 1;
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
