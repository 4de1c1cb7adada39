// A log whose file was replaced (rotated by renaming) or truncated: the view forgets what it
// read from the old contents and indexes the file again from its start.

#include "view/ViewLogFile.h"

#include "view/EntryText.h"
#include "view/PanePreview.h"
#include "view/ViewHost.h"

void ViewLogFile::ForgetEntries()
{
    const long focused = GetNextItem(-1, ListNextFocused);
    const bool followingEnd = focused >= 0 && focused == GetItemCount() - 1;
    StopIndexThread();
    CloseEntryDetails();
    // Result sets hold entry numbers of the old contents.
    ResetFilterState();
    rangeBegin_ = 0;
    rangeEnd_ = NoEntry;
    previousBegins_.clear();
    previousEnds_.clear();
    history_.Reset();
    rows_.clear();
    rowColors_.clear();
    if (entryCache_.GetSource())
        entryCache_.Reset();
    // As after an open, the build's end leaves the selection alone, unless the tail was followed.
    pendingEntry_ = followingEnd ? NoEntry : 0;
    SetItemCount(0);
    if (host_) {
        if (PanePreview* pane = host_->GetMessagePane())
            pane->SetHtml(EmptyPage);
    }
    ClearEntryPanes();
    CListCtrlEx::Refresh();
}

void ViewLogFile::BuildIndexFromStart()
{
    if (!indexThread_ || !source_)
        return;
    StopIndexThread();
    indexThread_->SetEntryReports(true);
    indexThread_->SetNotifySink(host_ ? host_->GetWorkerSink() : nullptr);
    indexThread_->SetIncremental(false);
    indexThread_->SetEntryLimit(ThreadBuildIndex::NoEntryLimit);
    indexThread_->Start();
}
