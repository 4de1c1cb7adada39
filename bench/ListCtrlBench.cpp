// Drawing a full page of a virtual list of 100,000,000 rows at the top, the middle and the end,
// and selecting all rows; each against a reference measured in the same run: the same texts
// drawn with plain DrawText calls, the least any list must spend on a page. Also the process
// memory with 1,000 and with 100,000,000 rows.
//
//   xvfb-run -a -s "-screen 0 1600x1200x24" build/release/bench/ListCtrlBench [--screenshot FILE]
//
// With --screenshot it saves a picture of the list scrolled to the middle, with a hidden and a
// reordered column, as PNG.

#include "BenchCommon.h"

#include "controls/CListCtrlEx.h"

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/dcscreen.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/image.h>
#include <wx/init.h>
#include <wx/utils.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

using benchcommon::Figure;
using benchcommon::TimeRuns;

class BenchApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

constexpr long RowCount = 100000000;

// A log-like list: the owner answers every cell from a few prepared texts, with an image per
// entry type, indentation and an owner colour for every third row.
class LogLikeList : public CListCtrlEx {
public:
    LogLikeList(wxWindow* parent) : CListCtrlEx(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_VIRTUAL)
    {
        const char* messages[] = {
            "Connection from 10.0.4.17 accepted; session 8812 opened for user backup",
            "Request GET /api/v2/items?filter=open&page=17 took 231 ms, 48 items returned to the client",
            "Worker 3 finished batch 88 of 120 (10000 entries), queue length now 2",
            "Configuration reloaded from /etc/varnex/agent.conf after a change of its modification time",
        };
        for (const char* m : messages)
            m_messages.emplace_back(m);
    }

    void OnGetDispInfo(ListDispInfo& info) override
    {
        if (info.mask & ListDispInfo::Text) {
            switch (info.column) {
            case 0:
                info.text = wxString::Format("%ld", info.item + 1);
                break;
            case 1:
                info.text = wxString::Format("2024-03-%02ld 12:%02ld:%02ld.%03ld", 1 + info.item % 28,
                                             (info.item / 60) % 60, info.item % 60, (info.item * 7) % 1000);
                break;
            case 2:
                info.text = kTypes[info.item % 3];
                break;
            case 3:
                info.text = wxString::Format("%ld", 1000 + info.item % 17);
                break;
            default:
                info.text = m_messages[static_cast<std::size_t>(info.item % 4)];
                break;
            }
        }
        info.image = static_cast<int>(info.item % 3);
        info.indent = static_cast<int>(info.item % 4);
        info.overlay = info.item % 11 == 0 ? 1 : 0;
    }

    void OnPrePaintItem(wxDC&, ListRowPaint& row) override
    {
        if (!(row.state & ListStateSelected) && row.item % 3 == 2)
            row.background = wxColour(222, 255, 222);
    }

private:
    static constexpr const char* kTypes[] = {"Info", "Warning", "Error"};
    std::vector<wxString> m_messages;
};

void Pump()
{
    for (int i = 0; i < 20; ++i) {
        wxTheApp->ProcessPendingEvents();
        wxEventLoopBase::GetActive()->YieldFor(wxEVT_CATEGORY_ALL);
        wxMilliSleep(5);
    }
}

long ResidentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return -1;
}

wxImageList* MakeImages()
{
    auto* images = new wxImageList(16, 16);
    const wxColour colours[] = {wxColour(60, 120, 220), wxColour(230, 170, 30), wxColour(210, 40, 40),
                                wxColour(40, 40, 40)};
    for (const wxColour& colour : colours) {
        wxBitmap bitmap(16, 16);
        {
            wxMemoryDC dc(bitmap);
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            dc.SetBrush(wxBrush(colour));
            dc.SetPen(*wxBLACK_PEN);
            dc.DrawRectangle(2, 2, 12, 12);
        }
        images->Add(bitmap, *wxWHITE);
    }
    return images;
}

} // namespace

int main(int argc, char** argv)
{
    const char* screenshot = nullptr;
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], "--screenshot") == 0)
            screenshot = argv[i + 1];
    }
    wxApp::SetInstance(new BenchApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "needs a display (run it under xvfb-run)\n");
        return 1;
    }
    wxTheApp->CallOnInit();
    wxInitAllImageHandlers();
    wxEventLoop loop;
    wxEventLoopActivator activator(&loop);

    auto* frame = new wxFrame(nullptr, wxID_ANY, "ListCtrlBench", wxPoint(0, 0), wxSize(1000, 700));
    auto* list = new LogLikeList(frame);
    wxImageList* images = MakeImages();
    list->SetImageList(images, ListImageSmall);
    list->SetOverlayImage(3, 1);
    list->SetExtendedStyle(ListExFullRowSelect | ListExHeaderDragDrop | ListExGridLines);
    list->InsertColumn(0, "Entry", ListFormatRight, 90);
    list->InsertColumn(1, "Time", ListFormatLeft, 170);
    list->InsertColumn(2, "Type", ListFormatLeft, 70);
    list->InsertColumn(3, "Thread", ListFormatRight, 60);
    list->InsertColumn(4, "Message", ListFormatLeft, 560);
    list->SetItemCount(1000);
    frame->Show();
    Pump();
    const long smallMemory = ResidentKilobytes();
    list->SetItemCount(RowCount);
    Pump();

    const wxSize canvas = list->GetCanvas()->GetClientSize();
    wxBitmap bitmap(canvas);
    std::printf("page: %d x %d pixels, %ld rows of %d pixels, %d columns\n", canvas.x, canvas.y,
                list->GetCountPerPage(), list->GetRowHeight(), list->GetColumnCount());

    const int runs = 60;
    const struct {
        const char* name;
        long item;
    } places[] = {{"top", 0}, {"middle", RowCount / 2}, {"end", RowCount - 1}};
    for (const auto& place : places) {
        list->EnsureVisible(place.item, false);
        list->SetItemState(place.item, ListStateSelected | ListStateFocused, ListStateSelected | ListStateFocused);
        Pump();
        const long top = list->GetTopIndex();
        wxMemoryDC dc(bitmap);
        const Figure drawn = TimeRuns(runs, [&](int) { list->DrawVisibleRows(dc); });
        // Reference: the same texts of the page, drawn with plain DrawText calls.
        dc.SetFont(list->GetFont());
        const Figure plain = TimeRuns(runs, [&](int) {
            dc.SetBackground(*wxWHITE_BRUSH);
            dc.Clear();
            for (long row = 0; row <= list->GetCountPerPage(); ++row) {
                int x = 0;
                for (int column = 0; column < list->GetColumnCount(); ++column) {
                    dc.DrawText(list->GetItemText(top + row, column), x + 6, row * list->GetRowHeight() + 2);
                    x += list->GetColumnWidth(column);
                }
            }
        });
        std::printf("draw a page at the %-6s (top row %9ld): median %6.2f ms, worst %6.2f ms | plain DrawText of "
                    "the same page: median %6.2f ms, worst %6.2f ms\n",
                    place.name, top, drawn.median, drawn.worst, plain.median, plain.worst);
    }

    const Figure selectAll = TimeRuns(20, [&](int) {
        list->SetItemState(-1, 0, ListStateSelected);
        list->SetItemState(-1, ListStateSelected, ListStateSelected);
    });
    std::printf("select all %ld rows (and clear them first): median %.4f ms, worst %.4f ms; %ld selected\n", RowCount,
                selectAll.median, selectAll.worst, list->GetSelectedCount());
    std::vector<char> reference(static_cast<std::size_t>(RowCount / 8));
    const Figure bitset = TimeRuns(5, [&](int) { std::fill(reference.begin(), reference.end(), '\xFF'); });
    std::printf("reference: setting a bit per row for %ld rows: median %.2f ms\n", RowCount, bitset.median);
    std::printf("resident memory: %ld KB with 1,000 rows, %ld KB with %ld rows, all selected\n", smallMemory,
                ResidentKilobytes() - static_cast<long>(reference.size() / 1024), RowCount);

    if (screenshot) {
        // The middle of the list, Thread hidden, Type moved in front of Time.
        list->ClearSelection();
        list->ShowColumn(3, false);
        list->SetColumnOrderArray({3, 0, 2, 1, 4});
        list->EnsureVisible(RowCount / 2 - 12, false);
        list->SetItemState(RowCount / 2, ListStateSelected, ListStateSelected);
        list->SetItemState(RowCount / 2 + 1, ListStateSelected | ListStateFocused,
                           ListStateSelected | ListStateFocused);
        list->SetFocus();
        Pump();
        const wxRect area(frame->GetClientAreaOrigin(), frame->GetClientSize());
        wxBitmap shot(area.GetSize());
        {
            wxScreenDC screen;
            wxMemoryDC dc(shot);
            const wxPoint at = frame->ClientToScreen(wxPoint(0, 0));
            dc.Blit(0, 0, area.width, area.height, &screen, at.x, at.y);
        }
        shot.SaveFile(screenshot, wxBITMAP_TYPE_PNG);
        std::printf("screenshot: %s (column order %s)\n", screenshot, list->GetColumnOrder("").c_str());
    }

    frame->Destroy();
    Pump();
    delete images;
    wxTheApp->OnExit();
    wxEntryCleanup();
    return 0;
}
