#pragma once

#include "modules/live/videoprocess/TQCaptureAudioAgoraThread.h"
#include "modules/live/videoprocess/TQCaptureVideoMainThread.h"

#include <QByteArray>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

// The two capture queues of a class recording, filled by producer threads
// of their own as the class fills them: the board's pictures at 10 a second
// while capturing (picture n has TestMedia::pictureColour(n)), and the media
// engine's mixed sound, 1024-sample stereo blocks of a 1 kHz sine at 48 kHz
// (about 47 a second), queued only while capturing.
//
// Without `threads`, nothing is produced by itself: the test queues pictures
// and blocks with queuePicture and deliver.
class GeneratedBoard : public TQCaptureVideoMainThread
{
public:
    explicit GeneratedBoard(bool threads = true) : mThreads(threads) {}
    ~GeneratedBoard() override;

    void startCapture() override;
    void stopCapture() override;
    void captureFrame() override {}

    bool capturing() const { return mCapturing; }
    // Pictures of another size from the next start on.
    void setCaptureSize(int width, int height)
    {
        mCaptureWidth = width;
        mCaptureHeight = height;
    }
    // Stamps pictures with the product clock in microseconds, as the class
    // window does, instead of with their index.
    void setClockStamps(bool clock) { mClockStamps = clock; }
    int produced() const { return mProduced; }
    // The stamp picture `index` was queued with; -1 before it was.
    qint64 stampOf(int index) const;
    // Queues picture `index`, waiting while the consumer holds the queue.
    bool queuePicture(int index);
    // The same, captured at `stampMicros` on the product clock.
    bool queuePictureAt(int index, qint64 stampMicros);

private:
    void produce();
    bool queue(int index, const qint64 *stamp);

    const bool mThreads;
    std::atomic<bool> mClockStamps{false};
    std::atomic<bool> mCapturing{false};
    std::atomic<int> mProduced{0};
    std::thread mThread;
    std::mutex mWakeMutex;
    std::condition_variable mWake;
    mutable std::mutex mStampMutex;
    std::vector<qint64> mStamps; // by picture index, under mStampMutex
};

class GeneratedEngine : public TQCaptureAudioAgoraThread
{
public:
    static constexpr int kBlockSamples = 1024;
    static constexpr int kRate = 48000;

    // With `threads`, the engine delivers sound from its own thread from now
    // until it is deleted, as the class's engine does once connected.
    explicit GeneratedEngine(bool threads = true, int channels = 2);
    ~GeneratedEngine() override;

    void startCapture() override { paused = false; }
    void stopCapture() override { paused = true; }
    bool hasAudioFrames() override { return mDelivered > 0; }

    // One block as the engine hands it to its observer; queued (waiting
    // while the consumer holds the queue) only while capturing. Stamped with
    // its number, or with `stampMs` (the observer's milliseconds) when given.
    void deliver(qint64 stampMs = -1);
    // Stamps blocks with the product clock in ms, as time since a stamp
    // origin of 0, instead of with their number.
    void setClockStamps(bool clock) { mClockStamps = clock; }
    int delivered() const { return mDelivered; }

private:
    const int mChannels;
    QByteArray nextBlock();
    std::atomic<bool> mClockStamps{false};
    std::atomic<int> mDelivered{0};
    std::atomic<bool> mRunning{false};
    std::thread mThread;
    qint64 mPosition = 0; // of the delivering thread
};
