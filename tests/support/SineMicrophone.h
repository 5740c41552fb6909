#pragma once

#include "modules/record/XAudioRecord.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

// A microphone without a sound card: from OpenDevice to StopThread its thread
// queues blocks of a 1 kHz stereo sine at 44.1 kHz, paced as a real input
// delivers them and stamped on the media clock. setPresent(false) makes it
// a machine without a microphone: OpenDevice fails.
//
// hold() keeps its blocks from the queue, as a reader the system does not
// run: they are still made and stamped on time, and reach the queue all at
// once when it is let go; or, let go with `deliver` false, never (an input
// that is slow to start and delivers nothing meanwhile). Holding again
// forgets what was held so far.
//
// pauseReader() makes the reader's next PopFrame wait until resumeReader():
// the loop that reads is put aside at its sound, as on a busy machine, while
// the test fills the queues it reads.
class SineMicrophone : public XAudioRecord
{
    Q_OBJECT

public:
    explicit SineMicrophone(QObject *parent = nullptr);
    ~SineMicrophone() override;

    void setPresent(bool present) { mPresent = present; }
    int blocksQueued() const { return mBlocks; }
    // Blocks made since construction, queued or held.
    int blocksMade() const { return mMade; }
    void hold();
    void letGo(bool deliver = true);
    void pauseReader();
    void resumeReader();
    // Whether a reader waits in PopFrame since pauseReader.
    bool readerWaiting() const { return mReaderWaiting; }

    bool OpenDevice() override;
    void StopThread() override;
    TQFrameData PopFrame() override;

protected:
    void run() override;

private:
    std::atomic<bool> mPresent{true};
    std::atomic<int> mBlocks{0};
    std::atomic<int> mMade{0};
    std::atomic<bool> mHeld{false};
    std::atomic<int> mHolds{0};
    // What to do with the held blocks when let go; set before mHeld clears.
    std::atomic<bool> mDeliverHeld{true};
    std::mutex mPauseMutex;
    std::condition_variable mResumed;
    bool mPaused = false; // under mPauseMutex
    std::atomic<bool> mReaderWaiting{false};
};
