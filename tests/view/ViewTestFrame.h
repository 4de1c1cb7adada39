#pragma once
// A small main frame for the view's tests: it holds the view and both entry panes, is the
// view's host, and is the index thread's sink, which hands sends to the UI thread through a
// SendQueue and forwards the worker codes to the view as the program's frame does.

#include "core/NullLogSource.h"
#include "core/WorkerNotify.h"
#include "filters/FilterMgr.h"
#include "filters/FilterNotifySink.h"
#include "platform/SendQueue.h"
#include "view/EntryText.h"
#include "view/PaneAttributes.h"
#include "view/PanePreview.h"
#include "view/ViewHost.h"
#include "view/ViewLogFile.h"

#include <wx/frame.h>
#include <wx/sizer.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// The view with its display hook open to the tests.
class TestView : public ViewLogFile {
public:
    using ViewLogFile::OnGetDispInfo;
    using ViewLogFile::OnPaintCell;
    using ViewLogFile::OnPostPaintItem;
    using ViewLogFile::OnPrePaintItem;
    ListDispInfo Ask(long item, int column,
                     unsigned mask = ListDispInfo::Text | ListDispInfo::Image | ListDispInfo::Indent |
                                     ListDispInfo::State)
    {
        ListDispInfo info;
        info.item = item;
        info.column = column;
        info.mask = mask;
        OnGetDispInfo(info);
        return info;
    }
};

class ViewTestFrame : public wxFrame, public ViewHost, public WorkerNotifySink, public FilterNotifySink {
public:
    ViewTestFrame() : wxFrame(nullptr, wxID_ANY, "View test", wxPoint(0, 0), wxSize(1000, 700))
    {
        queue.SetWakeHandler([this] { CallAfter([this] { queue.ServePending(); }); });
        view = new TestView;
        view->SetHost(this);
        view->Create(this);
        preview = new PanePreview;
        preview->Create(this);
        attributes = new PaneAttributes;
        attributes->Create(this);
        auto* panes = new wxBoxSizer(wxHORIZONTAL);
        panes->Add(preview, 1, wxEXPAND);
        panes->Add(attributes, 1, wxEXPAND);
        auto* sizer = new wxBoxSizer(wxVERTICAL);
        sizer->Add(view, 3, wxEXPAND);
        sizer->Add(panes, 2, wxEXPAND);
        SetSizer(sizer);
        Layout();
        Show();
        view->SetSource(&NullLogSource::Instance());
        view->InitForSource();
    }

    // As the program's frame: the view outlives this part of the frame (the window's base class
    // destroys it), so it must not reach its host any more.
    ~ViewTestFrame() override
    {
        CloseSource();
        view->SetHost(nullptr);
    }

    // As the program's frame opens a file: the previous source closes, the view takes the new
    // one (the test keeps it alive) and the index thread starts.
    void Open(LogSource* opened)
    {
        CloseSource();
        source = opened;
        view->SetSource(nullptr);
        view->SetSource(source);
        view->InitForSource();
        ThreadBuildIndex* thread = view->GetIndexThread();
        thread->SetEntryReports(true);
        thread->SetNotifySink(this);
        thread->SetEntryLimit(ThreadBuildIndex::NoEntryLimit);
        thread->SetIncremental(false);
        thread->Start();
    }

    // As the program's frame closes the source; destroy runs where the plug-in would destroy it.
    void CloseSource(const std::function<void()>& destroy = {})
    {
        if (!source)
            return;
        view->CloseEntryDetails();
        view->StopIndexThread();
        queue.ServePending();
        view->ResetFilterState();
        preview->SetHtml(EmptyPage);
        attributes->ShowEntry(nullptr, nullptr);
        view->SaveSettings();
        source->Close();
        view->ReleaseSource();
        view->Reset();
        if (destroy)
            destroy();
        source = nullptr;
        view->SetSource(&NullLogSource::Instance());
        view->InitForSource();
    }

    // ViewHost
    void SetStatusText(const std::string& text, bool toProgress, unsigned) override
    {
        (toProgress ? progressText : statusText) = text;
    }
    void SetEntryNumber(int entry, bool) override { entryNumber = entry; }
    void ShowEntryInPanes(LogSource* shown, LogEntry* entry) override { attributes->ShowEntry(shown, entry); }
    PanePreview* GetMessagePane() override { return preview; }
    PaneAttributes* GetAttributesPane() override { return attributes; }
    WorkerNotifySink* GetWorkerSink() override { return this; }
    SendQueue* GetSendQueue() override { return &queue; }
    FilterNotifySink* GetFilterSink() override { return this; }
    bool IsMainWindowMinimized() const override { return minimized; }
    bool IsCommandWaiting() const override { return commandWaiting; }
    void BroadcastTime(EntryTime time) override
    {
        broadcasts.push_back(time);
        if (onBroadcast)
            onBroadcast(time);
    }
    void ApplyQuickFilter(const std::string& text) override { quickFilters.push_back(text); }

    // WorkerNotifySink (index thread)
    void PostNotify(WorkerNotifyCode code, long value) override
    {
        CallAfter([this, code, value] { Handle(code, value); });
    }
    void SendNotify(WorkerNotifyCode code, long value) override
    {
        queue.Send([this, code, value] { Handle(code, value); });
    }

    // FilterNotifySink (filter runs)
    void PostFilterNotify(unsigned runId, WorkerNotifyCode code, long value) override
    {
        CallAfter([this, runId, code] {
            // As the program's frame: a stopped run's late reports belong to no run shown.
            if (code == FilterDone && FilterMgr::Instance().IsCurrentRun(runId)) {
                view->OnFilterFinished();
                filterDoneRuns.push_back(runId);
            }
        });
    }
    void PostFilterError(unsigned, const std::string&) override {}

    void Handle(WorkerNotifyCode code, long value)
    {
        switch (code) {
        case IndexCount:
            countsReported.push_back(static_cast<unsigned>(value));
            view->OnIndexProgress(static_cast<unsigned>(value));
            itemCountsSeen.push_back(view->GetItemCount());
            break;
        case IndexDone:
            view->OnIndexFinished();
            ++indexDone;
            break;
        default:
            break;
        }
    }

    SendQueue queue;
    TestView* view = nullptr;
    PanePreview* preview = nullptr;
    PaneAttributes* attributes = nullptr;
    LogSource* source = nullptr;
    std::string statusText;
    std::string progressText;
    int entryNumber = -2;
    int indexDone = 0;
    std::vector<unsigned> countsReported;
    std::vector<long> itemCountsSeen;
    std::vector<unsigned> filterDoneRuns;
    bool minimized = false;
    bool commandWaiting = false;
    std::vector<EntryTime> broadcasts;
    std::function<void(EntryTime)> onBroadcast;
    std::vector<std::string> quickFilters;
};
