#pragma once
// What the log view asks of the main frame that holds it. The frame implements this and gives
// itself to the view (ViewLogFile::SetHost); the view never includes the frame. Every
// operation has a default that does nothing, so a host implements what it has (tests host the
// view in a small frame of their own).

#include "core/LogSource.h"

#include <string>

class PaneAttributes;
class PanePreview;
class SendQueue;
class WorkerNotifySink;
class FilterNotifySink;
class wxImageList;

class ViewHost {
public:
    virtual ~ViewHost() = default;

    // The status line (pane 0), or with toProgress the progress pane; iconFlags 0 or
    // MB_ICONINFORMATION (highlighted).
    virtual void SetStatusText(const std::string& text, bool toProgress, unsigned iconFlags) {}
    // "Entry " and the number in the status bar; a negative number shows no number. With
    // paintNow the pane is painted before the call returns, else when the window system asks.
    virtual void SetEntryNumber(int entry, bool paintNow) {}
    // The Attributes pane and the Filter Settings pane's column symbols; entry may be null.
    virtual void ShowEntryInPanes(LogSource* source, LogEntry* entry) {}
    // The window title, with the current filter's key when asked for.
    virtual void UpdateTitle(bool withFilter) {}
    // The toolbars' entry-type and column images, after the source's columns changed.
    virtual void UpdateSourceImages() {}
    virtual bool IsFullScreen() const { return false; }
    virtual bool IsMainWindowMinimized() const { return false; }
    // A command waits for the user or for its own events: a modal dialog or question is open,
    // or a progress window handles the events that wait.
    virtual bool IsCommandWaiting() const { return false; }
    // The Message pane when its window exists, else null.
    virtual PanePreview* GetMessagePane() { return nullptr; }
    // The Attributes pane when its window exists, else null.
    virtual PaneAttributes* GetAttributesPane() { return nullptr; }
    // Where the index thread reports, and the queue through which its sends reach the UI
    // thread (served while the view stops the thread).
    virtual WorkerNotifySink* GetWorkerSink() { return nullptr; }
    virtual SendQueue* GetSendQueue() { return nullptr; }
    // Where a filter run the view resumes reports its start, progress and end.
    virtual FilterNotifySink* GetFilterSink() { return nullptr; }
    // Switches the active filter off (and on again) around a refresh.
    virtual void ToggleFilter(bool shifted) {}
    // Applies the filter again, as the user applied it, without asking for variable values:
    // after a build that it was switched off for.
    virtual void ReapplyFilter(const std::string& key, const std::string& text) {}
    // Handles the worker reports posted so far (those of an indexing run on the UI thread).
    virtual void DispatchPendingNotifications() {}
    // The option "Select Found Entries": a search that finds text in the message column marks
    // it in the Message pane.
    virtual bool SelectFoundEntries() const { return false; }
    // The toolbars' shared command images: the entry-type images, then one image per column.
    virtual wxImageList* GetCommandImages() { return nullptr; }
    // Applies the text as the quick filter of the Filter Settings pane.
    virtual void ApplyQuickFilter(const std::string& text) {}
    // Posts the selected entry's time to the other windows.
    virtual void BroadcastTime(EntryTime time) {}
};
