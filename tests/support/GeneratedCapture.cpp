/*
 * Produces numbered pictures and a continuous sine for the capture queues, on threads of its own
 * or when called. Pictures and blocks are both pushed again until the queue takes them, so a busy
 * consumer delays them rather than losing them. Stopping the board wakes and joins its thread,
 * while the engine's thread runs until destruction and pausing it only keeps blocks out of the
 * queue.
 */
#include "GeneratedCapture.h"

#include "TestMedia.h"
#include "utils/TimeUtils.h"

#include <chrono>
#include <cmath>

GeneratedBoard::~GeneratedBoard()
{
    // The thread uses this object's members, so it must be joined before they go; destroying a
    // joinable std::thread would also end the program.
    GeneratedBoard::stopCapture();
}

void GeneratedBoard::startCapture()
{
    // The exchange lets just one of several starts create the thread. Without threads the flag is
    // still set, so capturing() answers true.
    if (mCapturing.exchange(true) || !mThreads)
        return;
    mThread = std::thread([this] { produce(); });
}

void GeneratedBoard::stopCapture()
{
    {
        // Clearing the flag under the mutex keeps the wake-up from falling between the producer's
        // check of it and its wait.
        std::lock_guard<std::mutex> lock(mWakeMutex);
        mCapturing = false;
    }
    mWake.notify_all();
    if (mThread.joinable())
        mThread.join();
}

bool GeneratedBoard::queuePicture(int index)
{
    return queue(index, nullptr);
}

bool GeneratedBoard::queuePictureAt(int index, qint64 stampMicros)
{
    return queue(index, &stampMicros);
}

bool GeneratedBoard::queue(int index, const qint64 *given)
{
    const QByteArray picture = TestMedia::boardPicture(mCaptureWidth, mCaptureHeight, index);
    for (;;) {
        // A refused frame is freed by the queue: each try has its own copy.
        const qint64 stamp = given ? *given : mClockStamps ? currentTimeMicros() : index;
        if (pushFrame(TQFrameData(picture.constData(), picture.size(), stamp))) {
            {
                std::lock_guard<std::mutex> lock(mStampMutex);
                // Indexes may arrive out of order: queueing 3 first grows the list to four
                // entries, with -1 for 0 to 2.
                if (index >= int(mStamps.size()))
                    mStamps.resize(size_t(index) + 1, -1);
                mStamps[size_t(index)] = stamp;
            }
            ++mProduced;
            return true;
        }
        // Only a threaded board gives up once stopped, which lets the join finish; an unthreaded
        // one keeps trying.
        if (!mCapturing && mThreads)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

qint64 GeneratedBoard::stampOf(int index) const
{
    std::lock_guard<std::mutex> lock(mStampMutex);
    return index >= 0 && index < int(mStamps.size()) ? mStamps[size_t(index)] : -1;
}

void GeneratedBoard::produce()
{
    auto next = std::chrono::steady_clock::now();
    while (mCapturing) {
        queuePicture(mProduced);
        // Deadlines advance from the previous deadline, so time spent making a picture does not
        // add up as drift.
        next += std::chrono::milliseconds(100);
        std::unique_lock<std::mutex> lock(mWakeMutex);
        mWake.wait_until(lock, next, [this] { return !mCapturing; });
    }
}

GeneratedEngine::GeneratedEngine(bool threads, int channels)
    : mChannels(channels)
{
    if (!threads)
        return;
    mRunning = true;
    mThread = std::thread([this] {
        const auto period = std::chrono::microseconds(1000000LL * kBlockSamples / kRate);
        auto next = std::chrono::steady_clock::now();
        while (mRunning) {
            deliver();
            next += period;
            std::this_thread::sleep_until(next);
        }
    });
}

GeneratedEngine::~GeneratedEngine()
{
    mRunning = false;
    if (mThread.joinable())
        mThread.join();
}

QByteArray GeneratedEngine::nextBlock()
{
    QByteArray pcm(kBlockSamples * mChannels * 2, Qt::Uninitialized);
    auto *out = reinterpret_cast<qint16 *>(pcm.data());
    for (int i = 0; i < kBlockSamples; ++i, ++mPosition) {
        // The position runs on across blocks, so the sine has no jump at their edges; one period
        // is 48 samples.
        const qint16 v = qint16(8000 * std::sin(2 * M_PI * 1000.0 * double(mPosition) / kRate));
        for (int c = 0; c < mChannels; ++c)
            *out++ = v;
    }
    return pcm;
}

void GeneratedEngine::deliver(qint64 stampMs)
{
    const QByteArray block = nextBlock();
    // The format and the count are updated even while paused, so hasAudioFrames() can turn true
    // before capturing starts.
    noteAudioFormat(mChannels, kRate);
    ++mDelivered;
    if (paused)
        return;
    TQFrameData frame(block.constData(), block.size(), stampMs >= 0         ? stampMs
                                                  : mClockStamps ? currentTimeMillis()
                                                                 : qint64(mDelivered.load()));
    while (!pushFrame(frame))
        std::this_thread::yield();
}
