#pragma once
// Reports of the worker threads to the main frame. Core code never touches a window: a
// worker reports through a sink that the user interface implements.

// The message that carries a WorkerNotifyCode and its value to the frame.
constexpr unsigned WM_APP = 0x8000;
constexpr unsigned WM_WORKER_NOTIFY = WM_APP + 1;

enum WorkerNotifyCode : int {
    IndexStarted = 0,
    FilterStarted = 1,
    // Percent done; -1 when indexing stopped at a corrupt entry.
    IndexProgress = 2,
    // Entries indexed so far.
    IndexCount = 3,
    FilterProgress = 4,
    IndexDone = 5,
    FilterDone = 7,
    IndexCorrupt = 8,
};

class WorkerNotifySink {
public:
    virtual ~WorkerNotifySink() = default;

    // Queues the notification for the UI thread and returns at once.
    virtual void PostNotify(WorkerNotifyCode code, long value) = 0;

    // Returns only after the UI thread has handled the notification; on the UI thread itself
    // it is handled at once. A UI thread that waits for the worker must keep serving these
    // sends meanwhile: implementations hand them over through a SendQueue
    // (platform/SendQueue.h) and give that queue to Thread::Stop and Thread::Wait. The UI's
    // handling of a send must not itself stop or wait for the sending thread (nor open a
    // modal loop that lets the user do so): that thread cannot end before the send returns.
    virtual void SendNotify(WorkerNotifyCode code, long value) = 0;
};
