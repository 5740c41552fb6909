/*
 * Passes malloc'd PCM blocks between threads through one list under one mutex. Blocks are appended
 * at the back and taken from the front, so they leave in arrival order, and the duty to free a
 * buffer moves with its record. Pushing, popping and releasing give up at once on a busy lock,
 * while the destructor and the count wait for it.
 */
#include "modules/live/videoprocess/TQCaptureAudioAgoraThread.h"

#include "utils/log/CLog.h"

#include <cstdlib>

TQCaptureAudioAgoraThread::~TQCaptureAudioAgoraThread()
{
    std::lock_guard<std::mutex> lock(mFrameMutex);
    for (TQFrameData &frame : mFrames)
        std::free(frame.data);
    mFrames.clear();
}

bool TQCaptureAudioAgoraThread::pushFrame(TQFrameData frame)
{
    if (!mFrameMutex.try_lock())
        return false;
    mFrames.push_back(frame);
    mFrameMutex.unlock();
    return true;
}

TQFrameData TQCaptureAudioAgoraThread::popFrame()
{
    TQFrameData frame;
    if (!mFrameMutex.try_lock())
        return frame;
    if (!mFrames.empty()) {
        frame = mFrames.front();
        mFrames.pop_front();
    }
    mFrameMutex.unlock();
    return frame;
}

TQFrameData TQCaptureAudioAgoraThread::popFrame(int bytes)
{
    TQFrameData frame = popFrame();
    // The lock is already released here, so logging and freeing a misfit do not hold up the
    // producer. With 1920 bytes expected, a 960-byte block is freed and the caller gets null data.
    if (frame.data && frame.size != bytes) {
        CLog::error(QStringLiteral("dropped a frame of %1 bytes, %2 expected").arg(frame.size).arg(bytes),
                    QStringLiteral("TQCaptureAudioAgoraThread::popFrame "));
        std::free(frame.data);
        frame = TQFrameData();
    }
    return frame;
}

void TQCaptureAudioAgoraThread::releaseFrames()
{
    std::unique_lock<std::mutex> lock(mFrameMutex, std::try_to_lock);
    // A logged -1 means the lock was busy and the frames stay queued.
    CLog::printf("TQCaptureAudioAgoraThread::release %d", lock.owns_lock() ? int(mFrames.size()) : -1);
    if (!lock.owns_lock())
        return;
    for (TQFrameData &frame : mFrames)
        frame.drop();
    mFrames.clear();
}

int TQCaptureAudioAgoraThread::queuedFrameCount()
{
    std::lock_guard<std::mutex> lock(mFrameMutex);
    return int(mFrames.size());
}
