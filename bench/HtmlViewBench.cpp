// The HTML control on a source page with one line of 60 KiB that does not wrap: painting the
// view over that line, and ten steps sideways along it, each step a full repaint of the view;
// against the same page with that line cut to about 200 characters, measured in the same run
// (the cost of a view of ordinary lines). Also the characters laid out by the control.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/release/bench/HtmlViewBench

#include "BenchCommon.h"
#include "BenchWx.h"

#include "controls/CtrlHtml.h"

#include <wx/dcmemory.h>
#include <wx/evtloop.h>
#include <wx/frame.h>

#include <cstdio>
#include <string>

namespace {

using benchcommon::Figure;
using benchcommon::TimeRuns;

// A page shaped as the vendor source page: numbered lines of coloured tokens in a <pre>, the
// long line in the middle.
std::string SourcePage(std::size_t longLineCharacters)
{
    std::string page = "<html><head><style>.s{color:#a31515;}.n{color:#098658;}.k{color:#0000ff;}"
                       ".ln{color:#2b91af;}</style></head><body bgcolor='#ffffff'><pre>\n";
    const auto tokens = [](std::string& line) {
        line += "<span class='k'>int</span> value = <span class='n'>12345</span>; "
                "<span class='s'>\"text &amp; more\"</span> ";
    };
    for (int i = 1; i <= 400; ++i) {
        page += "<span class='ln'>" + std::to_string(i) + "</span> ";
        if (i == 200) {
            // Each token group shows 34 characters.
            for (std::size_t shown = 0; shown < longLineCharacters; shown += 34)
                tokens(page);
        } else {
            tokens(page);
        }
        page += "\n";
    }
    return page + "</pre></body></html>";
}

struct Result {
    double open = 0;
    Figure first;
    Figure paint;
    double steps = 0;
    std::size_t laidOut = 0;
};

Result Measure(CtrlHtml* html, const std::string& page)
{
    Result result;
    const auto opened = benchcommon::Clock::now();
    html->SetHtml(page);
    result.open = std::chrono::duration<double, std::milli>(benchcommon::Clock::now() - opened).count();
    benchwx::PumpOnce();
    const wxSize client = html->GetClientSize();
    // The long line's row, found from the lines around it (which are short: asking for a
    // position on the long line would lay it out before the paint).
    const std::wstring& text = html->GetPage().text;
    const int above = html->PositionOf(text.find(L"199 ")).y;
    const int row = above + (above - html->PositionOf(text.find(L"198 ")).y);
    wxBitmap bitmap(client);
    wxMemoryDC dc(bitmap);
    const wxRect view(0, row - client.y / 2, client.x, client.y);
    // The first paint lays the lines in view out.
    result.first = TimeRuns(1, [&](int) {
        dc.SetDeviceOrigin(-view.x, -view.y);
        html->Draw(dc, view);
    });
    result.paint = TimeRuns(30, [&](int) { html->Draw(dc, view); });
    const std::size_t before = html->GetLaidOutCharacters();
    const auto start = benchcommon::Clock::now();
    for (int step = 1; step <= 10; ++step) {
        const wxRect moved(view.x + step * 32, view.y, view.width, view.height);
        dc.SetDeviceOrigin(-moved.x, -moved.y);
        html->Draw(dc, moved);
    }
    result.steps = std::chrono::duration<double, std::milli>(benchcommon::Clock::now() - start).count();
    result.laidOut = html->GetLaidOutCharacters() - before;
    return result;
}

} // namespace

int main(int, char** argv)
{
    if (!benchwx::Start(argv))
        return 1;
    wxEventLoop loop;
    wxEventLoopActivator activator(&loop);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "HtmlViewBench", wxPoint(0, 0), wxSize(1000, 700));
    auto* html = new CtrlHtml;
    html->Create(frame);
    frame->Show();
    benchwx::PumpOnce();
    std::printf("load average: %s\n", benchcommon::LoadAverage().c_str());

    Measure(html, SourcePage(200)); // fonts loaded, caches warm
    const Result shortLine = Measure(html, SourcePage(200));
    const Result longLine = Measure(html, SourcePage(60 * 1024));
    const auto print = [](const char* name, const Result& r) {
        std::printf(
            "%-22s set %7.2f ms | first paint %7.2f ms | paint median %6.2f ms, worst %6.2f ms | 10 steps sideways "
            "%7.2f ms, %zu characters laid out\n",
            name, r.open, r.first.median, r.paint.median, r.paint.worst, r.steps, r.laidOut);
    };
    print("60 KiB line in view:", longLine);
    print("reference, 200 chars:", shortLine);

    frame->Destroy();
    benchwx::PumpOnce();
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
