#pragma once
// What the benchmarks of windows share: a plain application object, starting wxWidgets on the
// display, and letting pending events run.

#include <wx/app.h>
#include <wx/evtloop.h>
#include <wx/init.h>

#include <cstdio>

namespace benchwx {

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

// Starts wxWidgets with a BenchApp; false, said on the error stream, without a display.
inline bool Start(char** argv)
{
    wxApp::SetInstance(new BenchApp);
    int argc = 1;
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "needs a display (run it under xvfb-run)\n");
        return false;
    }
    wxTheApp->CallOnInit();
    return true;
}

inline void PumpOnce()
{
    wxTheApp->ProcessPendingEvents();
    wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
}

} // namespace benchwx
