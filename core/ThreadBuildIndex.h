#pragma once
// The background indexer of one source: re-opens it, builds its index and reports start,
// progress, entry counts, the end and a corrupt entry to the frame's notification sink.
// As the build ends it takes what the index rests on, before the frame handles the end.

#include "core/IndexGrowth.h"
#include "core/LogFileDigest.h"
#include "core/LogSource.h"
#include "core/Thread.h"
#include "core/WorkerNotify.h"
#include "platform/CriticalSection.h"
#include "platform/WinTypes.h"

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

class ThreadBuildIndex : public Thread {
public:
    // Milliseconds of a 32-bit tick counter; GetTickCount unless a test gives its own.
    using TickSource = std::function<DWORD()>;
    static constexpr unsigned NoEntryLimit = 0xFFFFFFFFu;
    static constexpr DWORD ReportIntervalMs = 100;

    explicit ThreadBuildIndex(LogSource* source, TickSource ticks = {});
    // Stops the thread without serving sends: the owner stops it first (Thread::Stop with
    // the sink's queue) while a send may be pending.
    ~ThreadBuildIndex() override;

    LogSource* GetSource() const { return source_; }

    // Set before each start (a run clears them when it ends). With entry reports on (a view
    // shows the entries) the thread also reports entry counts and sends the corrupt-entry
    // notification; nothing is reported while the sink (the frame's) is unset.
    void SetEntryReports(bool on) { entryReports_ = on; }
    bool GetEntryReports() const { return entryReports_; }
    void SetNotifySink(WorkerNotifySink* sink) { sink_ = sink; }
    WorkerNotifySink* GetNotifySink() const { return sink_; }
    void SetIncremental(bool incremental) { incremental_ = incremental; }
    bool GetIncremental() const { return incremental_; }
    // Entry counts reported are capped at the limit; NoEntryLimit means no cap.
    void SetEntryLimit(unsigned limit) { entryLimit_ = limit; }
    unsigned GetEntryLimit() const { return entryLimit_; }

    // The build counts as going on from here, so that a reader told of it at once waits for
    // its entries.
    bool Start() override;
    // Runs on the worker thread, or directly on the UI thread for a refresh in the
    // foreground (which cannot be stopped early). A log gone from its path since the start is
    // not opened again: the source keeps the file it has open, the build ends (and says so), and
    // the next refresh finds the log gone.
    unsigned Run() override;

    // Tells readers that go on over the entries a build adds when it adds some and when it
    // ends; shared, so a reader may outlive the thread.
    std::shared_ptr<IndexGrowth> GetGrowth() const { return growth_; }

    // Called on the worker thread after each report of progress, outside the source's lock,
    // with the entries indexed so far; a test holds a build there.
    using ProgressHook = std::function<void(unsigned entryCount)>;
    void SetProgressHook(ProgressHook hook) { progressHook_ = std::move(hook); }

    static int ProgressThunk(int percent, unsigned entryCount, void* context);
    int OnProgress(int percent, unsigned entryCount);

    // The bytes the index of the build that ended last rests on (LogSourceIndexedBytes), as
    // the build read them, or for a source whose builds do not take them, as the file held them
    // when the build ended; once only. None for a source that does not say which bytes, or that
    // indexed nothing. A rewrite of the file after the build read them, even before it ended,
    // still shows against them, where digests taken later would be of the new bytes.
    struct BuiltContent {
        IndexedContent content;
        DigestRead read = DigestRead::Failed;
    };
    std::optional<BuiltContent> TakeBuiltContent();

private:
    void NoteBuiltContent(const std::string& path);
    void Post(WorkerNotifyCode code, long value);
    void Send(WorkerNotifyCode code, long value);
    DWORD Now() const;

    LogSource* const source_;
    const TickSource ticks_;
    std::atomic<bool> entryReports_{false};
    std::atomic<WorkerNotifySink*> sink_{nullptr};
    std::atomic<bool> incremental_{false};
    // A file stood at the source's path when the thread started; written before it starts.
    bool fileAtStart_ = false;
    std::atomic<unsigned> entryLimit_{NoEntryLimit};
    DWORD lastReport_ = 0;
    const std::shared_ptr<IndexGrowth> growth_ = std::make_shared<IndexGrowth>();
    ProgressHook progressHook_;
    CriticalSection builtLock_;
    std::optional<BuiltContent> built_;
};
