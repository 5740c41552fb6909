#pragma once

#include "modules/live/videoprocess/TQFrameData.h"
#include "modules/record/TQThreadEnd.h"

#include <QThread>

#include <atomic>
#include <list>
#include <mutex>

// A thread whose loop runs until its owner stops it, with a bounded queue of
// frames between a producer thread and the loop. Subclasses supply the loop
// (run), poll exitRequested() in it, and stop the loop in their own
// destructor when it uses their members.
//
// Both ends of the queue are the system's own threads, so they take its lock
// and wait for it briefly; when more than kQueueLimit frames wait, a push
// drops the oldest, so a stalled loop costs old frames, never memory.
class TQDataThread : public QThread
{
    Q_OBJECT

public:
    static constexpr int kQueueLimit = 100;

    explicit TQDataThread(QObject *parent = nullptr);
    // Stops a loop still running (Qt aborts on destroying a running thread)
    // and frees the frames nobody took.
    ~TQDataThread() override;

    // Queues the frame, which is the queue's from now on.
    virtual void PushFrame(TQFrameData frame);
    // The oldest frame, now the caller's; an empty record when none waits.
    virtual TQFrameData PopFrame();
    // Starts the loop; always true.
    virtual bool StartThread();
    // Asks the loop to end and waits for it.
    virtual void StopThread();
    // Frees every queued frame.
    virtual void ClearFrames();

    int queuedFrameCount();

protected:
    bool exitRequested() const { return mExit.load(); }

private:
    std::mutex mFrameMutex;
    std::list<TQFrameData> mFrames;
    // Written by the owner, read by the loop.
    std::atomic<bool> mExit{false};
    // Marked on the thread once the loop has returned: a StopThread that
    // returns has seen all the loop did, and ThreadSanitizer sees it too.
    TQThreadEnd mEnd;
};
