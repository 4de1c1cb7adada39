// What a refresh does when the open log's file is no longer the file it indexed and no other
// file is opened in its place: another file at the path (a rotation by renaming) or the same
// file cut shorter is opened again and indexed from its start; a file that is gone is
// reported. Growth is followed by the refresh itself (FrameMainOpen.cpp).

#include "app/FrameMain.h"

#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "view/ViewLogFile.h"

LogFileChange FrameMain::CheckOpenLogFile()
{
    PluginMgr& registry = PluginMgr::Instance();
    const int kind = registry.GetCurrentTypeKind();
    // Only file types have a file at their path; named sources have a name there.
    if (kind != 0 && kind != 3)
        return LogFileChange::Same;
    const char* current = registry.GetCurrentSource()->GetPath();
    const LogFileChange change = CheckLogFile(current ? current : "", m_logFile);
    return change == LogFileChange::Same && m_logFileReopenPending ? LogFileChange::Replaced : change;
}

void FrameMain::FollowChangedLogFile(LogFileChange change)
{
    if (change == LogFileChange::Same || !m_view)
        return;
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const char* current = source->GetPath();
    const std::string path = current ? current : "";
    if (change == LogFileChange::Missing) {
        // The rows stay as they were read; the file may come back.
        SetStatusText("File does not exist: " + path, false, MB_ICONWARNING);
        return;
    }
    // Reports of a run that ended before this refresh belong to the old contents.
    m_view->StopIndexThread();
    DispatchPendingNotifications();
    m_view->ForgetEntries();
    m_logFile = ReadLogFileIdentity(path);
    // A whole open, as at the start: some sources read their header only there.
    const char* failure = source->Open(path.c_str());
    if (failure && *failure) {
        // A log just started may not hold its header yet: the next refresh tries again.
        m_logFileReopenPending = true;
        SetStatusText(failure, false, MB_ICONERROR);
        return;
    }
    m_logFileReopenPending = false;
    UpdateTitle(false);
    m_view->BuildIndexFromStart();
}
