/*
 * Runs a thread that makes one block of sine per period, stamps it and pushes it to the inherited
 * queue, or keeps it in a list of its own while held. Holding and letting go only set atomics that
 * the loop reads once per block, so a release takes effect when the next block is made. Popping is
 * paused separately, through a flag under a mutex and a condition variable.
 */
#include "SineMicrophone.h"

#include "TestMedia.h"

#include <chrono>
#include <thread>
#include <vector>

extern "C" {
#include <libavutil/time.h>
}

SineMicrophone::SineMicrophone(QObject *parent)
    : XAudioRecord(parent)
{
}

SineMicrophone::~SineMicrophone()
{
    // Stopped while the members that run() uses still exist; the base destructor runs after they
    // are gone.
    SineMicrophone::StopThread();
}

bool SineMicrophone::OpenDevice()
{
    SineMicrophone::StopThread();
    return mPresent;
}

void SineMicrophone::StopThread()
{
    TQDataThread::StopThread();
    ClearFrames();
}

void SineMicrophone::hold()
{
    // Raised before mHeld, so that a loop that sees the hold also sees the new number and drops
    // blocks of an earlier one.
    ++mHolds;
    mHeld = true;
}

void SineMicrophone::letGo(bool deliver)
{
    mDeliverHeld = deliver;
    mHeld = false;
}

void SineMicrophone::pauseReader()
{
    std::lock_guard<std::mutex> lock(mPauseMutex);
    mPaused = true;
}

void SineMicrophone::resumeReader()
{
    {
        std::lock_guard<std::mutex> lock(mPauseMutex);
        mPaused = false;
    }
    mResumed.notify_all();
}

TQFrameData SineMicrophone::PopFrame()
{
    std::unique_lock<std::mutex> lock(mPauseMutex);
    if (mPaused) {
        mReaderWaiting = true;
        // Bounded: a test that fails before it resumes still ends.
        mResumed.wait_for(lock, std::chrono::seconds(30), [this] { return !mPaused; });
        mReaderWaiting = false;
    }
    lock.unlock();
    return XAudioRecord::PopFrame();
}

void SineMicrophone::run()
{
    TestMedia::Sine sine(channels, sampleRate);
    // With 1024 samples at 44100 Hz this is 1024000000 / 44100 = 23219 microseconds.
    const auto period = std::chrono::microseconds(1000000LL * nbSamples / sampleRate);
    auto next = std::chrono::steady_clock::now() + period;
    std::vector<TQFrameData> held;
    int holding = mHolds;
    while (!exitRequested()) {
        std::this_thread::sleep_until(next);
        // Counted from the planned time, not from now, so that lateness does not add up.
        next += period;
        const QByteArray samples = sine.next(nbSamples);
        const TQFrameData block(samples.constData(), samples.size(), av_gettime_relative());
        ++mMade;
        if (mHeld) {
            if (holding != mHolds) {
                holding = mHolds;
                for (TQFrameData &before : held)
                    before.drop();
                held.clear();
            }
            held.push_back(block);
            continue;
        }
        for (TQFrameData &before : held) {
            if (mDeliverHeld) {
                PushFrame(before);
                ++mBlocks;
            } else {
                before.drop();
            }
        }
        held.clear();
        PushFrame(block);
        ++mBlocks;
    }
    for (TQFrameData &before : held)
        before.drop();
}
