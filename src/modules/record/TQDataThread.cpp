/*
 * Runs a stoppable loop fed by a locked frame queue. StartThread clears the exit flag before the
 * thread starts; StopThread sets it before waiting, since the loop ends by polling it.
 */
#include "modules/record/TQDataThread.h"

TQDataThread::TQDataThread(QObject *parent)
    : QThread(parent)
{
    // Emitted on the thread itself, right after the loop.
    connect(this, &QThread::finished, this, [this] { mEnd.mark(); }, Qt::DirectConnection);
}

TQDataThread::~TQDataThread()
{
    TQDataThread::StopThread();
    TQDataThread::ClearFrames();
}

void TQDataThread::PushFrame(TQFrameData frame)
{
    std::lock_guard<std::mutex> lock(mFrameMutex);
    // Tested before the push, so the queue settles at 101 frames: with 101 waiting, one is dropped
    // and one added.
    if (int(mFrames.size()) > kQueueLimit) {
        mFrames.front().drop();
        mFrames.pop_front();
    }
    mFrames.push_back(frame);
}

TQFrameData TQDataThread::PopFrame()
{
    std::lock_guard<std::mutex> lock(mFrameMutex);
    if (mFrames.empty())
        return TQFrameData();
    // Taken out without drop(): freeing the frame is now the caller's job.
    const TQFrameData frame = mFrames.front();
    mFrames.pop_front();
    return frame;
}

bool TQDataThread::StartThread()
{
    mExit = false;
    // Clears the previous run's mark before the new loop can set its own.
    mEnd.reset();
    start(QThread::InheritPriority);
    return true;
}

void TQDataThread::StopThread()
{
    mExit = true;
    wait();
    mEnd.wait();
}

void TQDataThread::ClearFrames()
{
    std::lock_guard<std::mutex> lock(mFrameMutex);
    for (TQFrameData &frame : mFrames)
        frame.drop();
    mFrames.clear();
}

int TQDataThread::queuedFrameCount()
{
    std::lock_guard<std::mutex> lock(mFrameMutex);
    return int(mFrames.size());
}
