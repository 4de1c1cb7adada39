// What a refresh does when the open log's file is no longer the file it indexed and no other
// file is opened in its place: another file at the path (a rotation by renaming), the same
// file cut shorter, or written again from its start, is opened again and indexed from its
// start; a file that is gone is reported. Growth is followed by the refresh itself
// (FrameMainOpen.cpp).

#include "app/FrameMain.h"

#include "controls/StatusBar.h"
#include "core/LogSourceIndexedBytes.h"
#include "core/MessageBox.h"
#include "core/PluginMgr.h"
#include "core/ThreadBuildIndex.h"
#include "view/ViewLogFile.h"

namespace {

// Only file types have a file at their path; named sources have a name there.
bool HasLogFile()
{
    return IsFileKind(PluginMgr::Instance().GetCurrentTypeKind());
}

} // namespace

LogFileChange FrameMain::CheckOpenLogFile()
{
    if (!HasLogFile())
        return LogFileChange::Same;
    const char* current = PluginMgr::Instance().GetCurrentSource()->GetPath();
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
    // No count of the old contents stays beside the emptied list.
    if (m_statusBar)
        m_statusBar->SetPaneText(StatusBar::PaneProgress, "");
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
    NoteOpenedLogFile();
    UpdateTitle(false);
    m_view->BuildIndexFromStart();
}

void FrameMain::NoteOpenedLogFile()
{
    if (!HasLogFile())
        return;
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const char* current = source->GetPath();
    const std::string path = current ? current : "";
    auto* indexed = dynamic_cast<LogSourceIndexedBytes*>(source);
    NoteOpenedContent(path, indexed ? indexed->GetIndexedBytesBegin() : 0, m_logFile);
}

void FrameMain::NoteIndexedLogFile()
{
    if (!HasLogFile())
        return;
    LogSource* source = PluginMgr::Instance().GetCurrentSource();
    const char* current = source->GetPath();
    const std::string path = current ? current : "";
    ThreadBuildIndex* thread = m_view ? m_view->GetIndexThread() : nullptr;
    if (const auto built = thread ? thread->TakeBuiltContent() : std::nullopt) {
        NoteIndexedContent(path, built->content, built->read, m_logFile);
        return;
    }
    // A source that does not say which bytes its index rests on is known by the bytes the file
    // holds now: appending leaves those as they are too.
    std::uint64_t begin = 0;
    std::uint64_t end = 0;
    auto* indexed = dynamic_cast<LogSourceIndexedBytes*>(source);
    if (!indexed || !indexed->GetIndexedBytes(begin, end)) {
        begin = 0;
        end = ReadLogFileIdentity(path).size;
    }
    NoteIndexedContent(path, begin, end, m_logFile);
}
