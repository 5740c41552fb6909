#pragma once

#include "modules/live/videoprocess/TQFrameData.h"

#include <list>
#include <mutex>

// The board-frame source of the class recorder and the RTMP publisher. The
// live-class window implements it: startCapture starts its frame tick,
// stopCapture stops it, and each tick's captureFrame asks the board for one
// picture of width x height, which the window queues in the frame list.
// The list is filled on the GUI thread and emptied from its front by the
// consumers' threads; neither side ever waits for the other.
class TQCaptureVideoMainThread
{
public:
    static constexpr int kMaxQueuedFrames = 50;

    TQCaptureVideoMainThread() = default;
    virtual ~TQCaptureVideoMainThread();
    TQCaptureVideoMainThread(const TQCaptureVideoMainThread &) = delete;
    TQCaptureVideoMainThread &operator=(const TQCaptureVideoMainThread &) = delete;

    virtual void startCapture() = 0;
    virtual void stopCapture() = 0;
    virtual void captureFrame() = 0;

    // Queues a picture; the record's buffer is the queue's from now on. A
    // busy list or one holding kMaxQueuedFrames frees it instead (false):
    // the producer never waits for a consumer.
    bool pushFrame(TQFrameData frame);
    // The oldest queued frame, now the caller's (free its data); an empty
    // record when none is queued or the producer holds the list.
    TQFrameData popFrame();
    // Frees every queued frame; nothing when the list is busy. (Not named
    // release: the window's own teardown helpers go by that name.)
    void releaseFrames();
    int queuedFrameCount();

    int captureWidth() const { return mCaptureWidth; }
    int captureHeight() const { return mCaptureHeight; }
    int captureFrameRate() const { return mCaptureFrameRate; }
    // A recording segment states the rate it encodes at.
    void setCaptureFrameRate(int rate) { mCaptureFrameRate = rate; }

protected:
    int mCaptureWidth = 1280;
    int mCaptureHeight = 720;
    int mCaptureFrameRate = 10;
    // std::mutex rather than QMutex: ThreadSanitizer sees it.
    std::mutex mFrameMutex;
    std::list<TQFrameData> mFrames;
};
