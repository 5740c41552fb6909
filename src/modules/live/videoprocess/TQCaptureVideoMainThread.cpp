/*
 * Keeps a bounded first-in, first-out list of pictures between the GUI thread and its consumers. A
 * push takes over the buffer whatever it returns, and a pop hands it to the caller to free. Push,
 * pop and release only try the lock; the destructor and the count wait for it.
 */
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"

#include "utils/log/CLog.h"

#include <cstdlib>

TQCaptureVideoMainThread::~TQCaptureVideoMainThread()
{
    CLog::log(QStringLiteral("destructor"), QStringLiteral("TQCaptureVideoMainThread::~TQCaptureVideoMainThread "));
    // Nobody takes frames any more: the destructor can wait for the list.
    std::lock_guard<std::mutex> lock(mFrameMutex);
    for (TQFrameData &frame : mFrames)
        std::free(frame.data);
    mFrames.clear();
}

bool TQCaptureVideoMainThread::pushFrame(TQFrameData frame)
{
    std::unique_lock<std::mutex> lock(mFrameMutex, std::try_to_lock);
    // The lock test comes first because the list's size may only be read while holding it. With 49
    // frames queued the new one is accepted, with 50 it is freed.
    if (!lock.owns_lock() || int(mFrames.size()) >= kMaxQueuedFrames) {
        // This empties only the local copy of the record; the caller's copy still holds the freed
        // address and must not be used.
        frame.drop();
        return false;
    }
    mFrames.push_back(frame);
    return true;
}

TQFrameData TQCaptureVideoMainThread::popFrame()
{
    std::unique_lock<std::mutex> lock(mFrameMutex, std::try_to_lock);
    if (!lock.owns_lock() || mFrames.empty())
        return TQFrameData();
    TQFrameData frame = mFrames.front();
    mFrames.pop_front();
    return frame;
}

void TQCaptureVideoMainThread::releaseFrames()
{
    std::unique_lock<std::mutex> lock(mFrameMutex, std::try_to_lock);
    CLog::printf("TQCaptureVideoMainThread::release %d", lock.owns_lock() ? int(mFrames.size()) : -1);
    if (!lock.owns_lock())
        return;
    for (TQFrameData &frame : mFrames)
        std::free(frame.data);
    mFrames.clear();
}

int TQCaptureVideoMainThread::queuedFrameCount()
{
    std::lock_guard<std::mutex> lock(mFrameMutex);
    return int(mFrames.size());
}
