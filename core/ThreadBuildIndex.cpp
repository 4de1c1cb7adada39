#include "core/ThreadBuildIndex.h"

#include "core/LogSourceIndexedBytes.h"
#include "platform/FileInfo.h"
#include "platform/PreadFile.h"
#include "platform/TickCount.h"

#include <algorithm>
#include <string>
#include <utility>

ThreadBuildIndex::ThreadBuildIndex(LogSource* source, TickSource ticks) : source_(source), ticks_(std::move(ticks))
{
}

ThreadBuildIndex::~ThreadBuildIndex()
{
    Stop();
}

DWORD ThreadBuildIndex::Now() const
{
    return ticks_ ? ticks_() : GetTickCount();
}

void ThreadBuildIndex::Post(WorkerNotifyCode code, long value)
{
    if (WorkerNotifySink* sink = sink_.load())
        sink->PostNotify(code, value);
}

void ThreadBuildIndex::Send(WorkerNotifyCode code, long value)
{
    if (WorkerNotifySink* sink = sink_.load())
        sink->SendNotify(code, value);
}

bool ThreadBuildIndex::Start()
{
    // The build that runs goes on: its end is its own to tell.
    if (IsRunning())
        return false;
    // A source named otherwise than by a file's path is opened again as always.
    FileIdentity identity;
    const char* current = source_ ? source_->GetPath() : nullptr;
    fileAtStart_ = current && *current && GetFileIdentity(current, identity);
    growth_->Begin();
    if (Thread::Start())
        return true;
    growth_->End();
    return false;
}

unsigned ThreadBuildIndex::Run()
{
    // Taken by the run the start was for; a run on the caller's thread has none.
    const bool fileAtStart = std::exchange(fileAtStart_, false);
    growth_->Begin();
    {
        ScopedLock guard(builtLock_);
        built_.reset();
    }
    if (source_) {
        // The path text lives only until the next call into the source.
        const char* current = source_->GetPath();
        const std::string path = current ? current : "";
        // A log gone from its path by now (deleted as the build started): the source keeps the
        // file it has open, its build reads nothing, and the next refresh finds the change. (A
        // log replaced there is opened again: the build reads the file at the path.)
        FileIdentity now;
        const bool gone = fileAtStart && !GetFileIdentity(path, now);
        const char* error = gone ? nullptr : source_->Reopen(path.c_str());
        const bool reopened = !error || !*error;
        if (reopened && source_->IsOpen()) {
            lastReport_ = Now();
            Post(IndexStarted, 0);
            source_->BuildIndex(incremental_, &ThreadBuildIndex::ProgressThunk, this);
            NoteBuiltContent(path);
            // Queued before a reader that follows the build learns of its end, so that the
            // reader's own end comes after this one.
            Post(IndexDone, 0);
        }
    }
    growth_->End();
    entryReports_ = false;
    sink_ = nullptr;
    incremental_ = false;
    return 0;
}

void ThreadBuildIndex::NoteBuiltContent(const std::string& path)
{
    auto* indexed = dynamic_cast<LogSourceIndexedBytes*>(source_);
    if (!indexed)
        return;
    BuiltContent built;
    if (indexed->GetIndexedContent(built.content)) {
        built.read = DigestRead::Whole;
    } else {
        // A source whose builds did not take them: the file as it is now.
        std::uint64_t begin = 0;
        std::uint64_t end = 0;
        if (!indexed->GetIndexedBytes(begin, end))
            return;
        platform::PreadFile file;
        if (file.Open(path))
            built.read = TakeIndexedContent(file, begin, end, built.content);
    }
    ScopedLock guard(builtLock_);
    built_ = built;
}

std::optional<ThreadBuildIndex::BuiltContent> ThreadBuildIndex::TakeBuiltContent()
{
    ScopedLock guard(builtLock_);
    std::optional<BuiltContent> taken;
    taken.swap(built_);
    return taken;
}

int ThreadBuildIndex::ProgressThunk(int percent, unsigned entryCount, void* context)
{
    return static_cast<ThreadBuildIndex*>(context)->OnProgress(percent, entryCount);
}

int ThreadBuildIndex::OnProgress(int percent, unsigned entryCount)
{
    const unsigned count = std::min(entryCount, entryLimit_.load());
    if (percent == -1) {
        Post(IndexProgress, -1);
        if (entryReports_.load()) {
            Post(IndexCount, static_cast<long>(count));
            Send(IndexCorrupt, 0);
        }
        return 0;
    }
    const DWORD now = Now();
    // Unsigned difference: the counter's wrap-around does no harm.
    if (static_cast<DWORD>(now - lastReport_) >= ReportIntervalMs) {
        Post(IndexProgress, percent);
        if (entryReports_.load())
            Post(IndexCount, static_cast<long>(count));
        lastReport_ = Now();
    }
    growth_->Grew(percent, entryCount);
    if (progressHook_)
        progressHook_(count);
    return IsStopSignalled() ? 0 : 1;
}
